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
// the language's grammar, gets a complete result. Everything is a pure function of its arguments.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>
#include <span>
#include <string_view>
#include <vector>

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

// Colours whole texts in one language. Each call colours the text from scratch.
struct Highlighter {
  Language language = Language::Text;

  // The spans of every line of `text`, by the routine of the highlighter's language.
  LineSpans highlight(std::string_view text) const;
};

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
