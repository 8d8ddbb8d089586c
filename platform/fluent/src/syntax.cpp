/*
 * Parses Fluent source into entries by recursive descent over a shared cursor, with one method for
 * each grammar rule. Methods look ahead with the cursor's peek position and commit to it only once
 * they know which rule applies. A broken rule throws a SyntaxFault, which is caught at entry
 * level, turned into Junk with a line and column, and followed by a search for the next entry. One
 * bad message therefore does not stop the rest of the file from being read. The last part turns
 * literals into numbers and errors into codes and text.
 */
#include "plat/fluent/syntax.hpp"

#include <fmt/format.h>

#include <algorithm>
#include <cstdint>
#include <limits>
#include <utility>

#include "cursor.hpp"
#include "plat/unicode/text.hpp"

namespace plat::fluent {

namespace {

using detail::Cursor;
using detail::eof;
using detail::SyntaxFault;

// Nodes are held through a pointer to const, so an expression cannot be changed through it once
// built, and moving a subtree only moves a pointer.
template <class T>
ExpressionPtr make_expression(T node) {
  return std::make_shared<const Expression>(Expression{std::move(node)});
}

// A pattern piece before dedenting: text, a placeable, or the blank lines and indent that
// precede a continuation line.
struct Piece {
  // Text and Indent use the text field and Placeable uses the other. Indents stay separate from
  // text until the whole pattern is read, because the common indent is known only then.
  enum class Kind { Text, Indent, Placeable } kind;
  std::string text;
  Placeable placeable;
};

class Parser {
 public:
  explicit Parser(std::string_view source) : ps_(source) {}

  // Reads entries until the end, holding back a comment until the next entry shows whether it can
  // be attached. A comment that reaches the end of the source is not held back, so none is left
  // over when the loop ends.
  std::vector<Entry> parse() {
    std::vector<Entry> entries;
    std::optional<Comment> last_comment;
    ps_.skip_blank_block();
    while (ps_.current() != eof) {
      Entry entry = entry_or_junk();
      const std::size_t blank_lines = ps_.skip_blank_block();
      // A single-"#" comment directly above a message or term belongs to it; above anything
      // else, or followed by a blank line, it stands alone.
      if (auto* comment = std::get_if<Comment>(&entry); comment &&
                                                        comment->level == CommentLevel::Comment &&
                                                        blank_lines == 0 && ps_.current() != eof) {
        last_comment = std::move(*comment);
        continue;
      }
      if (last_comment) {
        if (auto* m = std::get_if<Message>(&entry)) {
          // The span grows to cover the attached comment: in "# c" followed by "a = b" on the next
          // line, the message starts at offset 4 but its span starts at 0.
          m->span.start = last_comment->span.start;
          m->comment = std::move(last_comment);
        } else if (auto* t = std::get_if<Term>(&entry)) {
          t->span.start = last_comment->span.start;
          t->comment = std::move(last_comment);
        } else {
          // The held comment goes in before the entry that could not take it, which keeps the
          // source order.
          entries.emplace_back(std::move(*last_comment));
        }
        // Moving out of an optional leaves it engaged. Without the reset, the next message or term
        // would receive a moved-from comment.
        last_comment.reset();
      }
      entries.push_back(std::move(entry));
    }
    return entries;
  }

 private:
  // Counts nesting while it lives; refuses to go past max_nesting.
  class Nest {
   public:
    // The destructor does not run when a constructor throws, so the count is taken back by hand
    // before the throw.
    explicit Nest(int& depth) : depth_(depth) {
      if (++depth_ > max_nesting) {
        --depth_;
        throw SyntaxFault{ErrorKind::TooDeep, {}};
      }
    }
    ~Nest() { --depth_; }
    Nest(const Nest&) = delete;
    Nest& operator=(const Nest&) = delete;

   private:
    int& depth_;
  };

