// Size animations, hero flights and press ripples.
#include "vistral_compositor/hero.hpp"

#include <gtest/gtest.h>

#include <cmath>

#include "escena.hpp"
#include "mensajes.hpp"
#include "support/text_engine.hpp"
#include "vistral_compositor/render/medicion.hpp"
#include "vistral_compositor/ripple.hpp"
#include "vistral_text/typesetter.hpp"

namespace vistral_compositor::test {
namespace {

namespace lay = plat::layout;

using anim::Instant;
using std::chrono::milliseconds;

// Test time starts three seconds after the clock's zero, so t_ms(0) is never equal to a default
// Instant.
Instant t_ms(long ms) {
  return Instant{} + std::chrono::seconds(3) + milliseconds(ms);
}

constexpr SizeAnimSpec kGrow{
    .key = 4, .curve = anim::ease_out_cubic, .duration = milliseconds(200)};

// A row holding one box of the given size, size-animated.
V boxed(lay::Size<lay::LengthOrAuto> size) {
  // The animated box is the row's child: children[0] in the view, and index 1 once mounted.
  return V().children(views(V().size(size).size_animation(kGrow).fill(kRed)));
}

TEST(SizeAnim, ABoxGrowsToItsNewSizeAndIsLaidOutSo) {
  vistral_text::TypesetterProsa engine = vistral_test::engine();
  anim::SizeAnimRegistry registry;
  struct Step {
    long ms;
    float asked;
    float laid_out;
    bool busy;
  };
  // The rows are successive frames on one registry, so they must stay in order of time. The change
  // comes at 10 ms and lasts 200, which puts the midpoint at 110: 100 + 0.875 * 100 = 187.5.
  const Step steps[] = {
      {0, 100, 100, false},     // first seen: at once
      {10, 200, 100, true},     // the change starts from what is shown
      {110, 200, 187.5, true},  // ease_out_cubic(0.5) = 0.875
      {210, 200, 200, false},  {300, 200, 200, false},
  };
  for (const Step& s : steps) {
    V view = boxed(px(s.asked, 40));
    // Has to run before mounting: it writes the size to show into the view, and mount() then takes
    // the view over by move.
    EXPECT_EQ(anim::reconcile_size_anim(core(view), registry, t_ms(s.ms)), s.busy) << s.ms << " ms";
    EXPECT_EQ(registry.is_animating(kGrow.key, t_ms(s.ms)), s.busy);
    LayoutTree tree = LayoutTree::make();
    const Mounted m = render::montaje::mount(tree, std::move(view));
    const auto layout = render::medicion::compute_layout(tree, m, 400, 300, engine);
    ASSERT_TRUE(layout);
    const Rect r = *layout->get(m.nodes[1].layout_node);
    // Half a unit of slack lets 187.5 pass whether or not the layout rounds to whole units.
    EXPECT_NEAR(r.w, s.laid_out, 0.5f) << s.ms << " ms";
    EXPECT_EQ(r.h, 40.f);
  }
}

TEST(SizeAnim, OnlyFixedPixelSizesTakePart) {
  using D = lay::LengthOrAuto;
  struct Case {
    const char* what;
    lay::Size<D> first, second;
  };
  // Both rows ask for a new width in the second frame, so they would animate if they took part. In
  // the second row the widths are fixed, but the automatic height keeps the box out.
  const Case cases[] = {
      {"a percentage width", {D::percent(0.5f), D::length(40)}, {D::percent(0.8f), D::length(40)}},
      {"an automatic height", {D::length(100), D::auto_()}, {D::length(300), D::auto_()}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    anim::SizeAnimRegistry registry;
    V first = boxed(c.first);
    anim::reconcile_size_anim(core(first), registry, t_ms(0));
    V second = boxed(c.second);
    EXPECT_FALSE(anim::reconcile_size_anim(core(second), registry, t_ms(10)));
    EXPECT_TRUE(registry.entries().empty());
    // The width asked for must come through untouched, not replaced by a starting value.
    EXPECT_EQ(style_of(data(second).children[0]).size.width, c.second.width);
  }
}

TEST(SizeAnim, AKeyNotSeenIsForgotten) {
  anim::SizeAnimRegistry registry;
  V a = boxed(px(100, 40));
  anim::reconcile_size_anim(core(a), registry, t_ms(0));
  V none = V();
  // A single frame without the key is enough for the registry to drop it.
  anim::reconcile_size_anim(core(none), registry, t_ms(10));
  V b = boxed(px(200, 40));
  EXPECT_FALSE(anim::reconcile_size_anim(core(b), registry, t_ms(20)))
      << "seen afresh, not animated";
  // Had the key been remembered, the box would still show 100 here, the start of a change.
  EXPECT_EQ(style_of(data(b).children[0]).size.width, lay::LengthOrAuto::length(200));
}

// Mounted nodes with hand-placed rectangles: one per (key, rect); a key of 0 has no hero.
struct HeroFrame {
  Arbol a;
  // The window takes index 0, so the first hero is node 1, the index the tests pass to
  // transform().
  explicit HeroFrame(std::vector<std::pair<std::uint64_t, std::optional<Rect>>> heroes) {
    a.open(Rect{0, 0, 400, 300});
    for (const auto& [key, rect] : heroes)
      a.leaf(rect, [key](MountedNode& n) {
        n.raro_mut().hero = HeroSpec{key, anim::ease_out_cubic, milliseconds(200)};
        n.raro_mut().transform = Affine::scale(3);  // replaced by a flight, else kept
      });
    a.close();
  }
  std::optional<Affine> transform(std::size_t i) const { return a.nodes[i].raro().transform; }
};

TEST(Hero, ANodeFliesFromItsOldRectangle) {
  hero::HeroRegistry registry;
  const Rect from{0, 0, 100, 100}, to{200, 0, 50, 50};
  HeroFrame f0({{1, from}});
  EXPECT_FALSE(registry.reconcile(f0.a.nodes, f0.a.layout, t_ms(0)));
  EXPECT_EQ(f0.transform(1), Affine::scale(3)) << "a key seen first does not fly";

  const Affine back = hero::back_transform(to, from);
  // The scale is 100 / 50 = 2. The translation leads from the new centre (225, 25) to the old one
  // (50, 50), which is (-175, 25).
  EXPECT_EQ(back, (Affine{2, 0, 0, 2, -175, 25}));
  struct Step {
    long ms;
    std::optional<Affine> transform;
    bool busy;
  };
  // The flight starts at 10 ms. At 110 it is 0.875 done, so an eighth of the way back is left: the
  // scale is 1 + 0.125 and the translation (-21.875, 3.125).
  const Step steps[] = {
      {10, back, true},
      {110, Affine{2 - 0.875, 0, 0, 2 - 0.875, -175 * 0.125, 25 * 0.125}, true},
      {210, std::nullopt, false},  // the last frame clears it
      {220, Affine::scale(3), false},
  };
  for (const Step& s : steps) {
    // Every step builds new nodes that carry their own scale of 3. That shows whether the registry
    // replaced the transform, cleared it, or left it alone as it does once the flight is over.
    HeroFrame f({{1, to}});
    EXPECT_EQ(registry.reconcile(f.a.nodes, f.a.layout, t_ms(s.ms)), s.busy) << s.ms << " ms";
    // Stops the test on a mismatch, since the values below are read through the optional.
    ASSERT_EQ(f.transform(1).has_value(), s.transform.has_value()) << s.ms << " ms";
    if (s.transform) {
      for (auto [got, want] : {std::pair{f.transform(1)->a, s.transform->a},
                               {f.transform(1)->e, s.transform->e},
                               {f.transform(1)->f, s.transform->f}})
        EXPECT_NEAR(got, want, 1e-4) << s.ms << " ms";
    }
  }
  // Drawn through the node transform about its centre, the first frame covers the old place.
  const Affine about_centre = Affine::translate(225, 25) * back * Affine::translate(-225, -25);
  // Step by step: (200, 0) less the centre is (-25, -25), doubled is (-50, -50), moved by (-175,
  // 25) is (-225, -25), and with the centre added back (0, 0).
  const auto corner = about_centre * plat::vector::Point{200, 0};
  EXPECT_NEAR(corner.x, 0, 1e-4);
  EXPECT_NEAR(corner.y, 0, 1e-4);
}

TEST(Hero, KeysThatVanishOrLoseTheirRectangleAreForgotten) {
  struct Case {
    const char* what;
    std::vector<std::pair<std::uint64_t, std::optional<Rect>>> between;
  };
  const Case cases[] = {
      {"vanished", {}},
      {"not laid out", {{1, std::nullopt}}},
      {"vanished while another appears", {{2, Rect{5, 5, 10, 10}}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    hero::HeroRegistry registry;
    HeroFrame f0({{1, Rect{0, 0, 100, 100}}});
    registry.reconcile(f0.a.nodes, f0.a.layout, t_ms(0));
    HeroFrame gap(c.between);
    registry.reconcile(gap.a.nodes, gap.a.layout, t_ms(10));
    EXPECT_FALSE(registry.last_rects().contains(1));
    // The key comes back at another place and size, so a remembered rectangle would have started a
    // flight.
    HeroFrame back({{1, Rect{200, 0, 50, 50}}});
    EXPECT_FALSE(registry.reconcile(back.a.nodes, back.a.layout, t_ms(20)));
    EXPECT_EQ(back.transform(1), Affine::scale(3)) << "does not fly";
  }
}

class Ripples : public ::testing::Test {
 protected:
  Ripples() {
    a.open(Rect{0, 0, 140, 90});
    node = a.leaf(Rect{20, 20, 100, 50}, [](MountedNode& n) {
      n.radius = 12;
      n.raro_mut().ripple = RippleSpec{kBlue, 9, milliseconds(200)};
    });
    a.close();
  }
  Arbol a;
  std::size_t node = 0;
  ripple::RippleRegistry registry;
};

TEST_F(Ripples, ARippleGrowsFromThePressAndFades) {
  // The press point is relative to the node: (50, 25) in a node at (20, 20) puts the centre at
  // (70, 45). The colour given here is the one drawn, not the one in the node's RippleSpec.
  registry.trigger(9, 50, 25, Color{0, 0, 1, 0.8f}, milliseconds(200), t_ms(0));
  plat::vector::Scene scene;
  EXPECT_TRUE(registry.paint(a.nodes, a.layout, scene, t_ms(100)));
  const auto cmds = commands(scene);
  EXPECT_EQ(shape_of(cmds), "(F)");
  const Cmd& circle = cmds[1];
  // The circle grows towards the corner farthest from the press. This press is in the middle of a
  // 100 by 50 node, so the four corners are equally far.
  const double far = std::hypot(50.0, 25.0);  // ≈ 55.9
  // Half the time is 0.875 of the way with the easing: a radius of about 48.9.
  EXPECT_NEAR(circle.bounds->x1 - circle.bounds->x0, 2 * 0.875 * far, 1e-3);
  EXPECT_NEAR((circle.bounds->x0 + circle.bounds->x1) / 2, 70, 1e-4);
  EXPECT_NEAR((circle.bounds->y0 + circle.bounds->y1) / 2, 45, 1e-4);
  // The fade is linear while the radius is eased: 0.8 * (1 - 0.5) = 0.4.
  EXPECT_FLOAT_EQ(circle.color.a, 0.4f) << "half the alpha at half time";
  EXPECT_EQ(circle.color.b, 1.f);

  // Near its end the circle reaches past the rounded corners: they stay clear.
  plat::vector::Scene late;
  // At three quarters of the time the radius is about 55.0, enough to cover the corner pixels
  // tested below, which lie about 54 from the centre. The alpha is 0.8 * 0.25 = 0.2, so red over
  // white falls to 255 * 0.8 = 204.
  registry.paint(a.nodes, a.layout, late, t_ms(150));
  const auto pixels = rasterize(late, 140, 90);
  EXPECT_NEAR(pixels.pixel(70, 22)[0], 204, 2) << "inside: blue at 0.2";
  for (auto [x, y] : {std::pair{21u, 21u}, {118u, 21u}, {118u, 68u}, {21u, 68u}, {10u, 45u}})
    EXPECT_EQ(pixels.pixel(x, y), (std::array<std::uint8_t, 4>{255, 255, 255, 255}))
        << "outside at " << x << ", " << y;

  EXPECT_FALSE(registry.paint(a.nodes, a.layout, scene, t_ms(200))) << "done at its duration";
}

TEST_F(Ripples, AZeroDurationRippleIsNeverDrawn) {
  registry.trigger(9, 50, 25, kBlue, milliseconds(0), t_ms(0));
  plat::vector::Scene scene;
  // False even at the moment of the press, so a caller that repaints while paint() returns true
  // does not start.
  EXPECT_FALSE(registry.paint(a.nodes, a.layout, scene, t_ms(0)));
  EXPECT_TRUE(commands(scene).empty());
}

TEST_F(Ripples, OnlyNodesCarryingTheKeyAreDrawnAndTheRippleFollowsThem) {
  registry.trigger(3, 0, 0, kBlue, milliseconds(200), t_ms(0));
  plat::vector::Scene none;
  // The result says that a ripple is still running, not that something was drawn: here it is true
  // with an empty scene.
  EXPECT_TRUE(registry.paint(a.nodes, a.layout, none, t_ms(50)));
  EXPECT_TRUE(commands(none).empty()) << "no node has key 3";

  registry.trigger(9, 10, 10, kBlue, milliseconds(200), t_ms(0));
  // Moves the node after the press. The place is worked out at painting time, so the centre is at
  // x = 40 + 10 = 50 and not at 30.
  a.layout.insert(a.nodes[node].layout_node, Rect{40, 30, 100, 50});
  plat::vector::Scene moved;
  registry.paint(a.nodes, a.layout, moved, t_ms(50));
  const auto fills = of_kind(commands(moved), Cmd::Kind::Fill);
  ASSERT_EQ(fills.size(), 1u);
  EXPECT_NEAR((fills[0].bounds->x0 + fills[0].bounds->x1) / 2, 50, 1e-4);
}

}  // namespace
}  // namespace vistral_compositor::test
