/*
 * These tests build small node trees in an Engine, run compute_layout on the root and compare the
 * resulting boxes with sizes worked out by hand. Trees are built from the bottom up, because
 * new_with_children takes ids that exist already, and layout(id) is read after a successful
 * compute_layout. The later tests share MeasuredTree, whose measure callback records its calls and
 * inputs while compute_count shows which nodes were laid out again. Together they tell a result
 * served from the cache from one that was recomputed, which the boxes alone cannot do.
 */
#include "plat/layout/engine.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <map>
#include <set>
#include <tuple>
#include <vector>

namespace plat::layout {
namespace {

// Both axes become fixed lengths and the other fields keep their defaults. Box sizing is
// border-box by default, so padding and border added later come out of w and h.
Style sized(float w, float h) {
  Style s;
  s.size = {LengthOrAuto::length(w), LengthOrAuto::length(h)};
  return s;
}

// The size stays auto, so the main size of such a leaf comes from the free space it is given.
Style grow(float g) {
  Style s;
  s.flex_grow = g;
  return s;
}

Size<AvailableSpace> definite(float w, float h) {
  return {AvailableSpace::definite(w), AvailableSpace::definite(h)};
}

// With no content, equal factors split 300 into 150 and 150. The height of 200 comes from the
// default stretch alignment, as the leaves set none.
TEST(Engine, TwoGrowingChildrenShareTheRow) {
  Engine e;
  // The star takes the id out of the result without testing it, so the setup relies on node
  // creation succeeding.
  const NodeId a = *e.new_leaf(grow(1));
  const NodeId b = *e.new_leaf(grow(1));
  const NodeId root = *e.new_with_children(sized(300, 200), std::vector<NodeId>{a, b});
  ASSERT_TRUE(e.compute_layout(root, definite(300, 200)));
  EXPECT_EQ(e.layout(a).location.x, 0.0f);
  EXPECT_EQ(e.layout(a).size.width, 150.0f);
  EXPECT_EQ(e.layout(a).size.height, 200.0f);
  EXPECT_EQ(e.layout(b).location.x, 150.0f);
  EXPECT_EQ(e.layout(b).size.width, 150.0f);
}

// The other tests set just the fields they care about and leave the rest to these defaults, so a
// changed default can shift their expected numbers too.
TEST(Engine, DefaultStyleIsAFlexRowThatShrinksButDoesNotGrow) {
  const Style s;
  EXPECT_EQ(s.display, Display::Flex);
  EXPECT_EQ(s.flex_direction, FlexDirection::Row);
  EXPECT_EQ(s.flex_wrap, FlexWrap::NoWrap);
  EXPECT_EQ(s.flex_grow, 0.0f);
  EXPECT_EQ(s.flex_shrink, 1.0f);
  EXPECT_TRUE(s.flex_basis.is_auto());
  EXPECT_EQ(s.position, Position::Relative);
  EXPECT_EQ(s.overflow.x, Overflow::Visible);
  EXPECT_EQ(s.box_sizing, BoxSizing::BorderBox);
  EXPECT_FALSE(s.align_items);      // stretch
  EXPECT_FALSE(s.justify_content);  // packed at the start
}

// The root has auto width and takes the 120 on offer, and the growing child then fills the root.
TEST(Engine, RootWithoutWidthFillsTheAvailableWidth) {
  Engine e;
  const NodeId a = *e.new_leaf(grow(1));
  const NodeId root = *e.new_with_children(Style{}, std::vector<NodeId>{a});
  ASSERT_TRUE(e.compute_layout(root, definite(120, 50)));
  EXPECT_EQ(e.layout(root).size.width, 120.0f);
  EXPECT_EQ(e.layout(a).size.width, 120.0f);
}

TEST(Engine, HiddenNodesGetEmptyBoxes) {
  Engine e;
  const NodeId inner = *e.new_leaf(sized(10, 10));
  // The 50 by 50 size is there on purpose: a zero box can then only come from Display::None, and a
  // hidden node that still took space would push the next one to x = 50.
  Style none = sized(50, 50);
  none.display = Display::None;
  const NodeId hidden = *e.new_with_children(none, std::vector<NodeId>{inner});
  const NodeId after = *e.new_leaf(sized(20, 20));
  const NodeId root = *e.new_with_children(sized(100, 100), std::vector<NodeId>{hidden, after});
  ASSERT_TRUE(e.compute_layout(root, definite(100, 100)));
  EXPECT_EQ(e.layout(hidden).size.width, 0.0f);
  EXPECT_EQ(e.layout(inner).size.width, 0.0f);
  EXPECT_EQ(e.layout(after).location.x, 0.0f);
}

// The bar of 12 is taken from the content box, so the child gets 100 − 12 = 88 in width and keeps
// the full height of 50.
TEST(Engine, ScrollContainersReserveTheirScrollBar) {
  Engine e;
  const NodeId child = *e.new_leaf(grow(1));
  Style scroller = sized(100, 50);
  scroller.overflow = {Overflow::Visible, Overflow::Scroll};
  scroller.scrollbar_width = 12;
  const NodeId root = *e.new_with_children(scroller, std::vector<NodeId>{child});
  ASSERT_TRUE(e.compute_layout(root, definite(100, 50)));
  EXPECT_EQ(e.layout(child).size.width, 88.0f);  // the vertical bar takes width
  EXPECT_EQ(e.layout(child).size.height, 50.0f);
}

TEST(Engine, LinkingErrors) {
  Engine e;
  const NodeId a = *e.new_leaf(Style{});
  // Here a is node 0 and p is node 1, as the expected texts show. Linking a under p sets up the
  // second case, while p stays without a parent, so the third case can fail only because p is
  // listed twice.
  const NodeId p = *e.new_with_children(Style{}, std::vector<NodeId>{a});
  struct Case {
    const char* what;
    std::vector<NodeId> children;
    Error error;
    const char* text;
  };
  const std::vector<Case> cases{
      {"unknown child", {999}, {ErrorKind::InvalidChild, 999}, "nodo hijo 999 no válido"},
      {"child owned by another node",
       {a},
       {ErrorKind::ChildHasParent, a},
       "el nodo 0 ya tiene padre"},
      {"child listed twice", {p, p}, {ErrorKind::RepeatedChild, p}, "el nodo 1 aparece dos veces"},
  };
  for (const Case& c : cases) {
    // The assertion on r comes before r.error(), which is meaningful only for a failed result. The
    // message is compared by its beginning, so text after it is free to vary.
    const auto r = e.new_with_children(Style{}, c.children);
    ASSERT_FALSE(r) << c.what;
    EXPECT_EQ(r.error(), c.error) << c.what;
    EXPECT_TRUE(to_string(r.error()).starts_with(c.text)) << to_string(r.error());
  }
  // A failed call links nothing.
  EXPECT_EQ(e.parent(p), std::nullopt);
}

// An id from before the clear has to stay distinct from the ids given out after it. Otherwise a
// caller holding the old id would silently reach the new node instead of getting InvalidNode.
TEST(Engine, ClearInvalidatesEarlierIds) {
  Engine e;
  const NodeId old = *e.new_leaf(Style{});
  e.clear();
  EXPECT_EQ(e.node_count(), 0u);
  EXPECT_FALSE(e.contains(old));
  const NodeId fresh = *e.new_leaf(Style{});
  EXPECT_NE(fresh, old);
  EXPECT_EQ(e.compute_layout(old, definite(1, 1)).error().kind, ErrorKind::InvalidNode);
  EXPECT_EQ(e.set_style(old, Style{}).error().kind, ErrorKind::InvalidNode);
  EXPECT_EQ(e.mark_dirty(old).error().kind, ErrorKind::InvalidNode);
}

// Nodes built after a clear take over the old nodes' storage; nothing else of the old tree (its
// cached sizes, measurements, children) may show in the new one, whether it is smaller, larger
// or built around a failed call.
TEST(Engine, ATreeRebuiltAfterClearLaysOutAsInAFreshEngine) {
  // A wrapping row of measured leaves of these widths, inside a column.
  struct Build {
    const char* what;
    std::vector<float> widths;
    bool failed_call_first = false;
  };
  // The order matters, since one engine goes through all of these in turn. With the row and the
  // column the trees have 6, 4, 9 and 5 nodes, so each rebuild meets storage left by a tree of
  // another size.
  const std::vector<Build> builds{
      {"first tree", {40, 50, 60, 30}},
      {"smaller, other widths", {70, 20}},
      {"larger than any before", {10, 20, 30, 40, 50, 60, 70}},
      {"after a failed call", {55, 45, 35}, true},
  };
  // Both maps serve the two engines at once. An id that occurs in both stands for the same leaf
  // position in a round, since both trees come from the same Build, so the widths cannot conflict.
  std::map<NodeId, float> widths;
  std::map<NodeId, int> measured;
  // Using at() makes a measurement of a node that is not a leaf throw, rather than quietly return
  // a width of 0.
  auto fn = [&](Size<std::optional<float>> known, Size<AvailableSpace>, NodeId id) {
    ++measured[id];
    return Size<float>{known.width.value_or(widths.at(id)), 10.0f};
  };
  auto build = [&](Engine& e, const Build& b) {
    std::vector<NodeId> nodes;
    for (float w : b.widths) {
      nodes.push_back(*e.new_leaf(Style{}));
      widths[nodes.back()] = w;
    }
    Style row;
    row.flex_wrap = FlexWrap::Wrap;
    // The row gets the leaves collected so far, and only then is its own id added. The next push
    // wraps that row in the column, so the list ends as leaves, row, column and back() is the
    // root. In the first tree 40 + 50 fit into 120 but 60 more do not, which makes the row wrap.
    nodes.push_back(*e.new_with_children(row, nodes));
    Style column;
    column.flex_direction = FlexDirection::Column;
    nodes.push_back(*e.new_with_children(column, std::vector<NodeId>{nodes.back()}));
    return nodes;
  };

  Engine reused;
  for (const Build& b : builds) {
    measured.clear();  // a fresh engine's ids repeat
    reused.clear();
    if (b.failed_call_first) {
      // The engine has just been cleared, so 7 names no node. The call fails before the tree is
      // built, and anything it left behind would show up in the comparison.
      ASSERT_FALSE(reused.new_with_children(Style{}, std::vector<NodeId>{7}));
    }
    const std::vector<NodeId> mine = build(reused, b);
    Engine fresh;
    const std::vector<NodeId> theirs = build(fresh, b);
    ASSERT_TRUE(reused.compute_layout(mine.back(), definite(120, 300), MeasureFn(fn)));
    ASSERT_TRUE(fresh.compute_layout(theirs.back(), definite(120, 300), MeasureFn(fn)));
    // The count must be that of the current tree alone: 4 in the second round, although the first
    // had 6.
    EXPECT_EQ(reused.node_count(), mine.size()) << b.what;
    for (std::size_t i = 0; i < mine.size(); ++i) {
      const Layout& got = reused.layout(mine[i]);
      const Layout& want = fresh.layout(theirs[i]);
      EXPECT_EQ(got.location.x, want.location.x) << b.what << ", node " << i;
      EXPECT_EQ(got.location.y, want.location.y) << b.what << ", node " << i;
      EXPECT_EQ(got.size.width, want.size.width) << b.what << ", node " << i;
      EXPECT_EQ(got.size.height, want.size.height) << b.what << ", node " << i;
      EXPECT_EQ(reused.children(mine[i]).size(), fresh.children(theirs[i]).size()) << b.what;
      // A size left in a cache could save a measurement and still give the same boxes, so the
      // number of calls is compared as well. For the row and the column, indexing adds a zero on
      // both sides.
      EXPECT_EQ(measured[mine[i]], measured[theirs[i]]) << b.what << ", node " << i;
    }
    // The new root can occupy storage that held a child in a larger tree, where a leftover parent
    // link would show.
    EXPECT_EQ(reused.parent(mine.back()), std::nullopt) << b.what;
  }
}

TEST(Engine, ReadingAnUnknownNodeStops) {
  Engine e;
  // Reading a style has no error result to return, so an unknown id ends the process. The death
  // test runs the statement in a child process and matches its error output against the text.
  EXPECT_DEATH((void)e.style(12345), "plat_layout: el nodo 12345 no está en el árbol");
}

// Ordinary float comparison would call 0 and −0 equal and NaN unequal to itself. Comparing bits
// turns both around, so a style holding NaN still equals its own copy.
TEST(Style, EqualityComparesFloatsByBits) {
  const float nan = std::numeric_limits<float>::quiet_NaN();
  struct Case {
    const char* what;
    Style a;
    Style b;
    bool equal;
  };
  Style zero = sized(0.0f, 10.0f);
  Style negative_zero = sized(-0.0f, 10.0f);
  Style with_nan;
  with_nan.flex_grow = nan;
  Style grid_a;
  // The inner braces make one default track, not an empty list, which the access to tracks[0]
  // below depends on.
  grid_a.grid_template_columns.push_back({RepeatKind::Count, 1, {{}}, {}, false});
  Style grid_b = grid_a;
  grid_b.grid_template_columns[0].tracks[0].max = {TrackUnit::Fraction, 1.0f, false};
  Style ratio_a;
  ratio_a.aspect_ratio = 1.5f;
  const std::vector<Case> cases{
      {"defaults", Style{}, Style{}, true},
      {"same sizes", zero, sized(0.0f, 10.0f), true},
      {"0 and -0 differ", zero, negative_zero, false},
      {"NaN equals the same NaN", with_nan, with_nan, true},
      {"grid tracks take part", grid_a, grid_b, false},
      {"aspect ratio present or not", ratio_a, Style{}, false},
      {"percent is not length", sized(1, 1),
       [] {
         // The number is the same on both sides, so only the unit can tell these two styles apart.
         Style s = sized(1, 1);
         s.size.width = LengthOrAuto::percent(1);
         return s;
       }(),
       false},
  };
  for (const Case& c : cases)
    EXPECT_EQ(c.a == c.b, c.equal) << c.what;
}

// A tree of measured leaves: a wrapping row of three columns, each with two text-like leaves.
struct MeasuredTree {
  Engine engine;
  NodeId root{};
  std::vector<NodeId> columns;
  // Leaves are stored column by column, two each, so leaves[2] and leaves[3] belong to columns[1].
  std::vector<NodeId> leaves;
  std::map<NodeId, int> calls;
  // One entry per measure call: the id, then a flag or kind with its value for known width, known
  // height, available width and available height. A multiset keeps repeated inputs, which a set
  // would hide.
  std::multiset<std::tuple<NodeId, int, float, int, float, int, float, int, float>> inputs;

