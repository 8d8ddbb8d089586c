// Theme ids, accent values and palette slots.
#include "vesk_config/theme.hpp"

#include <gtest/gtest.h>

#include "vesk_config/config.hpp"

namespace {

using vesk_config::Rgb;

// Ids match whatever the case of their ASCII letters, but they are not trimmed, unlike accents and
// slots below. The hyphen is part of the id: "Iriset-Light" is found and "iriset light" is not.
TEST(Theme, CanonicalThemeName) {
  struct Case {
    const char* id;
    std::optional<std::string_view> name;
  };
  const Case cases[] = {
      {"iriset", "Iriset"},      {"IRISET", "Iriset"},
      {"Iriset", "Iriset"},      {"Iriset-Light", "Iriset Light"},
      {"sunset", "Sunset"},      {"DARK", "Dark"},
      {" iriset", std::nullopt}, {"iriset light", std::nullopt},
      {"", std::nullopt},        {"İRISET", std::nullopt},  // only ASCII letters are lowered
  };
  for (const Case& c : cases)
    EXPECT_EQ(vesk_config::canonical_theme_name(c.id), c.name) << c.id;
}

// Outer white space goes first, then the leading # signs, and exactly three or six hex digits must
// remain. In the short form each digit is doubled, so #abc becomes AA, BB, CC.
TEST(Theme, ParseHexRgb) {
  struct Case {
    const char* text;
    std::optional<Rgb> rgb;
  };
  // "# fff" fails because its space is inside once the ends are trimmed. "+12345" has six
  // characters, so a number parser that takes a sign would wrongly let it through.
  const Case cases[] = {
      {"  #fff ", Rgb{255, 255, 255}},
      {"6E8CDC", Rgb{0x6E, 0x8C, 0xDC}},
      {"##6e8cdc", Rgb{0x6E, 0x8C, 0xDC}},
      {"#abc", Rgb{0xAA, 0xBB, 0xCC}},
      {"#000000", Rgb{0, 0, 0}},
      {"\u00A0#123\u3000", Rgb{0x11, 0x22, 0x33}},
      {"#6E8CDC0", std::nullopt},
      {"#12345", std::nullopt},
      {"#", std::nullopt},
      {"", std::nullopt},
      {"#ggg", std::nullopt},
      {"fff#", std::nullopt},
      {"# fff", std::nullopt},
      {"+12345", std::nullopt},
  };
  for (const Case& c : cases)
    EXPECT_EQ(vesk_config::parse_hex_rgb(c.text), c.rgb) << c.text;
}

// Names are trimmed but keep their case, and hex input comes back in one form, six upper-case
// digits after a #. The words default and gradient are valid accents without a single colour, so
// callers must handle an empty result.
TEST(Theme, AccentRgbAndHex) {
  struct Case {
    const char* accent;
    std::optional<std::string> hex;
  };
  const Case cases[] = {
      {" tarvik ", "#E8C97A"},  {"quarnell", "#6E8CDC"},   {"haldrune", "#8FB58C"},
      {"Tarvik", std::nullopt}, {"default", std::nullopt}, {" gradient ", std::nullopt},
      {"#ABC", "#AABBCC"},      {"#0a0b0c", "#0A0B0C"},    {"fabro copia", std::nullopt},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(vesk_config::accent_hex(c.accent), c.hex) << c.accent;
    // Both functions must agree on which accents have a colour.
    EXPECT_EQ(vesk_config::accent_rgb(c.accent).has_value(), c.hex.has_value()) << c.accent;
  }
  EXPECT_EQ(vesk_config::accent_rgb(" tarvik "), (Rgb{0xE8, 0xC9, 0x7A}));
}

TEST(Theme, ValidateAccent) {
  for (const char* ok : {"haldrune", " gradient ", "default", "#123", "123456"})
    EXPECT_TRUE(vesk_config::validate_accent(ok)) << ok;
  // The message is compared in full, so changing the list of accepted names means changing these
  // strings.
  EXPECT_EQ(vesk_config::validate_accent("Gradient").error(),
            "accent inválido: Gradient (usar default|quarnell|tessarim|tarvik|fabro|haldrune|"
            "gradient o un hex #RRGGBB)");
  // An empty accent leaves two spaces in a row, where the rejected text would stand.
  EXPECT_EQ(vesk_config::validate_accent("").error(),
            "accent inválido:  (usar default|quarnell|tessarim|tarvik|fabro|haldrune|gradient o "
            "un hex #RRGGBB)");
  // The message quotes the trimmed text, so neither the spaces nor the newline of the input reach
  // it.
  EXPECT_TRUE(
      vesk_config::validate_accent("  rojo\n").error().starts_with("accent inválido: rojo (usar "));
}

// Slot names are trimmed and then matched whole and with case: bg_row is refused although
// bg_row_hover begins with it.
TEST(Theme, PaletteSlotsAndGradient) {
  EXPECT_TRUE(vesk_config::is_palette_slot(" accent "));
  EXPECT_TRUE(vesk_config::is_palette_slot("bg_row_hover"));
  EXPECT_FALSE(vesk_config::is_palette_slot("Accent"));
  EXPECT_FALSE(vesk_config::is_palette_slot("bg_row"));
  EXPECT_FALSE(vesk_config::is_palette_slot(""));
  EXPECT_TRUE(vesk_config::accent_is_gradient("\tgradient\n"));
  EXPECT_FALSE(vesk_config::accent_is_gradient("Gradient"));

  struct Case {
    const char* accent;
    std::map<std::string, std::string> palette;
    bool follows;
  };
  const Case cases[] = {
      {"gradient", {}, true},
      {" gradient", {{"Accent", "#fff"}}, true},  // another case does not count
      {"gradient", {{"accent", ""}}, false},      // whatever the slot holds
      {"gradient", {{"accent", "#fff"}}, false},
      {"default", {}, false},
  };
  // The gradient is followed when the accent is that word and the palette has no "accent" key.
  // Presence decides, so an empty string in that slot is enough to stop it.
  for (const Case& c : cases) {
    vesk_config::VeskConfig config;
    config.accent = c.accent;
    config.palette = c.palette;
    EXPECT_EQ(vesk_config::sigue_al_gradiente(config), c.follows) << c.accent;
  }
}

TEST(Theme, DefaultsAreColoursAndWords) {
  // The order counts in this comparison: quarnell's colour is first, tarvik's third and haldrune's
  // fifth.
  EXPECT_EQ(vesk_config::default_accents(),
            (std::vector<std::string>{"#6E8CDC", "#B9C9E8", "#E8C97A", "#E89B6E", "#8FB58C"}));
  EXPECT_EQ(vesk_config::default_theme_variant(), "iriset");
  EXPECT_EQ(vesk_config::default_accent(), "gradient");
  EXPECT_EQ(vesk_config::default_lang(), "es-PE");
}

}  // namespace
