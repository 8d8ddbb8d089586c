/*
 * Checks what is painted above the normal content: the box that encloses it, over-layer subtrees
 * and paint_over callbacks drawn at an offset, the environment switch for debug lines, and
 * painters that draw with the GPU. The node lists are built by hand with Arbol. Results are read
 * back as scene commands, or as the rectangles the callbacks noted when they were called.
 */
#include "vistral_compositor/render/capas.hpp"

#include <gtest/gtest.h>

#include "escena.hpp"
#include "plat/gpu/device.hpp"
#include "plat/gpu/instance.hpp"
#include "plat/sys/diag.hpp"
#include "support/text_engine.hpp"
#include "vistral_text/typesetter.hpp"

namespace vistral_compositor::test {
namespace {

using namespace render::capas;
using K = Cmd::Kind;

TEST(OverBbox, BoxesOfTheContent) {
  struct Case {
    const char* what;
    std::function<void(Arbol&)> build;
    std::optional<OverBox> want;
  };
  const Case cases[] = {
      {"nothing over",
       [](Arbol& a) {
         a.open(Rect{0, 0, 100, 100});
         a.leaf(Rect{10, 10, 40, 20});
         a.close();
       },
       std::nullopt},
      {"an over-layer with one child, its root unlaid",
       [](Arbol& a) {
         // The layer's root has no rectangle, so its child decides the box alone: (10, 10) to (50,
         // 30), widened by 8 on each side, gives 2, 2, 58, 38.
         a.open(std::nullopt, [](MountedNode& n) { n.over_layer = true; });
         a.leaf(Rect{10, 10, 40, 20});
         a.close();
       },
       OverBox{2, 2, 58, 38}},
      {"a painter's shadow",
       [](Arbol& a) {
         a.leaf(Rect{100, 100, 100, 50}, [](MountedNode& n) {
           n.raro_mut().paint_over =
               Painter([](plat::vector::Scene&, vistral_text::TypesetterProsa&, PaintRect) {});
           // The rectangle spans (100, 100) to (200, 150). The box reaches 28 past it left and
           // right, 24 above and 32 below: an even 28 moved down by the shadow's 4.
           n.raro_mut().shadow = Shadow{kRed, 6, 0, 4, 2};
         });
       },
       OverBox{72, 76, 228, 182}},
      {"a shadow outside an over-layer does not count",
       [](Arbol& a) {
         a.leaf(Rect{0, 0, 10, 10}, [](MountedNode& n) {
           n.raro_mut().shadow = Shadow{kRed, 6, 0, 4, 2};
         });
       },
       std::nullopt},
  };
  for (const Case& c : cases) {
    Arbol a;
    c.build(a);
    EXPECT_EQ(over_bbox(a.nodes, a.layout), c.want) << c.what;
  }
}

class OverLayers : public ::testing::Test {
 protected:
  vistral_text::TypesetterProsa engine = vistral_test::engine();
};

TEST_F(OverLayers, NothingWithoutOverContent) {
  Arbol a;
  a.leaf(Rect{0, 0, 10, 10}, [](MountedNode& n) { n.fill = kRed; });
  plat::vector::Scene scene;
  // Must exist before the painting call, as it collects the lines written while it is alive.
  plat::sys::CapturedLines lines;
  EXPECT_FALSE(paint_over_layers_at(scene, a.frame(), engine, {}));
  EXPECT_TRUE(commands(scene).empty());
  EXPECT_FALSE(has_over_painter(a.nodes));
  EXPECT_TRUE(lines.texts().empty());
}

TEST_F(OverLayers, EachSubtreeAtTheOffsetWithDebugLines) {
  Arbol a;
  a.open(Rect{0, 0, 400, 300});
  a.open(Rect{60, 30, 100, 50}, [](MountedNode& n) {
    n.over_layer = true;
    n.fill = kRed;
  });
  // Index 2 lies inside the subtree of index 1, so it is painted as part of that layer and not as
  // a third one: the debug lines count two.
  a.leaf(Rect{70, 40, 10, 10}, [](MountedNode& n) { n.over_layer = true; });  // nested
  a.close();
  a.open(std::nullopt, [](MountedNode& n) { n.over_layer = true; });
  a.leaf(Rect{0, 0, 5, 5});
  a.close();
  a.close();
  plat::vector::Scene scene;
  plat::sys::CapturedLines lines;
  EXPECT_TRUE(paint_over_layers_at(scene, a.frame(), engine,
                                   {.offset_x = 50, .offset_y = 20, .debug = true}));
  const auto fills = of_kind(commands(scene), K::Fill);
  ASSERT_EQ(fills.size(), 1u);
  // The offset is subtracted: the layer's corner (60, 30) lands at (60 - 50, 30 - 20) = (10, 10).
  const auto at = fills[0].transform * plat::vector::Point{60, 30};
  EXPECT_EQ(at, (plat::vector::Point{10, 10}));
  EXPECT_EQ(lines.texts(),
            (std::vector<std::string>{
                "[over] capa #0 idx=1 subtree_end=3 rect=Some(Rect { x: 60.0, y: 30.0, w: 100.0, "
                "h: 50.0 })",
                "[over] capa #1 idx=3 subtree_end=5 rect=None",
                "[over] total capas over pintadas: 2 (nodos=5)"}));
  EXPECT_TRUE(has_over_painter(a.nodes));
}

TEST_F(OverLayers, APainterInAnOffsetOverLayerFollowsIt) {
  std::vector<PaintRect> seen;
  Arbol a;
  a.leaf(Rect{60, 30, 100, 50}, [&](MountedNode& n) {
    n.over_layer = true;
    n.paint_with =
        Painter([&](plat::vector::Scene& s, vistral_text::TypesetterProsa&, PaintRect r) {
          seen.push_back(r);
          // Draws with the identity transform and the rectangle it was given, so a shift found in
          // the recorded command can't come from the painter.
          s.fill(plat::vector::FillRule::NonZero, Affine{}, kRed, std::nullopt,
                 plat::vector::rect_path({r.x, r.y, r.x + r.w, r.y + r.h}));
        });
  });
  plat::vector::Scene scene;
  paint_over_layers_at(scene, a.frame(), engine, {.offset_x = 50, .offset_y = 20});
  // The painter is told the node's laid-out place, unshifted; the offset reaches its drawing
  // through the scene. Compare paint_over in the next test, where the rectangle itself is moved.
  EXPECT_EQ(seen, (std::vector<PaintRect>{{60, 30, 100, 50}}));
  const auto fills = of_kind(commands(scene), K::Fill);
  ASSERT_EQ(fills.size(), 1u);
  const auto at = fills[0].transform * plat::vector::Point{60, 30};
  EXPECT_EQ(at, (plat::vector::Point{10, 10}));
}

TEST_F(OverLayers, PaintOverGetsItsRectangleMovedByTheOffset) {
  std::vector<PaintRect> seen;
  const Painter p([&](plat::vector::Scene&, vistral_text::TypesetterProsa&, PaintRect r) {
    seen.push_back(r);
  });
  Arbol a;
  a.open(Rect{0, 0, 100, 100}, [&](MountedNode& n) { n.raro_mut().paint_over = p; });
  a.leaf(std::nullopt, [&](MountedNode& n) { n.raro_mut().paint_over = p; });
  a.leaf(Rect{10, 20, 5, 5}, [&](MountedNode& n) { n.raro_mut().paint_over = p; });
  a.close();
  plat::vector::Scene scene;
  EXPECT_TRUE(paint_over_at(scene, a.nodes, a.layout, engine, 10, 5));
  // The offset (10, 5) is subtracted from each position and the sizes stay. There are two calls
  // for three painters, because the node without a rectangle is skipped.
  EXPECT_EQ(seen, (std::vector<PaintRect>{{-10, -5, 100, 100}, {0, 15, 5, 5}}));
}

TEST(DebugOver, SetToAnyUnicodeValue) {
  using plat::sys::Env;
  // Being set is what counts, not the value: an empty string and "0" both switch it on.
  EXPECT_TRUE(debug_over_from(Env::of({{"VISTRAL_DEBUG_OVER", ""}})));
  EXPECT_TRUE(debug_over_from(Env::of({{"VISTRAL_DEBUG_OVER", "0"}})));
  EXPECT_FALSE(debug_over_from(Env::of({})));
  // The byte 0xff can't occur in UTF-8, so this value is treated as if the variable were not set.
  EXPECT_FALSE(debug_over_from(Env::of({{"VISTRAL_DEBUG_OVER", "\xff"}})));
}

TEST(PaintGpu, EachPainterOnceInPreOrderOnTheSoftDevice) {
  namespace gpu = plat::gpu;
  auto adapter = gpu::Instance::create({}).request_adapter({});
  ASSERT_TRUE(adapter);
  // Asks for exactly the limits the adapter reports, so the request can't fail for wanting more
  // than it offers.
  auto pair = adapter->request_device({.label = "capas", .required_limits = adapter->limits()});
  ASSERT_TRUE(pair);
  gpu::Device& device = pair->first;
  gpu::Queue& queue = pair->second;
  const gpu::Texture texture = device.create_texture(
      {.label = "capas-target", .size = {64, 32}, .usage = gpu::TextureUsage::RenderAttachment});
  const gpu::TextureView view = texture.create_view();
  gpu::CommandEncoder encoder = device.create_command_encoder("capas");

  struct Call {
    int id;
    PaintRect rect;
    std::uint32_t w, h;
    bool same_device;
    // Lets EXPECT_EQ compare whole vectors, which checks the number and order of the calls as well
    // as their arguments.
    bool operator==(const Call&) const = default;
  };
  std::vector<Call> calls;
  auto painter = [&](int id) {
    // id is captured by value because the parameter is gone by the time the callback runs. calls
    // and device are captured by reference and have to outlive the node list.
    return GpuPainter([&, id](gpu::Device& d, gpu::Queue&, gpu::CommandEncoder&,
                              const gpu::TextureView&, PaintRect r, std::uint32_t w,
                              std::uint32_t h) {
      calls.push_back({id, r, w, h, d == device});
    });
  };
  Arbol a;
  a.open(Rect{0, 0, 64, 32}, [&](MountedNode& n) { n.raro_mut().paint_gpu = painter(1); });
  // Has a painter but no rectangle, so id 9 must not appear among the calls.
  a.leaf(std::nullopt, [&](MountedNode& n) { n.raro_mut().paint_gpu = painter(9); });
  a.leaf(Rect{4, 5, 6, 7}, [&](MountedNode& n) { n.raro_mut().paint_gpu = painter(2); });
  a.close();
  EXPECT_TRUE(has_gpu_painter(a.nodes));
  // The last two numbers are the target's size; every painter gets them next to its own rectangle.
  EXPECT_TRUE(paint_gpu(a.nodes, a.layout, {device, queue, encoder, view, 64, 32}));
  EXPECT_EQ(calls, (std::vector<Call>{{1, {0, 0, 64, 32}, 64, 32, true},
                                      {2, {4, 5, 6, 7}, 64, 32, true}}));
  Arbol none;
  none.leaf(Rect{0, 0, 1, 1});
  EXPECT_FALSE(has_gpu_painter(none.nodes));
  // With no painter in the list the result is false, which tells the caller that nothing was
  // drawn.
  EXPECT_FALSE(paint_gpu(none.nodes, none.layout, {device, queue, encoder, view, 64, 32}));
}

}  // namespace
}  // namespace vistral_compositor::test
