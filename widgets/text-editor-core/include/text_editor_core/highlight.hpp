// Syntax colouring: the 56 languages the editor can colour, how a file name or a language tag picks
// one, the coloured runs every colouring routine produces, and the one entry point that routes a
// text to its language's routine.
//
//   const Highlighter h{Language::from_file_name("main.c")};      // Language::C
//   const LineSpans lines = h.highlight(text);                     // one entry per line
//   for (const Span& s : lines[row]) paint(s.start, s.end, colour_of(s.kind));
//
// Positions are counted in characters (Unicode scalar values) from the start of a line. The lines
// are those of iterate_lines: the text split at line feeds only, so a text with k line feeds has
// k + 1 lines. Every line's spans are in ascending order, never overlap and cover the line exactly;
// an empty line has one span of length 0. Nothing here fails: any text, whether or not it follows
// the language's grammar, gets a complete result.
//
// Rust and Python are coloured from a tree-sitter syntax tree. An editor keeps the tree of its
// last colouring in a SyntaxTree, tells it the edits made since, and the next parse reuses what
// did not change:
//
//   SyntaxTree tree;                                   // one per editor
//   lines = Highlighter{Language::Rust}.highlight(text, tree);        // parses from scratch
//   text.insert(...);                                  // the edit, and its InputEdit
//   apply_pending_edits(tree, edits);
//   lines = Highlighter{Language::Rust}.highlight(text, tree);        // parses incrementally
//
// The result is the same as a fresh parse's whenever the edits describe the change exactly: a
// text with a syntax error, before or after the edits, is parsed from scratch, since tree-sitter's
// error recovery over reused subtrees can end in another tree. Everything else is a pure function
// of its arguments; each thread keeps its own parsers.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <span>
#include <string_view>
#include <vector>

struct TSParser;
struct TSTree;

namespace text_editor_core::highlight {

class Language {
 public:
  // In value order, 0 to 55. `Language::Rust` is a Language wherever one is asked for.
  // clang-format off
  enum Id : std::uint8_t {
    /*  0 */ Text, Rust, Python, Wat, Js, Ts, Go, C, Cpp, Java, Kotlin, Ruby,
    /* 12 */ Php, Swift, Lua, Zig, Haskell, Shell, Sql, Rhai, Json, Ron, Toml, Ini,
    /* 24 */ Yaml, Markdown, Html, Xml, Css, Diff, CSharp, Scala, Dart, Nim, Elixir, Erlang,
    /* 36 */ Clojure, R, Perl, Julia, OCaml, Elisp, VimScript, Asm, PowerShell, Batch, Make, CMake,
    /* 48 */ Dockerfile, Nix, Terraform, Protobuf, GraphQL, TeX, Groovy, Crystal
  };
  // clang-format on
  static constexpr std::size_t kCount = 56;

  constexpr Language(Id id)
      : id_(id) {}  // implicit, so that `Language l = Language::C;` reads well
  // The language of value 0..55; none past the end.
  static constexpr std::optional<Language> from_value(std::size_t value) {
    if (value >= kCount) return std::nullopt;
    return Language(static_cast<Id>(value));
  }
  constexpr Id id() const { return id_; }
  constexpr std::size_t value() const { return id_; }

  // The language of a file name (the last path component): the well-known names first
  // ("Makefile", "Dockerfile.dev", ".bashrc", "CMakeLists.txt"), then the extension looked up as
  // a tag. Names it does not know give Text.
  static Language from_file_name(std::string_view name);
  // The language of a tag (an extension or a language name: "rs", "C++", "gradle.kts",
  // "dockerfile"), ignoring ASCII case. Unknown and empty tags give Text.
  static Language from_cell_language(std::string_view tag);
  // The language's label ("C#", "PowerShell"). Static text.
  std::string_view rotulo() const;

  constexpr bool operator==(const Language&) const = default;

 private:
  Id id_;
};

// The colour class of a span.
enum class HighlightKind : std::uint8_t {
  Keyword,      // keywords, directives, tag names, headings, diff file headers
  Type,         // type names, capitalised identifiers, section headers, selectors, emphasis
  Function,     // called or defined functions, decorators, keys and property names, link texts
  String,       // string and character literals, code, added diff lines
  Constant,     // numbers and constant words ("true", "null"), entities, colours, removed lines
  Comment,      // comments, block quotes, code fences
  Operator,     // operator characters and other punctuation
  Punctuation,  // brackets, separators, list markers, rules
  Variable,     // other identifiers
  Plain,        // whitespace and everything without a class
};

// One coloured run within one line: characters [start, end).
struct Span {
  std::uint64_t start = 0;
  std::uint64_t end = 0;
  HighlightKind kind = HighlightKind::Plain;
  bool operator==(const Span&) const = default;
};

// The result of every colouring routine: one list of spans per line, in line order.
using LineSpans = std::vector<std::vector<Span>>;

// A place in the text as the incremental parser counts it: a row and a byte offset within it.
// Rows count line feeds only, as iterate_lines does, not the buffer's other breaks (a form feed
// or U+2028 starts no new row here).
struct BytePoint {
  std::uint64_t row = 0;
  std::uint64_t column = 0;  // in bytes
  bool operator==(const BytePoint&) const = default;
};

// One change of the text, as the incremental parser needs it: the bytes [start_byte,
// old_end_byte) of the text before it became [start_byte, new_end_byte) of the text after it;
// each point is where its byte offset falls, the old end in the old text, the others in the new.
struct InputEdit {
  std::uint64_t start_byte = 0;
  std::uint64_t old_end_byte = 0;
  std::uint64_t new_end_byte = 0;
  BytePoint start_point;
  BytePoint old_end_point;
  BytePoint new_end_point;
  bool operator==(const InputEdit&) const = default;
};

// A syntax tree with the language it was parsed for: what an editor keeps between colourings so
// the next parse can reuse it. Empty until a Rust or Python colouring fills it. A copy is a tree
// of its own: edits applied to one leave the other as it was. Used on one thread at a time.
class SyntaxTree {
 public:
  SyntaxTree() = default;
  SyntaxTree(const SyntaxTree& other);
  SyntaxTree& operator=(const SyntaxTree& other);
  SyntaxTree(SyntaxTree&& other) noexcept;
  SyntaxTree& operator=(SyntaxTree&& other) noexcept;
  ~SyntaxTree();

