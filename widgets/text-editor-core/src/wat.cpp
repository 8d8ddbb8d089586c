/*
 * Splits WebAssembly text into coloured spans one line at a time, with no state carried from one
 * line to the next. by_line hands each line to wat_line, which picks a branch by the character at
 * hand, moves past the token and records its span; words are then sorted by table lookup.
 */
#include "wat.hpp"

#include <algorithm>
#include <array>
#include <span>
#include <vector>

#include "lexing.hpp"
#include "plat/unicode/text.hpp"

namespace text_editor_core::highlight {

namespace {

using lexing::is_ascii_digit;
using lexing::is_ascii_letter;

constexpr std::array<std::u32string_view, 26> kWatKeywords = {
    U"module", U"func",     U"param",  U"result", U"local",        U"import", U"export",
    U"memory", U"data",     U"table",  U"elem",   U"type",         U"global", U"start",
    U"block",  U"loop",     U"if",     U"then",   U"else",         U"end",    U"br",
    U"br_if",  U"br_table", U"return", U"call",   U"call_indirect"};
constexpr std::array<std::u32string_view, 8> kWatTypes = {
    U"i32", U"i64", U"f32", U"f64", U"v128", U"funcref", U"externref", U"anyref"};

// What may follow the first character of an identifier or a word.
bool wat_id_char(char32_t c) {
  return is_ascii_letter(c) || is_ascii_digit(c) || lexing::one_of(U"!#$%&'*+-./:<=>?@\\^_`|~", c);
}

bool wat_listed(std::span<const std::u32string_view> list, std::u32string_view word) {
  return std::find(list.begin(), list.end(), word) != list.end();
}

std::vector<Span> wat_line(std::u32string_view line) {
  const std::size_t n = line.size();
  std::vector<Span> spans;
  std::size_t i = 0;
  while (i < n) {
    // Each token starts where the last one ended, so the spans come out in order and never
    // overlap.
    const char32_t c = line[i];
    const std::size_t start = i;
    HighlightKind kind;
    if (plat::unicode::is_white_space(c)) {
      while (i < n && plat::unicode::is_white_space(line[i]))
        ++i;
      kind = HighlightKind::Plain;
    } else if (c == U'"') {
      i = lexing::quoted_end(line, i);
      kind = HighlightKind::String;
    } else if (c == U'$') {
      for (++i; i < n && wat_id_char(line[i]); ++i) {
      }
      kind = HighlightKind::Variable;
    } else if (c == U'(' || c == U')') {
      ++i;
      kind = HighlightKind::Punctuation;
    } else if (is_ascii_digit(c) || (c == U'-' && i + 1 < n && is_ascii_digit(line[i + 1]))) {
      for (++i; i < n && (lexing::is_hex_digit(line[i]) || line[i] == U'.' || line[i] == U'x');
           ++i) {
      }
      kind = HighlightKind::Constant;
    } else if (c == U';' && i + 1 < n && line[i + 1] == U';') {
      // Runs to the end of the line, so it records its own span and leaves the loop. A single ';'
      // falls through to Operator.
      spans.push_back({i, n, HighlightKind::Comment});
      break;
    } else if (is_ascii_letter(c) || c == U'_') {
      for (++i; i < n && wat_id_char(line[i]); ++i) {
      }
      const std::u32string_view word = line.substr(start, i - start);
      // The whole word is compared, and the tables come before the dot test: "local" is a Keyword,
      // "i32" a Type, "local.get" a Function and "offset=4" a Variable.
      kind = wat_listed(kWatKeywords, word)                 ? HighlightKind::Keyword
             : wat_listed(kWatTypes, word)                  ? HighlightKind::Type
             : word.find(U'.') != std::u32string_view::npos ? HighlightKind::Function
                                                            : HighlightKind::Variable;
    } else {
      ++i;
      kind = HighlightKind::Operator;
    }
    spans.push_back({start, i, kind});
  }
  return fill_gaps(spans, n);
}

}  // namespace

LineSpans wat(std::string_view text) {
  return lexing::by_line(text, wat_line);
}

}  // namespace text_editor_core::highlight
