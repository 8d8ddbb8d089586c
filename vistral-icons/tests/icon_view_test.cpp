#include "vistral_icons/icon_view.hpp"

#include <gtest/gtest.h>

#include "raster.hpp"
#include "support/text_engine.hpp"
#include "vistral_compositor/render/medicion.hpp"
#include "vistral_compositor/render/montaje.hpp"

namespace vistral_icons::test {
namespace {

namespace lay = plat::layout;
using vistral_compositor::LayoutTree;
using vistral_compositor::Mounted;
using vistral_compositor::View;

enum class Msg { Nada };

lay::Size<lay::LengthOrAuto> px(float w, float h) {
  return {lay::LengthOrAuto::length(w), lay::LengthOrAuto::length(h)};
}

TEST(IconView, FillsItsParentsBoxInAFlexRowAndPaintsTheIconThere) {
  // An 18 × 18 box placed at (40, 10) by its parent's padding, in the default flex row.
  const Color ink{0.9f, 0.5f, 0.1f, 1.f};
  View<Msg> screen =
      View<Msg>()
          .size(px(120, 60))
          .padding({.top = lay::px(10), .left = lay::px(40)})
          .child(View<Msg>().size(px(18, 18)).child(icon_view<Msg>(Icon::stop, ink, 2.f)));
  LayoutTree tree = LayoutTree::make();
  vistral_text::TypesetterProsa engine = vistral_test::engine();
  const Mounted mounted = vistral_compositor::render::montaje::mount(tree, std::move(screen));
  const auto layout =
      vistral_compositor::render::medicion::compute_layout(tree, mounted, 120, 60, engine);
  ASSERT_TRUE(layout);
  ASSERT_EQ(mounted.nodes.size(), 3u);
  const vistral_compositor::MountedNode& node = mounted.nodes[2];
  const auto rect = layout->get(node.layout_node);
  ASSERT_TRUE(rect);
  EXPECT_EQ(*rect, (vistral_compositor::Rect{40, 10, 18, 18}));

  ASSERT_TRUE(node.paint_with);
  plat::vector::Scene painted, direct;
  node.paint_with(painted, engine, {rect->x, rect->y, rect->w, rect->h});
  paint_icon(direct, {40, 10, 18, 18}, Icon::stop, ink, 2.f);
  EXPECT_EQ(painted.encoding().path_data, direct.encoding().path_data);
  EXPECT_EQ(painted.encoding().transforms, direct.encoding().transforms);
  EXPECT_EQ(painted.encoding().styles, direct.encoding().styles);
  EXPECT_EQ(painted.encoding().draw_data, direct.encoding().draw_data);
  // The square of the grid's 7..17 at scale 0.75, with lines 1.5 pixels wide.
  const std::optional<Box> box = ink_box(rasterize(painted, 120, 60));
  ASSERT_TRUE(box);
  EXPECT_GE(box->x0, 40u);
  EXPECT_LE(box->x1, 58u);
  EXPECT_GE(box->y0, 10u);
  EXPECT_LE(box->y1, 28u);
}

TEST(IconView, HasNoSizeOfItsOwnAndNoHandlers) {
  LayoutTree tree = LayoutTree::make();
  const Mounted mounted =
      vistral_compositor::render::montaje::mount(tree, icon_view<Msg>(Icon::search, {}, 1.9f));
  ASSERT_EQ(mounted.nodes.size(), 1u);
  const vistral_compositor::MountedNode& node = mounted.nodes[0];
  const lay::Style& style = tree.engine().style(node.layout_node);
  EXPECT_EQ(style.position, lay::Position::Absolute);
  EXPECT_EQ(style.size.width, lay::pct(100));
  EXPECT_EQ(style.size.height, lay::pct(100));
  EXPECT_FALSE(node.text);
  EXPECT_FALSE(node.on_click);
  EXPECT_FALSE(node.rare);
}

// A widget library such as this one builds views through the builders only: what a view holds,
// and the accessors that reach it, are out of its reach (the compositor and the runtime keep
// theirs through an include folder this library does not see).
template <class T>
concept NamesCore = requires(T& v) {
  v.core();
};
template <class T>
concept NamesRaro = requires(T& v) {
  v.raro();
};
template <class T>
concept NamesRepresentation = requires(T& v) {
  v.d();
};
template <class T>
concept NamesRareRecord = requires(T& v) {
  v.rare();
};
template <class T>
concept ReadsStyle = requires(const T& v) {
  style_of(v);
};
template <class T>
concept TakesCore = requires(T&& v) {
  std::move(v).take_core();
};

using vistral_compositor::ViewCore;
static_assert(!NamesCore<View<Msg>> && !NamesCore<ViewCore>);
static_assert(!NamesRaro<View<Msg>> && !NamesRaro<ViewCore>);
static_assert(!NamesRepresentation<View<Msg>> && !NamesRepresentation<ViewCore>);
static_assert(!NamesRareRecord<View<Msg>> && !NamesRareRecord<ViewCore>);
static_assert(!ReadsStyle<ViewCore>);
#if __has_include("vistral_compositor/view_access.hpp")
#error "a widget library sees the compositor's own way into a view"
#endif
// The checks can tell: the one way a typed view hands over its untyped self is there.
static_assert(TakesCore<View<Msg>>);

}  // namespace
}  // namespace vistral_icons::test
