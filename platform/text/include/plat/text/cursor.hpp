// Cursor and selection geometry of a laid-out paragraph: positions from points, selections
// extended to a point, their byte ranges and highlight rectangles.
#pragma once

#include <cstddef>
#include <cstdint>
#include <utility>
#include <vector>

#include "plat/text/layout.hpp"
#include "plat/vector/geometry.hpp"

namespace plat::text {

// Which side of a position the cursor belongs to where that matters (a line end that is also
// the next line's start, a direction change): Upstream sticks to the character before it.
enum class Affinity : std::uint8_t { Downstream, Upstream };

struct Cursor {
  std::size_t index = 0;  // a byte offset on a cluster boundary
  Affinity affinity = Affinity::Downstream;

  // The position nearest to (x, y) in layout coordinates: the line under y (the first or last
  // when outside), then the cluster edge nearest to x on that line.
  static Cursor from_point(const Paragraph& paragraph, float x, float y);
  bool operator==(const Cursor&) const = default;
};

struct Selection {
  Cursor anchor;
  Cursor focus;

  static Selection collapsed(Cursor cursor) { return {cursor, cursor}; }
  // The same anchor, the focus moved to the position at (x, y).
  Selection extend_to_point(const Paragraph& paragraph, float x, float y) const;
  bool is_collapsed() const { return anchor.index == focus.index; }
  // Byte range, start <= end.
  std::pair<std::size_t, std::size_t> text_range() const;
  // Highlight rectangles in layout coordinates, one per visually contiguous piece of each
  // line, spanning the line box's height; none when collapsed.
  std::vector<plat::vector::Rect> geometry(const Paragraph& paragraph) const;
  bool operator==(const Selection&) const = default;
};

}  // namespace plat::text