  // Turns a syntax fault anywhere in an entry into one Junk that runs from the entry's start to
  // the next entry start. Text already parsed for that entry is dropped from the tree and survives
  // only in the junk content.
  Entry entry_or_junk() {
    const std::size_t start = ps_.index();
    try {
      Entry entry = this->entry();
      // Text left over after a complete entry is a fault too, so the line end is checked inside
      // the try block.
      ps_.expect_line_end();
      return entry;
    } catch (const SyntaxFault& fault) {
      // The position must be read before the search for the next entry moves the cursor, or the
      // error would point at the wrong place.
      std::size_t error_at = ps_.index();
      ps_.skip_to_next_entry_start(start);
      const std::size_t next_start = std::min(ps_.index(), ps_.source().size());
      // The error lies inside the junk.
      error_at = std::min(error_at, next_start);
      Junk junk;
      junk.content = std::string(ps_.source().substr(start, next_start - start));
      junk.span = {start, next_start};
      junk.error = make_error(fault, error_at);
      return junk;
    }
  }

  // Finds line and column, both counted from 1, by walking the source from its start up to the
  // offset. Columns count code points, not bytes: UTF-8 continuation bytes are skipped, and so is
  // the carriage return of a CRLF pair. In "ña=" the offset 3 gives column 3, since "ñ" takes two
  // bytes but adds one column.
  ParseError make_error(const SyntaxFault& fault, std::size_t offset) const {
    ParseError e{fault.kind, fault.detail, offset, 1, 1};
    const std::string_view s = ps_.source();
    for (std::size_t i = 0; i < offset && i < s.size(); ++i) {
      const auto c = static_cast<unsigned char>(s[i]);
      if (c == '\n') {
        ++e.line;
        e.column = 1;
      } else if ((c & 0xC0) != 0x80 && !(c == '\r' && i + 1 < s.size() && s[i + 1] == '\n')) {
        ++e.column;
      }
    }
    return e;
  }

  // One character is enough to choose the rule. Attributes and variants have no case here because
  // the rules for messages, terms and selects consume them.
  Entry entry() {
    if (ps_.current() == '#') return comment();
    if (ps_.current() == '-') return term();
    if (ps_.is_identifier_start()) return message();
    throw SyntaxFault{ErrorKind::ExpectedEntry, {}};
  }

  // Joins adjacent comment lines of the same level into one comment, with line feeds between them
  // and without the "#" marks or the space that follows them.
  Comment comment() {
    const std::size_t start = ps_.index();
    int level = -1;
    std::string content;
    for (;;) {
      int i = -1;
      // The count starts at -1, so "#" gives level 0, "##" 1 and "###" 2. The first line may take
      // up to three marks; later lines take only as many as the first had. A fourth mark is left
      // for the check of the space, which rejects it.
      while (ps_.current() == '#' && i < (level == -1 ? 2 : level)) {
        ps_.next();
        ++i;
      }
      if (level == -1) level = i;
      // A line with nothing after its marks needs no space and adds an empty line to the content.
      if (ps_.current() != '\n') {
        ps_.expect_char(' ');
        const std::size_t from = ps_.index();
        while (ps_.current() != '\n' && ps_.current() != eof)
          ps_.next();
        content += ps_.source().substr(from, ps_.index() - from);
      }
      if (ps_.is_next_line_comment(level)) {
        content += '\n';
        ps_.next();
      } else {
        break;
      }
    }
    const auto kind = level == 0   ? CommentLevel::Comment
                      : level == 1 ? CommentLevel::Group
                                   : CommentLevel::Resource;
    return Comment{kind, std::move(content), {start, ps_.index()}};
  }

  // A message may lack a value as long as it has an attribute, so the check has to wait until both
  // have been read. The fault carries the id for the error text.
  Message message() {
    const std::size_t start = ps_.index();
    Message m;
    m.id = identifier();
    ps_.skip_blank_inline();
    ps_.expect_char('=');
    m.value = maybe_pattern();
    m.attributes = attributes();
    if (!m.value && m.attributes.empty()) {
      throw SyntaxFault{ErrorKind::MessageWithoutValue, m.id};
    }
    m.span = {start, ps_.index()};
    return m;
  }

  Term term() {
    const std::size_t start = ps_.index();
    ps_.expect_char('-');
    Term t;
    t.id = identifier();
    ps_.skip_blank_inline();
    ps_.expect_char('=');
    auto value = maybe_pattern();
    // Unlike a message, a term needs a value even when attributes follow, so this is checked
    // before they are read. The id in the fault has no leading "-"; to_string() adds it.
    if (!value) throw SyntaxFault{ErrorKind::TermWithoutValue, t.id};
    t.value = std::move(*value);
    t.attributes = attributes();
    t.span = {start, ps_.index()};
    return t;
  }

