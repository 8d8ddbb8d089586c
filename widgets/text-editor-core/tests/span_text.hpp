// Colouring results written out for comparison: each span's characters in «», then its kind, the
// lines joined by " ¶ ". "foo (1)" coloured as JS reads
// «foo»Function « »Plain «(»Punctuation «1»Constant «)»Punctuation.
#pragma once

#include <gtest/gtest.h>

#include <ostream>
#include <span>
#include <string>
#include <string_view>

#include "plat/unicode/text.hpp"
#include "text_editor_core/highlight.hpp"

namespace text_editor_core::highlight {
// For GoogleTest's messages.
inline void PrintTo(const Span& s, std::ostream* os) {
  *os << "(" << s.start << ", " << s.end << ", " << static_cast<int>(s.kind) << ")";
}
}  // namespace text_editor_core::highlight

namespace span_text {

using text_editor_core::highlight::HighlightKind;
using text_editor_core::highlight::LineSpans;

inline std::string_view kind_name(HighlightKind kind) {
  static constexpr std::string_view kNames[] = {"Keyword",  "Type",    "Function", "String",
                                                "Constant", "Comment", "Operator", "Punctuation",
                                                "Variable", "Plain"};
  return kNames[static_cast<std::size_t>(kind)];
}

// The text's lines (split as the colouring splits them) with their spans. Spans that reach past
// their line show the missing characters as "?".
inline std::string render(std::string_view text, const LineSpans& lines) {
  std::string out;
  std::size_t row = 0;
  for (std::string_view line : text_editor_core::highlight::iterate_lines(text)) {
    if (row > 0) out += " ¶ ";
    if (row >= lines.size()) {
      out += "(no spans)";
      ++row;
      continue;
    }
    const std::u32string chars = plat::unicode::to_utf32(line);
    bool first = true;
    for (const auto& span : lines[row]) {
      if (!first) out += ' ';
      first = false;
      out += "«";
      for (auto i = span.start; i < span.end; ++i)
        plat::unicode::append_utf8(out, i < chars.size() ? chars[i] : U'?');
      out += "»";
      out += kind_name(span.kind);
    }
    ++row;
  }
  if (lines.size() > row) out += " ¶ (" + std::to_string(lines.size() - row) + " lines too many)";
  return out;
}

// One text and its expected rendering, named by the behaviour it pins down.
struct Row {
  const char* name;
  std::string_view text;
  std::string_view spans;
};

template <class Routine>
void expect_rows(std::span<const Row> rows, Routine colour) {
  for (const Row& row : rows) {
    const std::string got = render(row.text, colour(row.text));
    EXPECT_EQ(got, row.spans) << row.name << "\n  got: " << got;  // readable UTF-8
  }
}

}  // namespace span_text
