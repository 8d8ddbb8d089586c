// What the runtime's frames put on the window, read back from the fake surface.
#include <gtest/gtest.h>

#include <array>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <functional>
#include <optional>
#include <variant>
#include <vector>

#include "support/banco_ui.hpp"
#include "plat/sys/diag.hpp"
#include "vistral_compositor/render/medicion.hpp"
#include "vistral_ui/perf.hpp"
#include "vistral_ui/redraw.hpp"

namespace {

using namespace std::chrono_literals;
using namespace vistral_ui;
using banco_ui::mensaje;
using banco_ui::pasos;
namespace lay = plat::layout;
namespace vc = vistral_compositor;

using Msg = int;

// The scene under test, set by each test; messages run `al_actualizar` inside the update.
struct Escena {
  // Pintora::view calls this for each view the runtime asks for, so a test must set it before
  // running; calling an empty std::function throws std::bad_function_call.
  std::function<View<Msg>()> vista;
  std::function<std::optional<View<Msg>>()> overlay = [] { return std::nullopt; };
  std::function<void()> al_actualizar = [] {};
};
// Pintora's functions are static and get no fixture, so they reach the scene through this pointer.
// BancoPixeles sets it when built and clears it when destroyed, so only one such fixture may be
// alive at a time.
Escena* g_escena = nullptr;

struct Pintora {
  using Msg = int;
  using State = int;
  static std::string_view title() { return "pixeles"; }
  static State init(Handle<Msg>&) { return 0; }
  static State update(State s, Msg, Handle<Msg>&) {
    // Runs before the new state is returned, so whatever the hook writes into the runtime's input
    // is in place when the next view is built.
    g_escena->al_actualizar();
    return s + 1;
  }
  static View<Msg> view(const State&) { return g_escena->vista(); }
  static std::optional<View<Msg>> view_overlay(const State&) { return g_escena->overlay(); }
  static std::optional<Msg> on_key(const State&, const KeyEvent&) { return std::nullopt; }
  static std::optional<Msg> on_file_drop(const State&, std::filesystem::path) {
    return std::nullopt;
  }
  static std::optional<Msg> on_wheel(const State&, float, float, Modifiers) { return std::nullopt; }
};

using Rgba = std::array<int, 4>;
constexpr vc::Color kRojo{1.f, 0.f, 0.f, 1.f};
constexpr vc::Color kVerde{0.f, 1.f, 0.f, 1.f};
constexpr vc::Color kBlanco{1.f, 1.f, 1.f, 1.f};

// The root fills the window.
View<Msg> raiz() {
  return View<Msg>().size({lay::LengthOrAuto::percent(1.f), lay::LengthOrAuto::percent(1.f)});
}

// Only top and left are given, so the far edges follow from the size: caja(200, 10, 50, 60) runs
// from x 200 to 250 and from y 10 to 70.
View<Msg> caja(float x, float y, float w, float h) {
  return View<Msg>()
      .position(lay::Position::Absolute)
      .inset({.top = lay::px(y), .left = lay::px(x)})
      .size({lay::px(w), lay::px(h)});
}

// Within one step of each channel (the blend rounds).
bool cerca(const Rgba& p, const Rgba& q) {
  // Alpha is compared too. Against a wanted 27, the values 26, 27 and 28 pass and 29 fails.
  for (std::size_t i = 0; i < 4; ++i)
    if (std::abs(p[i] - q[i]) > 1) return false;
  return true;
}

// Ties a scene to a headless run: the constructor publishes `escena`, a test fills it in, correr()
// runs the loop, and the pixel readers then look at what the fake surface kept.
struct BancoPixeles : banco_ui::BancoUi {
  explicit BancoPixeles(const banco_ui::Vars& env = {}) : BancoUi(env) { g_escena = &escena; }
  ~BancoPixeles() { g_escena = nullptr; }
  void correr(std::vector<plat::window::ScriptStep> steps = {}) {
    // Lives until the run returns, so the capture spans the whole loop.
    plat::sys::CapturedLines quiet;
    BancoUi::correr<Pintora>(std::move(steps));
  }
  // A pixel of the last frame presented, as R, G, B, A.
  Rgba pixel(std::uint32_t x, std::uint32_t y) const {
    // Needs at least one presented frame. With none, size() - 1 wraps to the largest std::size_t
    // and the at() in pixel_de throws.
    return pixel_de(superficie->presented.size() - 1, x, y);
  }
  Rgba pixel_de(std::size_t cuadro, std::uint32_t x, std::uint32_t y) const {
    const auto& f = superficie->presented.at(cuadro);
    // Rows follow one another without padding, four bytes to a texel. In a frame 1200 wide, pixel
    // (50, 50) starts at (50 * 1200 + 50) * 4 = 240200. Both x and y must lie inside the frame, as
    // the index is not checked.
    const std::size_t i = (std::size_t{y} * f.size.width + x) * 4;
    auto b = [&](std::size_t k) { return static_cast<int>(f.texels[i + k]); };
    // This format stores blue first, so bytes 2 and 0 change places and tests can always compare
    // in R, G, B, A order.
    if (f.format == plat::gpu::TextureFormat::Bgra8Unorm) return {b(2), b(1), b(0), b(3)};
    return {b(0), b(1), b(2), b(3)};
  }
  Escena escena;
};

TEST(Pixeles, OverlayIsDrawnOverTheMainTree) {
  BancoPixeles b;
  b.escena.vista = [] { return raiz().fill(kRojo); };
  b.escena.overlay = [] {
    // The overlay's root has no fill, so outside the green box the red of the main tree must show
    // through; the second pixel below checks that.
    return std::optional(View<Msg>().children(views(caja(0, 0, 100, 100).fill(kVerde))));
  };
  b.correr();
  EXPECT_EQ(b.pixel(50, 50), (Rgba{0, 255, 0, 255}));
  EXPECT_EQ(b.pixel(500, 300), (Rgba{255, 0, 0, 255}));
}

// A GPU painter that paints its whole target blue, counting its calls.
int g_pintadas = 0;
// Takes the view by value and moves it through the builder call, so it can wrap any node. The
// callback ignores the rectangle it is given and covers the whole target.
View<Msg> pintora_gpu(View<Msg> v) {
  return std::move(v).paint_gpu(
      [](plat::gpu::Device&, plat::gpu::Queue&, plat::gpu::CommandEncoder& enc,
         const plat::gpu::TextureView& view, vc::PaintRect, std::uint32_t, std::uint32_t) {
        ++g_pintadas;
        // No draw is recorded: loading the attachment with a clear to blue does all the painting,
        // and the pass is ended at once.
        auto pass = enc.begin_render_pass(
            {.label = "azul", .color = {.view = view, .load = {plat::gpu::Color{0, 0, 1, 1}}}});
        pass.end();
      });
}

TEST(Pixeles, WithAGpuPainterTheOverlayBecomesItsOwnLayerAboveThePainter) {
  BancoPixeles b;
  // The counter is a global that outlives each test, so it starts again from zero here.
  g_pintadas = 0;
  b.escena.vista = [] {
    return raiz().fill(kRojo).children(views(pintora_gpu(caja(200, 200, 50, 50))));
  };
  b.escena.overlay = [] {
    return std::optional(View<Msg>().children(views(caja(0, 0, 100, 100).fill(kVerde))));
  };
  b.correr();
  // The single frame calls the painter once; the overlay layer does not cause a second call.
  EXPECT_EQ(g_pintadas, 1);
  EXPECT_EQ(b.pixel(50, 50), (Rgba{0, 255, 0, 255})) << "overlay above the painter";
  // This point is outside the painter's own box, which spans 200 to 250 both ways. It is blue
  // because the painter clears its whole target, which hides the red raster beneath. Had the
  // overlay been part of that raster, the green box would be hidden as well.
  EXPECT_EQ(b.pixel(500, 300), (Rgba{0, 0, 255, 255})) << "painter above the main raster";
  // Asserted rather than expected, because the next line dereferences it.
  ASSERT_TRUE(b.runtime->state()->last_frame);
  EXPECT_TRUE(b.runtime->state()->last_frame->gpu_work);
}

// The counterpart of the painter test: with no painter, blur or filter in the tree, the raster
// alone has to reach the window, so both colours are checked along with the flag.
TEST(Pixeles, AFrameWithoutEffectsSubmitsNoGpuWork) {
  BancoPixeles b;
  b.escena.vista = [] {
    return raiz().fill(kRojo).children(views(caja(10, 10, 20, 20).fill(kVerde)));
  };
  b.correr();
  ASSERT_TRUE(b.runtime->state()->last_frame);
  EXPECT_FALSE(b.runtime->state()->last_frame->gpu_work);
  EXPECT_EQ(b.pixel(500, 300), (Rgba{255, 0, 0, 255}));
  EXPECT_EQ(b.pixel(15, 15), (Rgba{0, 255, 0, 255}));
}

TEST(Pixeles, SelectionHighlightCoversTheGlyphsOfCentredTextInATallNode) {
  BancoPixeles b;
  const std::string texto = "Hola mundo";
  // The box is far taller than a line of 24 px text and neither node has a fill, so rows above the
  // centred text stay black.
  b.escena.vista = [&] {
    return View<Msg>().children(
        views(caja(0, 0, 400, 200).text(texto, 24.f, kBlanco).selectable(5)));
  };
  b.escena.al_actualizar = [&] {
    // Selects from offset 0 to the end of the string, ten bytes, on the node whose selectable key
    // is 5. The two keys must match for the highlight to appear.
    b.runtime->state()->input.selection = TextSelection{{{0}, {texto.size()}}, 5, false};
  };
  b.correr(pasos(mensaje(b.t0() + 1ms, 1)));
  // One frame from start-up and one from the message. pixel() reads the last, which is the one
  // with the selection.
  ASSERT_EQ(b.superficie->presented.size(), 2u);
  // Rows holding the highlight over black, and rows holding glyph ink.
  std::optional<std::uint32_t> h0, h1, g0, g1;
  // Rows are scanned from the top down, so the first match fixes h0 or g0 and each later match
  // moves h1 or g1 on to the lowest row seen.
  for (std::uint32_t y = 0; y < 200; ++y)
    for (std::uint32_t x = 0; x < 400; ++x) {
      const Rgba p = b.pixel(x, y);
      if (cerca(p, Rgba{27, 46, 77, 255})) {
        if (!h0) h0 = y;
        h1 = y;
      }
      // The highlight's red is about 27 and white ink is near 255, so a threshold of 100 counts
      // glyphs without counting the highlight.
      if (p[0] > 100) {
        if (!g0) g0 = y;
        g1 = y;
      }
    }
  // h1 and g1 need no check of their own: each is set in the same branch as its first row.
  ASSERT_TRUE(h0 && g0);
  EXPECT_GT(*h0, 0u) << "the highlight moved down with the centred text";
  // Together with the next line this says the highlight's rows enclose the ink's rows, both above
  // and below.
  EXPECT_LE(*h0, *g0);
  EXPECT_GE(*h1, *g1);
}

// ---- effects: which passes a tree asks for ----------------------------------------------------

struct Montado {
  vistral_layout::LayoutTree tree = vistral_layout::LayoutTree::make();
  Mounted mounted;
  ComputedLayout layout;
};
// Mounting consumes the view and must come first, as layout works on the mounted nodes. The layout
// result is dereferenced directly, so the view given has to be one that lays out in 400 by 300.
Montado montar(View<Msg> v) {
  Montado m;
  m.mounted = vc::render::montaje::mount(m.tree, std::move(v));
  vistral_text::TypesetterProsa engine;
  m.layout = *vc::render::medicion::compute_layout(m.tree, m.mounted, 400.f, 300.f, engine);
  return m;
}

TEST(Efectos, OuterNodesOnlyAndFiltersInListOrderWithoutShadows) {
  // Four rows of five, one row per output channel, with the last column added as an offset. Red 1
  // becomes 0.5 * 1 + 0.1 = 0.6 and the other channels pass unchanged.
  const vc::FilterOp::ColorMatrix m{
      {0.5f, 0, 0, 0, 0.1f, 0, 1, 0, 0, 0, 0, 0, 1, 0, 0, 0, 0, 0, 1, 0}};
  const vc::FilterOp blur4{vc::FilterOp::Blur{4.f}};
  const vc::FilterOp sombra{vc::FilterOp::DropShadow{}};
  const Montado t = montar(
      View<Msg>().children(views(caja(10, 10, 100, 100)
                                     .backdrop_blur(3.f)
                                     .children(views(caja(20, 20, 10, 10).backdrop_blur(9.f))),
                                 caja(200, 10, 50, 60)
                                     .filters({blur4, {m}, sombra})
                                     .children(views(caja(210, 20, 5, 5).filters({blur4}))))));
  // Each entry pairs a rectangle with its effect, in the order the passes would run.
  const redraw::Efectos e = redraw::recoger_efectos(t.mounted, t.layout);
  ASSERT_EQ(e.blurs.size(), 1u) << "a nested blur does not run";
  EXPECT_EQ(e.blurs[0].second, 3.f);
  // The left edge of the outer box, which shows that the surviving blur is the parent's and not
  // the child's.
  EXPECT_EQ(e.blurs[0].first.x, 10.f);
  // The outer node lists three filters and its child one. The shadow is left out, and so is the
  // child's blur, which leaves the outer blur and the matrix.
  ASSERT_EQ(e.filtros.size(), 2u);
  EXPECT_EQ(e.filtros[0].second, blur4);
  EXPECT_EQ(e.filtros[1].second, vc::FilterOp{m});
  EXPECT_EQ(e.filtros[1].first.w, 50.f);
}

// ---- ripples, builders, painters and effects through whole frames ------------------------------

constexpr vc::Color kNegro{0.f, 0.f, 0.f, 1.f};

TEST(Pixeles, ARippleWhoseNodeVanishedIsNotDrawnButKeepsTheFramesComing) {
  BancoPixeles b;
  int mensajes = 0;
  std::optional<std::size_t> sin_nodo;  // the first frame without the node
  b.escena.vista = [&] {
    b.reloj.advance(100ms);  // each frame moves the splash on, so it ends
    auto v = raiz().fill(kNegro);
    // The node stays for the start-up frame and the first message; the second message takes it out
    // of the tree.
    if (mensajes < 2)
      return std::move(v).children(
          views(caja(0, 0, 200, 200).ripple({.color = kBlanco, .key = 7, .duration = 1000ms})));
    // The frame being built is not presented yet, so the current count is exactly the index it
    // will get.
    if (!sin_nodo) sin_nodo = b.superficie->presented.size();
    return v;
  };
  b.escena.al_actualizar = [&] {
    // Only the first message starts a splash. Key 7 ties it to the node in the view, and (100,
    // 100) is the middle of the 200 px box, where the pixels are read.
    if (++mensajes == 1)
      b.runtime->state()->input.ripples.trigger(7, 100.f, 100.f, kBlanco, 1000ms, b.reloj.now());
  };
  // The second message comes 270 ms after the first, well inside the splash's 1000 ms, so the node
  // disappears while the splash is still running.
  b.correr(pasos(mensaje(b.t0() + 150ms, 1), mensaje(b.t0() + 420ms, 2)));
  ASSERT_TRUE(sin_nodo);
  // Frame 0 is start-up's and frame 1 has the splash, so the node must have been there for both
  // before frame 1 is read.
  ASSERT_GE(*sin_nodo, 2u);
  EXPECT_NE(b.pixel_de(1, 100, 100), (Rgba{0, 0, 0, 255})) << "drawn while its node is there";
  const std::size_t n = b.superficie->presented.size();
  // About 700 ms of splash are left when the node goes, at roughly 100 ms a frame, so three
  // further frames is a loose lower bound.
  EXPECT_GE(n - *sin_nodo, 3u) << "frames go on while the splash runs";
  for (std::size_t i = *sin_nodo; i < n; ++i)
    EXPECT_EQ(b.pixel_de(i, 100, 100), (Rgba{0, 0, 0, 255})) << "frame " << i;
  ASSERT_TRUE(b.runtime->state()->last_frame);
  EXPECT_FALSE(b.runtime->state()->last_frame->ripples) << "and stop when it ends";
}

// Builders at the runtime's level: how often the view runs and what each builder is given.
struct CasoBuilders {
  const char* nombre;
  bool con_builder;
  bool sin_rectangulo;  // a builder under a node that is not displayed
  bool sobrante;        // the second view call holds one builder more than the first
  // Without builders one call is enough. With them the first call is laid out to learn the sizes
  // and the second is built with those sizes.
  int vistas_por_cuadro;
  std::vector<vc::Constraints> esperadas;  // what each builder got in the last frame
};

TEST(Pixeles, LayoutBuildersThroughTheFrame) {
  const std::vector<CasoBuilders> casos = {
      {"no builder: one view call", false, false, false, 1, {}},
      {"a builder: two view calls, its node's size", true, false, false, 2, {{300.f, 200.f}}},
      {"not laid out (display none): (0, 0)", true, true, false, 2, {{300.f, 200.f}, {0.f, 0.f}}},
      {"surplus builder: (0, 0)", true, false, true, 2, {{300.f, 200.f}, {0.f, 0.f}}},
  };
  for (const CasoBuilders& c : casos) {
    SCOPED_TRACE(c.nombre);
    BancoPixeles b;
    int vistas = 0;
    std::vector<vc::Constraints> dadas;
    b.escena.vista = [&] {
      ++vistas;
      // Records the constraints and returns an empty view. It may be called after the view lambda
      // has returned, which works because `dadas` belongs to the loop body.
      auto builder = [&](vc::Constraints k) {
        dadas.push_back(k);
        return View<Msg>();
      };
      std::vector<View<Msg>> hijos;
      if (c.con_builder) hijos.push_back(caja(0, 0, 300, 200).layout_builder(builder));
      if (c.sin_rectangulo)
        hijos.push_back(View<Msg>()
                            .display(lay::Display::None)
                            .children(views(caja(0, 0, 50, 50).layout_builder(builder))));
      // Two view calls make a frame, so the even ones are the second of each pair. The extra
      // builder therefore has no counterpart in the call whose sizes were measured.
      if (c.sobrante && vistas % 2 == 0)
        hijos.push_back(caja(0, 300, 40, 40).layout_builder(builder));
      // Cleared on each view call, so what remains at the end is what the builders were given
      // after the very last one.
      dadas.clear();
      return raiz().children(std::move(hijos));
    };
    b.correr();
    ASSERT_FALSE(b.superficie->presented.empty());
    // Scaled by the frames presented, so the check does not depend on how many frames the run
    // makes.
    EXPECT_EQ(vistas, c.vistas_por_cuadro * static_cast<int>(b.superficie->presented.size()));
    EXPECT_EQ(dadas, c.esperadas);
  }
}

// The texels of the one frame a scene presents.
std::vector<std::byte> cuadro(std::function<View<Msg>()> vista) {
  // Each call has a fixture of its own, so frames of different scenes share no runtime state and
  // can be compared byte for byte.
  BancoPixeles b;
  b.escena.vista = std::move(vista);
  b.correr();
  EXPECT_FALSE(b.superficie->presented.empty());
  // ASSERT macros need a function returning void, so the check above only records the failure.
  // This return keeps back() from being called on an empty list.
  if (b.superficie->presented.empty()) return {};
  return b.superficie->presented.back().texels;
}

// Red and green stripes, 8 px wide, under whatever is laid over them.
View<Msg> rayas(View<Msg> encima) {
  std::vector<View<Msg>> hijos;
  // Forty stripes reach x = 320, beyond both boxes the tests lay over them. Their sharp edges are
  // what makes a blur visible.
  for (int i = 0; i < 40; ++i)
    hijos.push_back(caja(8.f * static_cast<float>(i), 0, 8, 400).fill(i % 2 ? kRojo : kVerde));
  // Added last, so it lies above the stripes and a backdrop blur has them behind it.
  hijos.push_back(std::move(encima));
  return raiz().fill(kNegro).children(std::move(hijos));
}

TEST(Pixeles, OnlyTheOuterOfNestedBlursRuns) {
  auto con = [](bool interior, bool exterior) {
    // The flags are captured by value because the scene is called after `con` has returned.
    return [=] {
      // Neither box has a fill, so any difference between the frames comes from the blurs.
      auto dentro = caja(20, 20, 60, 60);
      if (interior) dentro = std::move(dentro).backdrop_blur(9.f);
      auto fuera = caja(50, 50, 200, 200).children(views(std::move(dentro)));
      if (exterior) fuera = std::move(fuera).backdrop_blur(3.f);
      return rayas(std::move(fuera));
    };
  };
  const auto solo_fuera = cuadro(con(false, true));
  // Needed as a control: if no blur had any effect, the equality below would hold for nothing.
  EXPECT_NE(solo_fuera, cuadro(con(false, false))) << "the outer blur runs";
  EXPECT_EQ(cuadro(con(true, true)), solo_fuera) << "the inner one does not";
}

TEST(Pixeles, FiltersRunInListOrderAndDropShadowsAddNoPass) {
  // Red × 4: saturates, so running it before or after the blur differs at the edges.
  const vc::FilterOp m{
      vc::FilterOp::ColorMatrix{{4, 0, 0, 0, 0, 0, 1, 0, 0, 0, 0, 0, 1, 0, 0, 0, 0, 0, 1, 0}}};
  const vc::FilterOp blur4{vc::FilterOp::Blur{4.f}};
  // Painted with the node, not a pass; transparent so the frames compare.
  const vc::FilterOp sombra{vc::FilterOp::DropShadow{vc::Shadow{.color = {0.f, 0.f, 0.f, 0.f}}}};
  auto con = [](std::vector<vc::FilterOp> f) {
    // The list is passed on without being moved out, so the scene can be built any number of
    // times.
    return [f = std::move(f)] { return rayas(caja(100, 100, 120, 120).filters(f)); };
  };
  const auto blur_luego_m = cuadro(con({blur4, m}));
  // Where the blur mixes red and green half and half, the matrix run afterwards gives 0.5 * 4,
  // clamped to 1. Run first, it leaves pure red at 1 and the blur brings it down to 0.5.
  EXPECT_NE(blur_luego_m, cuadro(con({m, blur4}))) << "the order shows";
  // Rules out a matrix that is silently skipped, which would leave the blur alone.
  EXPECT_NE(blur_luego_m, cuadro(con({blur4})));
  EXPECT_EQ(cuadro(con({blur4, m, sombra})), blur_luego_m);
}

// ---- the statistics sample of each frame --------------------------------------------------------

// With statistics on, the view takes 2 ms of the runtime's clock and a GPU painter 3 ms. Presents
// are not paced, so the second frame starts with the message.
TEST(Estadisticas, AFullFrameSubmitsItsPhasesOnTheRuntimesClock) {
  BancoPixeles b(banco_ui::Vars{{"VISTRAL_PERF", "100000"}, {"VISTRAL_VSYNC_FRAMES", "off"}});
  // Samples pile up in a list shared by the whole process, so the tests count from where it stood
  // before the run.
  const std::size_t antes = perf::pendientes().size();
  b.escena.vista = [&] {
    b.reloj.advance(2ms);
    return raiz().children(
        views(std::move(caja(0, 0, 10, 10))
                  .paint_gpu([&](plat::gpu::Device&, plat::gpu::Queue&, plat::gpu::CommandEncoder&,
                                 const plat::gpu::TextureView&, vc::PaintRect, std::uint32_t,
                                 std::uint32_t) { b.reloj.advance(3ms); })));
  };
  b.correr(pasos(mensaje(b.t0() + 20ms, 1)));
  const auto m = perf::pendientes().subspan(antes);
  ASSERT_EQ(m.size(), 2u) << "start-up's frame and the message's";
  for (const perf::FrameSample& f : m) {
    EXPECT_EQ(f.view_us, 2000.0);
    EXPECT_EQ(f.gpu_us, 3000.0);
    // Only the view and the painter move the manual clock, so the total is exactly 2000 + 3000 and
    // the phases summed below must come to zero.
    EXPECT_EQ(f.total_us, 5000.0);
    EXPECT_EQ(f.mount_us + f.layout_us + f.paint_us + f.raster_us + f.present_us + f.acquire_us,
              0.0);
    // The root and the box with the painter.
    EXPECT_EQ(f.nodos, 2u);
    EXPECT_FALSE(f.salteado);
  }
  EXPECT_FALSE(m[0].mount_reciclo) << "nothing to recycle at start-up";
  EXPECT_FALSE(m[0].layout_reciclo);
  EXPECT_TRUE(m[1].mount_reciclo);
  EXPECT_TRUE(m[1].layout_reciclo);
  // The first frame ends 5 ms after the start and the message comes at 20 ms, which leaves 15 ms
  // between them.
  EXPECT_EQ(m[1].entre_us, 15000.0) << "from the first frame's present to the second's start";
}

TEST(Estadisticas, AFastPathFrameSubmitsNothing) {
  BancoPixeles b(banco_ui::Vars{{"VISTRAL_PERF", "100000"}});
  const std::size_t antes = perf::pendientes().size();
  b.escena.vista = [] { return raiz().fill(kRojo); };
  // A running count for the whole process, so only its increase means anything.
  const std::uint64_t retenidos = redraw::retenidos();
  b.correr(
      pasos(banco_ui::a_ventana(b.t0() + 20ms, b.ventana->id(), plat::window::RedrawRequested{})));
  // The requested redraw finds the scene unchanged, so the kept frame is presented again: two
  // presents in all, but a statistics sample only for the frame that was really built.
  EXPECT_EQ(redraw::retenidos(), retenidos + 1);
  EXPECT_EQ(b.superficie->presented.size(), 2u);
  EXPECT_EQ(perf::pendientes().size(), antes + 1) << "the start-up frame's only";
}

}  // namespace
