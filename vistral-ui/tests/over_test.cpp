// The over-layer pass: its damage rectangle, its switches, its scratch texture and where its
// pixels land among the frame's layers.
#include "vistral_ui/over.hpp"

#include <gtest/gtest.h>

#include <array>
#include <chrono>
#include <functional>
#include <string>
#include <vector>

#include "support/banco_ui.hpp"
#include "plat/sys/diag.hpp"

namespace {

using namespace std::chrono_literals;
using namespace vistral_ui;
using banco_ui::mensaje;
using vistral_compositor::render::capas::OverBox;
namespace lay = plat::layout;
namespace vc = vistral_compositor;
namespace gpu = plat::gpu;

// A box is given as left, top, right and bottom, while the damage is a corner and a size. The
// start is rounded down and the end up to multiples of 32, and then both are cut to the frame: 70
// to 140 becomes 64 to 160, and at a width of 100 that leaves 64 with a width of 36.
TEST(OverDano, SnapsToTilesAndClipsToTheFrame) {
  struct Caso {
    const char* nombre;
    OverBox caja;
    std::uint32_t w, h;
    std::optional<over::Damage> esperado;
  };
  // The box already on tile edges comes back unchanged, so damage_of adds no margin itself; the 8
  // px margin seen in the frame tests is added before it. A box that ends at -40 rounds up to -32,
  // still left of 0, and leaves nothing.
  const std::vector<Caso> casos{
      {"inside one corner", {10, 10, 40, 40}, 100, 100, over::Damage{0, 0, 64, 64}},
      {"crossing the right edge is cut at W",
       {70, 10, 140, 40},
       100,
       100,
       over::Damage{64, 0, 36, 64}},
      {"on tile edges stays put", {32, 64, 96, 128}, 1200, 640, over::Damage{32, 64, 64, 64}},
      {"left of the frame leaves nothing", {-100, 10, -40, 40}, 100, 100, std::nullopt},
      {"below the frame leaves nothing", {10, 700, 40, 800}, 1200, 640, std::nullopt},
      {"negative start is clamped at 0", {-5, -5, 20, 20}, 100, 100, over::Damage{0, 0, 32, 32}},
  };
  for (const Caso& c : casos) {
    SCOPED_TRACE(c.nombre);
    EXPECT_EQ(over::damage_of(c.caja, c.w, c.h), c.esperado);
  }
}

TEST(OverDano, TheDebugLinePrintsShortestFloatsAndOneDecimalOfShare) {
  // The share is area over area: 320 x 96 = 30720 of 768000 pixels is 4.0%, and 36 x 64 = 2304 of
  // 10000 is 23.04%, printed as 23.0%.
  EXPECT_EQ(over::linea_recorte({64, 128, 320, 96}, 1200, 640),
            "[over] recorte 320x96 en (64,128) — 4.0% del frame 1200x640");
  EXPECT_EQ(over::linea_recorte({0, 0, 36, 64}, 100, 100),
            "[over] recorte 36x64 en (0,0) — 23.0% del frame 100x100");
}

// ---- In the frame -----------------------------------------------------------------------------

using Msg = int;

// The views a test supplies to ConOver. vista has no default and must be set before the run, while
// the overlay is absent unless a test gives one.
struct EscenaOver {
  std::function<View<Msg>(int)> vista;  // given the number of updates so far
  std::function<std::optional<View<Msg>>()> overlay = [] { return std::nullopt; };
};
// Connects ConOver's static functions to the scene of the current bench; they dereference it
// without a check.
EscenaOver* g_over = nullptr;

// The state rises by one per message, whatever the message is, which lets vista(n) change the
// scene from frame to frame. The overlay does not see the state.
struct ConOver {
  using Msg = int;
  using State = int;
  static std::string_view title() { return "over"; }
  static State init(Handle<Msg>&) { return 0; }
  static State update(State s, Msg, Handle<Msg>&) { return s + 1; }
  static View<Msg> view(const State& s) { return g_over->vista(s); }
  static std::optional<View<Msg>> view_overlay(const State&) { return g_over->overlay(); }
  static std::optional<Msg> on_key(const State&, const KeyEvent&) { return std::nullopt; }
  static std::optional<Msg> on_file_drop(const State&, std::filesystem::path) {
    return std::nullopt;
  }
  static std::optional<Msg> on_wheel(const State&, float, float, Modifiers) { return std::nullopt; }
};

using Rgba = std::array<int, 4>;
// Red differs from the white of the over painters, the blue of the GPU painter and the green of
// the overlay, so one pixel tells which layer is on top.
constexpr vc::Color kFondo{1.f, 0.f, 0.f, 1.f};

View<Msg> raiz_over() {
  return View<Msg>()
      .size({lay::LengthOrAuto::percent(1.f), lay::LengthOrAuto::percent(1.f)})
      .fill(kFondo);
}
View<Msg> caja_over(float x, float y, float w, float h) {
  return View<Msg>()
      .position(lay::Position::Absolute)
      .inset({.top = lay::px(y), .left = lay::px(x)})
      .size({lay::px(w), lay::px(h)});
}
// An over painter filling its node white.
View<Msg> con_caret(View<Msg> v) {
  // The painter gets the node's rectangle as a corner and a size, while rect_path takes two
  // corners, hence the sums in the path.
  return std::move(v).paint_over(
      [](plat::vector::Scene& scene, vistral_text::TypesetterProsa&, vc::PaintRect r) {
        scene.fill(plat::vector::FillRule::NonZero, {}, plat::vector::Color{1.f, 1.f, 1.f, 1.f},
                   std::nullopt, plat::vector::rect_path({r.x, r.y, r.x + r.w, r.y + r.h}));
      });
}
// Registers a painter that leaves the scene empty. It separates a node that has an over-layer from
// one whose over-layer draws something.
View<Msg> con_caret_vacio(View<Msg> v) {
  return std::move(v).paint_over(
      [](plat::vector::Scene&, vistral_text::TypesetterProsa&, vc::PaintRect) {});
}
// A GPU painter clearing its whole target blue.
View<Msg> con_gpu(View<Msg> v) {
  // The clear on load does all the work, so the pass ends without a draw. It ignores the node's
  // rectangle: a node of 10 by 10 px turns the whole target blue, which is why pixels far from it
  // are tested for blue.
  return std::move(v).paint_gpu([](gpu::Device&, gpu::Queue&, gpu::CommandEncoder& enc,
                                   const gpu::TextureView& view, vc::PaintRect, std::uint32_t,
                                   std::uint32_t) {
    auto pass = enc.begin_render_pass(
        {.label = "azul", .color = {.view = view, .load = {gpu::Color{0, 0, 1, 1}}}});
    pass.end();
  });
}

// Unlike a bench that runs in its constructor, this one just sets the pointer to its own scene;
// the test fills in escena and then calls correr. Creating a second bench redirects g_over, so an
// earlier one must have finished its runs by then.
struct BancoOver : banco_ui::BancoUi {
  explicit BancoOver(const banco_ui::Vars& env = {}) : BancoUi(env) { g_over = &escena; }
  ~BancoOver() { g_over = nullptr; }
  // Sends the given number of messages 20 ms apart after the first frame. correr(1) therefore
  // gives two frames, with the views called for states 0 and 1.
  void correr(int mensajes = 0) {
    std::vector<plat::window::ScriptStep> pasos;
    for (int i = 1; i <= mensajes; ++i)
      pasos.push_back(mensaje(t0() + i * 20ms, 1));
    BancoUi::correr<ConOver>(std::move(pasos));
  }
  // Reads the last frame presented, so at least one frame must exist. Texels take four bytes and
  // rows follow one another without padding: (120, 120) in a frame 1200 wide starts at (120 x 1200
  // + 120) x 4 = 576480. Blue and red are swapped back for a BGRA surface, so the expected colours
  // are in RGBA order.
  Rgba pixel(std::uint32_t x, std::uint32_t y) const {
    const auto& f = superficie->presented.back();
    const std::size_t i = (std::size_t{y} * f.size.width + x) * 4;
    auto b = [&](std::size_t k) { return static_cast<int>(f.texels[i + k]); };
    if (f.format == gpu::TextureFormat::Bgra8Unorm) return {b(2), b(1), b(0), b(3)};
    return {b(0), b(1), b(2), b(3)};
  }
  const RuntimeState& estado() { return *runtime->state(); }
  EscenaOver escena;
};

constexpr Rgba kBlancoPx{255, 255, 255, 255};
constexpr Rgba kRojoPx{255, 0, 0, 255};
constexpr Rgba kAzulPx{0, 0, 255, 255};
constexpr Rgba kVerdePx{0, 255, 0, 255};

// The runtime's clock moves on at every read here, so every duration the pass takes is above 0
// and one it never took stays 0.
TEST(OverCuadro, NothingToDrawMeansNoTextureAndNoGpuWork) {
  struct Caso {
    const char* nombre;
    std::function<View<Msg>(int)> vista;
    bool pintura_medida;  // over-layers present: their painting is timed even when it is empty
  };
  const std::vector<Caso> casos{
      {"no over painter", [](int) { return raiz_over().children(views(caja_over(10, 10, 4, 20))); },
       false},
      {"over painters that draw nothing",
       [](int) { return raiz_over().children(views(con_caret_vacio(caja_over(10, 10, 4, 20)))); },
       true},
  };
  for (const Caso& c : casos) {
    SCOPED_TRACE(c.nombre);
    // Statistics have to be on for samples to be collected. A window of 100000 is far more than
    // this run fills, so the samples are still pending when the test reads them.
    BancoOver b(banco_ui::Vars{{"VISTRAL_PERF", "100000"}});
    b.escena.vista = c.vista;
    // Reading the time also advances it by 1 µs. On a clock that stood still, a step that was
    // timed and one that was skipped would both show 0.
    b.reloj_runtime = plat::sys::MonotonicClock(
        [r = b.reloj] {
          r.advance(1us);
          return r.now();
        },
        [r = b.reloj](plat::sys::MonotonicClock::duration d) { r.advance(d); });
    plat::sys::CapturedLines quiet;
    // Samples of earlier runs may still be pending, so the first ones are skipped and just those
    // of this run are checked.
    const std::size_t antes = perf::pendientes().size();
    b.correr();
    EXPECT_FALSE(b.estado().over_scratch);
    ASSERT_TRUE(b.estado().last_frame);
    EXPECT_FALSE(b.estado().last_frame->gpu_work);
    const auto muestras = perf::pendientes().subspan(antes);
    ASSERT_FALSE(muestras.empty());
    for (const perf::FrameSample& m : muestras) {
      // The two cases differ in this value alone. An empty painter still has its painting timed,
      // but the texture and raster steps are skipped because the scene holds nothing.
      EXPECT_EQ(m.over_paint_us > 0.0, c.pintura_medida) << m.over_paint_us;
      EXPECT_EQ(m.over_tex_us, 0.0);
      EXPECT_EQ(m.over_raster_us, 0.0);
      EXPECT_FALSE(m.over_cache_hit);
    }
  }
}

TEST(OverCuadro, OverLayersCoverGpuPaintersAndASeparateOverlayCoversThem) {
  BancoOver b;
  // The GPU painter's node comes first and turns everything blue, including the place of the white
  // box. The white pixel at (120, 120) shows that the over-layers are blended after it.
  b.escena.vista = [](int) {
    return raiz_over().children(
        views(con_gpu(caja_over(0, 0, 10, 10)), con_caret(caja_over(100, 100, 50, 50))));
  };
  plat::sys::CapturedLines quiet;
  b.correr();
  EXPECT_EQ(b.pixel(120, 120), kBlancoPx) << "over the GPU painter's blue";
  EXPECT_EQ(b.pixel(300, 300), kAzulPx);
  // The margin widens the box to 92 to 158 px, and rounding out to tiles of 32 gives 64 to 160, so
  // 96. Without the margin it would be 96 to 160, a texture of 64.
  ASSERT_TRUE(b.estado().over_scratch);
  // Box (100, 100, 150, 150) grown by 8 → tiles from 64 to 160.
  EXPECT_EQ(b.estado().over_scratch->width, 96u);
  EXPECT_EQ(b.estado().over_scratch->height, 96u);

  // A second bench runs the same scene with an overlay added. It takes over g_over, which is
  // harmless because the first bench has no more frames to run.
  BancoOver c;
  c.escena.vista = b.escena.vista;
  c.escena.overlay = [] {
    return std::optional(
        View<Msg>().children(views(caja_over(110, 110, 10, 10).fill({0, 1, 0, 1}))));
  };
  c.correr();
  // The green box covers 110 to 120 px, inside the white one at 100 to 150. (115, 115) lies in
  // both and must be green; (130, 130) is outside the green one and stays white.
  EXPECT_EQ(c.pixel(115, 115), kVerdePx) << "the separate overlay layer on top";
  EXPECT_EQ(c.pixel(130, 130), kBlancoPx);
}

// A box whose tiles fall wholly left of the frame leaves no damage rectangle: the pass covers
// the whole frame, unshifted. The painter draws 320 pixels right of its node, in the frame.
TEST(OverCuadro, ABoxLeftOfTheFrameMakesThePassCoverTheWholeFrame) {
  BancoOver b(banco_ui::Vars{{"VISTRAL_DEBUG_OVER", "1"}});
  b.escena.vista = [](int) {
    return raiz_over().children(
        views(std::move(caja_over(-200, 100, 50, 50))
                  .paint_over([](plat::vector::Scene& scene, vistral_text::TypesetterProsa&,
                                 vc::PaintRect r) {
                    // The node is at x = -200, so the painted rectangle starts at 120 and ends at
                    // 170, with y from 100 to 150. The pixels tested next are its first and last
                    // corner and the neighbours just outside, so a shift of one pixel would show.
                    const float x = r.x + 320.f;
                    scene.fill(plat::vector::FillRule::NonZero, {},
                               plat::vector::Color{1.f, 1.f, 1.f, 1.f}, std::nullopt,
                               plat::vector::rect_path({x, r.y, x + r.w, r.y + r.h}));
                  })));
  };
  plat::sys::CapturedLines lineas;
  b.correr();
  EXPECT_EQ(b.pixel(120, 100), kBlancoPx);
  EXPECT_EQ(b.pixel(169, 149), kBlancoPx);
  EXPECT_EQ(b.pixel(119, 120), kRojoPx);
  EXPECT_EQ(b.pixel(170, 120), kRojoPx);
  ASSERT_TRUE(b.estado().over_scratch);
  // The full frame size, not a tile multiple around the box. With no damage rectangle there is
  // also no offset to apply, which the pixel positions confirm.
  EXPECT_EQ(b.estado().over_scratch->width, 1200u);
  EXPECT_EQ(b.estado().over_scratch->height, 640u);
  std::vector<std::string> over;
  // Keeps the pass's own lines and cuts each before the part that starts with " cambió". Any line
  // about a cut would also pass this filter, so the single line expected below proves there was
  // none.
  for (const std::string& l : lineas.texts())
    if (l.starts_with("[over] ")) over.push_back(l.substr(0, l.find(" cambió")));
  EXPECT_EQ(over, std::vector<std::string>{"[over] falla   scratch 1200x640 reusa=false"})
      << "no cut line";
}

TEST(OverCuadro, SwitchesAndTheScratchCache) {
  // Ignores the number of updates, so the second frame has the same scene as the first and can hit
  // the cache.
  const auto vista_fija = [](int) {
    return raiz_over().children(views(con_caret(caja_over(100, 100, 50, 50))));
  };
  struct Caso {
    const char* nombre;
    banco_ui::Vars env;
    std::function<View<Msg>(int)> vista;
    Rgba en_caret;
    std::optional<std::pair<std::uint32_t, std::uint32_t>> textura;
    std::vector<std::string> prefijos;  // the "[over] <hit>" part of each frame's cache line
  };
  // These switches turn on by being present, whatever their value: an empty string and "0" work
  // like "1". In the lines, falla or ACIERTO tells whether the raster was repeated or skipped, and
  // reusa whether the texture was kept. Without the cache the texture is still reused but the
  // raster is done again.
  const std::vector<Caso> casos{
      {"same scene and size: the second frame only blends",
       {{"VISTRAL_DEBUG_OVER", ""}},
       vista_fija,
       kBlancoPx,
       std::pair{96u, 96u},
       {"[over] falla   scratch 96x96 reusa=false", "[over] ACIERTO scratch 96x96 reusa=true"}},
      {"no cache: a raster every frame",
       {{"VISTRAL_DEBUG_OVER", "0"}, {"VISTRAL_OVER_NOCACHE", "0"}},
       vista_fija,
       kBlancoPx,
       std::pair{96u, 96u},
       {"[over] falla   scratch 96x96 reusa=false", "[over] falla   scratch 96x96 reusa=true"}},
      {"full frame: the whole window",
       {{"VISTRAL_DEBUG_OVER", "1"}, {"VISTRAL_OVER_FULLFRAME", "0"}},
       vista_fija,
       kBlancoPx,
       std::pair{1200u, 640u},
       {"[over] falla   scratch 1200x640 reusa=false",
        "[over] ACIERTO scratch 1200x640 reusa=true"}},
      {"off: the over-layers vanish",
       {{"VISTRAL_DEBUG_OVER", "1"}, {"VISTRAL_OVER_OFF", "0"}},
       vista_fija,
       kRojoPx,
       std::nullopt,
       {}},
      {"a new damage size: a new texture and a raster",
       {{"VISTRAL_DEBUG_OVER", "1"}},
       [](int n) {
         // State 0 gives a box 50 wide and a texture of 96. State 1 gives 90: the box ends at 190,
         // with the margin at 198, which rounds up to 224, and 224 - 64 = 160. The size differs,
         // so the texture cannot be reused.
         return raiz_over().children(
             views(con_caret(caja_over(100, 100, 50.f + 40.f * static_cast<float>(n), 50))));
       },
       kBlancoPx,
       std::pair{160u, 96u},
       {"[over] falla   scratch 96x96 reusa=false", "[over] falla   scratch 160x96 reusa=false"}},
  };
  for (const Caso& c : casos) {
    SCOPED_TRACE(c.nombre);
    BancoOver b(c.env);
    b.escena.vista = c.vista;
    plat::sys::CapturedLines lineas;
    // One message, so two frames: the second is the one that can find something in the cache.
    b.correr(1);
    EXPECT_EQ(b.pixel(120, 120), c.en_caret);
    const auto& scratch = b.estado().over_scratch;
    // The texture must exist exactly when the case names a size, which makes the dereference of
    // c.textura below valid.
    ASSERT_EQ(scratch.has_value(), c.textura.has_value());
    if (scratch) {
      EXPECT_EQ(std::pair(scratch->width, scratch->height), *c.textura);
    }
    std::vector<std::string> cache;
    // The lines about the cut are left out because just some of the cases print them. With the
    // pass off no line remains, and the expected list is empty.
    for (const std::string& l : lineas.texts())
      if (l.starts_with("[over] ") && !l.starts_with("[over] recorte"))
        cache.push_back(l.substr(0, l.find(" cambió")));
    EXPECT_EQ(cache, c.prefijos);
  }
}

}  // namespace
