// The input types as JSON: what they look like written, that they read back equal, and what a
// refused text says it expected.
#include "vistral_entrada/json.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using namespace vistral_entrada;
namespace json = plat::json;

// Checks one value in both directions: its compact text must match exactly, and both the compact
// and the default layout must parse back to an equal value. It returns void because the ASSERT
// macros need that.
template <class T>
void ida_y_vuelta(const T& value, std::string_view compact) {
  const std::string text = json::to_text(value, json::Layout::Compact);
  EXPECT_EQ(text, compact);
  auto back = json::from_text<T>(text);
  // Stops before the dereference below when parsing failed. It leaves only this helper, so the
  // calling test goes on with its next value.
  ASSERT_TRUE(back.has_value()) << text << ": " << to_string(back.error());
  EXPECT_TRUE(*back == value) << text;
  // Pretty text reads back the same.
  auto pretty = json::from_text<T>(json::to_text(value));
  ASSERT_TRUE(pretty.has_value()) << text;
  EXPECT_TRUE(*pretty == value) << text;
}

TEST(JsonEntrada, RoundTrips) {
  ida_y_vuelta(KeyEvent{.key = Key::character("ñ"),
                        .text = "ñ",
                        .modifiers = {.shift = true, .meta = true},
                        .state = KeyState::Pressed,
                        .repeat = true},
               R"({"key":{"Character":"ñ"},"text":"ñ","modifiers":{"shift":true,"ctrl":false,)"
               R"("alt":false,"meta":true},"state":"Pressed","repeat":true})");
  // Fields left unset are still written: text becomes null, and each modifier and repeat appear as
  // false.
  ida_y_vuelta(KeyEvent{.key = Key::named(NamedKey::F12), .state = KeyState::Released},
               R"({"key":{"Named":"F12"},"text":null,"modifiers":{"shift":false,"ctrl":false,)"
               R"("alt":false,"meta":false},"state":"Released","repeat":false})");
  ida_y_vuelta(Key::named(NamedKey::Other), R"({"Named":"Other"})");
  // An alternative without data is written as a bare string, while one with data becomes an object
  // with a single key.
  ida_y_vuelta(ImeEvent{ImeEvent::Enabled{}}, R"("Enabled")");
  // The cursor pair becomes a two-element array. In UTF-8 the ñ takes two bytes, so 1 and 3 are
  // the byte offsets on either side of it.
  ida_y_vuelta(ImeEvent{ImeEvent::Preedit{"año", std::pair<std::size_t, std::size_t>{1, 3}}},
               R"({"Preedit":{"text":"año","cursor":[1,3]}})");
  ida_y_vuelta(ImeEvent{ImeEvent::Preedit{"x", std::nullopt}},
               R"({"Preedit":{"text":"x","cursor":null}})");
  // The value holds real quotes and a real line break; the raw string on the expected side holds
  // their backslash escapes.
  ida_y_vuelta(ImeEvent{ImeEvent::Commit{"\"hola\"\n"}}, R"({"Commit":"\"hola\"\n"})");
  ida_y_vuelta(ImeEvent{ImeEvent::Disabled{}}, R"("Disabled")");
  // Whole floats keep a fraction digit, so -3 is written as -3.0. Both numbers are exact in
  // binary, which keeps the text comparison stable.
  ida_y_vuelta(WheelDelta{0.5f, -3.f}, R"({"x":0.5,"y":-3.0})");
  ida_y_vuelta(FuenteRueda::Touchpad, R"("Touchpad")");
  ida_y_vuelta(SentidoRueda{SentidoRueda::Natural}, R"("Natural")");
  // The key is raton_natural although the member is mouse_natural; renaming either one must leave
  // the written key as it is here.
  ida_y_vuelta(PoliticaRueda{.mouse_natural = true},
               R"({"raton_natural":true,"touchpad_natural":false})");
}

TEST(JsonEntrada, EveryNamedKeyByItsName) {
  // Relies on the enumerators running from 0 without gaps and on Other being the last; a key added
  // after Other would not be visited.
  for (int i = 0; i <= static_cast<int>(NamedKey::Other); ++i) {
    const auto k = static_cast<NamedKey>(i);
    const std::string text = json::to_text(k, json::Layout::Compact);
    EXPECT_NE(text, "null") << i;
    // A refused text also fails here, since an expected holding an error never equals a value. Two
    // keys written alike could not both pass.
    EXPECT_EQ(json::from_text<NamedKey>(text), k) << text;
  }
  // The loop would not notice two names swapped in both writing and reading, so these literals pin
  // the spelling of two keys.
  EXPECT_EQ(json::to_text(NamedKey::ArrowLeft, json::Layout::Compact), R"("ArrowLeft")");
  EXPECT_EQ(json::to_text(NamedKey::F1, json::Layout::Compact), R"("F1")");
}

// Covers input that parses although the writer produces another form. The array fills shift, ctrl,
// alt and meta in that order, so its second and fourth entries set ctrl and meta.
TEST(JsonEntrada, OtherFormsThatRead) {
  // Records in field order, unit variants as one-key objects, unknown keys skipped.
  EXPECT_EQ(json::from_text<Modifiers>("[false, true, false, true]"),
            (Modifiers{.ctrl = true, .meta = true}));
  EXPECT_EQ(json::from_text<ImeEvent>(R"({"Disabled": null})"), ImeEvent{ImeEvent::Disabled{}});
  EXPECT_EQ(json::from_text<KeyState>(R"({"Released": null})"), KeyState::Released);
  // Three allowances at once: fields out of order, integers where floats are stored, and an extra
  // key z that is ignored.
  EXPECT_EQ(json::from_text<WheelDelta>(R"({"y": 2, "x": 1, "z": 0})"), (WheelDelta{1.f, 2.f}));
}

