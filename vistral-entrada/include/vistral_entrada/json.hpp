// The JSON forms of the input types, through plat::json's tables. Enumerations are their names,
// keys and input-method events externally tagged variants, records objects (or arrays in field
// order). A value of the wrong kind names the type it should have been.
//
//   plat::json::to_text(KeyEvent{.key = Key::named(NamedKey::Tab)}, Layout::Compact);
//   // {"key":{"Named":"Tab"},"text":null,"modifiers":{"shift":false,...},"state":"Pressed",...}
//   plat::json::from_text<KeyEvent>(R"({..., "state": 2, ...})");
//   // "invalid type: integer `2`, expected enum KeyState at line 1 column …"
#pragma once

#include <array>
#include <tuple>

#include "plat/json.hpp"
#include "vistral_entrada/rueda.hpp"
#include "vistral_entrada/teclado.hpp"

namespace plat::json {

// The array takes its size from the rows, not from the enumeration, so a key added to NamedKey
// needs a row added here by hand. A row ties the JSON word to the enumerator, which keeps the
// stored number out of the JSON.
template <>
struct Enum<vistral_entrada::NamedKey> {
  using K = vistral_entrada::NamedKey;
  static constexpr std::string_view name = "NamedKey";
  static constexpr std::string_view expecting = "enum NamedKey";
  static constexpr auto variants = std::array{
      named("Enter", K::Enter),
      named("Escape", K::Escape),
      named("Backspace", K::Backspace),
      named("Tab", K::Tab),
      named("Space", K::Space),
      named("Delete", K::Delete),
      named("Insert", K::Insert),
      named("Home", K::Home),
      named("End", K::End),
      named("PageUp", K::PageUp),
      named("PageDown", K::PageDown),
      named("ArrowUp", K::ArrowUp),
      named("ArrowDown", K::ArrowDown),
      named("ArrowLeft", K::ArrowLeft),
      named("ArrowRight", K::ArrowRight),
      named("Shift", K::Shift),
      named("Control", K::Control),
      named("Alt", K::Alt),
      named("Meta", K::Meta),
      named("CapsLock", K::CapsLock),
      named("F1", K::F1),
      named("F2", K::F2),
      named("F3", K::F3),
      named("F4", K::F4),
      named("F5", K::F5),
      named("F6", K::F6),
      named("F7", K::F7),
      named("F8", K::F8),
      named("F9", K::F9),
      named("F10", K::F10),
      named("F11", K::F11),
      named("F12", K::F12),
      named("Other", K::Other),
  };
};

// Written as its single member with no object around it, so Named{Tab} on its own is "Tab". The
// part types come before Key because a specialization must be declared before anything
// instantiates it.
template <>
struct Codec<vistral_entrada::Key::Named> : Transparent<&vistral_entrada::Key::Named::key> {};
template <>
struct Codec<vistral_entrada::Key::Character>
    : Transparent<&vistral_entrada::Key::Character::text> {};
// Keyed on the type of the member, a bare std::variant, so name and expecting supply the word Key.
// The alternatives follow the variant's order, and a new one needs an entry here plus a JSON form
// for its type.
template <>
struct Variants<decltype(vistral_entrada::Key::value)> {
  static constexpr std::string_view name = "Key";
  static constexpr std::string_view expecting = "enum Key";
  static constexpr auto alternatives =
      std::tuple{newtype_variant<vistral_entrada::Key::Named>("Named"),
                 newtype_variant<vistral_entrada::Key::Character>("Character")};
};
// Key adds no layer of its own: the variant adds the tag and the tagged part writes its member, so
// Key::character("a") becomes {"Character":"a"}.
template <>
struct Codec<vistral_entrada::Key> : Transparent<&vistral_entrada::Key::value> {};

template <>
struct Enum<vistral_entrada::KeyState> {
  static constexpr std::string_view name = "KeyState";
  static constexpr std::string_view expecting = "enum KeyState";
  static constexpr auto variants =
      std::array{named("Pressed", vistral_entrada::KeyState::Pressed),
                 named("Released", vistral_entrada::KeyState::Released)};
};

template <>
struct Record<vistral_entrada::Modifiers> {
  using M = vistral_entrada::Modifiers;
  static constexpr std::string_view name = "Modifiers";
  // Order matters as well as names, since the array form goes by position:
  // [false,true,false,false] means ctrl alone is held. With four booleans, reordering would change
  // the meaning of such input without a type error.
  static constexpr auto fields = std::tuple{field("shift", &M::shift), field("ctrl", &M::ctrl),
                                            field("alt", &M::alt), field("meta", &M::meta)};
};

template <>
struct Record<vistral_entrada::KeyEvent> {
  using E = vistral_entrada::KeyEvent;
  static constexpr std::string_view name = "KeyEvent";
  // A key that produces no text has an empty optional in text, written as null. A field inserted
  // in the middle would shift the later ones in the array form.
  static constexpr auto fields =
      std::tuple{field("key", &E::key), field("text", &E::text), field("modifiers", &E::modifiers),
                 field("state", &E::state), field("repeat", &E::repeat)};
};

template <>
struct Record<vistral_entrada::ImeEvent::Preedit> {
  using P = vistral_entrada::ImeEvent::Preedit;
  static constexpr std::string_view name = "Preedit";
  static constexpr auto fields = std::tuple{field("text", &P::text), field("cursor", &P::cursor)};
};
template <>
struct Codec<vistral_entrada::ImeEvent::Commit>
    : Transparent<&vistral_entrada::ImeEvent::Commit::text> {};
template <>
struct Variants<decltype(vistral_entrada::ImeEvent::value)> {
  using I = vistral_entrada::ImeEvent;
  static constexpr std::string_view name = "ImeEvent";
  static constexpr std::string_view expecting = "enum ImeEvent";
  // Enabled and Disabled have no data, so only their names are needed; Preedit goes through its
  // record and Commit through its bare text, as in {"Commit":"hola"}.
  static constexpr auto alternatives =
      std::tuple{unit_variant<I::Enabled>("Enabled"), struct_variant<I::Preedit>("Preedit"),
                 newtype_variant<I::Commit>("Commit"), unit_variant<I::Disabled>("Disabled")};
};
template <>
struct Codec<vistral_entrada::ImeEvent> : Transparent<&vistral_entrada::ImeEvent::value> {};

template <>
struct Record<vistral_entrada::WheelDelta> {
  using W = vistral_entrada::WheelDelta;
  static constexpr std::string_view name = "WheelDelta";
  // Nothing here says whether the amounts are lines or pixels; that depends on the FuenteRueda,
  // which is not part of this record.
  static constexpr auto fields = std::tuple{field("x", &W::x), field("y", &W::y)};
};

template <>
struct Enum<vistral_entrada::FuenteRueda> {
  static constexpr std::string_view name = "FuenteRueda";
  static constexpr std::string_view expecting = "enum FuenteRueda";
  // The JSON word Raton differs from the enumerator Mouse, so renaming the enumerator leaves the
  // JSON alone, while changing the word breaks the reading of existing data.
  static constexpr auto variants =
      std::array{named("Raton", vistral_entrada::FuenteRueda::Mouse),
                 named("Touchpad", vistral_entrada::FuenteRueda::Touchpad)};
};

// Describes the nested plain enum, because SentidoRueda itself is a struct; the Codec below
// unwraps it, so a value is just "Clasico" or "Natural".
template <>
struct Enum<vistral_entrada::SentidoRueda::Value> {
  static constexpr std::string_view name = "SentidoRueda";
  static constexpr std::string_view expecting = "enum SentidoRueda";
  static constexpr auto variants =
      std::array{named("Clasico", vistral_entrada::SentidoRueda::Classic),
                 named("Natural", vistral_entrada::SentidoRueda::Natural)};
};
template <>
struct Codec<vistral_entrada::SentidoRueda> : Transparent<&vistral_entrada::SentidoRueda::value> {};

template <>
struct Record<vistral_entrada::PoliticaRueda> {
  using P = vistral_entrada::PoliticaRueda;
  static constexpr std::string_view name = "PoliticaRueda";
  // raton_natural is the JSON name of mouse_natural. Natural direction for the mouse only is
  // {"raton_natural":true,"touchpad_natural":false}, or [true,false] as an array.
  static constexpr auto fields = std::tuple{field("raton_natural", &P::mouse_natural),
                                            field("touchpad_natural", &P::touchpad_natural)};
};

}  // namespace plat::json