  // Collects the attributes below a message or term, which may be none. Once an attribute's start
  // is recognised it must be complete, and a missing value fails the whole entry.
  std::vector<Attribute> attributes() {
    std::vector<Attribute> attrs;
    // The blanks are only peeked at. When no attribute follows, the cursor still stands before the
    // line end that entry_or_junk() requires.
    ps_.peek_blank();
    while (ps_.is_attribute_start()) {
      ps_.skip_to_peek();
      ps_.expect_char('.');
      Attribute a;
      a.id = identifier();
      ps_.skip_blank_inline();
      ps_.expect_char('=');
      auto value = maybe_pattern();
      if (!value) throw SyntaxFault{ErrorKind::ExpectedValue, {}};
      a.value = std::move(*value);
      attrs.push_back(std::move(a));
      ps_.peek_blank();
    }
    return attrs;
  }

  // The first character has a stricter rule than the rest. Each later character is read back from
  // the source at index minus one, just after the cursor has passed it.
  std::string identifier() {
    std::string name(1, ps_.take_id_start());
    while (ps_.take_char(Cursor::is_id_char) != eof)
      name += ps_.source()[ps_.index() - 1];
    return name;
  }

  // Number keys keep their written form, so "1" and "1.0" remain different texts in the tree. A
  // digit or "-" commits to a number; anything else must be an identifier.
  VariantKey variant_key() {
    const int c = ps_.current();
    if (c == eof) throw SyntaxFault{ErrorKind::ExpectedVariantKey, {}};
    if (Cursor::is_digit(c) || c == '-') return {VariantKey::Kind::Number, number().raw};
    return {VariantKey::Kind::Identifier, identifier()};
  }

  // The caller says whether a default was already seen, so a second "*" is refused while the
  // cursor still stands on it.
  Variant variant(bool has_default) {
    Variant v;
    if (ps_.current() == '*') {
      if (has_default) throw SyntaxFault{ErrorKind::MultipleDefaultVariants, {}};
      ps_.next();
      v.is_default = true;
    }
    ps_.expect_char('[');
    ps_.skip_blank();
    v.key = variant_key();
    ps_.skip_blank();
    ps_.expect_char(']');
    auto value = maybe_pattern();
    if (!value) throw SyntaxFault{ErrorKind::ExpectedValue, {}};
    v.value = std::move(*value);
    return v;
  }

  // Reads the variants of a select up to the first thing that does not start one, normally the
  // closing brace. There must be at least one variant and exactly one default: a second fails in
  // variant(), a missing one fails here after the list is complete.
  std::vector<Variant> variants() {
    std::vector<Variant> vs;
    bool has_default = false;
    ps_.skip_blank();
    while (ps_.is_variant_start()) {
      vs.push_back(variant(has_default));
      has_default = has_default || vs.back().is_default;
      // Each variant has to end its line. The blank skip after it then leads to the next variant
      // or to the brace that placeable() expects.
      ps_.expect_line_end();
      ps_.skip_blank();
    }
    if (vs.empty()) throw SyntaxFault{ErrorKind::MissingVariants, {}};
    if (!has_default) throw SyntaxFault{ErrorKind::MissingDefaultVariant, {}};
    return vs;
  }

  std::string digits() {
    const std::size_t from = ps_.index();
    while (ps_.take_char(Cursor::is_digit) != eof) {
    }
    // An unmoved cursor means that no digit was there, which also rejects a number such as "1."
    // with nothing after the point.
    if (ps_.index() == from) throw SyntaxFault{ErrorKind::ExpectedCharRange, "0-9"};
    return std::string(ps_.source().substr(from, ps_.index() - from));
  }

  // Keeps the literal as written, since trailing zeros carry the precision: "-3.10" stays "-3.10"
  // and later reports two fraction digits.
  NumberLiteral number() {
    std::string raw;
    if (ps_.current() == '-') {
      ps_.next();
      raw = "-" + digits();
    } else {
      raw = digits();
    }
    if (ps_.current() == '.') {
      ps_.next();
      raw += "." + digits();
    }
    return NumberLiteral{std::move(raw)};
  }

