// vistral-demo: a counter ticked every 50 ms by a background thread, two buttons, a text, and an
// overlay that opens at tick 3 and closes at tick 8. It prints every message it applies and
// quits at tick 10 (with --entrada it keeps running, prints every key event and wheel step it
// is given, and quits on Escape; a line "tab" on standard input presses Tab, for tests that run
// it without a keyboard). A tick that arrives before the last count was painted is let
// pass, so every count reaches the screen however slow the frames are. --lista shows a sample
// screen instead (lista.cpp), --pizarra a board for driving the mouse (pizarra.cpp), --campos
// two text fields for typing into (campos.cpp), --barras two sidebars (barras.cpp).
//
// What a frame shows, so that saved frames can be checked by pixels: a dark background, a bar
// 20 px wide per tick along the top-left (orange), and while the overlay is open a green panel
// at (600, 200)–(900, 400).
#include <SDL.h>
#include <fmt/format.h>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <iostream>
#include <string>
#include <thread>

#include "vistral_entrada/json.hpp"
#include "vistral_ui/run.hpp"

namespace {

using namespace std::chrono_literals;
using vistral_compositor::views;
using vistral_ui::View;
namespace lay = plat::layout;

// The count the last frame painted; written by a painter on the UI thread.
std::atomic<int> g_pintado{-1};
bool g_entrada = false;

struct Demo {
  enum class Msg { Tick, Abrir, Cerrar, Sumar, Salir };
  struct State {
    int ticks = 0;
    bool overlay = false;
  };

  static std::string_view title() { return "vistral-demo"; }

  static State init(vistral_ui::Handle<Msg>& h) {
    h.spawn_periodic(50ms, [] { return Msg::Tick; });
    return {};
  }

  static State update(State s, Msg m, vistral_ui::Handle<Msg>& h) {
    switch (m) {
      case Msg::Tick:
        if (g_pintado.load() < s.ticks) return s;
        ++s.ticks;
        std::printf("tick %d\n", s.ticks);
        // Open and close in the tick's own update, so slow frames cannot run them together.
        if (s.ticks == 3) s = update(std::move(s), Msg::Abrir, h);
        if (s.ticks == 8) s = update(std::move(s), Msg::Cerrar, h);
        if (s.ticks == 10 && !g_entrada) h.quit();
        break;
      case Msg::Abrir:
        s.overlay = true;
        std::printf("abrir\n");
        break;
      case Msg::Cerrar:
        s.overlay = false;
        std::printf("cerrar\n");
        break;
      case Msg::Salir:
        h.quit();
        break;
      case Msg::Sumar:
        ++s.ticks;
        std::printf("sumar\n");
        break;
    }
    std::fflush(stdout);
    return s;
  }

  static View<Msg> caja(float x, float y, float w, float h) {
    return View<Msg>()
        .position(lay::Position::Absolute)
        .inset({.top = lay::px(y), .left = lay::px(x)})
        .size({lay::px(w), lay::px(h)});
  }

  static View<Msg> boton(float x, std::string texto, Msg m) {
    return caja(x, 80, 140, 40)
        .fill({0.25f, 0.3f, 0.4f, 1.f})
        .hover_fill({0.35f, 0.4f, 0.5f, 1.f})
        .radius(6)
        .text(std::move(texto), 16.f, {1.f, 1.f, 1.f, 1.f})
        .focus_key(static_cast<std::uint64_t>(m))
        .role(vistral_compositor::SemanticRole::Button)
        .on_click(m);
  }

  static View<Msg> view(const State& s) {
    return View<Msg>()
        .size({lay::pct(100.f), lay::pct(100.f)})
        .fill({0.08f, 0.08f, 0.1f, 1.f})
        .paint_with([n = s.ticks](plat::vector::Scene&, vistral_text::TypesetterProsa&,
                                  vistral_compositor::PaintRect) { g_pintado.store(n); })
        .children(
            views(caja(0, 0, 20.f * static_cast<float>(s.ticks), 20).fill({1.f, 0.5f, 0.f, 1.f}),
                  boton(20, "Abrir", Msg::Abrir), boton(180, "Sumar", Msg::Sumar),
                  caja(20, 140, 400, 40)
                      .text(fmt::format("Contador: {}", s.ticks), 20.f, {0.9f, 0.9f, 0.9f, 1.f})));
  }

  static std::optional<View<Msg>> view_overlay(const State& s) {
    if (!s.overlay) return std::nullopt;
    return View<Msg>().children(views(caja(600, 200, 300, 200)
                                          .fill({0.f, 0.8f, 0.3f, 1.f})
                                          .radius(8)
                                          .text("Overlay", 18.f, {0.f, 0.f, 0.f, 1.f})
                                          .on_click(Msg::Cerrar)));
  }

  static std::optional<Msg> on_key(const State&, const vistral_ui::KeyEvent& e) {
    if (!g_entrada) return std::nullopt;
    std::printf("tecla %s\n", plat::json::to_text(e, plat::json::Layout::Compact).c_str());
    std::fflush(stdout);
    using vistral_entrada::NamedKey;
    if (e.key == vistral_entrada::Key::named(NamedKey::Escape)) return Msg::Salir;
    return std::nullopt;
  }
  static std::optional<Msg> on_file_drop(const State&, std::filesystem::path) {
    return std::nullopt;
  }
  static std::optional<Msg> on_wheel(const State&, float dx, float dy, vistral_ui::Modifiers) {
    if (!g_entrada) return std::nullopt;
    std::printf("rueda %g %g\n", double{dx}, double{dy});
    std::fflush(stdout);
    return std::nullopt;
  }
};
static_assert(vistral_ui::App<Demo>);

}  // namespace

// Presses and releases Tab in the demo's window, as a keyboard would.
void pulsar_tab() {
  // The demo has one window: the first id SDL gave out.
  SDL_Window* w = nullptr;
  for (Uint32 id = 1; id < 16 && !w; ++id)
    w = SDL_GetWindowFromID(id);
  if (!w) return;
  for (const Uint32 tipo : {SDL_KEYDOWN, SDL_KEYUP}) {
    SDL_Event e{};
    e.type = tipo;
    e.key.windowID = SDL_GetWindowID(w);
    e.key.state = tipo == SDL_KEYDOWN ? SDL_PRESSED : SDL_RELEASED;
    e.key.keysym.scancode = SDL_SCANCODE_TAB;
    e.key.keysym.sym = SDLK_TAB;
    SDL_PushEvent(&e);
  }
}

int pizarra();  // pizarra.cpp: the board scripts/screenshot drives with the mouse
int campos();   // campos.cpp: two text fields scripts/screenshot types into
int lista();    // lista.cpp: a toolbar, a scrolled list of 200 rows and a status line
int barras();   // barras.cpp: two sidebars scripts/screenshot drives

int main(int argc, char** argv) {
  if (argc > 1 && std::string_view(argv[1]) == "--pizarra") return pizarra();
  if (argc > 1 && std::string_view(argv[1]) == "--campos") return campos();
  if (argc > 1 && std::string_view(argv[1]) == "--lista") return lista();
  if (argc > 1 && std::string_view(argv[1]) == "--barras") return barras();
  g_entrada = argc > 1 && std::string(argv[1]) == "--entrada";
  if (g_entrada) {
    std::thread([] {
      for (std::string linea; std::getline(std::cin, linea);)
        if (linea == "tab") pulsar_tab();
    }).detach();
  }
  vistral_ui::run<Demo>();
  return 0;
}
