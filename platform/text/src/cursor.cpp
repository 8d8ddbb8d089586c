/*
 * Turns points into text positions and selections into rectangles. Both walk a line's clusters in
 * visual order, using the positions and widths that alignment stored beside them. Rectangles
 * therefore hold only until the paragraph is broken or aligned again.
 */
#include "plat/text/cursor.hpp"

#include <algorithm>
#include <cmath>

#include "paragraph_data.hpp"

namespace plat::text {

Cursor Cursor::from_point(const Paragraph& paragraph, float x, float y) {
  const auto& d = paragraph.data();
  if (d.lines.empty()) return {};
  std::size_t li = 0;
  // A point above the first line falls on the first, one below the last on the last, and one
  // exactly on a shared edge on the lower line.
  while (li + 1 < d.lines.size() && !(y < d.lines[li].metrics.max_coord))
    ++li;
  const Line& line = d.lines[li];
  const detail::LineData& ld = d.line_data[li];
  std::vector<std::size_t> hits;
  // The newline is left out, so a point past the end of a line lands before its break.
  for (std::size_t k = 0; k < ld.visual.size(); ++k)
    if (!d.clusters[ld.visual[k]].is(detail::kNewline)) hits.push_back(k);
  if (hits.empty()) return {line.text_start, Affinity::Downstream};
  for (std::size_t h = 0; h < hits.size(); ++h) {
    const std::size_t k = hits[h];
    const float left = ld.x[k];
    const float right = left + ld.w[k];
    // The last cluster takes any point to its right, just as the first takes any to its left.
    if (x >= right && h + 1 < hits.size()) continue;
    const detail::Cluster& c = d.clusters[ld.visual[k]];
    const bool rtl = (c.level & 1) != 0;
    const bool left_half = x < (left + right) * 0.5f;
    // For a left-to-right cluster from 10 to 20, x 12 gives its start and x 17 its end. In a
    // right-to-left cluster the halves swap, as its text starts at the right edge.
    if (left_half != rtl) return {c.start, Affinity::Downstream};
    return {c.end, Affinity::Upstream};
  }
  return {line.text_start, Affinity::Downstream};
}

Selection Selection::extend_to_point(const Paragraph& paragraph, float x, float y) const {
  return {anchor, Cursor::from_point(paragraph, x, y)};
}

std::pair<std::size_t, std::size_t> Selection::text_range() const {
  return {std::min(anchor.index, focus.index), std::max(anchor.index, focus.index)};
}

std::vector<plat::vector::Rect> Selection::geometry(const Paragraph& paragraph) const {
  std::vector<plat::vector::Rect> rects;
  const auto [start, end] = text_range();
  if (start == end) return rects;
  const auto& d = paragraph.data();
  for (std::size_t li = 0; li < d.lines.size(); ++li) {
    const Line& line = d.lines[li];
    if (line.text_end <= start || line.text_start >= end) continue;
    const detail::LineData& ld = d.line_data[li];
    const auto top = static_cast<double>(line.metrics.min_coord);
    const auto bottom = static_cast<double>(line.metrics.max_coord);
    bool open = false;
    for (std::size_t k = 0; k < ld.visual.size(); ++k) {
      const detail::Cluster& c = d.clusters[ld.visual[k]];
      const bool inside = c.start < end && c.end > start && ld.w[k] > 0.f;
      if (!inside) {
        // Only a visible unselected cluster ends the current rectangle. In mixed-direction text
        // one range can thus yield several rectangles on a line.
        if (ld.w[k] > 0.f) open = false;
        continue;
      }
      const auto x0 = static_cast<double>(ld.x[k]);
      const double x1 = static_cast<double>(ld.x[k] + ld.w[k]);
      // Touching clusters grow one rectangle; the small tolerance absorbs rounding.
      if (open && std::fabs(rects.back().x1 - x0) < 1e-3) {
        rects.back().x1 = x1;
      } else {
        rects.push_back({x0, top, x1, bottom});
        open = true;
      }
    }
  }
  return rects;
}

}  // namespace plat::text
