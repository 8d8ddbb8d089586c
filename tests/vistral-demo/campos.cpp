// vistral-demo --campos: two text fields for driving the keyboard and mouse from outside
// (scripts/screenshot), the second masked. A click focuses a field; keys go to the focused field;
// after each message every field is printed as
//   campo 0 "texto" caret 5 sel 2 5
// (the masked field's text in clear, for the script to compare). Escape quits.
#include <fmt/format.h>

#include <array>
#include <cstdio>
#include <string>

#include "text_editor_core/clipboard.hpp"
#include "text_input/view.hpp"
#include "vistral_ui/run.hpp"

namespace {

using text_input::TextInputEvent;
using text_input::TextInputState;
using vistral_compositor::views;
using vistral_ui::View;
namespace lay = plat::layout;

// Each field's events are wrapped in a Msg with the field's index, and update passes them to the
// text state at that index, then prints both fields. Mouse events come from the views built in
// view, keys from on_key, which addresses them to the focused index held in the state. Focus is
// changed only in update, and view reads it back to show which field is active.
struct Campos {
  struct Msg {
    enum class Kind { Campo, Salir } kind = Kind::Campo;
    int field = 0;
    TextInputEvent event;
  };
  struct State {
    // The position is the field number used in Msg, in the printed line and in view; index 1 is
    // the masked one.
    std::array<TextInputState, 2> campos{TextInputState(), TextInputState::masked()};
    // -1 means no field has focus yet, and on_key then drops keys. It must be tested before use as
    // an index.
    int focused = -1;
  };

  static std::string_view title() { return "vistral-demo"; }
  static State init(vistral_ui::Handle<Msg>&) { return {}; }

  static State update(State s, Msg m, vistral_ui::Handle<Msg>& h) {
    if (m.kind == Msg::Kind::Salir) {
      h.quit();
      return s;
    }
    // A press or a drag in a field focuses it.
    if (std::holds_alternative<TextInputEvent::Click>(m.event.value) ||
        std::holds_alternative<TextInputEvent::Drag>(m.event.value))
      s.focused = m.field;
    // Made anew for each message and dropped with it, so it carries nothing from one message to
    // the next.
    text_editor_core::MemClipboard clip;
    s.campos[static_cast<std::size_t>(m.field)].handle(m.event, clip);
    for (std::size_t i = 0; i < s.campos.size(); ++i) {
      const TextInputState& c = s.campos[i];
      const auto [start, end] = c.editor.cursor.selection_range(c.editor.buffer);
      std::printf("%s\n", fmt::format("campo {} \"{}\" caret {} sel {} {}", i, c.text(),
                                      c.editor.cursor.head.col, start, end)
                              .c_str());
    }
    std::fflush(stdout);
    return s;
  }

  static View<Msg> view(const State& s) {
    const text_input::TextInputPalette palette;
    const auto field = [&](int i, float y, std::string_view placeholder) {
      return View<Msg>()
          .position(lay::Position::Absolute)
          .inset({.top = lay::px(y), .left = lay::px(40.f)})
          .size({lay::px(400.f), lay::px(34.f)})
          .child(text_input::text_input_view_full<Msg>(
              s.campos[static_cast<std::size_t>(i)], placeholder, s.focused == i, palette,
              [i](TextInputEvent e) {
                // The index is captured by value because this handler is called after view has
                // returned, when the locals that the outer lambda refers to are gone.
                return Msg{Msg::Kind::Campo, i, std::move(e)};
              }));
    };
    return View<Msg>()
        .size({lay::pct(100.f), lay::pct(100.f)})
        .fill({0.055f, 0.063f, 0.086f, 1.f})
        .children(views(field(0, 40.f, "Escribe aquí…"), field(1, 100.f, "Contraseña")));
  }

  static std::optional<View<Msg>> view_overlay(const State&) { return std::nullopt; }
  static std::optional<Msg> on_key(const State& s, const vistral_ui::KeyEvent& k) {
    using vistral_entrada::NamedKey;
    // Releases are dropped first, so one keystroke does not reach the field twice.
    if (k.state != vistral_entrada::KeyState::Pressed) return std::nullopt;
    // Tested before focus, so Escape quits even while a field is being edited and never reaches
    // the field.
    if (k.key == vistral_entrada::Key::named(NamedKey::Escape)) return Msg{Msg::Kind::Salir};
    if (s.focused < 0) return std::nullopt;
    return Msg{Msg::Kind::Campo, s.focused, {TextInputEvent::Key{k}}};
  }
  static std::optional<Msg> on_file_drop(const State&, std::filesystem::path) {
    return std::nullopt;
  }
  static std::optional<Msg> on_wheel(const State&, float, float, vistral_ui::Modifiers) {
    return std::nullopt;
  }
};
static_assert(vistral_ui::App<Campos>);

}  // namespace

int campos() {
  vistral_ui::run<Campos>();
  return 0;
}
