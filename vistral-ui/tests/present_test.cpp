// Presents of the primary window on the scripted loop's manual clock: paced to a 60 Hz refresh
// under Fifo, unpaced when asked, nothing presented for a frame the window already shows, the
// pre-present notification, and the system's quit.
#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <vector>

#include "support/banco_ui.hpp"
#include "plat/sys/diag.hpp"
#include "vistral_ui/runtime.hpp"

namespace {

using namespace std::chrono_literals;
using namespace vistral_ui;
using banco_ui::a_ventana;
using banco_ui::mensaje;
using banco_ui::paso;
using banco_ui::pasos;
namespace pw = plat::window;
namespace gpu = plat::gpu;
namespace lay = plat::layout;

// 1: a box fades in over one second. 2: a tick that changes nothing on screen. 3: the box grows.
int g_present_updates = 0;
struct Tablero {
  using Msg = int;
  using State = int;
  static std::string_view title() { return "tablero"; }
  static State init(Handle<Msg>&) { return 0; }
  static State update(State s, Msg m, Handle<Msg>&) {
    ++g_present_updates;
    // Message 2 hands back the old state, so a running fade or a grown box is left as it was. Any
    // other message becomes the state itself.
    return m == 2 ? s : m;
  }
  static View<Msg> view(const State& s) {
    auto caja = View<Msg>()
                    .size({lay::px(s == 3 ? 150.f : 100.f), lay::px(40)})
                    .fill({0.9f, 0.5f, 0.1f, 1.f});
    // Only state 1 asks for the fade, so the other states have no animation to keep frames coming.
    if (s == 1) caja = std::move(caja).animated_enter(1, 1s);
    return View<Msg>()
        .size({lay::pct(100), lay::pct(100)})
        .fill({0.1f, 0.1f, 0.1f, 1.f})
        .children(views(std::move(caja)));
  }
  static std::optional<View<Msg>> view_overlay(const State&) { return std::nullopt; }
  static std::optional<Msg> on_key(const State&, const KeyEvent&) { return std::nullopt; }
  static std::optional<Msg> on_file_drop(const State&, std::filesystem::path) {
    return std::nullopt;
  }
  static std::optional<Msg> on_wheel(const State&, float, float, Modifiers) { return std::nullopt; }
};
// Stops the build here, with a clear message, if Tablero no longer meets what the runtime asks of
// an application.
static_assert(App<Tablero>);

struct Banco : banco_ui::BancoUi {
  explicit Banco(const banco_ui::Vars& env = {}, const banco_ui::Vars& gpu_env = {})
      : BancoUi(env) {
    // The count is a global shared by the tests, so every fixture starts it from zero.
    g_present_updates = 0;
    if (!gpu_env.empty()) {
      // The environment is copied and the copy put in its place, so only the variables change and
      // the rest of the settings carry over. With no gpu_env the base's environment is kept as it
      // is.
      auto e = std::make_shared<vistral_hal::Environment>(*entorno);
      e->env = plat::sys::Env::of(gpu_env);
      entorno = e;
    }
  }
  void correr(std::vector<pw::ScriptStep> steps) { BancoUi::correr<Tablero>(std::move(steps)); }
  std::size_t presentes() const { return superficie->presented.size(); }
  // Collects, in order, the instant until which the loop held redraws back. An empty result means
  // that no frame was paced.
  std::vector<pw::Instant> retenciones() const {
    std::vector<pw::Instant> v;
    for (const pw::Record& r : loop->records())
      if (const auto* h = std::get_if<pw::RedrawsHeld>(&r.what)) v.push_back(h->until);
    return v;
  }
  // Counts the notifications in the loop's records, to be compared with the frames the surface
  // received.
  std::size_t pre_presents() const {
    std::size_t n = 0;
    for (const pw::Record& r : loop->records())
      n += std::holds_alternative<pw::PrePresent>(r.what) ? 1 : 0;
    return n;
  }
};

TEST(Presentes, AOneSecondAnimationPresentsSixtyFramesAtSixtyHertz) {
  Banco b;
  plat::sys::CapturedLines quiet;
  const auto t = b.t0();
  b.correr(pasos(mensaje(t + 1ms, 1)));
  // The first frame, then the animation's frames one refresh apart until it ends.
  const std::size_t animados = b.presentes() - 1;
  EXPECT_GE(animados, 59u);
  EXPECT_LE(animados, 61u);
  // The clock is the manual one, so this measures how long the loop kept going, not real time.
  EXPECT_GE(b.reloj.now(), t + 1s) << "the animation ran its whole second";
  const auto held = b.retenciones();
  // The spacing is taken between the second and third holds, so at least three are needed.
  ASSERT_GE(held.size(), 3u);
  // One sixtieth of a second is 16,666,666.67 ns, rounded to the nearest nanosecond.
  EXPECT_EQ(held[2] - held[1], std::chrono::nanoseconds(16'666'667));
}

TEST(Presentes, AnIdleWindowTickingEveryFiftyMillisecondsPresentsNothingNew) {
  Banco b;
  plat::sys::CapturedLines quiet;
  const auto t = b.t0();
  std::vector<pw::ScriptStep> ticks;
  // Twenty ticks, from 50 ms to 1 s, each returning the state it was given.
  for (int i = 1; i <= 20; ++i)
    ticks.push_back(mensaje(t + i * 50ms, 2));
  b.correr(std::move(ticks));
  // Shows the ticks did reach the application, so the missing presents come from the unchanged
  // scene and not from lost messages.
  EXPECT_EQ(g_present_updates, 20);
  EXPECT_LE(b.presentes(), 1u) << "only the first frame";
}

TEST(Presentes, AWindowThatLostItsPictureGetsTheSameSceneAgain) {
  for (const bool expuesta : {false, true}) {
    Banco b;
    plat::sys::CapturedLines quiet;
    const auto t = b.t0();
    const auto id = b.ventana->id();
    // After a tick the redraw is a full frame of the scene already shown; the loop's own
    // redraw for the tick comes later and re-presents through the fast path.
    b.correr(pasos(mensaje(t + 1ms, 2),
                   a_ventana(t + 2ms, id, pw::RedrawRequested{.exposed = expuesta})));
    // The start-up frame and the fast path's present are common to both cases. The full frame in
    // between presents only when the window was exposed; otherwise it is skipped as already shown.
    EXPECT_EQ(b.presentes(), expuesta ? 3u : 2u) << expuesta;
  }
}

TEST(Presentes, UnpacedWithVsyncFramesOffOrAnImmediateSurface) {
  struct Caso {
    const char* nombre;
    banco_ui::Vars env, gpu_env;
    std::vector<gpu::PresentMode> modos;
    bool pacing;
  };
  // Only the exact lower-case "off" stops the pacing. The immediate case also lists that mode
  // among the surface's capabilities, so that it can be chosen.
  const Caso casos[] = {
      {"Fifo paces", {}, {}, {gpu::PresentMode::Fifo}, true},
      {"VISTRAL_VSYNC_FRAMES off",
       {{"VISTRAL_VSYNC_FRAMES", "off"}},
       {},
       {gpu::PresentMode::Fifo},
       false},
      {"VISTRAL_VSYNC_FRAMES OFF is on",
       {{"VISTRAL_VSYNC_FRAMES", "OFF"}},
       {},
       {gpu::PresentMode::Fifo},
       true},
      {"VISTRAL_PRESENT_MODE immediate",
       {},
       {{"VISTRAL_PRESENT_MODE", "immediate"}},
       {gpu::PresentMode::Fifo, gpu::PresentMode::Immediate},
       false},
  };
  for (const Caso& c : casos) {
    SCOPED_TRACE(c.nombre);
    Banco b(c.env, c.gpu_env);
    plat::sys::CapturedLines quiet;
    // Set before the run, so start-up already sees the modes of this case.
    b.superficie->capabilities.present_modes = c.modos;
    const auto t = b.t0();
    b.correr(pasos(mensaje(t + 1ms, 2), mensaje(t + 2ms, 3)));
    // Start-up and the box that grows on message 3; message 2 changes nothing. The count is the
    // same paced or not, which leaves the holds as the only difference.
    EXPECT_EQ(b.presentes(), 2u);
    EXPECT_EQ(!b.retenciones().empty(), c.pacing);
  }
}

TEST(Presentes, ThePrePresentNotificationComesOncePerPresentUnlessSwitchedOff) {
  for (const char* valor : {"", "1", "0"}) {
    SCOPED_TRACE(valor);
    banco_ui::Vars env;
    // The variable is set only when the case has some text, so the default is covered as well.
    if (*valor) env["VISTRAL_FRAME_CALLBACK"] = valor;
    Banco b(env);
    plat::sys::CapturedLines quiet;
    const auto t = b.t0();
    const auto id = b.ventana->id();
    // The redraw at 2 s comes after the fade is over, so the count takes in a present that no
    // animation asked for.
    b.correr(pasos(mensaje(t + 1ms, 1), a_ventana(t + 2s, id, pw::RedrawRequested{})));
    ASSERT_GT(b.presentes(), 2u);
    // The value 0 silences the notification while the frames are still presented.
    EXPECT_EQ(b.pre_presents(), std::string_view(valor) == "0" ? 0u : b.presentes());
  }
}

TEST(Presentes, TheSystemsQuitClosesTheMainWindowAndEndsTheLoop) {
  Banco b;
  plat::sys::CapturedLines quiet;
  const auto t = b.t0();
  b.correr(pasos(paso(t + 10ms, pw::Quit{}), mensaje(t + 20ms, 2)));
  EXPECT_EQ(g_present_updates, 0) << "nothing after the quit";
  // The clock stopped at the quit: the loop did not go on to wait for the message at 20 ms.
  EXPECT_EQ(b.reloj.now(), t + 10ms);
}

}  // namespace