  MeasuredTree() {
    for (int c = 0; c < 3; ++c) {
      std::vector<NodeId> kids;
      for (int l = 0; l < 2; ++l) {
        kids.push_back(*engine.new_leaf(Style{}));
        leaves.push_back(kids.back());
      }
      Style col;
      col.flex_direction = FlexDirection::Column;
      col.flex_grow = 1;
      columns.push_back(*engine.new_with_children(col, kids));
    }
    Style row;
    row.flex_wrap = FlexWrap::Wrap;
    // At an available width of 200 this leaves 196 for the columns.
    row.padding.left = Length::length(4);
    root = *engine.new_with_children(row, columns);
  }

  // Text of 12 characters of 7 px that wraps at the available width, 10 px per line.
  Size<float> measure(Size<std::optional<float>> known, Size<AvailableSpace> available, NodeId id) {
    ++calls[id];
    // The flag keeps an absent size apart from a known size of 0. For the available space the
    // value counts only when it is definite, so the other kinds compare by kind alone.
    auto key = [](std::optional<float> v) { return std::tuple{v ? 1 : 0, v.value_or(0)}; };
    auto kind = [](AvailableSpace a) {
      return std::tuple{static_cast<int>(a.kind), a.is_definite() ? a.value : 0.0f};
    };
    inputs.insert(std::tuple_cat(std::tuple{id}, key(known.width), key(known.height),
                                 kind(available.width), kind(available.height)));
    // A known width wins, then min-content allows one character of 7, a definite space gives its
    // own width, and otherwise all 84 fit on one line. With room for 50, floor(50 / 7) = 7
    // characters fit per line and 12 characters need 2 lines, which gives 49 by 20.
    float room = known.width.value_or(available.width.kind == AvailableKind::MinContent ? 7.0f
                                      : available.width.is_definite() ? available.width.value
                                                                      : 84.0f);
    // At least one character goes on a line, so a room below 7 does not lead to a division by
    // zero.
    const float per_line = std::max(1.0f, std::floor(room / 7.0f));
    const float lines = std::ceil(12.0f / per_line);
    return {known.width.value_or(std::min(per_line, 12.0f) * 7.0f),
            known.height.value_or(lines * 10.0f)};
  }

