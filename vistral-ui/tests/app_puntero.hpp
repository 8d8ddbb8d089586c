// A test application for pointer input: its views are set by each test, every message is a line
// of text kept in order, and its wheel hook follows the application's rule (whole steps,
// halves away from zero, only without Shift, Ctrl or Alt).
#pragma once

#include <fmt/format.h>

#include <cmath>
#include <cstdint>
#include <functional>
#include <limits>
#include <optional>
#include <string>
#include <vector>

#include "plat/sys/diag.hpp"
#include "sonda_ui.hpp"
#include "vistral_entrada/rueda.hpp"

namespace app_puntero {

using namespace vistral_ui;
using banco_ui::pasos;
namespace lay = plat::layout;
namespace vc = vistral_compositor;
using Msg = std::string;

struct Pantalla {
  std::function<View<Msg>()> vista = [] { return View<Msg>(); };
  std::function<std::optional<View<Msg>>()> overlay = [] { return std::nullopt; };
  std::vector<std::string> mensajes;  // in the order applied
  std::vector<std::string> ruedas;    // the wheel hook's calls, "dx dy"
  std::vector<std::string> ganchos;   // the key and file-drop hooks' calls
};
inline Pantalla* g_pantalla = nullptr;

// The wheel steps as a whole number of steps, saturated; none for NaN.
inline std::int32_t pasos_enteros(float dy) {
  if (std::isnan(dy)) return 0;
  const double r = std::round(static_cast<double>(dy));
  if (r >= std::numeric_limits<std::int32_t>::max())
    return std::numeric_limits<std::int32_t>::max();
  if (r <= std::numeric_limits<std::int32_t>::min())
    return std::numeric_limits<std::int32_t>::min();
  return static_cast<std::int32_t>(r);
}

struct AppPuntero {
  using Msg = std::string;
  using State = int;
  static std::string_view title() { return "puntero"; }
  static State init(Handle<Msg>&) { return 0; }
  static State update(State s, Msg m, Handle<Msg>&) {
    g_pantalla->mensajes.push_back(std::move(m));
    return s + 1;
  }
  static View<Msg> view(const State&) { return g_pantalla->vista(); }
  static std::optional<View<Msg>> view_overlay(const State&) { return g_pantalla->overlay(); }
  static std::optional<Msg> on_key(const State&, const KeyEvent&) {
    g_pantalla->ganchos.push_back("key");
    return std::nullopt;
  }
  static std::optional<Msg> on_file_drop(const State&, std::filesystem::path p) {
    g_pantalla->ganchos.push_back("file " + p.string());
    return std::nullopt;
  }
  static std::optional<Msg> on_wheel(const State&, float dx, float dy, Modifiers mods) {
    g_pantalla->ruedas.push_back(fmt::format("{} {}", dx, dy));
    const std::int32_t n = pasos_enteros(dy);
    if (mods.shift || mods.ctrl || mods.alt || n == 0) return std::nullopt;
    return fmt::format("pitch {}", n);
  }
};
static_assert(App<AppPuntero>);

inline View<Msg> pantalla_completa() {
  return View<Msg>().size({lay::LengthOrAuto::percent(1.f), lay::LengthOrAuto::percent(1.f)});
}

inline View<Msg> caja_en(float x, float y, float w, float h) {
  return View<Msg>()
      .position(lay::Position::Absolute)
      .inset({.top = lay::px(y), .left = lay::px(x)})
      .size({lay::px(w), lay::px(h)});
}

// A node that reports pointer motion over it as "<name> x y w h".
inline View<Msg> sensor(std::string nombre, float x, float y, float w, float h) {
  return caja_en(x, y, w, h).on_pointer_move([nombre](float px, float py, float pw, float ph) {
    return std::optional<Msg>(fmt::format("{} {} {} {} {}", nombre, px, py, pw, ph));
  });
}

struct BancoPuntero : banco_ui::BancoUi {
  BancoPuntero() { g_pantalla = &pantalla; }
  ~BancoPuntero() {
    g_pantalla = nullptr;
    vistral_entrada::fijar_politica_rueda(false, false);
  }
  void correr(std::vector<plat::window::ScriptStep> steps) {
    plat::sys::CapturedLines quiet;
    banco_ui::correr_con_sondas<AppPuntero>(*this, std::move(steps));
  }
  plat::window::WindowId id() const { return ventana->id(); }
  // A window event at `ms` milliseconds into the script.
  plat::window::ScriptStep en(int ms, plat::window::WindowEvent e) const {
    return banco_ui::a_ventana(t0() + std::chrono::milliseconds(ms), id(), std::move(e));
  }
  plat::window::ScriptStep sonda_en(int ms, banco_ui::FnSonda fn) const {
    return banco_ui::sonda(t0() + std::chrono::milliseconds(ms), std::move(fn));
  }
  // Pointer icons the runtime set, in order.
  std::vector<plat::window::CursorIcon> iconos() const {
    std::vector<plat::window::CursorIcon> v;
    for (const plat::window::Record& r : loop->records())
      if (auto* c = std::get_if<plat::window::CursorSet>(&r.what)) v.push_back(c->icon);
    return v;
  }

  Pantalla pantalla;
};

}  // namespace app_puntero
