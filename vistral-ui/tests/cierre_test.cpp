// The main window's close request on the scripted loop: an application's hook message is applied
// and the loop goes on; a hook that gives none, and an application without one, end the loop. The
// system's quit arrives as that same close request.
#include <gtest/gtest.h>

#include <chrono>
#include <optional>
#include <vector>

#include "plat/sys/diag.hpp"
#include "support/banco_ui.hpp"
#include "vistral_ui/runtime.hpp"

namespace {

using namespace std::chrono_literals;
using namespace vistral_ui;
using banco_ui::a_ventana;
using banco_ui::mensaje;
using banco_ui::paso;
using banco_ui::pasos;
namespace pw = plat::window;

// Every message applied, in order; 9 ends the loop through the handle.
std::vector<int> g_aplicados;

template <std::optional<int> (*Gancho)()>
struct ConGancho {
  using Msg = int;
  using State = int;
  static std::string_view title() { return "cierre"; }
  static State init(Handle<Msg>&) { return 0; }
  static State update(State s, Msg m, Handle<Msg>& h) {
    g_aplicados.push_back(m);
    if (m == 9) h.quit();
    return s;
  }
  static View<Msg> view(const State&) { return View<Msg>(); }
  static std::optional<View<Msg>> view_overlay(const State&) { return std::nullopt; }
  static std::optional<Msg> on_key(const State&, const KeyEvent&) { return std::nullopt; }
  static std::optional<Msg> on_file_drop(const State&, std::filesystem::path) {
    return std::nullopt;
  }
  static std::optional<Msg> on_wheel(const State&, float, float, Modifiers) { return std::nullopt; }
  static std::optional<Msg> on_close_requested(const State&) { return Gancho(); }
};

std::optional<int> da_siete() {
  return 7;
}
std::optional<int> da_nueve() {
  return 9;
}
std::optional<int> no_da() {
  return std::nullopt;
}

struct SinGancho {
  using Msg = int;
  using State = int;
  static std::string_view title() { return "cierre"; }
  static State init(Handle<Msg>&) { return 0; }
  static State update(State s, Msg m, Handle<Msg>&) {
    g_aplicados.push_back(m);
    return s;
  }
  static View<Msg> view(const State&) { return View<Msg>(); }
  static std::optional<View<Msg>> view_overlay(const State&) { return std::nullopt; }
  static std::optional<Msg> on_key(const State&, const KeyEvent&) { return std::nullopt; }
  static std::optional<Msg> on_file_drop(const State&, std::filesystem::path) {
    return std::nullopt;
  }
  static std::optional<Msg> on_wheel(const State&, float, float, Modifiers) { return std::nullopt; }
};

static_assert(App<ConGancho<da_siete>> && HasCloseHook<ConGancho<da_siete>>);
static_assert(App<SinGancho> && !HasCloseHook<SinGancho>);

// Runs A over a close request (or the system's quit) at 10 ms and a message 2 at 20 ms.
template <App A>
std::vector<int> aplicados_tras(bool quit_del_sistema) {
  g_aplicados.clear();
  banco_ui::BancoUi b;
  plat::sys::CapturedLines quiet;
  const auto t = b.t0();
  pw::ScriptStep cierre = quit_del_sistema
                              ? paso(t + 10ms, pw::Quit{})
                              : a_ventana(t + 10ms, b.ventana->id(), pw::CloseRequested{});
  b.correr<A>(pasos(std::move(cierre), mensaje(t + 20ms, 2)));
  return g_aplicados;
}

TEST(Cierre, TheHooksMessageIsAppliedAndTheLoopGoesOn) {
  for (bool sistema : {false, true}) {
    SCOPED_TRACE(sistema);
    EXPECT_EQ(aplicados_tras<ConGancho<da_siete>>(sistema), (std::vector<int>{7, 2}));
    // The message itself may end the loop: nothing after it.
    EXPECT_EQ(aplicados_tras<ConGancho<da_nueve>>(sistema), (std::vector<int>{9}));
  }
}

TEST(Cierre, NoMessageOrNoHookEndsTheLoop) {
  for (bool sistema : {false, true}) {
    SCOPED_TRACE(sistema);
    EXPECT_EQ(aplicados_tras<ConGancho<no_da>>(sistema), std::vector<int>{});
    EXPECT_EQ(aplicados_tras<SinGancho>(sistema), std::vector<int>{});
  }
}

}  // namespace