  void compute(float width) {
    auto fn = [this](Size<std::optional<float>> k, Size<AvailableSpace> a, NodeId id) {
      return measure(k, a, id);
    };
    // The height on offer is fixed at 400, so runs differ only in width. A failed assertion leaves
    // this function but not the test that called it.
    ASSERT_TRUE(engine.compute_layout(root, definite(width, 400), MeasureFn(fn)));
  }

  std::map<NodeId, std::uint64_t> counts() const {
    std::map<NodeId, std::uint64_t> m;
    for (NodeId n : columns)
      m[n] = engine.compute_count(n);
    for (NodeId n : leaves)
      m[n] = engine.compute_count(n);
    m[root] = engine.compute_count(root);
    return m;
  }
};

// Same tree, same space and same callback: the second run has to be answered from the cache. The
// calls are cleared in between so that the map covers that run alone.
TEST(Caching, AnUnchangedTreeIsNotLaidOutAgain) {
  MeasuredTree t;
  t.compute(200);
  const auto before = t.counts();
  // This is a copy, since auto drops a reference, so it keeps the values of the first run while
  // the engine computes again.
  const auto rect = t.engine.layout(t.leaves[3]);
  t.calls.clear();
  t.compute(200);
  EXPECT_TRUE(t.calls.empty());
  EXPECT_EQ(t.counts(), before);
  EXPECT_EQ(t.engine.layout(t.leaves[3]).size.height, rect.size.height);
  EXPECT_EQ(t.engine.layout(t.leaves[3]).location.y, rect.location.y);
}

// A dirty mark climbs from the leaf through its column to the root and leaves siblings untouched.
// Because the leaf measures the same again, its siblings are asked for sizes they already have
// cached.
TEST(Caching, ADirtyLeafOfUnchangedSizeRecomputesOnlyItsAncestors) {
  MeasuredTree t;
  t.compute(200);
  const auto before = t.counts();
  const NodeId leaf = t.leaves[2];  // first leaf of the second column
  ASSERT_TRUE(t.engine.mark_dirty(leaf));
  EXPECT_TRUE(t.engine.dirty(leaf));
  EXPECT_TRUE(t.engine.dirty(t.columns[1]));
  EXPECT_TRUE(t.engine.dirty(t.root));
  EXPECT_FALSE(t.engine.dirty(t.columns[0]));
  EXPECT_FALSE(t.engine.dirty(t.leaves[3]));

  t.calls.clear();
  t.compute(200);
  // The map has one entry per leaf, so this says that one leaf was measured, not that it was
  // measured once.
  EXPECT_EQ(t.calls.size(), 1u);
  EXPECT_TRUE(t.calls.contains(leaf));
  const auto after = t.counts();
  for (const auto& [node, count] : after) {
    const bool on_chain = node == leaf || node == t.columns[1] || node == t.root;
    if (on_chain) {
      EXPECT_GT(count, before.at(node));
    } else {
      EXPECT_EQ(count, before.at(node)) << "node " << node << " was laid out again";
    }
  }
}

// Rounding redoes only the boxes that changed, yet from the current unrounded boxes: after a
// computation without rounding, the next one with rounding rounds every box again.
TEST(Caching, RoundedBoxesFollowTheLastComputation) {
  Engine e;
  // The width 10.6 alone would round to 11. Rounding the edges instead takes 0.6 to 1 and 11.2 to
  // 11, which leaves 10, so the test can tell the two ways apart.
  const NodeId leaf = *e.new_leaf(sized(10.6f, 10));
  Style inner = sized(50, 20);
  inner.margin.left = LengthOrAuto::length(0.3f);
  const NodeId mid = *e.new_with_children(inner, std::vector<NodeId>{leaf});
  Style outer = sized(100, 20);
  outer.padding.left = Length::length(0.3f);
  const NodeId root = *e.new_with_children(outer, std::vector<NodeId>{mid});
  ASSERT_TRUE(e.compute_layout(root, definite(100, 20)));
  EXPECT_EQ(e.layout(leaf).size.width, 10.0f);  // 0.6 to 11.2 in the window

  // The new width is laid out while rounding is off. The last run finds nothing to lay out, so a
  // rounding pass limited to boxes changed in that run would miss this leaf. Its edges 0.6 and
  // 11.6 become 1 and 12, hence 11.
  ASSERT_TRUE(e.set_style(leaf, sized(11.0f, 10)));
  e.set_rounding(false);
  ASSERT_TRUE(e.compute_layout(root, definite(100, 20)));
  e.set_rounding(true);
  ASSERT_TRUE(e.compute_layout(root, definite(100, 20)));  // nothing laid out again
  EXPECT_EQ(e.layout(leaf).size.width, 11.0f);             // 0.6 to 11.6
}

TEST(Caching, NoLeafIsMeasuredTwiceWithTheSameInputs) {
  MeasuredTree t;
  // The sequence returns to 200 and 120 after other widths, so a cache that kept only the latest
  // result could measure the same inputs again.
  for (float w : {200.0f, 120.0f, 300.0f, 200.0f, 120.0f})
    t.compute(w);
  for (const auto& in : t.inputs)
    EXPECT_EQ(t.inputs.count(in), 1u);
  ASSERT_TRUE(t.engine.mark_dirty(t.leaves[0]));
  // The size of a multiset includes duplicates, so it grows even if the dirty leaf is measured
  // with inputs seen before.
  const auto size_before = t.inputs.size();
  t.compute(120);
  EXPECT_GT(t.inputs.size(), size_before);  // a dirty mark allows measuring again
}

// The tree and the space stay the same throughout and no node is marked dirty. Without a callback
// the leaves have no content and a height of 0, so a cached result crossing over in either
// direction would give the wrong height.
TEST(Caching, ResultsWithAndWithoutACallbackNeverMix) {
  MeasuredTree t;
  ASSERT_TRUE(t.engine.compute_layout(t.root, definite(200, 400)));
  EXPECT_EQ(t.engine.layout(t.leaves[0]).size.height, 0.0f);
  t.compute(200);
  EXPECT_FALSE(t.calls.empty());
  EXPECT_GT(t.engine.layout(t.leaves[0]).size.height, 0.0f);
  ASSERT_TRUE(t.engine.compute_layout(t.root, definite(200, 400)));
  EXPECT_EQ(t.engine.layout(t.leaves[0]).size.height, 0.0f);
}

TEST(Caching, StyleReplacementMarksDirtyOnlyWhenTheStyleDiffers) {
  MeasuredTree t;
  t.compute(200);
  // Setting an equal style must not cost a new layout, so this replacement leaves the caches
  // valid.
  ASSERT_TRUE(t.engine.set_style(t.columns[0], t.engine.style(t.columns[0])));
  EXPECT_FALSE(t.engine.dirty(t.columns[0]));
  EXPECT_FALSE(t.engine.dirty(t.root));

  Style wider = t.engine.style(t.columns[0]);
  wider.flex_grow = 2;
  ASSERT_TRUE(t.engine.set_style(t.columns[0], wider));
  EXPECT_EQ(t.engine.style(t.columns[0]).flex_grow, 2.0f);
  EXPECT_TRUE(t.engine.dirty(t.columns[0]));
  EXPECT_TRUE(t.engine.dirty(t.root));
  EXPECT_FALSE(t.engine.dirty(t.columns[1]));
  t.compute(200);
  // Two columns of 84 fit into 196 and a third does not, so the first two share a line. They
  // divide its spare width 2 to 1, which makes the first one wider.
  EXPECT_GT(t.engine.layout(t.columns[0]).size.width, t.engine.layout(t.columns[1]).size.width);
}

// Padding and border are taken off before the callback sees a size and added back to what it
// returns, and the maximum is applied after that.
TEST(Measure, TheCallbackSeesContentBoxSizes) {
  Engine e;
  Style s = sized(100, 50);
  s.padding = Sides<Length>::axes(px(5), px(2));
  s.border = Sides<Length>::all(px(1));
  // This undoes the height given by sized(), so that the height comes from the callback.
  s.size.height = LengthOrAuto::auto_();
  s.max_size.height = LengthOrAuto::length(30);
  const NodeId leaf = *e.new_leaf(s);
  Style column;
  column.flex_direction = FlexDirection::Column;
  column.align_items = AlignItems::FlexStart;
  const NodeId root = *e.new_with_children(column, std::vector<NodeId>{leaf});
  std::vector<Size<std::optional<float>>> seen;
  auto fn = [&](Size<std::optional<float>> known, Size<AvailableSpace>, NodeId) {
    seen.push_back(known);
    return Size<float>{0, 40};
  };
  ASSERT_TRUE(e.compute_layout(root, definite(300, 300), MeasureFn(fn)));
  // Without this check the loop below would pass even if the callback had never run.
  ASSERT_FALSE(seen.empty());
  for (const auto& k : seen)
    EXPECT_EQ(k.width, 88.0f);  // 100 − 2·5 − 2·1
  // 40 of content + 6 of padding and border, clamped to the maximum.
  EXPECT_EQ(e.layout(leaf).size.height, 30.0f);
  // The callback returned a width of 0, but the width set in the style wins.
  EXPECT_EQ(e.layout(leaf).size.width, 100.0f);
}

}  // namespace
}  // namespace plat::layout