// Returns the error text for a refused input. An input that parses yields "accepted", which
// matches no expected message, so the row fails without reading an absent error.
template <class T>
std::string rechazo(std::string_view text) {
  auto r = json::from_text<T>(text);
  if (r.has_value()) return "accepted";
  return to_string(r.error());
}

// The messages are compared whole, position included. A value of the wrong type is reported at its
// first character, an unknown variant at its name, and a missing field or short array at the
// closing bracket: "[true]" ends at column 6.
TEST(JsonEntrada, RefusedTextsNameWhatWasExpected) {
  struct Caso {
    std::string dice;
    std::string esperado;
  };
  // These 53 characters follow a 47-character prefix; with the 9 of ,"state": after them, the bad
  // value 2 lands on column 110. Changing this text moves that column.
  const std::string mods = R"({"shift":false,"ctrl":false,"alt":false,"meta":false})";
  // The parsing happens while this list is built; the loop below only compares strings.
  const std::vector<Caso> casos = {
      {rechazo<KeyEvent>(R"({"key":{"Named":"Tab"},"text":null,"modifiers":)" + mods +
                         R"(,"state":2,"repeat":false})"),
       "invalid type: integer `2`, expected enum KeyState at line 1 column 110"},
      {rechazo<KeyState>("true"),
       "invalid type: boolean `true`, expected enum KeyState at line 1 column 1"},
      {rechazo<KeyState>(R"("Held")"),
       "unknown variant `Held`, expected `Pressed` or `Released` at line 1 column 1"},
      {rechazo<Key>("5"), "invalid type: integer `5`, expected enum Key at line 1 column 1"},
      {rechazo<Key>(R"(["Named", "Tab"])"),
       "invalid type: sequence, expected enum Key at line 1 column 1"},
      {rechazo<Key>(R"({"Name": "Tab"})"),
       "unknown variant `Name`, expected `Named` or `Character` at line 1 column 2"},
      {rechazo<Key>(R"({"Named": 3})"),
       "invalid type: integer `3`, expected enum NamedKey at line 1 column 11"},
      {rechazo<Key>(R"({"Named": "Super"})"),
       "unknown variant `Super`, expected one of `Enter`, `Escape`, `Backspace`, `Tab`, `Space`, "
       "`Delete`, `Insert`, `Home`, `End`, `PageUp`, `PageDown`, `ArrowUp`, `ArrowDown`, "
       "`ArrowLeft`, `ArrowRight`, `Shift`, `Control`, `Alt`, `Meta`, `CapsLock`, `F1`, `F2`, "
       "`F3`, `F4`, `F5`, `F6`, `F7`, `F8`, `F9`, `F10`, `F11`, `F12`, `Other` at line 1 column "
       "11"},
      {rechazo<Key>(R"({"Character": null})"),
       "invalid type: null, expected a string at line 1 column 15"},
      {rechazo<NamedKey>("13"),
       "invalid type: integer `13`, expected enum NamedKey at line 1 column 1"},
      {rechazo<Modifiers>(R"("shift")"),
       "invalid type: string \"shift\", expected struct Modifiers at line 1 column 1"},
      {rechazo<Modifiers>(R"({"shift":false,"ctrl":false,"alt":false})"),
       "missing field `meta` at line 1 column 40"},
      {rechazo<Modifiers>("[true]"),
       "invalid length 1, expected struct Modifiers with 4 elements at line 1 column 6"},
      {rechazo<KeyEvent>("null"),
       "invalid type: null, expected struct KeyEvent at line 1 column 1"},
      {rechazo<KeyEvent>("[]"),
       "invalid length 0, expected struct KeyEvent with 5 elements at line 1 column 2"},
      {rechazo<ImeEvent>("0"),
       "invalid type: integer `0`, expected enum ImeEvent at line 1 column 1"},
      {rechazo<ImeEvent>(R"({"Preedit": "abc"})"),
       "invalid type: string \"abc\", expected struct variant ImeEvent::Preedit at line 1 column "
       "13"},
      {rechazo<ImeEvent>(R"("Preedit")"),
       "invalid type: unit variant, expected struct variant at line 1 column 1"},
      {rechazo<ImeEvent>(R"({"Preedit": {"text": "a", "cursor": [1]}})"),
       "invalid length 1, expected a tuple of size 2 at line 1 column 39"},
      {rechazo<WheelDelta>("[1]"),
       "invalid length 1, expected struct WheelDelta with 2 elements at line 1 column 3"},
      {rechazo<WheelDelta>("1.5"),
       "invalid type: floating point `1.5`, expected struct WheelDelta at line 1 column 1"},
      {rechazo<FuenteRueda>("1"),
       "invalid type: integer `1`, expected enum FuenteRueda at line 1 column 1"},
      {rechazo<FuenteRueda>(R"("Mouse")"),
       "unknown variant `Mouse`, expected `Raton` or `Touchpad` at line 1 column 1"},
      {rechazo<SentidoRueda>("null"),
       "invalid type: null, expected enum SentidoRueda at line 1 column 1"},
      {rechazo<SentidoRueda>(R"("clasico")"),
       "unknown variant `clasico`, expected `Clasico` or `Natural` at line 1 column 1"},
      {rechazo<PoliticaRueda>("false"),
       "invalid type: boolean `false`, expected struct PoliticaRueda at line 1 column 1"},
  };
  // EXPECT lets the remaining rows run after a mismatch, and the printed message is enough to
  // identify the row.
  for (const Caso& c : casos)
    EXPECT_EQ(c.dice, c.esperado);
}

}  // namespace
