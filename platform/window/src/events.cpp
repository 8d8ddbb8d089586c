/*
 * Turns cursor icons, key names, button states and logical keys into text. Enum values index fixed
 * tables, whose strings are static, so the returned views stay valid. Logical keys and optional
 * texts are built as new strings, and the characters in them pass through one quoting helper that
 * keeps control characters visible.
 */
#include "plat/window/events.hpp"

#include <fmt/format.h>

#include <array>

#include "plat/unicode/text.hpp"

namespace plat::window {

namespace {

// Indexed by CursorIcon, so a new icon needs its keyword at the same position.
constexpr std::array<std::string_view, kCursorIconCount> kCssKeywords = {
    "default",     "pointer",   "text",      "crosshair",   "move",        "grab",    "grabbing",
    "not-allowed", "copy",      "no-drop",   "wait",        "progress",    "help",    "col-resize",
    "row-resize",  "ew-resize", "ns-resize", "nesw-resize", "nwse-resize", "zoom-in", "zoom-out",
};

// Indexed by KeyName; an entry left out or moved would give the keys after it the wrong names.
constexpr std::string_view kKeyNames[] = {
    "Enter",
    "Escape",
    "Backspace",
    "Tab",
    "Space",
    "Delete",
    "Insert",
    "Home",
    "End",
    "PageUp",
    "PageDown",
    "ArrowUp",
    "ArrowDown",
    "ArrowLeft",
    "ArrowRight",
    "Shift",
    "Control",
    "Alt",
    "AltGraph",
    "Meta",
    "Super",
    "CapsLock",
    "NumLock",
    "ScrollLock",
    "F1",
    "F2",
    "F3",
    "F4",
    "F5",
    "F6",
    "F7",
    "F8",
    "F9",
    "F10",
    "F11",
    "F12",
    "F13",
    "F14",
    "F15",
    "F16",
    "F17",
    "F18",
    "F19",
    "F20",
    "F21",
    "F22",
    "F23",
    "F24",
    "PrintScreen",
    "Pause",
    "ContextMenu",
    "MediaPlayPause",
    "MediaStop",
    "MediaTrackNext",
    "MediaTrackPrevious",
    "AudioVolumeUp",
    "AudioVolumeDown",
    "AudioVolumeMute",
    "BrowserBack",
    "BrowserForward",
    "BrowserRefresh",
    "BrowserHome",
    "BrowserSearch",
};

// A text in debug form: quoted, with quotes, backslashes and control characters escaped.
std::string quoted(std::string_view text, char quote) {
  std::string out(1, quote);
  for (const char c : text) {
    // Unsigned, because where char is signed the bytes of a UTF-8 sequence would be negative and
    // pass the control character test below.
    const auto u = static_cast<unsigned char>(c);
    // Just the quote in use is escaped: a double quote becomes \" in a Character but stays bare in
    // a Dead key, which is in single quotes.
    if (c == quote || c == '\\') {
      out += '\\';
      out += c;
    } else if (c == '\n') {
      out += "\\n";
    } else if (c == '\r') {
      out += "\\r";
    } else if (c == '\t') {
      out += "\\t";
    } else if (u < 0x20 || u == 0x7f) {
      out += fmt::format("\\u{{{:x}}}", u);
    } else {
      out += c;
    }
  }
  out += quote;
  return out;
}

}  // namespace

std::string_view css_keyword(CursorIcon icon) {
  return kCssKeywords[static_cast<std::size_t>(icon)];
}

std::string_view debug_text(ElementState state) {
  return state == ElementState::Pressed ? "Pressed" : "Released";
}

std::string_view key_name_text(KeyName name) {
  return kKeyNames[static_cast<std::size_t>(name)];
}

std::string debug_text(const LogicalKey& key) {
  struct Visitor {
    std::string operator()(const NamedKey& k) const {
      return fmt::format("Named({})", key_name_text(k.name));
    }
    std::string operator()(const CharacterKey& k) const {
      return fmt::format("Character({})", quoted(k.text, '"'));
    }
    std::string operator()(const UnidentifiedKey& k) const {
      return fmt::format("Unidentified({})", k.native);
    }
    std::string operator()(const DeadKey& k) const {
      if (!k.ch) return "Dead(None)";
      std::string ch;
      // The quoting helper works on bytes, so the code point is encoded as UTF-8 first.
      plat::unicode::append_utf8(ch, *k.ch);
      return fmt::format("Dead(Some({}))", quoted(ch, '\''));
    }
  };
  // The visitor needs an overload for each alternative of LogicalKey; a new one without it does
  // not compile.
  return std::visit(Visitor{}, key);
}

std::string debug_optional_text(const std::optional<std::string>& text) {
  if (!text) return "None";
  return fmt::format("Some({})", quoted(*text, '"'));
}

}  // namespace plat::window
