/*
 * Translates SDL key codes and modifier bits into the loop's own key types. logical_key tries
 * key_name first and then falls back step by step to the physical key, so it always has an answer.
 * control_text supplies the text for presses that SDL sends no text input for. Nothing here keeps
 * state: results depend on the arguments alone.
 */
#include "sdl_input.hpp"

#include "plat/unicode/text.hpp"

namespace plat::window::sdl_input {

std::optional<KeyName> key_name(SDL_Keycode key) {
  switch (key) {
    // The main and keypad Enter share one name, as the left and right modifier keys do below. Code
    // that must tell them apart has to use the scancode.
    case SDLK_RETURN:
    case SDLK_RETURN2:
    case SDLK_KP_ENTER:
      return KeyName::Enter;
    case SDLK_ESCAPE:
      return KeyName::Escape;
    case SDLK_BACKSPACE:
      return KeyName::Backspace;
    case SDLK_TAB:
      return KeyName::Tab;
    case SDLK_SPACE:
      return KeyName::Space;
    case SDLK_DELETE:
      return KeyName::Delete;
    case SDLK_INSERT:
      return KeyName::Insert;
    case SDLK_HOME:
      return KeyName::Home;
    case SDLK_END:
      return KeyName::End;
    case SDLK_PAGEUP:
      return KeyName::PageUp;
    case SDLK_PAGEDOWN:
      return KeyName::PageDown;
    case SDLK_UP:
      return KeyName::ArrowUp;
    case SDLK_DOWN:
      return KeyName::ArrowDown;
    case SDLK_LEFT:
      return KeyName::ArrowLeft;
    case SDLK_RIGHT:
      return KeyName::ArrowRight;
    case SDLK_LSHIFT:
    case SDLK_RSHIFT:
      return KeyName::Shift;
    case SDLK_LCTRL:
    case SDLK_RCTRL:
      return KeyName::Control;
    case SDLK_LALT:
    case SDLK_RALT:
      return KeyName::Alt;
    case SDLK_MODE:
      return KeyName::AltGraph;
    case SDLK_LGUI:
    case SDLK_RGUI:
      return KeyName::Super;
    case SDLK_CAPSLOCK:
      return KeyName::CapsLock;
    case SDLK_NUMLOCKCLEAR:
      return KeyName::NumLock;
    case SDLK_SCROLLLOCK:
      return KeyName::ScrollLock;
    case SDLK_PRINTSCREEN:
      return KeyName::PrintScreen;
    case SDLK_PAUSE:
      return KeyName::Pause;
    case SDLK_APPLICATION:
      return KeyName::ContextMenu;
    case SDLK_AUDIOPLAY:
      return KeyName::MediaPlayPause;
    case SDLK_AUDIOSTOP:
      return KeyName::MediaStop;
    case SDLK_AUDIONEXT:
      return KeyName::MediaTrackNext;
    case SDLK_AUDIOPREV:
      return KeyName::MediaTrackPrevious;
    case SDLK_VOLUMEUP:
      return KeyName::AudioVolumeUp;
    case SDLK_VOLUMEDOWN:
      return KeyName::AudioVolumeDown;
    case SDLK_AUDIOMUTE:
      return KeyName::AudioVolumeMute;
    case SDLK_AC_BACK:
      return KeyName::BrowserBack;
    case SDLK_AC_FORWARD:
      return KeyName::BrowserForward;
    case SDLK_AC_REFRESH:
      return KeyName::BrowserRefresh;
    case SDLK_AC_HOME:
      return KeyName::BrowserHome;
    case SDLK_AC_SEARCH:
      return KeyName::BrowserSearch;
    default:
      break;
  }
  // F1–F12 and F13–F24 are two runs of consecutive codes.
  if (key >= SDLK_F1 && key <= SDLK_F12)
    return static_cast<KeyName>(static_cast<int>(KeyName::F1) + (key - SDLK_F1));
  // SDLK_F15 is two past SDLK_F13, so it maps to the enumerator two past KeyName::F13. This relies
  // on KeyName listing F13 to F24 consecutively and in order, and likewise F1 to F12 above.
  if (key >= SDLK_F13 && key <= SDLK_F24)
    return static_cast<KeyName>(static_cast<int>(KeyName::F13) + (key - SDLK_F13));
  return std::nullopt;
}

ModifierState modifiers(Uint16 mod) {
  // Each mask covers the left and right bit, so one side is enough. Caps Lock and Num Lock are
  // left out, so toggling them does not count as a modifier change.
  return {.shift = (mod & KMOD_SHIFT) != 0,
          .control = (mod & KMOD_CTRL) != 0,
          .alt = (mod & KMOD_ALT) != 0,
          .super = (mod & KMOD_GUI) != 0};
}

LogicalKey logical_key(SDL_Keycode key, SDL_Scancode scancode,
                       const std::optional<std::string>& text) {
  if (const auto name = key_name(key)) return NamedKey{*name};
  // Typed text goes before the key code because it includes the effect of modifiers: Shift with
  // the A key gives "A", where the code alone would give "a".
  if (text && !text->empty()) return CharacterKey{*text};
  // Printable key codes are the character the key types without modifiers.
  if (key >= 0x20 && key != 0x7f && (key & SDLK_SCANCODE_MASK) == 0 && key <= 0x10ffff &&
      !(key >= 0xd800 && key <= 0xdfff)) {
    // Only plain Unicode code points get here: codes below 0x20, DEL, surrogates and codes with
    // SDL's scancode bit are excluded. For example, 0x61 gives "a", and 0xe9 becomes the two UTF-8
    // bytes of "é".
    std::string s;
    plat::unicode::append_utf8(s, static_cast<char32_t>(key));
    return CharacterKey{std::move(s)};
  }
  // The scancode is the last resort, so that different unnamed keys still compare as different.
  return UnidentifiedKey{static_cast<std::uint32_t>(scancode)};
}

std::optional<std::string> control_text(SDL_Keycode key) {
  switch (key) {
    case SDLK_RETURN:
    case SDLK_RETURN2:
    case SDLK_KP_ENTER:
      return "\r";
    case SDLK_TAB:
      return "\t";
    case SDLK_BACKSPACE:
      return "\b";
    case SDLK_ESCAPE:
      return "\x1b";
    case SDLK_DELETE:
      return "\x7f";
    default:
      return std::nullopt;
  }
}

}  // namespace plat::window::sdl_input
