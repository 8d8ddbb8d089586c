/*
 * Splits text into coloured spans line by line, following a LexerSpec that describes one language.
 * At each position the token kinds are tried in a fixed order and the first that fits wins. A
 * comment or triple-quoted string left open is carried to the next line, so lines must be lexed in
 * order from the first. JSON and RON get a second pass over each line's spans, which recolours
 * keys.
 */
#include "text_editor_core/sintaxis.hpp"

#include <algorithm>
#include <cstdint>
#include <string>
#include <vector>

#include "lexing.hpp"
#include "plat/unicode/text.hpp"

namespace text_editor_core::sintaxis {

namespace {

using lexing::is_ascii_digit;
using lexing::one_of;
using plat::unicode::is_alphanumeric;
using plat::unicode::is_white_space;

// What is still open at the end of one line and goes on at the start of the next.
struct Carried {
  enum class Open : std::uint8_t { Nothing, Comment, TripleQuote };
  Open open = Open::Nothing;
  char32_t quote = 0;  // of a triple-quoted string
};

bool starts_number(std::u32string_view line, std::size_t u) {
  const char32_t c = line[u];
  if (is_ascii_digit(c)) return true;
  if (c != U'.' || u + 1 >= line.size() || !is_ascii_digit(line[u + 1])) return false;
  // ".5" is a number, but in "x.5" the dot follows a word.
  return u == 0 || !(is_alphanumeric(line[u - 1]) || line[u - 1] == U'_');
}

std::size_t number_end(std::u32string_view line, std::size_t u) {
  // Does not check the number's form: digits, ASCII letters, underscores and single dots all
  // continue it, so "0x1F", "1.5" and "1_000u32" are each one token.
  for (; u < line.size(); ++u) {
    const char32_t c = line[u];
    if (c == U'.') {
      if (u + 1 < line.size() && line[u + 1] == U'.') break;  // "1..5": a range, not a fraction
    } else if (!is_ascii_digit(c) && !lexing::is_ascii_letter(c) && c != U'_') {
      break;
    }
  }
  return u;
}

HighlightKind word_kind(std::u32string_view line, std::size_t start, std::size_t end,
                        const LexerSpec& spec) {
  // The word must not be empty, as its first character is read below. The spec's lists come before
  // the look ahead, so a keyword followed by "(" stays a keyword.
  const std::u32string_view word = line.substr(start, end - start);
  if (clasificar(spec.case_insensitive, word, spec.keywords)) return HighlightKind::Keyword;
  if (clasificar(spec.case_insensitive, word, spec.types)) return HighlightKind::Type;
  if (clasificar(spec.case_insensitive, word, spec.constants)) return HighlightKind::Constant;
  std::size_t next = end;
  while (next < line.size() && line[next] == U' ')
    ++next;
  // Tested before the capital letter: a capitalized word that is in no list counts as a function
  // when "(" follows, even after spaces.
  if (next < line.size() && line[next] == U'(') return HighlightKind::Function;
  if (spec.capitalized_types && lexing::is_capital(word[0])) return HighlightKind::Type;
  return HighlightKind::Variable;
}

// The spans of one line, gaps filled. `carried` says what the previous line left open and is
// left saying what this one leaves open.
std::vector<Span> tokenize_line(std::u32string_view line, const LexerSpec& spec, Carried& carried,
                                std::vector<Span>& raw) {
  const std::size_t n = line.size();
  // `raw` is the caller's scratch vector, reused from line to line to save allocations.
  raw.clear();
  std::size_t u = 0;
  if (carried.open != Carried::Open::Nothing) {
    const bool comment = carried.open == Carried::Open::Comment;
    const char32_t triple[3] = {carried.quote, carried.quote, carried.quote};
    const std::u32string_view close =
        comment ? spec.block_comment->close : std::u32string_view(triple, 3);
    const HighlightKind kind = comment ? HighlightKind::Comment : HighlightKind::String;
    const auto found = buscar(line, 0, close);
    // No closing mark on this line: `carried` is left as it is, so the next line goes on looking.
    if (!found) return lexing::whole_line(line, kind);
    u = *found + close.size();
    raw.push_back({0, u, kind});
    // Cleared before the rest of the line is lexed, because that part may open something new.
    carried = {};
  }

  bool line_start = true;  // no identifier, directive or one-character token yet
  while (u < n) {
    const char32_t c = line[u];
    const std::size_t start = u;
    HighlightKind kind;
    // The order of these branches matters. Block comments come before line comments, so an opening
    // mark that begins with a line comment's prefix is still seen as a block, and both come before
    // the one-character operators that their marks would otherwise become.
    if (is_white_space(c)) {
      while (u < n && is_white_space(line[u]))
        ++u;
      kind = HighlightKind::Plain;
    } else if (spec.block_comment && lexing::starts_at(line, u, spec.block_comment->open)) {
      const auto found =
          buscar(line, u + spec.block_comment->open.size(), spec.block_comment->close);
      if (!found) {
        raw.push_back({u, n, HighlightKind::Comment});
        carried.open = Carried::Open::Comment;
        break;
      }
      u = *found + spec.block_comment->close.size();
      kind = HighlightKind::Comment;
    } else if (std::any_of(spec.line_comments.begin(), spec.line_comments.end(),
                           [&](std::u32string_view p) { return lexing::starts_at(line, u, p); })) {
      raw.push_back({u, n, HighlightKind::Comment});
      break;
    } else if (one_of(spec.quotes, c)) {
      // Tested before the ordinary string, which would take the first two quotes as an empty
      // string.
      if (spec.triple_quotes && u + 2 < n && line[u + 1] == c && line[u + 2] == c) {
        const char32_t triple[3] = {c, c, c};
        const auto found = buscar(line, u + 3, std::u32string_view(triple, 3));
        if (!found) {
          raw.push_back({u, n, HighlightKind::String});
          // The quote character is remembered so that a string opened with one kind of quote is
          // not closed by three of the other.
          carried = {Carried::Open::TripleQuote, c};
          break;
        }
        u = *found + 3;
      } else {
        u = lexing::quoted_end(line, u);
      }
      kind = HighlightKind::String;
    } else if (starts_number(line, u)) {
      u = number_end(line, u);
      kind = HighlightKind::Constant;
    } else if (one_of(spec.sigils, c) && u + 1 < n &&
               inicio_ident(line[u + 1], spec.ident_start_extra)) {
      // The span takes in the sigil as well as the identifier. A sigil with no identifier start
      // after it falls through to the later branches.
      for (++u; u < n && cuerpo_ident(line[u], spec); ++u) {
      }
      kind = HighlightKind::Function;
    } else if (spec.hash_directives && c == U'#' && line_start) {
      for (++u; u < n && lexing::is_ascii_letter(line[u]); ++u) {
      }
      kind = HighlightKind::Keyword;
      line_start = false;
    } else if (inicio_ident(c, spec.ident_start_extra)) {
      for (++u; u < n && cuerpo_ident(line[u], spec); ++u) {
      }
      kind = word_kind(line, start, u, spec);
      line_start = false;
    } else {
      ++u;
      // Takes one character at a time, so "==" adds two raw spans.
      kind = one_of(U"()[]{},;", c) ? HighlightKind::Punctuation : HighlightKind::Operator;
      line_start = false;
    }
    raw.push_back({start, u, kind});
  }
  return highlight::fill_gaps(raw, n);
}

// tokenizar, and then, when `keys` is given, the spans of that kind that a ":" follows (after
// spaces only) become Function.
LineSpans tokenize(std::string_view text, const LexerSpec& spec,
                   std::optional<HighlightKind> keys) {
  // Both live outside the callback: `carried` because it links one line to the next, `raw` for its
  // storage.
  Carried carried;
  std::vector<Span> raw;
  return lexing::by_line(text, [&](std::u32string_view line) {
    std::vector<Span> spans = tokenize_line(line, spec, carried, raw);
    if (keys) {
      for (Span& s : spans) {
        if (s.kind != *keys) continue;
        // A span's end is an index into this same line, so the colon has to be on the key's own
        // line. In `"a" : 1` the string becomes Function, while in `["a"]` it keeps its colour.
        std::size_t next = s.end;
        while (next < line.size() && line[next] == U' ')
          ++next;
        if (next < line.size() && line[next] == U':') s.kind = HighlightKind::Function;
      }
    }
    return spans;
  });
}

}  // namespace

LineSpans tokenizar(std::string_view text, const LexerSpec& spec) {
  return tokenize(text, spec, std::nullopt);
}

LineSpans json(std::string_view text) {
  return tokenize(text, JSON, HighlightKind::String);
}

LineSpans ron(std::string_view text) {
  return tokenize(text, RON, HighlightKind::Variable);
}

bool inicio_ident(char32_t c, std::u32string_view extra_start) {
  return plat::unicode::is_alphabetic(c) || c == U'_' || one_of(extra_start, c);
}

bool cuerpo_ident(char32_t c, const LexerSpec& spec) {
  return is_alphanumeric(c) || c == U'_' || one_of(spec.ident_body_extra, c) ||
         one_of(spec.ident_start_extra, c);
}

bool clasificar(bool case_insensitive, std::u32string_view word,
                std::span<const std::u32string_view> list) {
  // Folds ASCII letters alone; any other character has to match exactly.
  const auto lower = [](char32_t c) { return c >= U'A' && c <= U'Z' ? c - U'A' + U'a' : c; };
  for (std::u32string_view entry : list) {
    // The folding never changes a word's length, so words of different sizes cannot match.
    if (entry.size() != word.size()) continue;
    if (!case_insensitive) {
      if (entry == word) return true;
      continue;
    }
    bool same = true;
    for (std::size_t i = 0; same && i < word.size(); ++i)
      same = lower(entry[i]) == lower(word[i]);
    if (same) return true;
  }
  return false;
}

std::optional<std::size_t> buscar(std::u32string_view line, std::size_t start,
                                  std::u32string_view needle) {
  // The size test must come before the subtraction, which would wrap for a needle longer than the
  // line. An empty needle finds nothing, whereas find would report a match at once. A start at the
  // line's end, as after an opening mark that closes the line, also gives no match.
  if (needle.empty() || needle.size() > line.size() || start > line.size() - needle.size())
    return std::nullopt;
  const std::size_t at = line.find(needle, start);
  if (at == std::u32string_view::npos) return std::nullopt;
  return at;
}

}  // namespace text_editor_core::sintaxis
