/*
 * Checks what paint_range draws for a slice of the pre-order node list. The tests build a small
 * scene by opening and closing nodes with set rectangles, paint it into a vector scene and read
 * the recorded commands back. Most look at transforms, bounds, brushes or the nesting of layers
 * instead of pixels. In the shape strings a pair of brackets is a layer opened and closed, and F
 * is a fill. Two helpers behind the painting, node_rrect and resolve_node_transform, are also
 * tested directly.
 */
#include "vistral_compositor/render/rango.hpp"

#include <gtest/gtest.h>

#include <numbers>

#include "escena.hpp"
#include "support/text_engine.hpp"
#include "vistral_compositor/render/geometria.hpp"
#include "vistral_compositor/render/pintado.hpp"
#include "vistral_compositor/render/sonda.hpp"
#include "vistral_text/typesetter.hpp"

namespace vistral_compositor::test {
namespace {

using plat::vector::Compose;
using plat::vector::Gradient;
using plat::vector::LinearGradient;
using plat::vector::Mix;
namespace tag = plat::vector::draw_tag;
using K = Cmd::Kind;

class PaintRange : public ::testing::Test {
 protected:
  // Paints the nodes from start up to but not including end. Going through this helper gives each
  // test the check for balanced layers as well.
  std::vector<Cmd> paint(std::size_t start, std::size_t end, const PaintFrame& frame,
                         const Affine& base = {}) {
    plat::vector::Scene scene;
    render::rango::paint_range(scene, frame, engine, start, end, base);
    // Every layer opened is closed again.
    EXPECT_EQ(scene.encoding().n_open_clips, 0u);
    return commands(scene);
  }
  // The whole list, with no node hovered and no drop target.
  std::vector<Cmd> paint(const Arbol& a) { return paint(0, a.nodes.size(), a.frame()); }

