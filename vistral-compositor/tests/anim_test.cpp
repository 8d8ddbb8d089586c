/*
 * Drives the animation registry through hand-timed frames and checks what nodes and ghosts show.
 * Screen builds a small tree of keyed leaves, and the fixture's frame method runs the registry's
 * steps around painting and keeps the busy result. Nodes are rebuilt before a new frame because
 * reconcile overwrites their values with the animated ones, while the registry carries the state
 * from frame to frame.
 */
#include "vistral_compositor/anim.hpp"

#include <gtest/gtest.h>

#include "escena.hpp"
#include "support/text_engine.hpp"
#include "vistral_text/typesetter.hpp"

namespace vistral_compositor::test {
namespace {

using anim::AnimRegistry;
using anim::Instant;
using std::chrono::milliseconds;
using K = Cmd::Kind;

Instant at_ms(long ms) {
  // The five-second offset keeps 0 ms distinct from a default Instant.
  return Instant{} + std::chrono::seconds(5) + milliseconds(ms);
}

AnimSpec animated(std::uint64_t key, long ms, bool exit = false) {
  return AnimSpec{.duration = milliseconds(ms),
                  .curve = anim::ease_out_cubic,
                  .key = key,
                  .enter = true,
                  .exit = exit,
                  .fade = true};
}

// A window 200 × 100 holding keyed leaves, each 20 × 20 on a row.
struct Screen {
  struct Leaf {
    AnimSpec spec;
    Color fill = kRed;
    std::optional<float> alpha;
    double radius = 0.0;
    std::optional<Affine> transform;
  };
  std::vector<Leaf> leaves;

  Arbol build() const {
    Arbol a;
    // The window is node 0, so the first leaf is node 1 and the next is node 2. Leaves start at x
    // = 40, 80, 120 and so on.
    a.open(Rect{0, 0, 200, 100});
    float x = 40.f;
    for (const Leaf& l : leaves) {
      a.leaf(Rect{x, 40, 20, 20}, [&](MountedNode& n) {
        n.fill = l.fill;
        n.alpha = l.alpha;
        n.radius = l.radius;
        if (l.transform) n.raro_mut().transform = l.transform;
        n.raro_mut().animation = l.spec;
      });
      x += 40.f;
    }
    a.close();
    return a;
  }
};

class AnimRegistryTest : public ::testing::Test {
 protected:
  // One frame: reconcile, underlays, painting, recordings, ghosts. The painted frame's scene.
  plat::vector::Scene frame(Arbol& a, long ms) {
    // The order matters: reconcile puts the animated values into the nodes and prepare_underlays
    // attaches old content to them, so both must precede painting. Ghosts are replayed last and
    // land on top of the frame.
    busy = registry.reconcile(a.nodes, at_ms(ms));
    registry.prepare_underlays(a.nodes, at_ms(ms));
    plat::vector::Scene scene;
    render::rango::paint_range(scene, a.frame(), engine, 0, a.nodes.size());
    anim::record_live_exits(registry, a.nodes, a.layout, engine, at_ms(ms));
    // replay_ghosts stands on the left of the or, so it runs even when reconcile already reported
    // work.
    busy = registry.replay_ghosts(scene, at_ms(ms), 200, 100) || busy;
    return scene;
  }
  // Ghost layers are pushed with the window's clip; node layers never are.
  static std::vector<Cmd> ghost_layers(const plat::vector::Scene& scene) {
    std::vector<Cmd> out;
    for (const Cmd& c : of_kind(commands(scene), K::Push))
      if (c.bounds == plat::vector::Rect{0, 0, 200, 100}) out.push_back(c);
    return out;
  }

