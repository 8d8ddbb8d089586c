// The form every syntax-colouring result must have, whatever the text: one entry per line of the
// text (its line feeds plus one), and in each line spans in ascending order that cover the line
// exactly, without gaps or overlaps and without empty spans, an empty line being one empty span.
// The same form holds per line of the editor's buffer, which also breaks at vertical tabs, form
// feeds, lone carriage returns, U+0085, U+2028 and U+2029: there each break is covered with the
// line it ends, and a line feed and the carriage return before it are not.
// The line lengths are counted here from the text itself, not with the colouring's own helpers.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "plat/unicode/text.hpp"
#include "text_editor_core/highlight.hpp"

namespace korin_test {

// Empty when every line's spans cover exactly its length in `lengths`; else what is wrong first.
inline std::string spans_cover_fault(const std::vector<std::uint64_t>& lengths,
                                     const text_editor_core::highlight::LineSpans& lines) {
  if (lines.size() != lengths.size())
    return std::to_string(lines.size()) + " lines for a text of " + std::to_string(lengths.size());
  for (std::size_t row = 0; row < lines.size(); ++row) {
    const auto& spans = lines[row];
    const std::string where = "line " + std::to_string(row + 1) + ": ";
    if (spans.empty()) return where + "no spans";
    if (lengths[row] == 0) {
      if (spans.size() != 1 || spans[0].start != 0 || spans[0].end != 0)
        return where + "an empty line takes one empty span";
      continue;
    }
    std::uint64_t at = 0;
    for (const auto& span : spans) {
      if (span.start != at)
        return where + "a span starts at " + std::to_string(span.start) + ", not at " +
               std::to_string(at);
      if (span.end <= span.start) return where + "an empty span at " + std::to_string(at);
      at = span.end;
    }
    if (at != lengths[row])
      return where + "spans end at " + std::to_string(at) + " of " + std::to_string(lengths[row]) +
             " characters";
  }
  return {};
}

// Empty when `lines` has that form for `text`; else what is wrong first, naming the line.
inline std::string span_lines_fault(std::string_view text,
                                    const text_editor_core::highlight::LineSpans& lines) {
  std::vector<std::uint64_t> lengths;
  std::size_t from = 0;
  while (true) {
    const std::size_t lf = text.find('\n', from);
    std::string_view line = text.substr(from, lf == std::string_view::npos ? lf : lf - from);
    if (lf != std::string_view::npos && !line.empty() && line.back() == '\r') line.remove_suffix(1);
    lengths.push_back(plat::unicode::to_utf32(line).size());
    if (lf == std::string_view::npos) break;
    from = lf + 1;
  }
  return spans_cover_fault(lengths, lines);
}

// The same for a result regrouped by the buffer's lines.
inline std::string buffer_span_lines_fault(std::string_view text,
                                           const text_editor_core::highlight::LineSpans& lines) {
  const std::u32string chars = plat::unicode::to_utf32(text);
  std::vector<std::uint64_t> lengths{0};
  for (std::size_t i = 0; i < chars.size(); ++i) {
    const char32_t c = chars[i];
    const bool crlf = c == U'\r' && i + 1 < chars.size() && chars[i + 1] == U'\n';
    if (c != U'\n' && !crlf) ++lengths.back();
    if (c == U'\n' || c == U'\v' || c == U'\f' || (c == U'\r' && !crlf) || c == 0x85 ||
        c == 0x2028 || c == 0x2029)
      lengths.push_back(0);
  }
  return spans_cover_fault(lengths, lines);
}

}  // namespace korin_test