  bool empty() const { return tree_ == nullptr; }
  // The language the tree was parsed for; none when empty.
  std::optional<Language> language() const;
  // The tree-sitter tree, owned by this holder; null when empty.
  TSTree* get() const { return tree_; }
  // Takes ownership of `tree` (parsed for `language`), releasing the one held; null empties it.
  void reset(TSTree* tree = nullptr, Language language = Language::Text);

 private:
  TSTree* tree_ = nullptr;
  Language language_ = Language::Text;
};

// Tells the tree about edits made to its text since it was parsed, in the order they happened,
// whatever language is coloured next: the tree must always describe the text before the edits
// not yet applied. Nothing happens to an empty tree.
void apply_pending_edits(SyntaxTree& tree, std::span<const InputEdit> edits);

// Drops the tree, so the next colouring parses from scratch (after a whole new text, or a change
// that no edit describes).
void invalidate_tree_cache(SyntaxTree& tree);

// Maps a leaf of a syntax tree to its colour: (leaf kind, parent kind, the field under which the
// parent holds the leaf, the leaf's text) to a kind, or none to leave it to the gap filling. A
// node with children is asked the same for the parts of it no child covers (the grammar's hidden
// tokens: a line comment's words, a raw string's delimiters); one it maps to Comment is coloured
// whole, children included.
using NodeMapper = std::optional<HighlightKind> (*)(std::string_view kind, std::string_view parent,
                                                    std::optional<std::string_view> field,
                                                    std::string_view text);

// Colours whole texts in one language.
struct Highlighter {
  Language language = Language::Text;

  // The spans of every line of `text`, by the routine of the highlighter's language. Rust and
  // Python are parsed from scratch.
  LineSpans highlight(std::string_view text) const;
  // The same, parsing Rust and Python against `tree` when it holds a tree of this language (else
  // from scratch), and leaving the new tree in it. Other languages leave `tree` as it is.
  LineSpans highlight(std::string_view text, SyntaxTree& tree) const;

  // Rust or Python through tree-sitter: parses `text` (against `tree` when it holds `language`
  // and neither text has a syntax error), keeps the new tree in `tree` and colours the tree's
  // leaves with `mapper`. Plain lines, `tree` unchanged, when no tree can be made (a language
  // without a grammar, or a text past 4 GiB).
  static LineSpans highlight_treesitter(Language language, std::string_view text, NodeMapper mapper,
                                        SyntaxTree& tree);
};

// A tree-sitter parser with the grammar of Rust or Python; null for any other language or when
// the library refuses the grammar.
struct TsParserDelete {
  void operator()(TSParser* parser) const;
};
using TsParser = std::unique_ptr<TSParser, TsParserDelete>;
TsParser make_ts_parser(Language language);

// The colours of Rust and Python leaves.
std::optional<HighlightKind> rust_kind(std::string_view kind, std::string_view parent,
                                       std::optional<std::string_view> field,
                                       std::string_view text);
std::optional<HighlightKind> python_kind(std::string_view kind, std::string_view parent,
                                         std::optional<std::string_view> field,
                                         std::string_view text);

// The spans of one line of the highlighter (`line`, as iterate_lines gives it) cut at the other
// breaks of the editor's buffer: vertical tab, form feed, carriage return (a carriage return
// before a line feed is not in the line), U+0085, U+2028 and U+2029. One list per buffer line
// within it, with columns from that line's start; each break stays at the end of the line it
// ends, as the buffer counts it in that line's length. A piece left empty after a final break
// gets one empty Plain span.
LineSpans cut_at_breaks(std::string_view line, std::span<const Span> spans);

// A highlighting result of `text` with every line cut as cut_at_breaks does: one entry per line
// of the editor's buffer.
LineSpans spans_by_buffer_line(std::string_view text, LineSpans lines);

// The text split at every line feed; a carriage return right before a line feed goes with it,
// a lone one stays in its line. Never empty: "" is one empty line, "a\n" is "a" and "".
std::vector<std::string_view> iterate_lines(std::string_view text);

// One Plain span over each line.
LineSpans plain_lines(std::string_view text);

// Closes the gaps of one line's spans (given in ascending order of start) with Plain spans.
// Where spans overlap the earlier one wins: the later is cut at its front, or dropped when it
// ends inside the earlier; empty spans are dropped. No spans give (0, length, Plain).
std::vector<Span> fill_gaps(std::span<const Span> spans, std::uint64_t length);

// The class of a punctuation token or of a grammar node's kind: Punctuation for one of
// "#(),.:;[]{}" and for "::", "->", "=>"; Operator for any other run of ASCII punctuation; none
// for the empty text or one holding anything else.
std::optional<HighlightKind> simbolo(std::string_view text);

// Whether the text's first character is an upper-case letter: "A" to "Z", or above U+00BF one with
// the Unicode Uppercase property ('É' yes, 'ß' no). False for the empty text.
bool empieza_en_mayuscula(std::string_view text);

}  // namespace text_editor_core::highlight

template <>
struct std::hash<text_editor_core::highlight::Language> {
  std::size_t operator()(text_editor_core::highlight::Language l) const noexcept {
    return l.value();
  }
};