  AnimRegistry registry;
  bool busy = false;
  vistral_text::TypesetterProsa engine = vistral_test::engine();
};

struct Step {
  long ms;
  // Empty means the node carries no opacity at all, which differs from an explicit 1.
  std::optional<float> alpha;
  bool busy;
};

TEST_F(AnimRegistryTest, EnteringNodesFadeInToTheirOwnOpacity) {
  struct Case {
    const char* what;
    std::optional<float> own;
    std::vector<Step> steps;
  };
  // The fade multiplies the node's own opacity: 0.5 × 0.875 = 0.4375. At 200 ms the node's own
  // value is back, including none at all.
  const Case cases[] = {
      {"without an opacity of its own",
       std::nullopt,
       {{0, 0.f, true},
        {100, 0.875f, true},
        {200, std::nullopt, false},
        {400, std::nullopt, false}}},
      {"with its own opacity 0.5",
       0.5f,
       {{0, 0.f, true}, {100, 0.4375f, true}, {200, 0.5f, false}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // A fresh registry makes key 1 enter again in the next case.
    registry = {};
    const Screen s{{{.spec = animated(1, 200), .alpha = c.own}}};
    for (const Step& step : c.steps) {
      Arbol a = s.build();
      frame(a, step.ms);
      EXPECT_EQ(a.nodes[1].alpha, step.alpha) << "at " << step.ms << " ms";
      EXPECT_EQ(busy, step.busy) << "at " << step.ms << " ms";
    }
  }
}

TEST_F(AnimRegistryTest, ChangesAnimateFromWhatIsShown) {
  AnimSpec settled = animated(1, 200);
  // Without enter the first frame shows the view's values directly, and the later frames test
  // changes alone.
  settled.enter = false;
  const Color white{1, 1, 1, 1};
  // (ms, fill, radius, transform) set by the view, then what the node shows.
  struct Frame {
    long ms;
    std::optional<Color> fill;
    double radius;
    std::optional<Affine> transform;
    std::optional<Color> shown_fill;
    double shown_radius;
    std::optional<Affine> shown_transform;
  };
  struct Case {
    const char* what;
    std::vector<Frame> frames;
  };
  const Color mid{1.f, 0.125f, 0.125f, 1.f};  // white toward red at 0.875
  // The two frames at 110 ms show that retargeting causes no jump. Halfway from mid to blue, an
  // eighth of mid remains: red is 0.125, green 0.125 × 0.125 = 0.015625, and blue 0.125 + 0.875 ×
  // 0.875 = 0.890625. Likewise a radius from 4 to 12 shows 4 + 8 × 0.875 = 11.
  const Case cases[] = {
      {"a fill retargeted halfway continues from the colour shown",
       {{0, white, 0, {}, white, 0, {}},
        {10, kRed, 0, {}, white, 0, {}},
        {110, kRed, 0, {}, mid, 0, {}},
        {110, kBlue, 0, {}, mid, 0, {}},
        {210, kBlue, 0, {}, Color{0.125f, 0.015625f, 0.890625f, 1.f}, 0, {}},
        {310, kBlue, 0, {}, kBlue, 0, {}}}},
      {"a fill on one side only switches at once",
       {{0, std::nullopt, 0, {}, std::nullopt, 0, {}}, {10, kRed, 0, {}, kRed, 0, {}}}},
      {"a transform on one side interpolates against the identity",
       {{0, kRed, 0, {}, kRed, 0, {}},
        {10, kRed, 0, Affine::scale(2), kRed, 0, Affine{}},
        {110, kRed, 0, Affine::scale(2), kRed, 0, Affine::scale(1.875)},
        {210, kRed, 0, Affine::scale(2), kRed, 0, Affine::scale(2)}}},
      {"without enter the node shows its values, later changes animate",
       {{0, kRed, 4, {}, kRed, 4, {}},
        {50, kRed, 12, {}, kRed, 4, {}},
        {150, kRed, 12, {}, kRed, 11, {}},
        {250, kRed, 12, {}, kRed, 12, {}}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    registry = {};
    for (const Frame& f : c.frames) {
      Screen s{{{.spec = settled, .radius = f.radius, .transform = f.transform}}};
      Arbol a = s.build();
      // The fill is set on the node because Leaf cannot express having none.
      a.nodes[1].fill = f.fill;
      frame(a, f.ms);
      const MountedNode& n = a.nodes[1];
      EXPECT_EQ(n.fill, f.shown_fill) << "at " << f.ms << " ms";
      EXPECT_EQ(n.radius, f.shown_radius) << "at " << f.ms << " ms";
      EXPECT_EQ(n.raro().transform, f.shown_transform) << "at " << f.ms << " ms";
      EXPECT_EQ(n.alpha, std::nullopt);
    }
  }
}

TEST_F(AnimRegistryTest, AnExitGhostFadesAndGrowsAboutItsOldCentreUntilTheNodeReturns) {
  AnimSpec spec = animated(1, 200, true);
  spec.exit_to = Affine::scale(2);
  const Screen with{{{.spec = spec}}};
  const Screen without{};

  Arbol a = with.build();
  frame(a, 0);
  frame(a = with.build(), 300);  // settled and recorded again
  Arbol gone = without.build();
  // The ghost starts in this first frame without the node, at 350 ms, so 450 ms is its halfway
  // point: opacity 1 − 0.875 and scale 1 + 0.875.
  EXPECT_EQ(ghost_layers(frame(gone, 350)).size(), 1u);
  EXPECT_TRUE(busy);

  gone = without.build();
  const auto scene = frame(gone, 450);
  const auto layers = ghost_layers(scene);
  ASSERT_EQ(layers.size(), 1u) << "one layer, clipped to the window";
  EXPECT_FLOAT_EQ(layers[0].alpha, 0.125f);
  // The recorded red square (40, 40)–(60, 60), scaled by 1.875 about its centre (50, 50).
  const auto fills = of_kind(commands(scene), K::Fill);
  ASSERT_EQ(fills.size(), 1u);
  // Read right to left: move the centre to the origin, scale, move back. The horizontal offset
  // becomes 50 − 50 × 1.875 = −43.75.
  const Affine grown =
      Affine::translate(50, 50) * Affine::scale(1.875) * Affine::translate(-50, -50);
  EXPECT_EQ(fills[0].color, kRed);
  EXPECT_NEAR(fills[0].transform.a, grown.a, 1e-6);
  EXPECT_NEAR(fills[0].transform.e, grown.e, 1e-4);
  // Red at 0.125 over white, also beyond the square's old edge (31.25 … 68.75 now).
  const auto pixels = rasterize(scene, 200, 100);
  // Pixel 35 lies outside the original square and inside the grown one, so it proves the scaling
  // reached the painting. Green is 255 × 0.875, about 223.
  for (std::uint32_t x : {35u, 50u}) {
    EXPECT_EQ(pixels.pixel(x, 50)[0], 255);
    EXPECT_NEAR(pixels.pixel(x, 50)[1], 223, 2) << "x " << x;
  }
  EXPECT_EQ(pixels.pixel(25, 50)[1], 255);

  Arbol back = with.build();
  // At 460 ms the ghost would have had 90 ms left; the key's return ends it early.
  frame(back, 460);
  EXPECT_TRUE(registry.ghosts().empty()) << "the node came back";
  back = with.build();
  EXPECT_TRUE(ghost_layers(frame(back, 470)).empty());
}

TEST_F(AnimRegistryTest, AVersionChangeCrossFades) {
  for (const bool underlay : {false, true}) {
    SCOPED_TRACE(underlay ? "as an underlay" : "over the frame");
    registry = {};
    AnimSpec spec = animated(1, 200);
    // The flag decides where the old content goes, into the node's own underlay scene or into a
    // layer over the frame. The timing is the same either way.
    spec.underlay = underlay;
    spec.version = 1;
    Screen s{{{.spec = spec}}};
    Arbol a = s.build();
    frame(a, 0);
    frame(a = s.build(), 300);  // settled, recorded again

    // Same key, new version: the node stays in the tree, yet its old content leaves as a ghost and
    // the new content enters.
    s.leaves[0].spec.version = 2;
    s.leaves[0].fill = kBlue;
    Arbol b = s.build();
    frame(b, 350);
    EXPECT_EQ(b.nodes[1].alpha, 0.f) << "the new content starts invisible";

    Arbol c = s.build();
    const auto scene = frame(c, 450);
    // Halfway through, the new content has 0.875 and the old 0.125, which add up to 1.
    EXPECT_FLOAT_EQ(*c.nodes[1].alpha, 0.875f);
    const auto layers = ghost_layers(scene);
    if (underlay) {
      EXPECT_TRUE(layers.empty());
      ASSERT_TRUE(c.nodes[1].underlay);
      const auto under = of_kind(commands(*c.nodes[1].underlay), K::Push);
      ASSERT_EQ(under.size(), 1u);
      EXPECT_FLOAT_EQ(under[0].alpha, 0.125f);
      EXPECT_EQ(registry.underlay_keys(), std::vector<std::uint64_t>{1});
    } else {
      ASSERT_EQ(layers.size(), 1u);
      EXPECT_FLOAT_EQ(layers[0].alpha, 0.125f);
      EXPECT_FALSE(c.nodes[1].underlay);
    }
    // The old content is the red recording.
    const auto all = of_kind(commands(underlay ? *c.nodes[1].underlay : scene), K::Fill);
    EXPECT_TRUE(std::any_of(all.begin(), all.end(), [](const Cmd& f) { return f.color == kRed; }));

    Arbol d = s.build();
    // Both halves of the cross-fade started at 350 ms and last 200 ms, so nothing may remain at
    // 550.
    frame(d, 550);
    EXPECT_FALSE(busy);
    EXPECT_TRUE(registry.ghosts().empty());
  }
}

TEST_F(AnimRegistryTest, GhostTimingTable) {
  struct Case {
    const char* what;
    long duration;
    bool hold;
    std::vector<std::pair<long, std::optional<float>>> alpha_at;  // none: not drawn
  };
  // Ghosts start at 10 ms, the first frame without the node, so a 200 ms one is halfway at 110.
  // The end is exclusive: still drawn at 209, gone at 210.
  const Case cases[] = {
      {"fading", 200, false, {{10, 1.f}, {110, 0.125f}, {210, std::nullopt}}},
      {"held until its time is up",
       200,
       true,
       {{10, 1.f}, {110, 1.f}, {209, 1.f}, {210, std::nullopt}}},
      {"zero duration: gone in the frame it starts", 0, false, {{10, std::nullopt}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    registry = {};
    AnimSpec spec = animated(1, c.duration, true);
    spec.hold = c.hold;
    Arbol a = Screen{{{.spec = spec}}}.build();
    // This one frame is the whole recording. The node is at the very start of its fade-in here,
    // yet its ghost begins at full opacity.
    frame(a, 0);
    for (const auto& [ms, alpha] : c.alpha_at) {
      Arbol gone = Screen{}.build();
      const auto layers = ghost_layers(frame(gone, ms));
      if (alpha) {
        ASSERT_EQ(layers.size(), 1u) << "at " << ms << " ms";
        EXPECT_FLOAT_EQ(layers[0].alpha, *alpha) << "at " << ms << " ms";
      } else {
        EXPECT_TRUE(layers.empty()) << "at " << ms << " ms";
        EXPECT_FALSE(busy) << "at " << ms << " ms";
      }
    }
  }
}

TEST_F(AnimRegistryTest, ZeroDurationEntriesSettleAtOnce) {
  Arbol a = Screen{{{.spec = animated(1, 0), .alpha = 0.5f}}}.build();
  frame(a, 0);
  // With no time to fade, the node shows its own opacity in its first frame, with no step at 0.
  EXPECT_EQ(a.nodes[1].alpha, 0.5f);
  EXPECT_FALSE(busy);
}

TEST_F(AnimRegistryTest, RecordingsAreRefreshedEvery120Ms) {
  const Screen s{{{.spec = animated(1, 200, true)}, {.spec = animated(2, 200)}}};
  Arbol a = s.build();
  // Asked before any frame, so nothing is recorded and the exit node is due at once. It is node 1,
  // its range ends at 2 and its key is 1.
  const auto due = registry.live_exit_nodes(a.nodes, at_ms(0));
  EXPECT_EQ(due, (std::vector<anim::LiveExitNode>{{1, 2, 1}})) << "only the node with exit";
  frame(a, 0);
  struct Case {
    Instant now;
    bool due;
  };
  // The limit is inclusive and finer than a millisecond: one nanosecond short of 120 ms is not yet
  // due. These checks record nothing, so the age keeps counting from 0 ms.
  const Case cases[] = {
      {at_ms(0), false},  {at_ms(119), false}, {at_ms(120) - std::chrono::nanoseconds(1), false},
      {at_ms(120), true}, {at_ms(500), true},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(registry.toca_refrescar(1, c.now), c.due);
    EXPECT_EQ(registry.live_exit_nodes(a.nodes, c.now).size(), c.due ? 1u : 0u);
  }
}

TEST_F(AnimRegistryTest, GhostsAreDrawnOldestFirst) {
  const Color colours[] = {kRed, kGreen, kBlue};
  Screen s;
  // A duration of 1000 ms keeps all three ghosts alive at 40 ms, when the order is read.
  for (std::uint64_t k = 0; k < 3; ++k)
    s.leaves.push_back({.spec = animated(10 + k, 1000, true), .fill = colours[k]});
  Arbol a = s.build();
  frame(a, 0);
  // The leaves leave one per frame, last first: keys 12, 11, 10, against their key order.
  for (long ms : {10, 20, 30}) {
    // Blue leaves at 10 ms, green at 20 and red at 30. Drawing by key would give red, green, blue,
    // so the expected order can only come from the start times.
    s.leaves.pop_back();
    Arbol b = s.build();
    frame(b, ms);
  }
  Arbol none = s.build();
  const auto fills = of_kind(commands(frame(none, 40)), K::Fill);
  std::vector<Color> order;
  // Fills in the default colour belong to none of the three leaves and are left out.
  for (const Cmd& f : fills)
    if (f.color != Color{}) order.push_back(f.color);
  EXPECT_EQ(order, (std::vector<Color>{kBlue, kGreen, kRed}));
}

}  // namespace
}  // namespace vistral_compositor::test
