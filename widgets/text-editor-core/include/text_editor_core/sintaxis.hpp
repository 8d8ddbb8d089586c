// The colouring routines behind Highlighter::highlight:
//   - one table-driven tokenizer with a constant descriptor per language family (comment markers,
//     quotes, identifier characters, word lists and four switches), and the JSON and RON routines
//     built on it;
//   - hand-written lexers for TOML and INI, YAML and unified diffs, which colour each line on its
//     own, and for Markdown, HTML and XML, and CSS, which carry a fence, comment, tag or block
//     from line to line within one call.
//
//   const LineSpans lines = tokenizar(text, sintaxis::C);   // what Language::Cpp gets
//   const LineSpans keys = json(text);                      // keys of key-value pairs: Function
//   const LineSpans page = marcado(html);                   // HTML and XML alike
//
// Every routine takes the whole text, splits it with iterate_lines, turns each line into
// characters once and works in character positions; its result has the form described in
// highlight.hpp. Identifier and whitespace classes are Unicode's (Alphabetic, Alphanumeric,
// White_Space). A quoted string runs from its quote to the next equal one, a backslash that is
// not the line's last character skipping the character after it, or to the end of the line;
// nothing reads past the end of a line.
#pragma once

#include <cstddef>
#include <optional>
#include <span>
#include <string_view>
#include <vector>

#include "text_editor_core/highlight.hpp"

namespace text_editor_core::sintaxis {

using highlight::HighlightKind;
using highlight::LineSpans;
using highlight::Span;

// A comment that may span lines.
struct BlockComment {
  std::u32string_view open;
  std::u32string_view close;
};

// How one language family is tokenized. All of it is static data.
struct LexerSpec {
  std::optional<BlockComment> block_comment;
  std::span<const std::u32string_view> keywords;   // coloured Keyword
  std::span<const std::u32string_view> types;      // coloured Type
  std::span<const std::u32string_view> constants;  // coloured Constant
  // Each starts a comment that runs to the end of the line (compared exactly, in order).
  std::span<const std::u32string_view> line_comments;
  std::u32string_view quotes;  // each opens a string closed by the same character
  // Allowed inside identifiers besides letters, digits and "_".
  std::u32string_view ident_body_extra;
  // May start an identifier besides letters and "_"; allowed inside identifiers too.
  std::u32string_view ident_start_extra;
  // A sigil directly followed by an identifier forms one Function token ("@Component").
  std::u32string_view sigils;
  bool triple_quotes = false;      // a quote written three times opens a string that may span lines
  bool case_insensitive = false;   // word lists compared ignoring ASCII case
  bool capitalized_types = false;  // an upper-case identifier in no list is a Type
  bool hash_directives = false;    // "#include" as the line's first token is one Keyword
};

// The descriptors. Several serve more than one language: JS for JS and TS, C for C and C++, JAVA
// for Java and Kotlin, ERRE for R.
extern const LexerSpec JS, GO, C, JAVA, RUBY, PHP, SWIFT, LUA, ZIG, HASKELL, SHELL, SQL, RHAI,
    CSHARP, SCALA, DART, NIM, ELIXIR, ERLANG, CLOJURE, ERRE, PERL, JULIA, OCAML, ELISP, VIMSCRIPT,
    ASM, POWERSHELL, BATCH, MAKE, CMAKE, DOCKERFILE, NIX, HCL, PROTO, GRAPHQL, TEX, GROOVY, CRYSTAL;
// The descriptors of the json and ron routines, which add their key colouring to them.
extern const LexerSpec JSON, RON;

// Colours the text by the descriptor. Open block comments and open triple-quoted strings carry
// over to the following lines; ordinary strings end at the end of their line.
LineSpans tokenizar(std::string_view text, const LexerSpec& spec);

// tokenizar with JSON; then a String followed (after spaces only) by ":" becomes Function.
LineSpans json(std::string_view text);
// tokenizar with RON; then a Variable followed (after spaces only) by ":" becomes Function.
LineSpans ron(std::string_view text);

// TOML, or with `ini` INI (whose comments may also start with ";"), line by line: comments,
// section headers (Type), the key before the first "=" (Function) and the value after it.
LineSpans toml(std::string_view text, bool ini);
// The tokens of a TOML value from `start` to the end of the line: strings, comments, numbers and
// dates (Constant), true and false (Constant), other words (Variable), brackets and commas.
std::vector<Span> valor_toml(std::u32string_view line, std::size_t start);
// YAML, line by line: comments, sequence markers, document markers, the key before the first ":"
// that a space, a tab or the line's end follows (Function), and the scalar values after it.
// Multi-line scalars get the colours of each line on its own.
LineSpans yaml(std::string_view text);
// A unified diff: each line one span, by how it starts (file headers Keyword, hunk headers
// Function, added lines String, removed lines Constant, "diff " and "index " lines Type).
LineSpans diff(std::string_view text);

// Markdown: fenced code (fence lines Comment, the lines between String), block quotes, headings,
// rules, list markers, and inline emphasis, links, code and table bars.
LineSpans markdown(std::string_view text);
// HTML and XML: tags (brackets, names as Keyword, attribute names as Function, values), comments
// across lines, and entities of at most 10 characters between "&" and ";".
LineSpans marcado(std::string_view text);
// CSS and its dialects: selectors (Type) outside blocks, property names (Function) and values
// inside, colours, numbers, at-rules, and comments across lines.
LineSpans css(std::string_view text);

// Whether `c` may start an identifier: Unicode Alphabetic, "_", or one of `extra_start`.
bool inicio_ident(char32_t c, std::u32string_view extra_start);
// Whether `c` may continue an identifier: Unicode Alphabetic or Numeric, "_", or one of the
// descriptor's body or start extras.
bool cuerpo_ident(char32_t c, const LexerSpec& spec);
// Whether an entry of `list` equals `word`: exactly, or with `case_insensitive` after lower-casing
// the ASCII letters of both.
bool clasificar(bool case_insensitive, std::u32string_view word,
                std::span<const std::u32string_view> list);
// The first position at or after `start` where `needle` occurs in `line`. None for an empty
// needle, or when the needle would not fit between `start` and the end of the line.
std::optional<std::size_t> buscar(std::u32string_view line, std::size_t start,
                                  std::u32string_view needle);

}  // namespace text_editor_core::sintaxis
