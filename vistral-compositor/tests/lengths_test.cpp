// Lengths and sides as widgets write them, checked against the layout they give.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "mensajes.hpp"
#include "support/text_engine.hpp"
#include "vistral_compositor/render/geometria.hpp"
#include "vistral_compositor/render/medicion.hpp"
#include "vistral_compositor/render/montaje.hpp"

namespace vistral_compositor::test {
namespace {

namespace lay = plat::layout;

// The rectangles of a 300 × 200 screen's nodes, in pre-order.
std::vector<Rect> laid_out(V screen) {
  // The engine and the tree are made anew for each call, so no case can affect the next.
  LayoutTree tree = LayoutTree::make();
  vistral_text::TypesetterProsa engine = vistral_test::engine();
  const Mounted mounted = render::montaje::mount(tree, std::move(screen));
  const auto layout = render::medicion::compute_layout(tree, mounted, 300, 200, engine);
  std::vector<Rect> out;
  // An empty list stands for a failed layout; the callers assert the number of rectangles before
  // they index into it.
  if (!layout) return out;
  // A node without a rectangle yields -1 in every field instead of being skipped, so `out[i]`
  // belongs to `nodes[i]`.
  for (const MountedNode& n : mounted.nodes)
    out.push_back(layout->get(n.layout_node).value_or(Rect{-1, -1, -1, -1}));
  return out;
}

// A 300 px column holding one child.
V column(V child) {
  // The column does not set an alignment, so a child with an automatic width stretches to 300. The
  // expected widths rest on this.
  return V()
      .size({px(300), px(200)})
      .flex_direction(lay::FlexDirection::Column)
      .child(std::move(child));
}

// A child 40 px tall and as wide as the column lets it be.
V bar() {
  // The width must stay automatic: with a fixed one, margins and padding would move the bar
  // without narrowing it.
  return V().size({auto_length, px(40)});
}

struct ChildCase {
  std::string name;
  // A function rather than a view, since the screen is moved into `laid_out` and is built only
  // when its case runs.
  std::function<V()> screen;
  Rect child;
};

TEST(Lengths, MarginsPaddingAndPercentagesPlaceTheChild) {
  // Expected rectangles are x, y, width, height. For the margin of 10 on every side the bar keeps
  // 300 - 10 - 10 = 280; with 12 horizontal padding it keeps 300 - 24 = 276.
  const std::vector<ChildCase> cases = {
      {"a top margin leaves the other sides at 0, so the child still stretches",
       [] { return column(bar().margin_top(px(10))); },
       {0, 10, 300, 40}},
      {"a margin given by designators leaves out sides as 0, not auto",
       [] { return column(bar().margin({.top = px(10)})); },
       {0, 10, 300, 40}},
      {"one margin for every side", [] { return column(bar().margin(px(10))); }, {10, 10, 280, 40}},
      {"horizontal then vertical margins",
       [] { return column(bar().margin(px(20), px(5))); },
       {20, 5, 260, 40}},
      {"auto only where asked for: a left auto margin pushes a sized child right",
       [] {
         // The automatic margin takes the free space, 300 - 100 = 200, which becomes the child's
         // x.
         return column(V().size({px(100), px(40)}).margin_left(auto_length));
       },
       {200, 0, 100, 40}},
      {"50 % of a 300 px parent is 150",
       [] {
         return column(V().size({pct(50), px(40)}));
       },
       {0, 0, 150, 40}},
      {"the parent's left padding alone",
       [] { return column(bar()).padding_left(px(30)); },
       {30, 0, 270, 40}},
      {"the parent's padding, horizontal then vertical",
       [] { return column(bar()).padding(px(12), px(6)); },
       {12, 6, 276, 40}},
      {"insets left out stay auto: an absolute child keeps its own size",
       [] {
         // Top 7 becomes y and left 9 becomes x, so the expected rectangle starts with 9, 7.
         return column(V().position(lay::Position::Absolute)
                           .inset({.top = px(7), .left = px(9)})
                           .size({px(50), px(20)}));
       },
       {9, 7, 50, 20}},
  };
  for (const ChildCase& c : cases) {
    const std::vector<Rect> rects = laid_out(c.screen());
    // The screen and its one child; `rects[1]` is the child.
    ASSERT_EQ(rects.size(), 2u) << c.name;
    EXPECT_EQ(rects[1], c.child) << c.name;
  }
}

// Top 1, right 2, bottom 3, left 4, written both ways.
struct RecordCase {
  std::string name;
  std::function<V()> positional;
  std::function<V()> designated;
};

// Four different values are used so that two swapped sides cannot give the same layout.
TEST(Lengths, EveryFourSidedRecordReadsTopRightBottomLeftBothWays) {
  auto inside = [](V parent) {
    // Makes three nodes: the screen, the parent carrying the record and a 20 × 20 content view
    // whose position shows the left and top sides.
    return V().size({px(300), px(200)}).child(std::move(parent).child(V().size({px(20), px(20)})));
  };
  const std::vector<RecordCase> cases = {
      {"margins",
       [&] {
         return inside(V().margin({px(1), px(2), px(3), px(4)}));
       },
       [&] {
         return inside(V().margin({.top = px(1), .right = px(2), .bottom = px(3), .left = px(4)}));
       }},
      {"padding",
       [&] {
         return inside(V().padding({px(1), px(2), px(3), px(4)}));
       },
       [&] {
         return inside(V().padding({.top = px(1), .right = px(2), .bottom = px(3), .left = px(4)}));
       }},
      {"border widths",
       [&] {
         return inside(V().border_widths({px(1), px(2), px(3), px(4)}));
       },
       [&] {
         return inside(
             V().border_widths({.top = px(1), .right = px(2), .bottom = px(3), .left = px(4)}));
       }},
      {"insets",
       [&] {
         // Insets are tested on an absolute parent, where they set the distance to the screen's
         // edges.
         return inside(V().position(lay::Position::Absolute).inset({px(1), px(2), px(3), px(4)}));
       },
       [&] {
         return inside(V().position(lay::Position::Absolute)
                           .inset({.top = px(1), .right = px(2), .bottom = px(3), .left = px(4)}));
       }},
  };
  for (const RecordCase& c : cases) {
    const std::vector<Rect> a = laid_out(c.positional());
    const std::vector<Rect> b = laid_out(c.designated());
    ASSERT_EQ(a.size(), 3u) << c.name;
    // Equal lists alone would not be enough: both spellings could be wrong in the same way, or
    // have no effect. The offsets below tie them to actual sides.
    EXPECT_EQ(a, b) << c.name;
    // The content starts 4 from the left and 1 from the top, whichever record placed it.
    EXPECT_EQ(a[2].x - a[0].x, 4.f) << c.name;
    // With the order left, top, right, bottom instead, this would be 2 and the x offset 1.
    EXPECT_EQ(a[2].y - a[0].y, 1.f) << c.name;
  }

  // The compositor's own records follow the same order: a clip inset cuts the same box either
  // way, and sticky insets name the same sides.
  auto clip_box = [](Insets inset) {
    // Applies the inset to a 100 × 50 box at the origin and returns the bounds of the resulting
    // clip path, or nothing if there is no shape.
    ViewRare rare;
    rare.clip_inset = inset;
    const auto shape = render::geometria::clip_shape(rare, 0, 0, 100, 50);
    return shape ? shape->path.control_box() : std::nullopt;
  };
  const auto positional = clip_box({1, 2, 3, 4});
  ASSERT_TRUE(positional);
  // This rectangle holds two corners, not a width and height as the layout's `Rect` does: left 4,
  // top 1, right 100 - 2 = 98, bottom 50 - 3 = 47.
  EXPECT_EQ(*positional, (plat::vector::Rect{4, 1, 98, 47}));
  EXPECT_EQ(positional, clip_box({.top = 1, .right = 2, .bottom = 3, .left = 4}));
  // Sticky insets are compared as plain values, with no layout involved.
  EXPECT_EQ((Sticky{1.f, 2.f, 3.f, 4.f}),
            (Sticky{.top = 1.f, .right = 2.f, .bottom = 3.f, .left = 4.f}));
}

}  // namespace
}  // namespace vistral_compositor::test
