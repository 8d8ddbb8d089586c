// The form every syntax-colouring result must have, whatever the text: one entry per line of the
// text (its line feeds plus one), and in each line spans in ascending order that cover the line
// exactly, without gaps or overlaps and without empty spans, an empty line being one empty span.
// The line lengths are counted here from the text itself, not with the colouring's own helpers.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "plat/unicode/text.hpp"
#include "text_editor_core/highlight.hpp"

namespace korin_test {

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

}  // namespace korin_test
