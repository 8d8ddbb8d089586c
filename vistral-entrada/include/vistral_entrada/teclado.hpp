// Keyboard and input-method events as the toolkit hands them to applications and text editors.
//
//   KeyEvent e{.key = Key::character("a"), .text = "a", .state = KeyState::Pressed};
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <utility>
#include <variant>

namespace vistral_entrada {

// The stored number of each value is its position.
enum class NamedKey : std::uint8_t {
  Enter,
  Escape,
  Backspace,
  Tab,
  Space,
  Delete,
  Insert,
  Home,
  End,
  PageUp,
  PageDown,
  ArrowUp,
  ArrowDown,
  ArrowLeft,
  ArrowRight,
  Shift,
  Control,
  Alt,
  Meta,
  CapsLock,
  F1,
  F2,
  F3,
  F4,
  F5,
  F6,
  F7,
  F8,
  F9,
  F10,
  F11,
  F12,
  Other,
};

// The logical key: a named key, or the text the key stands for.
struct Key {
  struct Named {
    NamedKey key;
    bool operator==(const Named&) const = default;
  };
  struct Character {
    std::string text;
    bool operator==(const Character&) const = default;
  };
  std::variant<Named, Character> value;

  static Key named(NamedKey k) { return Key{Named{k}}; }
  static Key character(std::string text) { return Key{Character{std::move(text)}}; }
  bool operator==(const Key&) const = default;
};

enum class KeyState : std::uint8_t { Pressed, Released };

struct Modifiers {
  bool shift = false;
  bool ctrl = false;
  bool alt = false;
  bool meta = false;
  bool operator==(const Modifiers&) const = default;
};

// "Modifiers { shift: false, ctrl: true, alt: false, meta: false }"
std::string debug_text(const Modifiers& m);

struct KeyEvent {
  Key key;
  std::optional<std::string> text;  // none for keys that produce no text
  Modifiers modifiers;
  KeyState state = KeyState::Pressed;
  bool repeat = false;  // a system auto-repeat, or the runtime's own repeat
  bool operator==(const KeyEvent&) const = default;
};

// Input-method events for text editors; the runtime itself never produces them.
struct ImeEvent {
  struct Enabled {
    bool operator==(const Enabled&) const = default;
  };
  struct Preedit {
    std::string text;
    std::optional<std::pair<std::size_t, std::size_t>> cursor;  // start and end inside text
    bool operator==(const Preedit&) const = default;
  };
  struct Commit {
    std::string text;
    bool operator==(const Commit&) const = default;
  };
  struct Disabled {
    bool operator==(const Disabled&) const = default;
  };
  std::variant<Enabled, Preedit, Commit, Disabled> value;
  bool operator==(const ImeEvent&) const = default;
};

}  // namespace vistral_entrada
