#include "vistral_ui/run.hpp"

#include <gtest/gtest.h>
#include <stdlib.h>

#include <chrono>
#include <stdexcept>
#include <string>
#include <vector>

#include "plat/gpu/instance.hpp"
#include "plat/gpu/surface.hpp"
#include "plat/sys/clock.hpp"
#include "plat/sys/diag.hpp"
#include "plat/window/scripted_loop.hpp"
#include "vistral_ui/fatal.hpp"
#include "vistral_ui/runtime.hpp"

namespace vistral_ui {
namespace {

using namespace std::chrono_literals;

// The parts of an application these tests do not use.
template <class Msg, class State>
struct Quieta {
  static std::string_view title() { return "prueba"; }
  static View<Msg> view(const State&) { return View<Msg>(); }
  static std::optional<View<Msg>> view_overlay(const State&) { return std::nullopt; }
  static std::optional<Msg> on_key(const State&, const KeyEvent&) { return std::nullopt; }
  static std::optional<Msg> on_file_drop(const State&, std::filesystem::path) {
    return std::nullopt;
  }
  static std::optional<Msg> on_wheel(const State&, float, float, Modifiers) { return std::nullopt; }
};

// Says when it is dropped, so a test can see run let go of the state before returning.
struct EstadoRuidoso {
  bool vivo = true;
  EstadoRuidoso() = default;
  EstadoRuidoso(EstadoRuidoso&& o) noexcept : vivo(std::exchange(o.vivo, false)) {}
  EstadoRuidoso& operator=(EstadoRuidoso&& o) noexcept {
    vivo = std::exchange(o.vivo, false);
    return *this;
  }
  ~EstadoRuidoso() {
    if (vivo) plat::sys::write_line(plat::sys::Stream::Err, "estado soltado");
  }
};

// Quits from its first update.
struct SeVa : Quieta<int, EstadoRuidoso> {
  using Msg = int;
  using State = EstadoRuidoso;
  static State init(Handle<Msg>& h) {
    h.dispatch(1);
    return {};
  }
  static State update(State s, Msg, Handle<Msg>& h) {
    h.quit();
    return s;
  }
};
static_assert(App<SeVa>);

// A spawned closure that throws while the loop waits.
struct Revienta : Quieta<int, int> {
  using Msg = int;
  using State = int;
  static State init(Handle<Msg>& h) {
    h.spawn([]() -> int { throw std::runtime_error("se rompió el worker"); });
    return 0;
  }
  static State update(State s, Msg, Handle<Msg>&) { return s; }
};

class Run : public ::testing::Test {
 protected:
  void SetUp() override { GTEST_FLAG_SET(death_test_style, "threadsafe"); }
};

// The child's environment: no wheel configuration read, SDL's dummy driver unless cleared.
void entorno_del_hijo(bool con_display) {
  setenv("XDG_CURRENT_DESKTOP", "velmaro", 1);
  if (!con_display) {
    // libwayland complains on standard error when no runtime folder is named; a logged-in user
    // always has one. A folder without a compositor's socket makes it give up quietly.
    setenv("XDG_RUNTIME_DIR", "/var/empty", 1);
    unsetenv("DISPLAY");
    unsetenv("WAYLAND_DISPLAY");
    unsetenv("SDL_VIDEODRIVER");
  } else {
    setenv("SDL_VIDEODRIVER", "dummy", 1);
  }
}

// The renderer names its adapter once the window's GPU stack is up.
#define KORIN_LINEA_RENDERER "vistral-raster: plat-vector \\(cpu\\) sobre [^\n]*\n"

constexpr const char* kSinLoop =
    "^vistral-ui · no pude crear el event loop \\(.+\\): no hay compositor/display accesible\\. "
    "Salgo sin panichear\\.\n$";

TEST_F(Run, WithoutAnyDisplayEndsWithTheCreationLineAndCode3) {
  EXPECT_EXIT(
      {
        entorno_del_hijo(false);
        run<SeVa>();
        std::_Exit(0);
      },
      ::testing::ExitedWithCode(3), kSinLoop);
}

TEST_F(Run, ASecondRunEndsWithCode3) {
  EXPECT_EXIT(
      {
        entorno_del_hijo(true);
        run<SeVa>();
        run<SeVa>();
        std::_Exit(0);
      },
      ::testing::ExitedWithCode(3),
      "^" KORIN_LINEA_RENDERER "estado soltado\nvistral-ui · no pude crear el event loop");
}

TEST_F(Run, QuitReturnsAfterTheStateWasDropped) {
  EXPECT_EXIT(
      {
        entorno_del_hijo(true);
        run<SeVa>();
        plat::sys::write_line(plat::sys::Stream::Err, "run volvió");
        std::_Exit(0);
      },
      ::testing::ExitedWithCode(0), "^" KORIN_LINEA_RENDERER "estado soltado\nrun volvió\n$");
}

TEST_F(Run, AnExceptionInASpawnedClosureEndsTheProcessWith101) {
  EXPECT_EXIT(
      {
        entorno_del_hijo(true);
        run<Revienta>();
        std::_Exit(0);
      },
      ::testing::ExitedWithCode(101),
      "^" KORIN_LINEA_RENDERER
      "vistral-ui · error fatal: excepción sin atrapar \\([^)]*\\): se rompió el worker\n$");
}

TEST_F(Run, AnInternalStopReportsItsPlaceAndEndsWith101) {
  EXPECT_EXIT(fatal("invariante rota"), ::testing::ExitedWithCode(101),
              "^vistral-ui · error fatal en .*run_test\\.cpp:[0-9]+: invariante rota\n$");
}

// On the scripted loop: messages posted through the handle reach update, slow ones are reported
// at the runtime's own call site, and after the end a post is dropped silently.
plat::sys::ManualClock& reloj() {
  static plat::sys::ManualClock r;
  return r;
}

struct Cuenta : Quieta<int, std::vector<int>> {
  using Msg = int;
  using State = std::vector<int>;
  static inline std::optional<Handle<Msg>> guardado;
  static State init(Handle<Msg>& h) {
    guardado = h.clone();
    h.dispatch(150);
    h.dispatch(0);
    return {};
  }
  static State update(State s, Msg m, Handle<Msg>& h) {
    s.push_back(m);
    reloj().advance(std::chrono::milliseconds(m));
    if (m == 0) h.quit();
    return s;
  }
};

TEST(Runtime, HandleMessagesRunUpdatesThroughTheWatchdog) {
  plat::sys::CapturedLines lineas;
  // The window the runtime opens draws on a fake surface of the soft GPU.
  auto ventana = std::make_shared<plat::window::ScriptedWindow>(plat::window::Size{1200, 640});
  ventana->set_hidden(true);
  auto fakes = std::make_shared<plat::gpu::FakeSurfaces>();
  fakes->add(ventana->id(), std::make_shared<plat::gpu::FakeSurfaceScript>());
  auto entorno = std::make_shared<vistral_hal::Environment>();
  entorno->create_instance = [fakes](const plat::gpu::InstanceDescriptor& d) {
    auto con = d;
    con.fake_surfaces = fakes;
    return plat::gpu::Instance::create(con);
  };
  entorno->loss_simulation = std::make_shared<vistral_hal::DeviceLossSimulation>(entorno->env);
  plat::window::Script script;
  script.at_end = plat::window::ScriptEnd::Exit;
  script.windows = {ventana};
  auto loop = plat::window::EventLoop::scripted(std::move(script), {.clock = reloj()});
  {
    Runtime rt({.proxy = loop->proxy(),
                .envolver = [](HandleCore h) { return envolver<Cuenta>(std::move(h)); },
                .clock = reloj().clock(),
                .entorno = entorno});
    ASSERT_TRUE(loop->run(rt).has_value());
  }
  std::vector<std::string> texts;
  for (std::string& t : lineas.texts())
    if (!t.starts_with("vistral-raster: ")) texts.push_back(std::move(t));
  ASSERT_EQ(texts.size(), 1u);
  EXPECT_TRUE(
      texts[0].starts_with("vistral: update bloqueó el hilo de UI 150 ms "
                           "(src/eventloop/mod.cpp:"))
      << texts[0];
  Cuenta::guardado->dispatch(5);  // the loop is gone: dropped, nothing printed
  EXPECT_EQ(lineas.texts().size(), texts.size() + 1) << "the renderer's line and the report";
  Cuenta::guardado.reset();
}

}  // namespace
}  // namespace vistral_ui
