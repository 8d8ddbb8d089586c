// vistral-demo --pizarra: a board for driving the mouse from outside (scripts/screenshot). It
// stays open until Escape and prints every message it applies: "toque" for a click on the
// "Doble" node, "doble" for its double tap, "soltado N" for a drop. It also has a line of
// selectable text, and a "Arrastrar" handle whose drag carries a load of two items.
#include <fmt/format.h>

#include <cstdio>
#include <string>

#include "vistral_ui/run.hpp"

namespace {

using vistral_compositor::views;
using vistral_ui::View;
namespace lay = plat::layout;

// The application type given to `vistral_ui::run`. The tree is the same whatever the state, so the
// effect of each gesture is seen in the printed output, which comes from `update`.
struct Pizarra {
  struct Msg {
    enum class Kind { Toque, Doble, Soltado, Salir } kind;
    // Set only for `Soltado`, from the value the drop handler receives; the other kinds leave it
    // at 0.
    std::uint64_t payload = 0;
  };
  using State = int;  // messages applied

  static std::string_view title() { return "vistral-demo"; }
  static State init(vistral_ui::Handle<Msg>&) { return 0; }

  static State update(State s, Msg m, vistral_ui::Handle<Msg>& h) {
    switch (m.kind) {
      case Msg::Kind::Toque:
        std::printf("toque\n");
        break;
      case Msg::Kind::Doble:
        std::printf("doble\n");
        break;
      case Msg::Kind::Soltado:
        // `std::uint64_t` is `unsigned long` on some platforms, so the cast is what makes the
        // argument match `%llu`.
        std::printf("soltado %llu\n", static_cast<unsigned long long>(m.payload));
        break;
      case Msg::Kind::Salir:
        h.quit();
        break;
    }
    // Standard output to a pipe is normally held in a buffer; flushing after each message lets a
    // script that drives the board read the line before its next step.
    std::fflush(stdout);
    return s + 1;
  }

  // Places a box by its top-left corner, out of the flex flow, so each node keeps fixed
  // coordinates that a mouse script can aim at: `caja(20, 80, 140, 40)` covers x 20 to 160 and y
  // 80 to 120.
  static View<Msg> caja(float x, float y, float w, float h) {
    return View<Msg>()
        .position(lay::Position::Absolute)
        .inset({.top = lay::px(y), .left = lay::px(x)})
        .size({lay::px(w), lay::px(h)});
  }

  // The boxes do not overlap, so a point belongs to one node at most. The drag goes from the
  // handle at (20, 240) to the target at (400, 240), which is 240 by 120 px.
  static View<Msg> view(const State&) {
    constexpr vistral_compositor::Color kClaro{0.9f, 0.9f, 0.9f, 1.f};
    return View<Msg>()
        .size({lay::pct(100.f), lay::pct(100.f)})
        .fill({0.08f, 0.08f, 0.1f, 1.f})
        .children(views(caja(20, 80, 140, 40)
                            .fill({0.25f, 0.3f, 0.4f, 1.f})
                            .radius(6)
                            .text("Doble", 16.f, kClaro)
                            .on_click({Msg::Kind::Toque})
                            .on_double_tap({Msg::Kind::Doble})
                            .double_tap_exclusive(),
                        caja(20, 160, 600, 40)
                            .text_aligned("Texto para seleccionar", 20.f, kClaro,
                                          vistral_text::TextAlign::Start)
                            .selectable(1),
                        caja(20, 240, 160, 40)
                            .fill({0.5f, 0.3f, 0.6f, 1.f})
                            .radius(6)
                            .text("Arrastrar", 16.f, kClaro)
                            .cursor(vistral_compositor::CursorKind::Grab)
                            .draggable([](vistral_compositor::DragPhase, float, float) {
                              // An empty optional in every phase: moving the handle applies no
                              // message, and only a drop on the target does.
                              return std::optional<Msg>();
                            })
                            .drag_payload(7)
                            .carga_arrastre({.label = "Pista 1", .count = 2}),
                        caja(400, 240, 240, 120)
                            .fill({0.2f, 0.2f, 0.25f, 1.f})
                            .drop_hover_fill({0.2f, 0.5f, 0.3f, 1.f})
                            .radius(8)
                            .text("Soltar aquí", 16.f, kClaro)
                            .on_drop([](std::uint64_t p) {
                              // `p` is the payload of the dragged node. The handle carries 7, so
                              // dropping it here prints "soltado 7"; the count of 2 in its load is
                              // separate from this number.
                              return std::optional(Msg{Msg::Kind::Soltado, p});
                            })));
  }

  static std::optional<View<Msg>> view_overlay(const State&) { return std::nullopt; }
  // Escape becomes a message like the rest, so quitting also passes through `update`, where the
  // handle needed for it is at hand.
  static std::optional<Msg> on_key(const State&, const vistral_ui::KeyEvent& k) {
    if (k.key == vistral_entrada::Key::named(vistral_entrada::NamedKey::Escape))
      return Msg{Msg::Kind::Salir};
    return std::nullopt;
  }
  static std::optional<Msg> on_file_drop(const State&, std::filesystem::path) {
    return std::nullopt;
  }
  static std::optional<Msg> on_wheel(const State&, float, float, vistral_ui::Modifiers) {
    return std::nullopt;
  }
};
// Checks the type against the `App` concept here, so a missing or mistyped function is reported at
// this line.
static_assert(vistral_ui::App<Pizarra>);

}  // namespace

// Has external linkage, unlike the type above, because main.cpp calls it for `--pizarra`.
int pizarra() {
  vistral_ui::run<Pizarra>();
  return 0;
}