  // A pattern on the same line as its "=" or "]", or starting on an indented line below.
  std::optional<Pattern> maybe_pattern() {
    // Tries the current line first and an indented line below it second. Both attempts only peek,
    // so a failed one consumes nothing.
    ps_.peek_blank_inline();
    if (ps_.is_value_start()) {
      ps_.skip_to_peek();
      return pattern(false);
    }
    ps_.peek_blank_block();
    if (ps_.is_value_continuation()) {
      ps_.skip_to_peek();
      return pattern(true);
    }
    // The cursor is back where it was, and the caller decides whether a missing value is an error
    // and which one.
    ps_.reset_peek();
    return std::nullopt;
  }

  // Reads a pattern into pieces while tracking the smallest indent, then lets dedent() build the
  // elements. For a value on the lines below "=", with "one" indented by 4 and "two" by 6, the
  // common indent is 4 and the result is "one", a line feed, two spaces and "two".
  Pattern pattern(bool is_block) {
    std::vector<Piece> pieces;
    // The maximum stands for no indent seen yet. It is not used as a length, because dedent()
    // subtracts it only from Indent pieces and each of those has lowered it first.
    std::size_t common_indent = std::numeric_limits<std::size_t>::max();
    if (is_block) {
      // The first line's indent counts towards the common indent too.
      const std::size_t indent = ps_.skip_blank_inline();
      pieces.push_back({Piece::Kind::Indent, std::string(indent, ' '), {}});
      common_indent = indent;
    }
    for (int c = ps_.current(); c != eof; c = ps_.current()) {
      if (c == '\n') {
        const std::size_t blank_lines = ps_.peek_blank_block();
        if (!ps_.is_value_continuation()) {
          // A line end not followed by a continuation line ends the pattern.
          ps_.reset_peek();
          // The line end itself is not consumed, as an attribute, the next variant or the end of
          // the entry may follow it.
          break;
        }
        ps_.skip_to_peek();
        const std::size_t indent = ps_.skip_blank_inline();
        common_indent = std::min(common_indent, indent);
        pieces.push_back(
            {Piece::Kind::Indent, std::string(blank_lines, '\n') + std::string(indent, ' '), {}});
      } else if (c == '{') {
        pieces.push_back({Piece::Kind::Placeable, {}, placeable()});
      } else if (c == '}') {
        // Literal text cannot hold a bare brace; one has to be written as a string literal inside
        // a placeable.
        throw SyntaxFault{ErrorKind::UnbalancedClosingBrace, {}};
      } else {
        const std::size_t from = ps_.index();
        while (ps_.current() != eof && ps_.current() != '{' && ps_.current() != '}' &&
               ps_.current() != '\n')
          ps_.next();
        pieces.push_back(
            {Piece::Kind::Text, std::string(ps_.source().substr(from, ps_.index() - from)), {}});
      }
    }
    return dedent(std::move(pieces), common_indent);
  }

  // Removes the common indent from every continuation line and joins adjacent texts.
  static Pattern dedent(std::vector<Piece> pieces, std::size_t common_indent) {
    Pattern out;
    bool last_is_text = false;
    for (Piece& piece : pieces) {
      if (piece.kind == Piece::Kind::Placeable) {
        out.elements.emplace_back(std::move(piece.placeable));
        last_is_text = false;
        continue;
      }
      if (piece.kind == Piece::Kind::Indent) {
        // Cutting from the end removes spaces only, since the line feeds come first. The common
        // indent is the minimum of all indents, so the subtraction cannot go below zero: one line
        // feed plus 6 spaces, less 4, leaves 3 characters.
        piece.text.resize(piece.text.size() - common_indent);
        // An indent that vanishes must not create an empty text element, for example before a
        // placeable that opens a block.
        if (piece.text.empty()) continue;
      }
      if (last_is_text) {
        std::get<TextElement>(out.elements.back()).value += piece.text;
      } else {
        out.elements.emplace_back(TextElement{std::move(piece.text)});
        last_is_text = true;
      }
    }
    // Only text at the very end is trimmed; spaces before a placeable count. In "{ $x }   " the
    // last text shrinks to nothing and is removed, leaving the placeable alone.
    if (last_is_text) {
      std::string& text = std::get<TextElement>(out.elements.back()).value;
      const std::size_t keep = text.find_last_not_of(" \n\r");
      text.resize(keep == std::string::npos ? 0 : keep + 1);
      if (text.empty()) out.elements.pop_back();
    }
    return out;
  }

