// Colouring results regrouped by the lines of the editor's buffer, which breaks lines at more
// characters than the highlighter's line feeds.
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "plat/unicode/text.hpp"
#include "text_editor_core/highlight.hpp"

namespace text_editor_core::highlight {

namespace {

// The buffer's breaks other than the line feed. Inside a highlighter line every carriage return
// stands alone: the one before a line feed is not part of it.
bool other_break(char32_t c) {
  return c == U'\v' || c == U'\f' || c == U'\r' || c == 0x85 || c == 0x2028 || c == 0x2029;
}

// Where each buffer line within a highlighter line ends, its break included; empty when the
// line holds no other break.
std::vector<std::uint64_t> break_ends(std::string_view line) {
  // Only these bytes can begin a break: most lines are done here without decoding.
  if (line.find_first_of("\v\f\r\xC2\xE2") == std::string_view::npos) return {};
  const std::u32string chars = plat::unicode::to_utf32(line);
  std::vector<std::uint64_t> ends;
  for (std::size_t i = 0; i < chars.size(); ++i)
    if (other_break(chars[i])) ends.push_back(i + 1);
  if (!ends.empty()) ends.push_back(chars.size());
  return ends;
}

}  // namespace

LineSpans cut_at_breaks(std::string_view line, std::span<const Span> spans) {
  const std::vector<std::uint64_t> ends = break_ends(line);
  if (ends.empty()) return LineSpans{std::vector<Span>(spans.begin(), spans.end())};

  LineSpans out(ends.size());
  std::size_t piece = 0;
  for (const Span& span : spans) {
    std::uint64_t start = span.start;
    do {
      while (piece + 1 < ends.size() && start >= ends[piece])
        ++piece;
      const std::uint64_t from = piece == 0 ? 0 : ends[piece - 1];
      const std::uint64_t stop =
          piece + 1 < ends.size() ? std::min(span.end, ends[piece]) : span.end;
      out[piece].push_back({start - from, stop - from, span.kind});
      start = stop;
    } while (start < span.end);
  }
  for (auto& piece_spans : out)
    if (piece_spans.empty()) piece_spans.push_back({0, 0, HighlightKind::Plain});
  return out;
}

LineSpans spans_by_buffer_line(std::string_view text, LineSpans lines) {
  LineSpans out;
  out.reserve(lines.size());
  const std::vector<std::string_view> sources = iterate_lines(text);
  for (std::size_t row = 0; row < lines.size(); ++row) {
    if (row >= sources.size()) {
      out.push_back(std::move(lines[row]));
      continue;
    }
    if (break_ends(sources[row]).empty()) {
      out.push_back(std::move(lines[row]));
      continue;
    }
    for (auto& piece : cut_at_breaks(sources[row], lines[row]))
      out.push_back(std::move(piece));
  }
  return out;
}

}  // namespace text_editor_core::highlight
