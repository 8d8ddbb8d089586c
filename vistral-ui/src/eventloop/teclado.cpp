// Keyboard input of the main window: the runtime's own keys (focus traversal, copy), the arming
// of the software repeat, and everything else to the application.
#include "vistral_ui/teclado.hpp"

#include <fmt/format.h>

#include <array>
#include <source_location>
#include <utility>
#include <variant>

#include "vistral_compositor/render/hit.hpp"
#include "vistral_hal/aviso.hpp"
#include "vistral_ui/hit_cache.hpp"
#include "vistral_ui/runtime.hpp"
#include "vistral_ui/seleccion.hpp"
#include "vistral_ui/switches.hpp"

namespace vistral_ui {

namespace pw = plat::window;
using vistral_entrada::Key;
using vistral_entrada::NamedKey;

namespace {

// Wait between a key press and its first software repeat: a press at 1000 ms is due again at 1600
// ms.
constexpr auto kPrimeraRepeticion = std::chrono::milliseconds(600);

// Names without a counterpart give nullopt, which tecla_de_ventana turns into NamedKey::Other.
std::optional<NamedKey> nombre_de_toolkit(pw::KeyName name) {
  using K = pw::KeyName;
  // clang-format off
  switch (name) {
    case K::Enter: return NamedKey::Enter;
    case K::Escape: return NamedKey::Escape;
    case K::Backspace: return NamedKey::Backspace;
    case K::Tab: return NamedKey::Tab;
    case K::Space: return NamedKey::Space;
    case K::Delete: return NamedKey::Delete;
    case K::Insert: return NamedKey::Insert;
    case K::Home: return NamedKey::Home;
    case K::End: return NamedKey::End;
    case K::PageUp: return NamedKey::PageUp;
    case K::PageDown: return NamedKey::PageDown;
    case K::ArrowUp: return NamedKey::ArrowUp;
    case K::ArrowDown: return NamedKey::ArrowDown;
    case K::ArrowLeft: return NamedKey::ArrowLeft;
    case K::ArrowRight: return NamedKey::ArrowRight;
    case K::Shift: return NamedKey::Shift;
    case K::Control: return NamedKey::Control;
    case K::Alt: return NamedKey::Alt;
    case K::Meta: return NamedKey::Meta;
    case K::CapsLock: return NamedKey::CapsLock;
    case K::F1: return NamedKey::F1;
    case K::F2: return NamedKey::F2;
    case K::F3: return NamedKey::F3;
    case K::F4: return NamedKey::F4;
    case K::F5: return NamedKey::F5;
    case K::F6: return NamedKey::F6;
    case K::F7: return NamedKey::F7;
    case K::F8: return NamedKey::F8;
    case K::F9: return NamedKey::F9;
    case K::F10: return NamedKey::F10;
    case K::F11: return NamedKey::F11;
    case K::F12: return NamedKey::F12;
    default: return std::nullopt;
  }
  // clang-format on
}

// Changes ASCII capitals only: 'C' is 67, and 67 - 65 + 97 = 99 is 'c'. Other bytes, including
// those of multi-byte UTF-8 characters, come back unchanged.
char sin_mayuscula(char c) {
  return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
}

}  // namespace

// Always yields a key: a character keeps its text, a known name is translated, and the rest
// becomes Other.
Key tecla_de_ventana(const pw::KeyInput& key) {
  if (const auto* c = std::get_if<pw::CharacterKey>(&key.logical)) return Key::character(c->text);
  if (const auto* n = std::get_if<pw::NamedKey>(&key.logical))
    if (auto k = nombre_de_toolkit(n->name)) return Key::named(*k);
  return Key::named(NamedKey::Other);
}

// Case is ignored on both sides, so Shift or Caps Lock does not matter. Named keys and empty text
// never match.
bool key_is_char(const Key& key, char c) {
  const auto* ch = std::get_if<Key::Character>(&key.value);
  // The first byte stands for the first character only when it is ASCII, and `c` is.
  return ch != nullptr && !ch->text.empty() && sin_mayuscula(ch->text.front()) == sin_mayuscula(c);
}

vistral_entrada::Modifiers modifiers_de(const pw::ModifierState& m) {
  return {.shift = m.shift, .ctrl = m.control, .alt = m.alt, .meta = m.super};
}

// The modifiers come from the caller because each window tracks its own; the key input is not
// asked for them.
vistral_entrada::KeyEvent key_event_de(const pw::KeyInput& key,
                                       vistral_entrada::Modifiers modifiers) {
  return {.key = tecla_de_ventana(key),
          .text = key.text,
          .modifiers = modifiers,
          .state = key.state == pw::ElementState::Pressed ? vistral_entrada::KeyState::Pressed
                                                          : vistral_entrada::KeyState::Released,
          .repeat = key.repeat};
}

// Decides whether a held key repeats in software. Arrows, Backspace and Delete do so under any
// modifiers, so Ctrl+Left repeats. Other keys must produce text with no Ctrl, Alt or Meta held:
// "a" and Shift+"a" repeat, Ctrl+"a" does not.
bool tecla_repite(const pw::KeyInput& key, vistral_entrada::Modifiers modifiers) {
  if (const auto* n = std::get_if<pw::NamedKey>(&key.logical)) {
    using K = pw::KeyName;
    switch (n->name) {
      case K::ArrowDown:
      case K::ArrowLeft:
      case K::ArrowRight:
      case K::ArrowUp:
      case K::Backspace:
      case K::Delete:
        return true;
      default:
        break;
    }
  }
  return key.text.has_value() && !modifiers.ctrl && !modifiers.alt && !modifiers.meta;
}

bool sonda_teclas_activa() {
  return switches::debug_key();
}

std::string linea_de_tecla(const pw::KeyInput& key, vistral_entrada::Modifiers modifiers,
                           std::chrono::system_clock::time_point ahora) {
  // A clock set before 1970 gives a negative count, printed below as 0.
  const auto ms =
      std::chrono::duration_cast<std::chrono::milliseconds>(ahora.time_since_epoch()).count();
  return fmt::format(
      "vistral-key: t={} state={} repeat={} logical={} text={} text_all_mods=None mods=Some({})",
      ms < 0 ? 0 : ms, pw::debug_text(key.state), key.repeat, pw::debug_text(key.logical),
      pw::debug_optional_text(key.text), vistral_entrada::debug_text(modifiers));
}

void depurar_tecla(const pw::KeyInput& key, vistral_entrada::Modifiers modifiers,
                   const plat::sys::WallClock& wall) {
  // The wall clock is read and the line built only when the switch is on.
  if (sonda_teclas_activa()) vistral_hal::aviso::escribir(linea_de_tecla(key, modifiers, wall()));
}

// A key passes through fixed stages: debug line, software repeat, Tab, copy, and last the
// application. Tab and copy return early only when they had something to act on, so otherwise the
// application still receives the key.
void Runtime::handle_keyboard_input(pw::ActiveLoop& loop, const pw::KeyInput& key) {
  if (!state_) return;
  RuntimeState& s = *state_;
  InputState& in = s.input;
  depurar_tecla(key, in.modifiers, o_.wall);

  const bool pressed = key.state == pw::ElementState::Pressed;
  if (key.repeat) {
    // Once the platform has sent a repeat of its own, the software one is dropped and the flag
    // keeps later presses from arming it; otherwise a held key would repeat twice over.
    in.os_repeat_seen = true;
    in.key_repeat.reset();
  } else if (!pressed) {
    // Only the release of the armed key stops the repeat. With A pressed, then B, releasing A
    // leaves B repeating.
    if (in.key_repeat && in.key_repeat->event.logical == key.logical) in.key_repeat.reset();
  } else if (!in.os_repeat_seen) {
    // A new press takes over from the one armed before, and a press that does not repeat disarms
    // it.
    if (tecla_repite(key, in.modifiers))
      in.key_repeat = KeyRepeat{.next_at = o_.clock.now() + kPrimeraRepeticion, .event = key};
    else
      in.key_repeat.reset();
  }

  const Key tecla = tecla_de_ventana(key);
  if (pressed && tecla == Key::named(NamedKey::Tab)) {
    // The overlay takes no part in the order: Tab walks the main tree. A stale cache (an update
    // whose frame waits for the display's refresh) is rebuilt as a click would rebuild it, so
    // a Tab is never handed to the application just because the frame was paced.
    const RenderCache& c = hit_cache_fresca(s, app_, o_.clock);
    const auto order = vistral_compositor::render::hit::focus_order(c.mounted.nodes, c.layout);
    // With no focusable node, Tab goes on to the application.
    if (!order.empty()) {
      in.focused_key =
          vistral_compositor::render::hit::next_focus(order, in.focused_key, in.modifiers.shift);
      // The stored render is invalidated before the redraw is requested, so the new focus gets
      // painted.
      s.invalidar_render();
      loop.request_redraw(s.window->id());
      return;
    }
  }
  // Either Ctrl or Meta works for copying. With no selection, or an empty one, the key reaches the
  // application like any other.
  if (pressed && (in.modifiers.ctrl || in.modifiers.meta) && key_is_char(tecla, 'c') &&
      in.selection && s.render_cache) {
    std::optional<std::string> texto = texto_de_seleccion(*s.render_cache, *in.selection);
    if (texto && !texto->empty()) {
      copy_to_clipboard(loop, *texto);
      return;
    }
  }

  // Releases and repeats arrive here too. After a Tab that moved the focus, for example, the
  // application does not see the press but does see the release.
  MsgBox m = app_.on_key(s.model, key_event_de(key, in.modifiers));
  if (m.has_value()) aplicar(loop, std::move(m), std::source_location::current());
}

}  // namespace vistral_ui