  // Called once the backslash has been consumed. An unknown escape reports the whole character
  // after it, so a multibyte one is not cut in the message.
  std::string escape_sequence() {
    const int c = ps_.current();
    switch (c) {
      case '\\':
      case '"':
        ps_.next();
        return std::string(1, static_cast<char>(c));
      case 'u':
        return unicode_escape('u', 4);
      case 'U':
        return unicode_escape('U', 6);
      default:
        throw SyntaxFault{ErrorKind::UnknownEscape, c == eof ? std::string() : next_char_text()};
    }
  }

  // The UTF-8 character at the position, for error details.
  std::string next_char_text() const {
    const std::string_view s = ps_.source().substr(ps_.index());
    // Starts with the lead byte and adds at most three continuation bytes, so "é" yields two bytes
    // and "a" one.
    std::size_t n = 1;
    while (n < s.size() && n < 4 && (static_cast<unsigned char>(s[n]) & 0xC0) == 0x80)
      ++n;
    return std::string(s.substr(0, std::min(n, s.size())));
  }

  // Needs exactly the given number of hex digits: four after "u", six after "U". On failure the
  // detail repeats what was read plus the offending character, so "u00g" is reported in full.
  std::string unicode_escape(char u, int count) {
    ps_.expect_char(u);
    std::string sequence;
    for (int i = 0; i < count; ++i) {
      const int c = ps_.take_char(Cursor::is_hex_digit);
      if (c == eof) {
        // At the end of the source or line there is no character worth showing, and a line feed
        // would break the message in two.
        const int at = ps_.current();
        throw SyntaxFault{ErrorKind::InvalidUnicodeEscape,
                          fmt::format("\\{}{}{}", u, sequence,
                                      at == eof || at == '\n' ? std::string() : next_char_text())};
      }
      sequence += static_cast<char>(c);
    }
    // The loop let through only hex digits, at most six of them, so the conversion has valid input
    // and fits in 24 bits.
    const auto cp = static_cast<std::uint32_t>(std::stoul(sequence, nullptr, 16));
    std::string out;
    // Surrogates are well-formed escapes but no characters.
    plat::unicode::append_utf8(out, static_cast<char32_t>(cp));  // non-scalars become U+FFFD
    return out;
  }

  // No blank skip is needed before the closing brace, because expression() has already passed the
  // blanks on both of its normal paths.
  Placeable placeable() {
    ps_.expect_char('{');
    ps_.skip_blank();
    Placeable p{expression()};
    ps_.expect_char('}');
    return p;
  }

  // Reads an inline expression and then decides by "->" whether it was a selector or the whole
  // content. Some kinds are valid in only one of the two roles, so those checks have to wait until
  // the arrow is known.
  ExpressionPtr expression() {
    ExpressionPtr selector = inline_expression();
    ps_.skip_blank();
    if (ps_.current() == '-') {
      // A "-" without ">" is left in place, where placeable() fails on it because it expects a
      // closing brace.
      if (ps_.peek() != '>') {
        ps_.reset_peek();
        return selector;
      }
      // Strings, numbers, variables, function calls and term attributes pass as selectors. The
      // checks run before the arrow is consumed, so the reported position is the arrow's.
      const auto& node = selector->node;
      if (const auto* m = std::get_if<MessageReference>(&node)) {
        throw SyntaxFault{m->attribute ? ErrorKind::MessageAttributeAsSelector
                                       : ErrorKind::MessageReferenceAsSelector,
                          {}};
      }
      if (const auto* t = std::get_if<TermReference>(&node); t && !t->attribute) {
        throw SyntaxFault{ErrorKind::TermAsSelector, {}};
      }
      if (std::holds_alternative<Placeable>(node)) {
        throw SyntaxFault{ErrorKind::ExpectedSimpleSelector, {}};
      }
      ps_.next();
      ps_.next();
      ps_.skip_blank_inline();
      ps_.expect_line_end();
      return make_expression(SelectExpression{std::move(selector), variants()});
    }
    // A term attribute may steer a select but may not be printed, so it is refused once no arrow
    // has followed.
    if (const auto* t = std::get_if<TermReference>(&selector->node); t && t->attribute) {
      throw SyntaxFault{ErrorKind::TermAttributeAsPlaceable, {}};
    }
    return selector;
  }

