// The grid algorithm's working state, shared by its three parts: the explicit grid and the
// placement of items (grid_place.cpp), track sizing (grid_tracks.cpp), and the container's
// size, alignment and the placement of boxes (grid.cpp). Lines and tracks are counted from the
// first explicit line as 0; implicit tracks before the explicit grid have negative numbers.
#pragma once

#include <limits>
#include <string>
#include <vector>

#include "internal.hpp"

namespace plat::layout::detail::grid {

// Lines beyond are clamped here, which bounds every grid's size.
inline constexpr int kMaxLine = 10000;
inline constexpr float kInfinity = std::numeric_limits<float>::infinity();

enum Axis : int { kColumns = 0, kRows = 1 };

// One axis of the explicit grid: its tracks with repeats expanded, and its line names.
struct ExplicitAxis {
  std::vector<TrackSize> tracks;
  std::vector<bool> auto_fit;  // per track: repeated by auto-fit, dropped when empty
  struct Name {
    std::string name;
    int line = 0;
  };
  std::vector<Name> names;  // sorted by line
  const std::vector<TrackSize>* auto_tracks = nullptr;

  int count() const { return static_cast<int>(tracks.size()); }
  // The lines of that name, in order.
  std::vector<int> lines_named(const std::string& name) const;
};

// An item's place in one axis: the tracks [start, end).
struct Range {
  int start = 0;
  int end = 1;
  int span() const { return end - start; }
};

struct Item {
  Index node = 0;
  Range area[2];  // by Axis
  Sides<float> margin{};
  Sides<bool> margin_auto{};
  AlignItems justify = AlignItems::Stretch;  // normal resolved
  AlignItems align = AlignItems::Stretch;
  bool scrolls[2]{};  // a scroll container in that axis: no automatic minimum size

  // One axis's sizing pass: contributions measured so far, and the width of the item's area
  // while rows are sized.
  OptF min_content;
  OptF max_content;
  OptF minimum;
  float area_width = 0.0f;
  bool crosses_flexible = false;
  float baseline_shim = 0.0f;  // added to the row contributions of baseline-aligned items
};

struct Track {
  TrackSizing min;  // percentages without a basis already turned auto
  TrackSizing max;
  bool collapsed = false;
  float base = 0.0f;
  float limit = 0.0f;  // growth limit, possibly infinite
  bool infinitely_growable = false;
  float planned = 0.0f;   // planned increase of the current distribution step
  float incurred = 0.0f;  // item-incurred increase of the current item
  float position = 0.0f;  // start line, from the content box's start
};

// The grid of one container: its explicit axes, the in-flow items placed, and the tracks.
struct Grid {
  ExplicitAxis explicit_axis[2];
  std::vector<Item> items;
  int first[2]{};  // the first track of each axis (0, or negative with implicit tracks before)
  int end[2]{};    // one past the last
  std::vector<Track> tracks[2];
  float gap[2]{};
};

// Expands one axis of the template. `inner` is the content box size the auto repeat fills,
// `inner_min` the one it must reach when only a minimum is known.
ExplicitAxis build_explicit_axis(const std::vector<TrackTemplate>& templ,
                                 const std::vector<std::vector<std::string>>& outer_names,
                                 const std::vector<GridArea>& areas, Axis axis,
                                 const std::vector<TrackSize>& auto_tracks, OptF inner,
                                 OptF inner_min, float gap);

// A placement resolved against an axis: a definite range, or an automatic one of this span.
struct Resolved {
  bool definite = false;
  Range range{};
  int span = 1;
};
Resolved resolve_placement(const Line<GridPlacement>& p, const ExplicitAxis& axis);
// An absolutely positioned child's lines; an absent one stands for the padding edge.
Line<std::optional<int>> resolve_absolute(const Line<GridPlacement>& p, const ExplicitAxis& axis);

// Places every in-flow item (auto placement included) and builds both axes' tracks, with the
// empty auto-fit tracks collapsed.
void place_items(Context& cx, const Style& container, Grid& grid);
void build_tracks(Grid& grid, Size<OptF> inner);

// Sizes one axis's tracks for the space given (definite, or a min- or max-content constraint).
// `limit` is the content box's maximum, `floor` its minimum, where known.
void size_tracks(Context& cx, Grid& grid, Axis axis, AvailableSpace space, OptF limit, OptF floor,
                 std::optional<AlignContent> content_alignment);

inline float gap_total(const std::vector<Track>& tracks, float gap) {
  int shown = 0;
  for (const Track& t : tracks)
    shown += t.collapsed ? 0 : 1;
  return shown > 1 ? gap * static_cast<float>(shown - 1) : 0.0f;
}
inline float track_total(const std::vector<Track>& tracks, float gap) {
  float sum = gap_total(tracks, gap);
  for (const Track& t : tracks)
    sum += t.base;
  return sum;
}
// Start positions of the tracks from their sizes: `leading` before the first, `between` (the
// gap and any distributed space) between shown tracks.
void position_tracks(std::vector<Track>& tracks, float leading, float between);
// The span of tracks [start, end) of one axis: from the first's start to the last's end.
inline float span_size(const std::vector<Track>& tracks, int first, Range r) {
  const Track& a = tracks[static_cast<std::size_t>(r.start - first)];
  const Track& b = tracks[static_cast<std::size_t>(r.end - 1 - first)];
  return b.position + b.base - a.position;
}

}  // namespace plat::layout::detail::grid
