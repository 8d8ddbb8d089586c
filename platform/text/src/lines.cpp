// Line breaking: greedy over clusters, breaking at ICU's opportunities (or anywhere where the
// style allows and a word does not fit), trailing white space hanging past the limit. Each
// line gets its CSS line box and its clusters' visual order.
#include <unicode/ubidi.h>

#include <algorithm>
#include <cmath>

#include "paragraph_data.hpp"

namespace plat::text::detail {

namespace {

// Blank clusters neither force a break nor count towards a line's visible width, and at a line's
// end they take the base direction.
bool hangs(const Cluster& c) {
  return c.is(kWhitespace) || c.is(kNewline) || c.is(kInvisible);
}

bool anywhere(const ParagraphData& d, const Cluster& c) {
  return d.styles[c.style].wrap == OverflowWrap::Anywhere;
}

// Takes the largest ascent, descent and line height among the clusters, or the fallback font and
// style when the range is empty. Text without a usable font still contributes its line height.
void line_box(const ParagraphData& d, std::uint32_t first, std::uint32_t last,
              std::uint32_t fallback_font, std::uint32_t fallback_style, LineMetrics& m) {
  float ascent = 0.f;
  float descent = 0.f;
  float height = 0.f;
  auto take = [&](std::uint32_t font, std::uint32_t style) {
    if (font != kNone) {
      ascent = std::max(ascent, d.fonts[font].ascent);
      descent = std::max(descent, d.fonts[font].descent);
    }
    const Style& s = d.styles[style];
    height = std::max(height, s.line_height * s.size);
  };
  if (first == last) take(fallback_font, fallback_style);
  for (std::uint32_t i = first; i < last; ++i)
    take(d.items[d.clusters[i].item].font, d.clusters[i].style);
  // Rounded before the leading is taken, so the leading absorbs the difference: ascent 14.6,
  // descent 3.7 and height 24 become 15, 4 and leading 5. Leading turns negative when the line
  // height is smaller than the two together.
  if (d.quantize) {
    ascent = std::round(ascent);
    descent = std::round(descent);
  }
  m.ascent = ascent;
  m.descent = descent;
  m.line_height = height;
  m.leading = height - (ascent + descent);
}

// Left-to-right order of the line's clusters (UAX #9 L1: trailing blanks take the base level).
std::vector<std::uint32_t> visual_order(const ParagraphData& d, std::uint32_t first,
                                        std::uint32_t last) {
  std::vector<std::uint32_t> order;
  if (first == last) return order;
  std::vector<UBiDiLevel> levels;
  for (std::uint32_t i = first; i < last; ++i)
    levels.push_back(d.clusters[i].level);
  // Changes the local copy of the levels only, as the same cluster may sit inside a line after
  // another break.
  for (std::uint32_t i = last; i > first && hangs(d.clusters[i - 1]); --i)
    levels[i - 1 - first] = d.base_level;
  // Runs of one level and item, reordered as wholes.
  std::vector<std::uint32_t> run_start;
  std::vector<UBiDiLevel> run_level;
  for (std::uint32_t i = first; i < last; ++i) {
    const UBiDiLevel level = levels[i - first];
    // The previous cluster is read only once a run exists, so it is always one of this line's.
    if (run_start.empty() || run_level.back() != level ||
        d.clusters[i].item != d.clusters[i - 1].item) {
      run_start.push_back(i);
      run_level.push_back(level);
    }
  }
  // A closing entry, so that run k always ends where run k + 1 starts.
  run_start.push_back(last);
  std::vector<std::int32_t> map(run_level.size());
  // Gives, for each visual position, the logical run shown there: levels 0, 1, 1, 0 give 0, 2, 1,
  // 3.
  ubidi_reorderVisual(run_level.data(), static_cast<std::int32_t>(run_level.size()), map.data());
  for (const std::int32_t r : map) {
    const auto k = static_cast<std::size_t>(r);
    // Odd levels read right to left, so a run of clusters 3 to 5 is pushed as 5, 4, 3.
    if (run_level[k] & 1) {
      for (std::uint32_t i = run_start[k + 1]; i > run_start[k]; --i)
        order.push_back(i - 1);
    } else {
      for (std::uint32_t i = run_start[k]; i < run_start[k + 1]; ++i)
        order.push_back(i);
    }
  }
  return order;
}

// Adds one entry each to lines and line_data, which must stay parallel. On entry top is the line's
// upper edge, on return its lower edge, ready for the next line.
void push_line(ParagraphData& d, std::uint32_t first, std::uint32_t last, bool hard, float& top) {
  Line line;
  LineData data;
  data.cluster_start = first;
  data.cluster_end = last;
  line.hard_break = hard;
  if (first < last) {
    line.text_start = d.clusters[first].start;
    line.text_end = d.clusters[last - 1].end;
  } else {
    line.text_start = line.text_end = d.text.size();
  }
  LineMetrics& m = line.metrics;
  for (std::uint32_t i = first; i < last; ++i)
    m.advance += d.clusters[i].advance;
  for (std::uint32_t i = last; i > first && hangs(d.clusters[i - 1]); --i)
    m.trailing_whitespace += d.clusters[i - 1].advance;
  // A line with no cluster takes the font and style of the newline before it.
  std::uint32_t font = d.empty_font;
  std::uint32_t style = 0;
  // Empty lines arise only at the end of the text, so the last cluster is the newline before them.
  // Without any cluster, style 0 is used, so the paragraph needs at least one style.
  if (first == last && !d.clusters.empty()) {
    const Cluster& prev = d.clusters.back();
    font = d.items[prev.item].font;
    style = prev.style;
  }
  line_box(d, first, last, font, style, m);
  m.min_coord = top;
  m.max_coord = top + m.line_height;
  // Half the leading goes above the text: top 0, leading 5 and ascent 15 put the baseline at 17.5,
  // rounded to 18 when quantizing.
  m.baseline = top + m.leading * 0.5f + m.ascent;
  if (d.quantize) m.baseline = std::round(m.baseline);
  top = m.max_coord;
  data.visual = visual_order(d, first, last);
  d.lines.push_back(line);
  d.line_data.push_back(std::move(data));
}

}  // namespace

// The minimum is the widest piece that cannot be broken, the maximum the widest line without
// wrapping. Blanks count only once something visible follows: "ab cd" with widths 20, 5 and 18
// gives 20 and 43.
ContentWidths content_widths(const ParagraphData& d) {
  ContentWidths out;
  float line = 0.f;
  float line_content = 0.f;
  float piece = 0.f;
  float piece_content = 0.f;
  for (const Cluster& c : d.clusters) {
    // With breaks allowed anywhere, each cluster is its own piece.
    if (c.is(kBreakBefore) || anywhere(d, c)) piece = piece_content = 0.f;
    line += c.advance;
    piece += c.advance;
    if (!hangs(c)) {
      line_content = line;
      piece_content = piece;
    }
    out.min = std::max(out.min, piece_content);
    out.max = std::max(out.max, line_content);
    if (c.is(kNewline)) line = line_content = 0.f;
  }
  return out;
}

// Can be run again with another width, since it rebuilds the lines from the unchanged clusters.
// Without a width, only newlines end a line.
void break_lines(ParagraphData& d, std::optional<float> max_width) {
  d.lines.clear();
  d.line_data.clear();
  const auto n = static_cast<std::uint32_t>(d.clusters.size());
  float top = 0.f;
  std::uint32_t start = 0;
  while (start < n) {
    float x = 0.f;
    std::uint32_t candidate = kNone;
    std::uint32_t end = n;
    bool hard = false;
    for (std::uint32_t i = start; i < n; ++i) {
      const Cluster& c = d.clusters[i];
      // Noted before the width test, so a cluster that does not fit can itself start the next
      // line.
      if (i > start && c.is(kBreakBefore)) candidate = i;
      const float next = x + c.advance;
      // The first cluster is accepted however wide it is, so every line takes at least one and the
      // loop moves on.
      if (!hangs(c) && max_width && next > *max_width && i > start) {
        // With widths 20, 20, a blank of 5, then 20 and a limit of 50, the last cluster would
        // reach 65; the line ends before it and keeps the blank as trailing space, 40 wide without
        // it.
        if (candidate != kNone) {
          end = candidate;
          break;
        }
        // Without an earlier opportunity or this permission, the line runs past the limit until
        // the next opportunity or newline.
        if (anywhere(d, c)) {
          end = i;
          break;
        }
      }
      x = next;
      if (c.is(kNewline)) {
        end = i + 1;
        hard = true;
        break;
      }
    }
    push_line(d, start, end, hard, top);
    start = end;
  }
  // An empty paragraph, or one ending in a newline, still gets a last empty line.
  if (n == 0 || d.lines.back().hard_break) push_line(d, n, n, false, top);
  d.width = 0.f;
  d.full_width = 0.f;
  for (const Line& line : d.lines) {
    d.width = std::max(d.width, line.metrics.advance - line.metrics.trailing_whitespace);
    d.full_width = std::max(d.full_width, line.metrics.advance);
  }
  d.height = top;
}

}  // namespace plat::text::detail