  // Picks the expression kind from its first character. Inner placeables and call arguments are
  // parsed while this call's Nest is still alive, so each such level adds one to the depth.
  ExpressionPtr inline_expression() {
    Nest nest(depth_);
    const int c = ps_.current();
    if (c == '{') return make_expression(placeable());
    // Must come before the "-" branch, since a negative number starts the same way: "-3" is a
    // literal, "-brand" a term reference.
    if (ps_.is_number_start()) return make_expression(number());
    if (c == '"') return make_expression(string_literal());
    if (c == '$') {
      ps_.next();
      return make_expression(VariableReference{identifier()});
    }
    if (c == '-') {
      ps_.next();
      TermReference t;
      t.id = identifier();
      if (ps_.current() == '.') {
        ps_.next();
        t.attribute = identifier();
      }
      // Blanks may stand between the name and "(". They are peeked at, so without a parenthesis
      // the cursor stays right after the reference.
      ps_.peek_blank();
      if (ps_.current_peek() == '(') {
        ps_.skip_to_peek();
        t.arguments = call_arguments();
      } else {
        ps_.reset_peek();
      }
      return make_expression(std::move(t));
    }
    if (ps_.is_identifier_start()) {
      std::string id = identifier();
      ps_.peek_blank();
      if (ps_.current_peek() == '(') {
        // A call needs an upper-case name: "NUMBER($n)" is accepted, "number($n)" is refused
        // before the parenthesis is consumed. Without a parenthesis the same identifier is a
        // message reference, and its case does not matter.
        const bool upper =
            Cursor::is_id_start(id[0]) && std::all_of(id.begin(), id.end(), [](char x) {
              return (x >= 'A' && x <= 'Z') || Cursor::is_digit(x) || x == '_' || x == '-';
            });
        if (!upper) throw SyntaxFault{ErrorKind::CalleeNotUpperCase, {}};
        ps_.skip_to_peek();
        return make_expression(FunctionReference{std::move(id), call_arguments()});
      }
      ps_.reset_peek();
      MessageReference m{std::move(id), std::nullopt};
      if (ps_.current() == '.') {
        ps_.next();
        m.attribute = identifier();
      }
      return make_expression(std::move(m));
    }
    throw SyntaxFault{ErrorKind::ExpectedInlineExpression, {}};
  }

  // Reads positional arguments first and named ones after them. A comma may precede the closing
  // parenthesis, because the loop tests for it again after each comma: "F(1,)" has one argument.
  CallArguments call_arguments() {
    CallArguments args;
    ps_.expect_char('(');
    ps_.skip_blank();
    while (ps_.current() != ')') {
      ExpressionPtr exp = inline_expression();
      ps_.skip_blank();
      if (ps_.current() == ':') {
        // An argument's name is first parsed as an expression, where a plain identifier comes out
        // as a message reference. Only that form, without an attribute, can be reinterpreted as a
        // name once ":" follows.
        const auto* m = std::get_if<MessageReference>(&exp->node);
        if (!m || m->attribute) throw SyntaxFault{ErrorKind::ArgumentNameNotIdentifier, {}};
        ps_.next();
        ps_.skip_blank();
        // Named values are limited to strings and numbers, so "F(a: $x)" fails with
        // ExpectedLiteral.
        ExpressionPtr value = literal();
        for (const NamedArgument& named : args.named) {
          if (named.name == m->id) throw SyntaxFault{ErrorKind::DuplicateNamedArgument, {}};
        }
        args.named.push_back({m->id, std::move(value)});
      } else if (!args.named.empty()) {
        throw SyntaxFault{ErrorKind::PositionalAfterNamed, {}};
      } else {
        args.positional.push_back(std::move(exp));
      }
      ps_.skip_blank();
      // Without a comma the list has to end; anything but ")" is then reported by the check after
      // the loop.
      if (ps_.current() != ',') break;
      ps_.next();
      ps_.skip_blank();
    }
    ps_.expect_char(')');
    return args;
  }

