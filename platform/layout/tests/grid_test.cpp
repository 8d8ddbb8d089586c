// Grid containers: the bounds on lines and repetitions, and the caches, which serve grids as
// they serve flex containers. Layout itself is checked against the browser (fixtures).
#include <gtest/gtest.h>

#include <chrono>
#include <map>
#include <set>
#include <tuple>
#include <vector>

#include "plat/layout/engine.hpp"

namespace plat::layout {
namespace {

Size<AvailableSpace> window(float w, float h) {
  return {AvailableSpace::definite(w), AvailableSpace::definite(h)};
}

TrackSize px(float v) {
  const TrackSizing s{TrackUnit::Length, v, false};
  return {s, s};
}

TrackSize fr(float v) {
  const TrackSizing s{TrackUnit::Fraction, v, false};
  return {s, s};
}

TrackSize automatic() {
  return {};
}

TrackTemplate single(TrackSize t) {
  TrackTemplate e;
  e.tracks = {t};
  return e;
}

TrackTemplate repeat(RepeatKind kind, std::vector<TrackSize> tracks, std::uint16_t count = 1) {
  TrackTemplate e;
  e.repeated = true;
  e.repeat_kind = kind;
  e.count = count;
  e.tracks = std::move(tracks);
  e.line_names.resize(e.tracks.size() + 1);
  return e;
}

GridPlacement line(std::int16_t n) {
  return {PlacementKind::Line, n, {}};
}

Style grid(float w, float h) {
  Style s;
  s.display = Display::Grid;
  s.size = {LengthOrAuto::length(w), LengthOrAuto::length(h)};
  return s;
}

// Repetitions and lines beyond any sensible grid are bounded, so such styles lay out at once.
TEST(GridBounds, RepetitionsCountEachTrackAsAtLeastOnePixel) {
  Engine e;
  Style s = grid(1000, 100);
  s.grid_template_columns = {repeat(RepeatKind::AutoFill, {px(0)})};
  s.grid_auto_rows = {px(10)};
  std::vector<NodeId> kids;
  for (int i = 0; i < 1001; ++i)
    kids.push_back(*e.new_leaf(Style{}));
  const NodeId root = *e.new_with_children(s, kids);
  const auto start = std::chrono::steady_clock::now();
  ASSERT_TRUE(e.compute_layout(root, window(1000, 100)));
  EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(5));
  // A thousand columns of 0 px: the last item wraps to the second row.
  EXPECT_EQ(e.layout(kids[999]).location.y, 0.0f);
  EXPECT_EQ(e.layout(kids[1000]).location.y, 10.0f);
}

TEST(GridBounds, LinesAreClampedIntoTheGrid) {
  struct Case {
    const char* what;
    Line<GridPlacement> column;
    float x;
  };
  // Columns of 1 px: an item's x is its first line, counted from the first line of the grid.
  const Case cases[] = {
      {"line 30000 ends at the last line", {line(30000), {}}, 9999.0f},
      {"line 30000 to line 30001", {line(30000), line(30001)}, 9999.0f},
      {"a span past the last line", {line(9000), {PlacementKind::Span, 30000, {}}}, 8999.0f},
      {"line -30000 is the first line", {line(-30000), {}}, 0.0f},
  };
  for (const Case& c : cases) {
    Engine e;
    Style s = grid(100, 100);
    s.grid_auto_columns = {px(1)};
    Style item;
    item.grid_column = c.column;
    const NodeId leaf = *e.new_leaf(item);
    const NodeId root = *e.new_with_children(s, std::vector<NodeId>{leaf});
    ASSERT_TRUE(e.compute_layout(root, window(100, 100)));
    EXPECT_EQ(e.layout(leaf).location.x, c.x) << c.what;
  }
}

// A grid of measured leaves in auto and fr tracks, one spanning two columns.
struct MeasuredGrid {
  Engine engine;
  NodeId root{};
  std::vector<NodeId> leaves;
  std::map<NodeId, int> calls;
  std::multiset<std::tuple<NodeId, int, float, int, float, int, float, int, float>> inputs;

  MeasuredGrid() {
    for (int i = 0; i < 7; ++i) {
      Style leaf;
      if (i == 0) leaf.grid_column = {{}, {PlacementKind::Span, 2, {}}};
      leaves.push_back(*engine.new_leaf(leaf));
    }
    Style s;
    s.display = Display::Grid;
    s.grid_template_columns = {single(automatic()), single(fr(1)), single(fr(2))};
    s.gap = {Length::length(4), Length::length(2)};
    root = *engine.new_with_children(s, leaves);
  }

  // Text of 12 characters of 7 px that wraps at the available width, 10 px per line.
  Size<float> measure(Size<std::optional<float>> known, Size<AvailableSpace> available, NodeId id) {
    ++calls[id];
    auto key = [](std::optional<float> v) { return std::tuple{v ? 1 : 0, v.value_or(0)}; };
    auto kind = [](AvailableSpace a) {
      return std::tuple{static_cast<int>(a.kind), a.is_definite() ? a.value : 0.0f};
    };
    inputs.insert(std::tuple_cat(std::tuple{id}, key(known.width), key(known.height),
                                 kind(available.width), kind(available.height)));
    const float room = known.width.value_or(available.width.kind == AvailableKind::MinContent ? 7.0f
                                            : available.width.is_definite() ? available.width.value
                                                                            : 84.0f);
    const float per_line = std::max(1.0f, std::floor(room / 7.0f));
    return {known.width.value_or(std::min(per_line, 12.0f) * 7.0f),
            known.height.value_or(std::ceil(12.0f / per_line) * 10.0f)};
  }

  void compute(float width) {
    auto fn = [this](Size<std::optional<float>> k, Size<AvailableSpace> a, NodeId id) {
      return measure(k, a, id);
    };
    ASSERT_TRUE(engine.compute_layout(root, window(width, 400), MeasureFn(fn)));
  }
};

TEST(GridCaching, AnUnchangedGridIsNotLaidOutAgain) {
  MeasuredGrid g;
  g.compute(300);
  std::vector<std::uint64_t> counts;
  for (NodeId n : g.leaves)
    counts.push_back(g.engine.compute_count(n));
  const Layout before = g.engine.layout(g.leaves[4]);
  g.calls.clear();
  g.compute(300);
  EXPECT_TRUE(g.calls.empty());
  for (std::size_t i = 0; i < g.leaves.size(); ++i)
    EXPECT_EQ(g.engine.compute_count(g.leaves[i]), counts[i]) << "leaf " << i;
  EXPECT_EQ(g.engine.layout(g.leaves[4]).location.x, before.location.x);
  EXPECT_EQ(g.engine.layout(g.leaves[4]).size.height, before.size.height);
}

TEST(GridCaching, NoLeafIsMeasuredTwiceWithTheSameInputs) {
  MeasuredGrid g;
  for (float w : {300.0f, 120.0f, 500.0f, 300.0f, 120.0f})
    g.compute(w);
  for (const auto& in : g.inputs)
    EXPECT_EQ(g.inputs.count(in), 1u);
  // A restyled leaf is measured again; the others keep their answers.
  Style wider;
  wider.grid_column = {{}, {PlacementKind::Span, 3, {}}};
  ASSERT_TRUE(g.engine.set_style(g.leaves[0], wider));
  g.calls.clear();
  g.compute(300);
  EXPECT_TRUE(g.calls.contains(g.leaves[0]));
  for (const auto& in : g.inputs) {
    if (std::get<0>(in) != g.leaves[0]) {
      EXPECT_EQ(g.inputs.count(in), 1u);
    }
  }
}

}  // namespace
}  // namespace plat::layout