  vistral_text::TypesetterProsa engine = vistral_test::engine();
};

auto fill(Color c) {
  return [c](MountedNode& n) { n.fill = c; };
}

TEST_F(PaintRange, OverLayerPaintedFirstInARangeSkippedInside) {
  Arbol a;
  a.open(Rect{0, 0, 100, 100}, fill(kRed));
  a.open(Rect{10, 10, 50, 50}, [](MountedNode& n) {
    n.over_layer = true;
    n.fill = kGreen;
  });
  a.leaf(Rect{20, 20, 10, 10}, fill(kGreen));
  a.close();
  a.leaf(Rect{60, 60, 10, 10}, fill(kBlue));
  a.close();

  // The overlay at index 1 is skipped together with its child at index 2, which leaves the root
  // and the last leaf.
  const auto whole = of_kind(paint(a), K::Fill);
  ASSERT_EQ(whole.size(), 2u);
  EXPECT_EQ(whole[0].color, kRed);
  EXPECT_EQ(whole[1].color, kBlue);

  // This range starts at the overlay itself, so now it is painted, child included.
  const auto own = of_kind(paint(1, 3, a.frame()), K::Fill);
  ASSERT_EQ(own.size(), 2u);
  EXPECT_EQ(own[0].bounds, (plat::vector::Rect{10, 10, 60, 60}));
  EXPECT_EQ(own[1].bounds, (plat::vector::Rect{20, 20, 30, 30}));
}

TEST_F(PaintRange, AFourthNestedClipClipsNothingNorItsImages) {
  Arbol a;
  auto clip = [](MountedNode& n) { n.clip = true; };
  // The clips all cover the same rectangle; just their nesting depth matters.
  for (int depth = 0; depth < 4; ++depth)
    a.open(Rect{0, 0, 100, 100}, clip);
  a.leaf(Rect{0, 0, 20, 20}, [](MountedNode& n) {
    n.raro_mut().image = solid_image(2, 2, {255, 0, 0, 255});
  });
  for (int depth = 0; depth < 4; ++depth)
    a.close();
  // Three clip layers, then the image with no clip of its own.
  EXPECT_EQ(shape_of(paint(a)), "(((F)))");

  // The same string as above arises differently: two node clips and one made for the image. Node
  // and image clips therefore count towards one limit of three.
  Arbol b;
  for (int depth = 0; depth < 2; ++depth)
    b.open(Rect{0, 0, 100, 100}, clip);
  b.leaf(Rect{0, 0, 20, 20}, [](MountedNode& n) {
    n.raro_mut().image = solid_image(2, 2, {255, 0, 0, 255});
  });
  for (int depth = 0; depth < 2; ++depth)
    b.close();
  // Under two clips the image still gets its own.
  EXPECT_EQ(shape_of(paint(b)), "(((F)))");
}

TEST_F(PaintRange, AtTheLayerCapAlphaIsIgnoredButAMaskApplies) {
  // The nesting below is written for a cap of 4. If the cap changes, this stops the test before
  // the counts mislead.
  ASSERT_EQ(render::medicion::max_capas(), 4u);
  Arbol a;
  auto half = [](MountedNode& n) { n.alpha = 0.5f; };
  for (int depth = 0; depth < 4; ++depth)
    a.open(Rect{0, 0, 100, 100}, half);
  // The fifth alpha would exceed the cap, so no layer at 0.25 may appear.
  a.leaf(Rect{0, 0, 10, 10}, [](MountedNode& n) {
    n.alpha = 0.25f;
    n.fill = kRed;
    n.raro_mut().mask = solid_image(1, 1, {255, 255, 255, 255});
  });
  for (int depth = 0; depth < 4; ++depth)
    a.close();
  const auto cmds = paint(a);
  const auto pushes = of_kind(cmds, K::Push);
  // Four opacity layers at 0.5, the mask's content layer, then its luminance layer.
  ASSERT_EQ(pushes.size(), 6u);
  for (int i = 0; i < 4; ++i)
    EXPECT_EQ(pushes[static_cast<std::size_t>(i)].alpha, 0.5f);
  // The content layer is there for the mask alone and does not carry the leaf's 0.25.
  EXPECT_EQ(pushes[4].alpha, 1.f);
  EXPECT_FALSE(pushes[4].luminance);
  EXPECT_TRUE(pushes[5].luminance);
  // The first F is the red fill, the second the mask image inside its luminance layer. The mask
  // comes after the content it acts on.
  EXPECT_EQ(shape_of(cmds), "(((((F(F))))))");
}

TEST_F(PaintRange, FillsForDropTargetHoverAndGradient) {
  // The end points are in unit coordinates, from 0 to 1 across the node's box.
  Gradient g{
      LinearGradient{{0, 0}, {1, 0}}, plat::vector::Extend::Pad, {{0.f, kRed}, {1.f, kBlue}}};
  struct Case {
    const char* what;
    bool hover_fill, drop_fill, gradient, in_surface;
    bool hovered, dropped;
    std::uint32_t brush;
    Color color;
  };
  // A drop target takes drop_hover_fill, or hover_fill without one. A hovered node takes
  // hover_fill, or its plain fill without one, even when it has a gradient. The gradient is used
  // when the node is neither.
  const Case cases[] = {
      {"plain: the gradient wins over fill", false, false, true, false, false, false, tag::Linear},
      {"plain without a gradient: fill", false, false, false, false, false, false, tag::Color,
       kRed},
      {"hovered without hover_fill: fill", false, false, true, false, true, false, tag::Color,
       kRed},
      {"hovered with hover_fill", true, false, true, false, true, false, tag::Color, kGreen},
      {"drop target with drop_hover_fill", true, true, true, false, false, true, tag::Color, kBlue},
      {"drop target without it: hover_fill", true, false, false, false, false, true, tag::Color,
       kGreen},
      {"gradient in surface space", false, false, true, true, false, false, tag::Linear},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Arbol a;
    a.leaf(Rect{10, 20, 100, 40}, [&](MountedNode& n) {
      n.fill = kRed;
      if (c.hover_fill) n.hover_fill = kGreen;
      if (c.drop_fill) n.raro_mut().drop_hover_fill = kBlue;
      if (c.gradient) n.raro_mut().fill_gradient = g;
      n.raro_mut().gradient_in_surface = c.in_surface;
    });
    // The node is at index 0, so passing 0 or nothing for hovered and dropped switches each state.
    const auto fills =
        of_kind(paint(0, 1,
                      a.frame(c.hovered ? std::optional<std::size_t>(0) : std::nullopt,
                              c.dropped ? std::optional<std::size_t>(0) : std::nullopt)),
                K::Fill);
    // The chosen paint replaces the others; they are not drawn beneath it.
    ASSERT_EQ(fills.size(), 1u);
    EXPECT_EQ(fills[0].brush, c.brush);
    if (c.brush == tag::Color) {
      EXPECT_EQ(fills[0].color, c.color);
    } else {
      // For a node at (10, 20) of 100 × 40 the transform takes (0, 0) to (10, 20) and (1, 1) to
      // (110, 60). In surface space the gradient's coordinates are used as they are.
      EXPECT_EQ(fills[0].brush_transform,
                c.in_surface ? Affine{} : (Affine{100, 0, 0, 40, 10, 20}));
    }
  }
}

TEST_F(PaintRange, TextCentredVerticallyOnlyForCenter) {
  for (const auto align : {TextAlign::Center, TextAlign::Start}) {
    Arbol a;
    a.leaf(Rect{0, 100, 200, 100}, [&](MountedNode& n) {
      auto t = std::make_shared<TextSpec>();
      t->text = "hola";
      t->size = 20.f;
      t->color = kInk;
      t->align = align;
      n.text = t;
    });
    const auto glyphs = of_kind(paint(a), K::Glyphs);
    ASSERT_FALSE(glyphs.empty());
    // The line is 20 × 1.2 = 24 high, so centring in a height of 100 starts it at 100 + 76 / 2 =
    // 138.
    const double line = 20.0 * 1.2;
    const double top = align == TextAlign::Center ? 100 + (100 - line) / 2 : 100;
    // Runs are placed at the layout's top-left corner.
    EXPECT_NEAR(glyphs[0].transform.f, top, 1e-3) << static_cast<int>(align);
    // Holds for both alignments: horizontal centring does not show in the run's transform.
    EXPECT_NEAR(glyphs[0].transform.e, 0, 1e-3);
  }
}

TEST_F(PaintRange, StickyTopZeroHoldsAtAScrolledClipsTop) {
  Arbol a;
  // The clip spans y 50 to 150, so a header held at its top must be at 50.
  a.open(Rect{0, 50, 200, 100}, [](MountedNode& n) { n.clip = true; });
  // Scrolled by 30: the header's laid-out top is above the clip's.
  a.leaf(Rect{0, 20, 200, 20}, [](MountedNode& n) {
    n.fill = kRed;
    n.raro_mut().sticky = Sticky{.top = 0.f};
  });
  a.leaf(Rect{0, 40, 200, 20}, fill(kBlue));
  a.close();
  const auto fills = of_kind(paint(a), K::Fill);
  ASSERT_EQ(fills.size(), 2u);
  // From 20 to 50 is a shift of 30. It is applied as a transform, so the laid-out rectangle keeps
  // its place.
  EXPECT_EQ(fills[0].transform, Affine::translate(0, 30));
  // Only the sticky node moves.
  EXPECT_EQ(fills[1].transform, Affine{});
}

TEST_F(PaintRange, ResolveNodeTransform) {
  using render::pintado::resolve_node_transform;
  const Rect r{10, 20, 100, 40};
  const auto quarter = Affine::rotate(std::numbers::pi / 2);
  // Dereferences the optional, so it must be used on a result that holds a transform.
  auto apply = [&](const std::optional<Affine>& t, plat::vector::Point p) { return *t * p; };
  auto near = [](plat::vector::Point p, plat::vector::Point q) {
    return std::abs(p.x - q.x) < 1e-9 && std::abs(p.y - q.y) < 1e-9;
  };
  // With neither transform nor translation the result is empty, not an identity.
  EXPECT_FALSE(resolve_node_transform(std::nullopt, std::nullopt, std::nullopt, r));
  // A quarter turn about the centre (60, 40): the centre stays, the top-left corner moves to
  // the top-right of the turned box.
  const auto about_centre = resolve_node_transform(quarter, std::nullopt, std::nullopt, r);
  EXPECT_TRUE(near(apply(about_centre, {60, 40}), {60, 40}));
  // The turn maps an offset (dx, dy) to (−dy, dx). From the centre the corner is at (−50, −20),
  // which becomes (20, −50), hence (80, −10).
  EXPECT_TRUE(near(apply(about_centre, {10, 20}), {80, -10}));
  // About the top-left corner, moved 5 right.
  const auto about_corner = resolve_node_transform(
      quarter, std::nullopt, TransformOrigin{.offset = {5, 0}, .fraction = {0, 0}}, r);
  // The origin is the fraction of the size plus the offset, from the node's corner: (10, 20) + (5,
  // 0) = (15, 20), the point that must not move.
  EXPECT_TRUE(near(apply(about_corner, {15, 20}), {15, 20}));
  // Half the width and a quarter of the height, with no transform.
  const auto moved =
      resolve_node_transform(std::nullopt, plat::vector::Point{0.5, 0.25}, std::nullopt, r);
  // 0.5 × 100 = 50 and 0.25 × 40 = 10: each part is a fraction of the node's own size.
  EXPECT_EQ(*moved, Affine::translate(50, 10));
}

TEST_F(PaintRange, ARotatedNodeDrawsTurnedAboutItsCentre) {
  Arbol a;
  a.leaf(Rect{0, 0, 100, 40}, [](MountedNode& n) {
    n.fill = kRed;
    n.raro_mut().transform = Affine::rotate(std::numbers::pi / 2);
  });
  const auto fills = of_kind(paint(a), K::Fill);
  ASSERT_EQ(fills.size(), 1u);
  // The centre (50, 20) is the fixed point of the turn.
  const auto p = fills[0].transform * plat::vector::Point{50, 20};
  EXPECT_NEAR(p.x, 50, 1e-4);
  EXPECT_NEAR(p.y, 20, 1e-4);
  const auto corner = fills[0].transform * plat::vector::Point{0, 0};
  // The corner is at (−50, −20) from the centre and turns to (20, −50), so it lands on (70, −30).
  EXPECT_NEAR(corner.x, 70, 1e-4);
  EXPECT_NEAR(corner.y, -30, 1e-4);
}

TEST_F(PaintRange, BorderStrokedInsideWithInsetRadius) {
  Arbol a;
  a.leaf(Rect{0, 0, 100, 40}, [](MountedNode& n) {
    n.radius = 8;
    n.raro_mut().border = Border{kInk, 4};
  });
  const auto strokes = of_kind(paint(a), K::Stroke);
  ASSERT_EQ(strokes.size(), 1u);
  EXPECT_EQ(strokes[0].line_width, 4.f);
  // A stroke is centred on its path. Moving the path in by 2, half the width of 4, keeps the outer
  // edge of the border on the node's edge.
  EXPECT_EQ(strokes[0].bounds, (plat::vector::Rect{2, 2, 98, 38}));
  const auto rr = render::geometria::node_rrect(0, 0, 100, 40, 8, std::nullopt, 2);
  EXPECT_EQ(rr.rect, (plat::vector::Rect{2, 2, 98, 38}));
  // The radius shrinks with the inset, 8 − 2 = 6, so the stroke's outer curve still follows the
  // radius of 8.
  EXPECT_EQ(rr.radii, plat::vector::RoundedRectRadii::all(6));
}

TEST_F(PaintRange, NodeRrect) {
  using render::geometria::node_rrect;
  struct Case {
    const char* what;
    double x0, y0, x1, y1, radius;
    std::optional<CornerRadii> radii;
    double inset;
    plat::vector::Rect rect;
    plat::vector::RoundedRectRadii want;
  };
  // Radii are limited to half the shorter side: 30 becomes 20 in a box 40 high, and 50 becomes 5
  // in one 10 high. An inset is subtracted from the radius and stops at 0, as 3 − 5 does.
  const Case cases[] = {
      {"reversed corners are normalised", 100, 40, 0, 0, 4, {}, 0, {0, 0, 100, 40}, {4, 4, 4, 4}},
      {"per-corner radii win",
       0,
       0,
       100,
       40,
       4,
       CornerRadii{1, 2, 3, 30},
       0,
       {0, 0, 100, 40},
       {1, 2, 3, 20}},
      {"inset beyond a radius gives 0", 0, 0, 100, 40, 3, {}, 5, {5, 5, 95, 35}, {0, 0, 0, 0}},
      {"clamped at half the shorter side", 0, 0, 100, 10, 50, {}, 0, {0, 0, 100, 10}, {5, 5, 5, 5}},
  };
  for (const Case& c : cases) {
    const auto rr = node_rrect(c.x0, c.y0, c.x1, c.y1, c.radius, c.radii, c.inset);
    EXPECT_EQ(rr.rect, c.rect) << c.what;
    EXPECT_EQ(rr.radii, c.want) << c.what;
  }
}

TEST_F(PaintRange, ShadowRectangleRadiusAndDropShadowsInReverse) {
  Arbol a;
  a.leaf(Rect{100, 100, 100, 50}, [](MountedNode& n) {
    n.radius = 6;
    auto& r = n.raro_mut();
    // After the colour come the blur's deviation, the x and y offsets and the spread.
    r.shadow = Shadow{kInk, 6, 0, 4, 2};
    r.filters = {FilterOp{FilterOp::DropShadow{Shadow{kRed, 1, 1, 1, 0}}},
                 FilterOp{FilterOp::Blur{3.f}},
                 FilterOp{FilterOp::DropShadow{Shadow{kBlue, 2, 2, 2, -10}}}};
  });
  const auto blurs = of_kind(paint(a), K::Blur);
  // The box shadow and the two drop shadows; the Blur filter between them adds no blurred
  // rectangle.
  ASSERT_EQ(blurs.size(), 3u);
  // Moved down by 4 the node spans (100, 104) to (200, 154); the spread of 2 then widens it on all
  // sides.
  EXPECT_EQ(blurs[0].blur_rect, (plat::vector::Rect{98, 102, 202, 156}));
  // The spread is added to the corner radius: 6 + 2.
  EXPECT_EQ(blurs[0].radius, 8.f);
  EXPECT_EQ(blurs[0].std_dev, 6.f);
  EXPECT_EQ(blurs[0].color, kInk);
  // The last drop shadow first; a negative spread past the radius gives radius 0.
  EXPECT_EQ(blurs[1].color, kBlue);
  // 6 − 10 would be negative, so it stops at 0.
  EXPECT_EQ(blurs[1].radius, 0.f);
  // Offset by 2 the box is (102, 102) to (202, 152), and the spread of −10 draws each side in by
  // 10.
  EXPECT_EQ(blurs[1].blur_rect, (plat::vector::Rect{112, 112, 192, 142}));
  EXPECT_EQ(blurs[2].color, kRed);
}

TEST_F(PaintRange, ImageFitPlacements) {
  struct Case {
    const char* what;
    ImageFit fit;
    Affine place;
  };
  // A 20 × 10 image in a 100 × 100 node at (0, 0).
  const Case cases[] = {
      {"contain", ImageFit::Contain, {5, 0, 0, 5, 0, 25}},
      {"cover", ImageFit::Cover, {10, 0, 0, 10, -50, 0}},
      {"fill", ImageFit::Fill, {5, 0, 0, 10, 0, 0}},
      {"natural", ImageFit::Natural, {1, 0, 0, 1, 40, 45}},
      {"default is contain", ImageFit::Default, {5, 0, 0, 5, 0, 25}},
  };
  // The scales to fit are 100 / 20 = 5 and 100 / 10 = 10. Contain takes 5, giving 100 × 50 with 25
  // free above. Cover takes 10, giving 200 × 100 with 50 cut off on the left. Fill uses both, and
  // natural centres the unscaled image at (40, 45).
  for (const Case& c : cases) {
    Arbol a;
    a.leaf(Rect{0, 0, 100, 100}, [&](MountedNode& n) {
      n.raro_mut().image = solid_image(20, 10, {0, 0, 255, 255});
      n.raro_mut().image_fit = c.fit;
    });
    const auto cmds = paint(a);
    // The layer is the image's own clip, pushed for each fit, even where the image stays within
    // the node.
    EXPECT_EQ(shape_of(cmds), "(F)") << c.what;
    const auto fills = of_kind(cmds, K::Fill);
    ASSERT_EQ(fills.size(), 1u);
    EXPECT_EQ(fills[0].transform, c.place) << c.what;
    // The path stays in image pixels; placement is left wholly to the transform.
    EXPECT_EQ(fills[0].bounds, (plat::vector::Rect{0, 0, 20, 10})) << c.what;
  }
}

TEST_F(PaintRange, ClipShapes) {
  // The kinds are floats: 0 is explicit, 1 and 2 the closest and farthest side, 3 and 4 the same
  // along the radius's own axis. The table shows that 2.9 counts as 2, 7 as 4 and NaN as 0. From
  // the centre (10, 20) the sides are 10, 90, 20 and 40 away: left, right, top, bottom.
  auto ellipse = [](float kx, float ky) {
    return [=](MountedNode& n) {
      n.clip = true;
      ClipEllipse e;
      e.cx_px = 10;  // (10, 20) in a 100 × 60 box
      e.cy_percent = 100.f / 3.f;
      // The pixel radii matter for kind 0; the other kinds work theirs out from the distances to
      // the sides.
      e.rx = {.kind = kx, .px = 7};
      e.ry = {.kind = ky, .px = 5};
      n.raro_mut().clip_ellipse = e;
    };
  };
  struct Case {
    const char* what;
    Arbol::Set set;
    std::optional<plat::vector::Rect> bounds;  // none: no clip pushed
  };
  const Case cases[] = {
      {"the node's rectangle", [](MountedNode& n) { n.clip = true; }, {{0, 0, 100, 60}}},
      {"box inset then clip inset",
       [](MountedNode& n) {
         // Insets run top, right, bottom, left, and the two add up: left 4 + 10 = 14, top 1 + 10 =
         // 11, right 100 − 12 = 88, bottom 60 − 13 = 47.
         n.clip = true;
         n.raro_mut().clip_box_inset = Insets{1, 2, 3, 4};
         n.raro_mut().clip_inset = Insets{10, 10, 10, 10};
       },
       {{14, 11, 88, 47}}},
      {"polygon with percentages from the box origin",
       [](MountedNode& n) {
         // The box becomes 90 × 50 at (10, 10). A point holds x in pixels and percent, then y
         // likewise, so the second is x = 10 + 90 = 100 and the third is (10 + 5, 10 + 25) = (15,
         // 35).
         n.clip = true;
         n.raro_mut().clip_box_inset = Insets{10, 0, 0, 10};
         n.raro_mut().clip_polygon.points = {{{0, 0, 0, 0}, {0, 100, 0, 0}, {5, 0, 0, 50}}};
       },
       {{10, 10, 100, 35}}},
      {"ellipse explicit radii", ellipse(0, 0), {{3, 15, 17, 25}}},
      {"ellipse closest side (x 10, y 20)", ellipse(1, 1), {{0, 10, 20, 30}}},
      {"ellipse farthest side (90)", ellipse(2, 2.9f), {{-80, -70, 100, 110}}},
      {"ellipse closest along its axis", ellipse(3, 3), {{0, 0, 20, 40}}},
      {"ellipse farthest along its axis", ellipse(4, 7), {{-80, -20, 100, 60}}},
      {"ellipse NaN kind counts as explicit", ellipse(std::nanf(""), 0), {{3, 15, 17, 25}}},
      {"svg path moved to the box origin",
       [](MountedNode& n) {
         // The path's own coordinates start at 0; the insets of 5 move it to (5, 5).
         n.clip = true;
         n.raro_mut().clip_box_inset = Insets{5, 0, 0, 5};
         n.raro_mut().clip_path_svg.data = "M 0 0 L 10 0 L 10 10 Z";
       },
       {{5, 5, 15, 15}}},
      {"unparsable svg path clips nothing",
       [](MountedNode& n) {
         // Path data has to begin with a move command, so this cannot be parsed.
         n.clip = true;
         n.raro_mut().clip_path_svg.data = "L 0 0 Q";
       },
       std::nullopt},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Arbol a;
    a.open(Rect{0, 0, 100, 60}, c.set);
    // Larger than the box, so the clip has something to cut.
    a.leaf(Rect{0, 0, 300, 300}, fill(kRed));
    a.close();
    const auto cmds = paint(a);
    const auto pushes = of_kind(cmds, K::Push);
    // With no clip pushed the child is still painted, without a layer around it.
    if (!c.bounds) {
      EXPECT_EQ(shape_of(cmds), "F");
      continue;
    }
    EXPECT_EQ(shape_of(cmds), "(F)");
    ASSERT_EQ(pushes.size(), 1u);
    ASSERT_TRUE(pushes[0].bounds);
    // Ellipses are cubic quarters whose control points lie on the bounding box.
    EXPECT_NEAR(pushes[0].bounds->x0, c.bounds->x0, 1e-3);
    EXPECT_NEAR(pushes[0].bounds->y0, c.bounds->y0, 1e-3);
    EXPECT_NEAR(pushes[0].bounds->x1, c.bounds->x1, 1e-3);
    EXPECT_NEAR(pushes[0].bounds->y1, c.bounds->y1, 1e-3);
  }
}

TEST_F(PaintRange, ARangeCutInsideOpenSubtreesClosesEveryLayer) {
  Arbol a;
  a.open(Rect{0, 0, 100, 100}, [](MountedNode& n) { n.alpha = 0.5f; });
  a.open(Rect{0, 0, 100, 100}, [](MountedNode& n) { n.clip = true; });
  a.open(Rect{0, 0, 50, 50}, [](MountedNode& n) {
    // Index 2 of the list. Its mask is drawn when the node closes, so a range that ends inside the
    // node must still do that step.
    n.raro_mut().mask = solid_image(1, 1, {255, 255, 255, 255});
  });
  a.leaf(Rect{0, 0, 10, 10}, fill(kRed));
  a.leaf(Rect{10, 0, 10, 10}, fill(kBlue));
  a.close();
  a.close();
  a.close();
  // Painting stops after the red leaf: the mask is drawn, then all three layers close.
  const auto cmds = paint(0, 4, a.frame());
  // From the outside in: the opacity layer, the clip and the mask's content layer, which holds the
  // red leaf and then the luminance layer with the mask image.
  EXPECT_EQ(shape_of(cmds), "(((F(F))))");
}

TEST_F(PaintRange, APainterFollowsItsRotatedNode) {
  // The painter captures this by reference, so it must live until painting is done.
  std::vector<PaintRect> seen;
  Arbol a;
  a.leaf(Rect{0, 0, 100, 40}, [&](MountedNode& n) {
    n.raro_mut().transform = Affine::rotate(std::numbers::pi / 2);
    // The painter gets the laid-out rectangle, not the turned one, and needs to know nothing of
    // the rotation.
    n.paint_with =
        Painter([&](plat::vector::Scene& s, vistral_text::TypesetterProsa&, PaintRect r) {
          seen.push_back(r);
          // Drawn with an identity transform, so the turn seen in the recorded command was added
          // by the painting around it.
          s.fill(plat::vector::FillRule::NonZero, Affine{}, kRed, std::nullopt,
                 plat::vector::rect_path({r.x, r.y, r.x + r.w, r.y + r.h}));
        });
  });
  const auto fills = of_kind(paint(a), K::Fill);
  // One entry also shows that the painter ran once.
  ASSERT_EQ(seen, (std::vector<PaintRect>{{0, 0, 100, 40}}));
  ASSERT_EQ(fills.size(), 1u);
  // Drawn in window coordinates, then turned with the node about its centre.
  const auto corner = fills[0].transform * plat::vector::Point{0, 0};
  EXPECT_NEAR(corner.x, 70, 1e-4);
  EXPECT_NEAR(corner.y, -30, 1e-4);
}

}  // namespace
}  // namespace vistral_compositor::test