  StringLiteral string_literal() {
    ps_.expect_char('"');
    std::string value;
    for (;;) {
      const int c = ps_.current();
      if (c == eof || c == '"' || c == '\n') break;
      ps_.next();
      // The escape consumes its own characters, so an escaped quote is added to the value and does
      // not end the string.
      if (c == '\\') {
        value += escape_sequence();
      } else {
        value += static_cast<char>(c);
      }
    }
    // A string cannot span lines. This case has its own error, while reaching the end of the
    // source fails on the missing quote below.
    if (ps_.current() == '\n') throw SyntaxFault{ErrorKind::UnterminatedString, {}};
    ps_.expect_char('"');
    return StringLiteral{std::move(value)};
  }

  ExpressionPtr literal() {
    if (ps_.is_number_start()) return make_expression(number());
    if (ps_.current() == '"') return make_expression(string_literal());
    throw SyntaxFault{ErrorKind::ExpectedLiteral, {}};
  }

  Cursor ps_;
  // Returns to zero when an entry fails, because unwinding destroys the live Nest objects. The
  // next entry starts with the full allowance.
  int depth_ = 0;
};

}  // namespace

double NumberLiteral::value() const {
  return std::strtod(raw.c_str(), nullptr);
}

// Counts the characters after the point, so "1.50" gives 2 and "15" gives 0. The cap keeps the
// cast within int for very long literals.
int NumberLiteral::precision() const {
  const auto dot = raw.find('.');
  if (dot == std::string::npos) return 0;
  return static_cast<int>(std::min<std::size_t>(raw.size() - dot - 1, 1000));
}

// The switch has no default label, so compilers can warn when a new kind lacks a case. The return
// after it covers values outside the enumeration.
std::string_view ParseError::code() const {
  switch (kind) {
    case ErrorKind::ExpectedEntry:
      return "E0002";
    case ErrorKind::ExpectedToken:
      return "E0003";
    case ErrorKind::ExpectedCharRange:
      return "E0004";
    case ErrorKind::MessageWithoutValue:
      return "E0005";
    case ErrorKind::TermWithoutValue:
      return "E0006";
    case ErrorKind::CalleeNotUpperCase:
      return "E0008";
    case ErrorKind::ArgumentNameNotIdentifier:
      return "E0009";
    case ErrorKind::MissingDefaultVariant:
      return "E0010";
    case ErrorKind::MissingVariants:
      return "E0011";
    case ErrorKind::ExpectedValue:
      return "E0012";
    case ErrorKind::ExpectedVariantKey:
      return "E0013";
    case ErrorKind::ExpectedLiteral:
      return "E0014";
    case ErrorKind::MultipleDefaultVariants:
      return "E0015";
    case ErrorKind::MessageReferenceAsSelector:
      return "E0016";
    case ErrorKind::TermAsSelector:
      return "E0017";
    case ErrorKind::MessageAttributeAsSelector:
      return "E0018";
    case ErrorKind::TermAttributeAsPlaceable:
      return "E0019";
    case ErrorKind::UnterminatedString:
      return "E0020";
    case ErrorKind::PositionalAfterNamed:
      return "E0021";
    case ErrorKind::DuplicateNamedArgument:
      return "E0022";
    case ErrorKind::UnknownEscape:
      return "E0025";
    case ErrorKind::InvalidUnicodeEscape:
      return "E0026";
    case ErrorKind::UnbalancedClosingBrace:
      return "E0027";
    case ErrorKind::ExpectedInlineExpression:
      return "E0028";
    case ErrorKind::ExpectedSimpleSelector:
      return "E0029";
    case ErrorKind::TooDeep:
      return "K0001";
  }
  return "E0001";
}

// The meaning of detail depends on the kind: a token, a character range, an id or an escape. For
// "-t =" with nothing after it the text is "línea 1, columna 5: el término '-t' no tiene valor
// (E0006)".
std::string ParseError::to_string() const {
  std::string what;
  switch (kind) {
    case ErrorKind::ExpectedEntry:
      what = "se esperaba el comienzo de una entrada";
      break;
    case ErrorKind::ExpectedToken:
      // An expected line end is put into words, since quoting it would place a raw line break
      // inside the message.
      what =
          detail == "\n" ? "se esperaba un fin de línea" : fmt::format("se esperaba «{}»", detail);
      break;
    case ErrorKind::ExpectedCharRange:
      what = fmt::format("se esperaba un carácter de {}", detail);
      break;
    case ErrorKind::MessageWithoutValue:
      what = fmt::format("el mensaje '{}' no tiene valor ni atributos", detail);
      break;
    case ErrorKind::TermWithoutValue:
      what = fmt::format("el término '-{}' no tiene valor", detail);
      break;
    case ErrorKind::CalleeNotUpperCase:
      what = "solo se llama a funciones con nombre en mayúsculas o a términos";
      break;
    case ErrorKind::ArgumentNameNotIdentifier:
      what = "el nombre de un argumento debe ser un identificador simple";
      break;
    case ErrorKind::MissingDefaultVariant:
      what = "ninguna variante está marcada como predeterminada (*)";
      break;
    case ErrorKind::MissingVariants:
      what = "se esperaba al menos una variante tras «->»";
      break;
    case ErrorKind::ExpectedValue:
      what = "se esperaba un valor";
      break;
    case ErrorKind::ExpectedVariantKey:
      what = "se esperaba la clave de una variante";
      break;
    case ErrorKind::ExpectedLiteral:
      what = "se esperaba un literal";
      break;
    case ErrorKind::MultipleDefaultVariants:
      what = "solo una variante puede ser la predeterminada (*)";
      break;
    case ErrorKind::MessageReferenceAsSelector:
      what = "una referencia a un mensaje no puede ser selector";
      break;
    case ErrorKind::TermAsSelector:
      what = "un término no puede ser selector";
      break;
    case ErrorKind::MessageAttributeAsSelector:
      what = "un atributo de mensaje no puede ser selector";
      break;
    case ErrorKind::TermAttributeAsPlaceable:
      what = "un atributo de término no puede ir en un placeable";
      break;
    case ErrorKind::UnterminatedString:
      what = "cadena sin cerrar";
      break;
    case ErrorKind::PositionalAfterNamed:
      what = "un argumento posicional no puede seguir a uno con nombre";
      break;
    case ErrorKind::DuplicateNamedArgument:
      what = "argumento con nombre repetido";
      break;
    case ErrorKind::UnknownEscape:
      what = fmt::format("secuencia de escape desconocida: \\{}", detail);
      break;
    case ErrorKind::InvalidUnicodeEscape:
      what = fmt::format("secuencia de escape Unicode inválida: {}", detail);
      break;
    case ErrorKind::UnbalancedClosingBrace:
      what = "llave de cierre sin abrir en el texto";
      break;
    case ErrorKind::ExpectedInlineExpression:
      what = "se esperaba una expresión";
      break;
    case ErrorKind::ExpectedSimpleSelector:
      what = "se esperaba una expresión simple como selector";
      break;
    case ErrorKind::TooDeep:
      what = fmt::format("expresiones anidadas en más de {} niveles", max_nesting);
      break;
  }
  return fmt::format("línea {}, columna {}: {} ({})", line, column, what, code());
}

// Errors live in the Junk entries, so they come out in source order, one for each junk, and an
// empty list means that the whole source parsed.
std::vector<ParseError> Resource::errors() const {
  std::vector<ParseError> out;
  for (const Entry& entry : body) {
    if (const auto* junk = std::get_if<Junk>(&entry)) out.push_back(junk->error);
  }
  return out;
}

// Syntax errors come back inside the result, not as exceptions, so callers have to ask errors()
// whether there were any.
Resource parse(std::string_view source) {
  return Resource{Parser(source).parse()};
}

}  // namespace plat::fluent
