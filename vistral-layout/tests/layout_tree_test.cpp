/*
 * Exercises the layout tree end to end: build nodes in the engine, compute, then look up
 * rectangles by id. Small style helpers supply fixed, growing and absolutely placed boxes.
 * Children are created before their parent, since node takes their ids. Further tests cover the
 * reuse of a result's storage, errors as opposed to process stops, and the diagnostic text forms.
 */
#include "vistral_layout/layout_tree.hpp"

#include <gtest/gtest.h>

#include <vector>

namespace vistral_layout {
namespace {

using plat::layout::AvailableSpace;
using plat::layout::LengthOrAuto;
using plat::layout::Position;
using plat::layout::Size;

Style sized(float w, float h) {
  Style s;
  s.size = {LengthOrAuto::length(w), LengthOrAuto::length(h)};
  return s;
}

Style grow1() {
  Style s;
  s.flex_grow = 1.0f;
  return s;
}

Style absolute_at(float left, float top, float w, float h) {
  Style s = sized(w, h);
  s.position = Position::Absolute;
  s.inset.left = LengthOrAuto::length(left);
  s.inset.top = LengthOrAuto::length(top);
  return s;
}

// Equal flex_grow splits the root's 300 into 150 each; the height is unset and stretches to the
// root's 200.
TEST(LayoutTree, TwoGrowingChildrenSplitTheRoot) {
  LayoutTree t = LayoutTree::make();
  const NodeId a = *t.leaf(grow1());
  const NodeId b = *t.leaf(grow1());
  Style full;
  full.size = {LengthOrAuto::percent(1.0f), LengthOrAuto::percent(1.0f)};
  const NodeId root = *t.node(full, std::vector<NodeId>{a, b});
  const auto out = t.compute(root, 300, 200);
  ASSERT_TRUE(out);
  EXPECT_EQ(out->get(root), (Rect{0, 0, 300, 200}));
  EXPECT_EQ(out->get(a), (Rect{0, 0, 150, 200}));
  EXPECT_EQ(out->get(b), (Rect{150, 0, 150, 200}));
}

TEST(LayoutTree, RoundingGivesAdjacentWholePixelEdges) {
  LayoutTree t = LayoutTree::make();
  std::vector<NodeId> kids{*t.leaf(grow1()), *t.leaf(grow1()), *t.leaf(grow1())};
  const NodeId root = *t.node(sized(100, 20), kids);
  const auto out = t.compute(root, 100, 20);
  ASSERT_TRUE(out);
  // The cuts fall at 33.33 and 66.67 and round to 33 and 67, giving widths 33, 34 and 33. Rounding
  // edges rather than widths keeps the boxes touching and their sum at 100.
  EXPECT_EQ(out->get(kids[0]), (Rect{0, 0, 33, 20}));
  EXPECT_EQ(out->get(kids[1]), (Rect{33, 0, 34, 20}));
  EXPECT_EQ(out->get(kids[2]), (Rect{67, 0, 33, 20}));

  t.engine().set_rounding(false);
  const auto raw = t.compute(root, 100, 20);
  ASSERT_TRUE(raw);
  EXPECT_NEAR(raw->get(kids[1])->x, 33.333f, 0.001f);
  EXPECT_NEAR(raw->get(kids[1])->w, 33.333f, 0.001f);
}

TEST(LayoutTree, NestedRectanglesAreAbsolute) {
  LayoutTree t = LayoutTree::make();
  const NodeId leaf = *t.leaf(absolute_at(3, 4, 5, 6));
  Style mid = absolute_at(20, 30, 50, 50);
  mid.padding.left = plat::layout::Length::length(7);
  const NodeId middle = *t.node(mid, std::vector<NodeId>{leaf});
  Style outer = sized(200, 200);
  outer.padding.top = plat::layout::Length::length(10);
  const NodeId inner = *t.node(absolute_at(10, 12, 100, 100), std::vector<NodeId>{middle});
  const NodeId root = *t.node(outer, std::vector<NodeId>{inner});
  const auto out = t.compute(root, 400, 400);
  ASSERT_TRUE(out);
  // inner stays at (10, 12) despite its parent's top padding of 10; middle adds (20, 30) to that,
  // and leaf adds (3, 4) to reach (33, 46).
  EXPECT_EQ(out->get(inner), (Rect{10, 12, 100, 100}));
  EXPECT_EQ(out->get(middle), (Rect{30, 42, 50, 50}));
  // Insets count from the padding box: the parent's padding does not move the child.
  EXPECT_EQ(out->get(leaf), (Rect{33, 46, 5, 6}));
}

TEST(LayoutTree, NodeCreatedAfterTheComputationHasNoRect) {
  LayoutTree t = LayoutTree::make();
  const NodeId root = *t.leaf(sized(10, 10));
  const auto out = t.compute(root, 10, 10);
  ASSERT_TRUE(out);
  const NodeId later = *t.leaf(Style{});
  // The result holds only the ids flatten visited, so a later id yields no value instead of
  // stopping the process.
  EXPECT_FALSE(out->get(later));
}

TEST(LayoutTree, MeasuredLeavesAndRecycledOutput) {
  LayoutTree t = LayoutTree::make();
  const NodeId text = *t.leaf(Style{});
  const NodeId root = *t.node(sized(300, 100), std::vector<NodeId>{text});
  auto measure = [&](Size<std::optional<float>> known, Size<AvailableSpace>, NodeId id) {
    // text is the only leaf, so root must not reach the callback.
    EXPECT_EQ(id, text);
    return Size<float>{known.width.value_or(40.0f), known.height.value_or(12.0f)};
  };
  MeasureFn fn(measure);
  auto first = t.compute_with_measure_reciclando(root, 300, 100, fn, std::nullopt);
  ASSERT_TRUE(first);
  // The measured width of 40 stands, but the row stretches the child to the full height of 100 in
  // place of the measured 12.
  EXPECT_EQ(first->get(text), (Rect{0, 0, 40, 100}));
  first->insert(9999, Rect{1, 2, 3, 4});  // a stale entry the recycling must drop
  auto second = t.compute_with_measure_reciclando(root, 300, 100, fn, std::move(*first));
  ASSERT_TRUE(second);
  EXPECT_EQ(second->size(), 2u);
  EXPECT_FALSE(second->get(9999));
}

TEST(LayoutTree, ClearInvalidatesIdsAndUnknownRootsAreEngineErrors) {
  LayoutTree t = LayoutTree::make();
  const NodeId old = *t.leaf(Style{});
  // After this, old is invalid both as a root and as a child; both uses come back as errors,
  // unlike flatten's stop.
  t.clear();
  const auto out = t.compute(old, 10, 10);
  ASSERT_FALSE(out);
  EXPECT_EQ(out.error().kind, LayoutError::Kind::Engine);
  EXPECT_EQ(
      t.node(Style{}, std::vector<NodeId>{old}).error(),
      LayoutError::engine(plat::layout::to_string({plat::layout::ErrorKind::InvalidChild, old})));
}

TEST(LayoutTree, FlattenOfAnUnknownNodeStops) {
  LayoutTree t = LayoutTree::make();
  ComputedLayout out;
  // EXPECT_DEATH runs the call in a child process and matches its stderr, so the message must be
  // written there before the abort.
  EXPECT_DEATH((void)flatten(t, 12345, 0, 0, out), "no está en el árbol");
}

TEST(ComputedLayout, LimpiarShrinksOnlyFarOversizedStorage) {
  auto filled = [](std::size_t n) {
    ComputedLayout c;
    for (std::size_t i = 0; i < n; ++i)
      c.insert(i, Rect{});
    return c;
  };

  // 1000 entries take 2048 slots, room for 1024. The first limpiar keeps them, as 1024 is below
  // 4000; after 10 entries 1024 > 40, so a table of 64 slots, room for 32, replaces them.
  ComputedLayout small = filled(1000);
  small.limpiar();
  for (NodeId i = 0; i < 10; ++i)
    small.insert(i, Rect{});
  const std::size_t big = small.capacity();
  small.limpiar();
  EXPECT_EQ(small.size(), 0u);
  EXPECT_GE(small.capacity(), 20u);
  EXPECT_LT(small.capacity(), 40u);
  EXPECT_LT(small.capacity(), big);

  // 400 entries are enough to keep room for 1024, since 4 × 400 = 1600.
  ComputedLayout kept = filled(1000);
  kept.limpiar();
  for (NodeId i = 0; i < 400; ++i)
    kept.insert(i, Rect{});
  const std::size_t before = kept.capacity();
  kept.limpiar();
  EXPECT_EQ(kept.size(), 0u);
  EXPECT_EQ(kept.capacity(), before);
}

TEST(LayoutError, DisplayAndDiagnosticForms) {
  const LayoutError e = LayoutError::engine("x");
  EXPECT_EQ(to_string(e), "plat_layout: x");
  EXPECT_EQ(debug_string(e), "Engine(\"x\")");
  EXPECT_EQ(debug_string(LayoutError::engine("a\"b")), "Engine(\"a\\\"b\")");
  EXPECT_EQ(debug_string(Rect{0, 1.5f, 150, 200}), "Rect { x: 0.0, y: 1.5, w: 150.0, h: 200.0 }");
}

}  // namespace
}  // namespace vistral_layout
