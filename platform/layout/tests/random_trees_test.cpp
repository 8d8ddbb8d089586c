// Random trees of flex, block and grid containers: a layout served from the caches after other
// computations and a restyle equals a fresh one, finite styles never give non-finite boxes,
// and rounding only what changed gives the boxes a full rounding pass gives.
#include <gtest/gtest.h>

#include <cmath>
#include <random>
#include <vector>

#include "plat/layout/engine.hpp"

namespace plat::layout {
namespace {

// Cached and fresh layouts may reach a value through different float operations.
constexpr float kSamePixel = 1e-3f;

// Describes a node without any engine, so the same tree can be built twice. Children are indices
// into the vector of specs, not node ids, and index 0 is the root.
struct Spec {
  Style style;
  std::vector<std::size_t> children;
  bool measured = false;
};

// The default branch can come up only when allow_auto widens the modulus to 4; with 3, a definite
// size is certain. Case 2 draws multiples of 1/64 px, such as 100 / 64 = 1.5625, which a float
// holds exactly and which put box edges between whole pixels, where rounding has work to do.
LengthOrAuto random_dimension(std::mt19937& rng, bool allow_auto) {
  switch (rng() % (allow_auto ? 4 : 3)) {
    case 0:
      return LengthOrAuto::length(static_cast<float>(rng() % 120));
    case 1:
      return LengthOrAuto::percent(static_cast<float>(rng() % 100) / 100.0f);
    case 2:
      return LengthOrAuto::length(static_cast<float>(rng() % 2000) / 64.0f);
    default:
      return LengthOrAuto::auto_();
  }
}

// Six of the eight draws name a unit; 6 and 7 fall through to a default TrackSizing. Fractions run
// from 0 to 2 in steps of 0.5, so a template can hold a zero fraction or fractions that add up to
// less than 1.
TrackSizing random_sizing(std::mt19937& rng) {
  switch (rng() % 8) {
    case 0:
      return {TrackUnit::Length, static_cast<float>(rng() % 80), false};
    case 1:
      return {TrackUnit::Percent, static_cast<float>(rng() % 60) / 100.0f, false};
    case 2:
      return {TrackUnit::Fraction, static_cast<float>(rng() % 5) / 2.0f, false};
    case 3:
      return {TrackUnit::MinContent, 0.0f, false};
    case 4:
      return {TrackUnit::MaxContent, 0.0f, false};
    case 5:
      return rng() % 2 == 0
                 ? TrackSizing{TrackUnit::FitContent, static_cast<float>(rng() % 90), false}
                 : TrackSizing{TrackUnit::FitContent, 0.3f, true};
    default:
      return {};
  }
}

TrackSize random_track(std::mt19937& rng) {
  // Drawn even when the minmax branch then drops it. The two draws in the braces run left to
  // right, as the language orders braced initializers, so a seed gives the same track with any
  // compiler.
  const TrackSizing a = random_sizing(rng);
  if (rng() % 3 == 0) return {random_sizing(rng), random_sizing(rng)};  // minmax
  return {a, a};
}

// Returns up to three entries, possibly none, which leaves the grid with implicit tracks alone. A
// repeated entry holds one or two tracks and a count of 1 to 3.
std::vector<TrackTemplate> random_template(std::mt19937& rng) {
  std::vector<TrackTemplate> out(rng() % 4);
  for (TrackTemplate& e : out) {
    e.tracks = {random_track(rng)};
    if (rng() % 4 == 0) {
      e.repeated = true;
      e.repeat_kind = static_cast<RepeatKind>(rng() % 3);
      e.count = static_cast<std::uint16_t>(1 + rng() % 3);
      if (rng() % 2 == 0) e.tracks.push_back(random_track(rng));
      // Has to follow the optional second track, because a run of tracks has one more line than it
      // has tracks: two tracks need three name lists. Naming the first line "r" gives the named
      // placements below something to find.
      e.line_names.assign(e.tracks.size() + 1, {});
      e.line_names[0] = {"r"};
    }
  }
  return out;
}

GridPlacement random_placement(std::mt19937& rng) {
  switch (rng() % 12) {
    case 0:
    case 1:
      return {PlacementKind::Line, static_cast<std::int16_t>(static_cast<int>(rng() % 13) - 6), {}};
    case 2:
      // Past the clamped range; such grids are large, so they come rarely.
      if (rng() % 4 != 0) return {};
      return {PlacementKind::Line, static_cast<std::int16_t>(rng() % 2 == 0 ? 20000 : -20000), {}};
    case 3:
    case 4:
      return {PlacementKind::Span, static_cast<std::int16_t>(1 + rng() % 3), {}};
    case 5:
      return {PlacementKind::NamedLine, static_cast<std::int16_t>(static_cast<int>(rng() % 5) - 2),
              "r"};
    case 6:
      return {PlacementKind::NamedSpan, static_cast<std::int16_t>(rng() % 2), "r"};
    default:
      return {};
  }
}

// Draws every property by its own chance, using a varying number of values from rng. Adding,
// removing or reordering a draw therefore shifts everything after it, and the fixed seed then
// yields other trees. Later assignments win: None replaces Block, and Grid further down replaces
// both.
Style random_style(std::mt19937& rng, bool leaf) {
  Style s;
  auto maybe = [&](int percent) { return static_cast<int>(rng() % 100) < percent; };
  if (maybe(15)) s.display = Display::Block;
  if (maybe(5)) s.display = Display::None;
  if (maybe(10)) s.position = Position::Absolute;
  if (maybe(30)) s.size.width = random_dimension(rng, true);
  if (maybe(30)) s.size.height = random_dimension(rng, true);
  if (maybe(10)) s.min_size.width = random_dimension(rng, true);
  if (maybe(10)) s.max_size.height = random_dimension(rng, true);
  // Starts at 1 / 10, so a ratio of zero cannot come up; the largest is 3.
  if (maybe(10)) s.aspect_ratio = static_cast<float>(1 + rng() % 30) / 10.0f;
  if (maybe(20)) s.margin.left = random_dimension(rng, true);
  if (maybe(20)) s.margin.top = random_dimension(rng, true);
  if (maybe(20)) s.padding.right = Length::length(static_cast<float>(rng() % 10));
  if (maybe(10)) s.border.bottom = Length::length(static_cast<float>(rng() % 4));
  if (maybe(20)) s.inset.left = random_dimension(rng, true);
  if (maybe(40)) s.flex_grow = static_cast<float>(rng() % 4) / 2.0f;
  if (maybe(20)) s.flex_shrink = static_cast<float>(rng() % 3);
  if (maybe(20)) s.flex_basis = random_dimension(rng, true);
  if (!leaf) {
    // The remainders are cast straight to enumerators, so the modulus decides which values are
    // tried: 0 to 3 here, 0 to 2 for wrapping. An enumerator added past such a limit is not drawn
    // until its modulus is raised.
    if (maybe(40)) s.flex_direction = static_cast<FlexDirection>(rng() % 4);
    if (maybe(30)) s.flex_wrap = static_cast<FlexWrap>(rng() % 3);
    if (maybe(30)) s.align_items = static_cast<AlignItems>(rng() % 7);
    if (maybe(30)) s.justify_content = static_cast<AlignContent>(rng() % 9);
    if (maybe(30)) s.align_content = static_cast<AlignContent>(rng() % 9);
    if (maybe(20)) s.gap.width = Length::length(static_cast<float>(rng() % 8));
    if (maybe(10)) s.overflow.x = Overflow::Hidden;
    if (maybe(25)) {
      s.display = Display::Grid;
      s.grid_template_columns = random_template(rng);
      s.grid_template_rows = random_template(rng);
      if (maybe(40)) s.grid_auto_columns = {random_track(rng)};
      if (maybe(40)) s.grid_auto_rows = {random_track(rng), random_track(rng)};
      s.grid_auto_flow = static_cast<GridAutoFlow>(rng() % 4);
      if (maybe(30)) s.justify_items = static_cast<AlignItems>(rng() % 7);
      if (maybe(20)) s.gap.height = Length::percent(static_cast<float>(rng() % 10) / 100.0f);
      // Shares the name "r" with the template lines and the named placements, so a lookup of that
      // name can meet both an area and a line.
      if (maybe(20)) s.grid_template_areas = {{"r", 1, 3, 2, 3}};
    }
  }
  // Drawn for leaves and containers alike, without knowing the parent, so grid placements also
  // land on children of flex and block containers.
  if (maybe(40)) s.grid_row = {random_placement(rng), random_placement(rng)};
  if (maybe(40)) s.grid_column = {random_placement(rng), random_placement(rng)};
  if (maybe(15)) s.justify_self = static_cast<AlignItems>(rng() % 7);
  return s;
}

// Gives each node after the first a parent with a smaller index, which rules out cycles and leaves
// node 0 as the root of everything. Styles wait for a second pass because a node counts as a leaf
// only once all parents have been chosen.
std::vector<Spec> random_tree(std::mt19937& rng, std::size_t count) {
  std::vector<Spec> specs(count);
  for (std::size_t i = 1; i < count; ++i)
    specs[rng() % i].children.push_back(i);
  for (Spec& s : specs) {
    s.style = random_style(rng, s.children.empty());
    s.measured = s.children.empty() && rng() % 2 == 0;
  }
  return specs;
}

// ids maps a spec's index to its node and must be resized to the number of specs before build
// runs, since build writes into it by index.
struct BuiltTree {
  Engine engine;
  std::vector<NodeId> ids;
  std::vector<bool> measured;
};

// Builds children before their parent, because the engine takes the child ids when it creates a
// node. Two trees with the same child lists are thus created in the same order, which matters
// because measure_text derives a size from the node id.
NodeId build(BuiltTree& b, const std::vector<Spec>& specs, std::size_t i) {
  std::vector<NodeId> kids;
  for (std::size_t c : specs[i].children)
    kids.push_back(build(b, specs, c));
  const NodeId id = *b.engine.new_with_children(specs[i].style, kids);
  b.ids[i] = id;
  return id;
}

Size<float> measure_text(Size<std::optional<float>> known, Size<AvailableSpace> available,
                         NodeId id) {
  const float full = static_cast<float>(10 + id % 90);
  float room = full;
  if (known.width) {
    room = *known.width;
  } else if (available.width.kind == AvailableKind::MinContent) {
    room = 8.0f;
  } else if (available.width.is_definite()) {
    room = available.width.value;
  }
  // Keeps the division below away from zero when the known or available width is 0. A known width
  // is still returned unchanged.
  room = std::max(room, 8.0f);
  return {known.width.value_or(std::min(full, room)),
          known.height.value_or(12.0f * std::ceil(full / room))};
}

TEST(RandomTrees, CachedLayoutsEqualFreshOnesAndStayFinite) {
  // A fixed seed makes a failure repeatable: the round and node in the message lead back to the
  // same tree.
  std::mt19937 rng(20240611);
  for (int round = 0; round < 400; ++round) {
    const std::vector<Spec> specs = random_tree(rng, 2 + rng() % 40);
    auto fn = [&](Size<std::optional<float>> k, Size<AvailableSpace> a, NodeId id) {
      return measure_text(k, a, id);
    };
    const MeasureFn m(fn);
    const Size<AvailableSpace> a{AvailableSpace::definite(400), AvailableSpace::definite(300)};
    const Size<AvailableSpace> b{AvailableSpace::definite(170), AvailableSpace::max_content()};

    BuiltTree cached;
    cached.ids.resize(specs.size());
    const NodeId root_c = build(cached, specs, 0);
    // Fills the caches with answers for another window and for a run without a measure function,
    // then returns to the first inputs. A size kept from the wrong run would show up in the
    // comparison with the fresh tree.
    ASSERT_TRUE(cached.engine.compute_layout(root_c, a, m));
    ASSERT_TRUE(cached.engine.compute_layout(root_c, b, m));
    ASSERT_TRUE(cached.engine.compute_layout(root_c, a));
    ASSERT_TRUE(cached.engine.compute_layout(root_c, a, m));

    // One node restyled after the cached computations.
    std::vector<Spec> changed = specs;
    // May be any node, the root included. Its children stay as they were, so whether it is a leaf
    // is read from the old spec.
    const std::size_t victim = rng() % specs.size();
    changed[victim].style = random_style(rng, specs[victim].children.empty());
    ASSERT_TRUE(cached.engine.set_style(cached.ids[victim], changed[victim].style));
    ASSERT_TRUE(cached.engine.compute_layout(root_c, a, m));

    BuiltTree fresh;
    fresh.ids.resize(specs.size());
    const NodeId root_f = build(fresh, changed, 0);
    // With rounding off, layout() gives the raw boxes, to be compared with unrounded_layout() of
    // the cached engine, which keeps rounding on.
    fresh.engine.set_rounding(false);
    ASSERT_TRUE(fresh.engine.compute_layout(root_f, a, m));

    for (std::size_t i = 0; i < specs.size(); ++i) {
      const Layout& x = cached.engine.unrounded_layout(cached.ids[i]);
      const Layout& y = fresh.engine.layout(fresh.ids[i]);
      // Checking the fresh boxes is enough: a cached value that is not finite fails the
      // EXPECT_NEAR against a finite one.
      for (float v : {y.location.x, y.location.y, y.size.width, y.size.height}) {
        EXPECT_TRUE(std::isfinite(v)) << "round " << round << " node " << i;
      }
      EXPECT_NEAR(x.location.x, y.location.x, kSamePixel) << "round " << round << " node " << i;
      EXPECT_NEAR(x.location.y, y.location.y, kSamePixel) << "round " << round << " node " << i;
      EXPECT_NEAR(x.size.width, y.size.width, kSamePixel) << "round " << round << " node " << i;
      EXPECT_NEAR(x.size.height, y.size.height, kSamePixel) << "round " << round << " node " << i;
    }

    // The rounding after each computation redid only what changed; a full pass over the same
    // unrounded boxes (forced by a computation without rounding) gives the same boxes.
    std::vector<Layout> incremental;
    // Copied now, because the two computations below overwrite the engine's layouts.
    for (NodeId id : cached.ids)
      incremental.push_back(cached.engine.layout(id));
    cached.engine.set_rounding(false);
    ASSERT_TRUE(cached.engine.compute_layout(root_c, a, m));
    cached.engine.set_rounding(true);
    ASSERT_TRUE(cached.engine.compute_layout(root_c, a, m));
    for (std::size_t i = 0; i < specs.size(); ++i) {
      const Layout& full = cached.engine.layout(cached.ids[i]);
      const Layout& inc = incremental[i];
      // Compared exactly, without kSamePixel: both passes round the same unrounded boxes, so any
      // difference means that a box was wrongly left out of the incremental pass.
      EXPECT_TRUE(full.location.x == inc.location.x && full.location.y == inc.location.y &&
                  full.size.width == inc.size.width && full.size.height == inc.size.height &&
                  full.content_size.width == inc.content_size.width &&
                  full.content_size.height == inc.content_size.height)
          << "round " << round << " node " << i;
    }
  }
}

}  // namespace
}  // namespace plat::layout
