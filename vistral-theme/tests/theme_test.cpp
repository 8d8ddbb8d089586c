/*
 * Checks the palettes, the lookups by name and the colour arithmetic of the theme library.
 * Expected colours are written in hex and compared exactly where the code copies or rounds to
 * bytes, and with a tolerance where girar_matiz searches for a value. The hue tests run over every
 * palette from every_palette, so a colour added to a listed theme is covered without further work.
 * PrintTo makes failures readable in 255ths.
 */
#include "vistral_theme/theme.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <ostream>
#include <string>

#include "support/floats.hpp"

namespace vistral_theme {

// GoogleTest finds this by argument-dependent lookup, so it must stay in Color's own namespace and
// outside the unnamed one below.
void PrintTo(const Color& c, std::ostream* os) {
  *os << "(" << c.r * 255.f << ", " << c.g * 255.f << ", " << c.b * 255.f << ", " << c.a * 255.f
      << ")/255";
}

namespace {

// Divides in the same way as the palette table does, so equal bytes give equal floats and
// EXPECT_EQ can be exact.
Color hex(std::uint32_t rgb, std::uint32_t alpha = 0xFF) {
  return {static_cast<float>(rgb >> 16 & 0xFF) / 255.f, static_cast<float>(rgb >> 8 & 0xFF) / 255.f,
          static_cast<float>(rgb & 0xFF) / 255.f, static_cast<float>(alpha) / 255.f};
}

// Theme::all leaves out the further palettes, so they are fetched by name; value() throws if one
// of the names stops being found.
std::vector<Theme> every_palette() {
  std::vector<Theme> out;
  for (const Theme& t : Theme::all())
    out.push_back(t);
  for (const char* name : {"Print", "Classic Blue", "Silver", "Frost", "Teal", "Slate"})
    out.push_back(Theme::by_name(name).value());
  return out;
}

// The library's own version sits in an unnamed namespace and cannot be called from here.
float lineal(float x) {
  return x <= 0.04045f ? x / 12.92f : std::pow((x + 0.055f) / 1.055f, 2.4f);
}
float luminance(const Color& c) {
  return 0.2126f * lineal(c.r) + 0.7152f * lineal(c.g) + 0.0722f * lineal(c.b);
}

TEST(Theme, DarkIsTheDefaultWithTheColoursTheWidgetsAreDrawnWith) {
  const Theme dark = Theme::default_();
  EXPECT_EQ(dark.name, "Dark");
  // The list the widgets take their palettes from, slot 0 first.
  const std::uint32_t widgets[16] = {0x0E1016, 0x161A24, 0x12161E, 0x10141C, 0x141A26, 0x242A38,
                                     0x364056, 0x3A4E80, 0x242C3C, 0xD6DEE8, 0x8C98AA, 0x5F697A,
                                     0xDC6E6E, 0x2E3646, 0x6E8CDC, 0x6E8CDC};
  // Reads through kSlots, so this pins the order of the slots as well as their colours.
  for (std::size_t i = 0; i < 16; ++i)
    EXPECT_EQ(dark.*Theme::kSlots[i], hex(widgets[i])) << "slot " << i;
}

TEST(Theme, BuiltInThemesInOrderWithTheFocusBorderInTheAccentColour) {
  std::vector<std::string> names;
  for (const Theme& t : Theme::all()) {
    names.emplace_back(t.name);
    EXPECT_EQ(t.border_focus, t.accent) << t.name;
    // Holds for the themes of Theme::all only; Silver, reached by name, has a translucent slot.
    for (Color Theme::*slot : Theme::kSlots)
      EXPECT_EQ((t.*slot).a, 1.f) << t.name;
  }
  EXPECT_EQ(names, (std::vector<std::string>{"Iriset", "Iriset Light", "Ombrel", "Dark", "Light",
                                             "Aurora", "Sunset"}));
}

// A change of case, a space at either end or a doubled space inside must each find nothing.
TEST(Theme, ByNameComparesWholeNamesByteForByte) {
  struct Case {
    const char* name;
    std::optional<Color> bg_panel_alt;  // none: no theme
  };
  const Case cases[] = {
      {"Dark", hex(0x12161E)},
      {"Sunset", hex(0x1C1212)},
      {"Print", hex(0xF6F6F6)},
      {"Classic Blue", hex(0x3C64BE)},
      {"Silver", hex(0xF2F2F5, 0xEB)},  // the one translucent colour
      {"Slate", hex(0x788296)},
      {"dark", std::nullopt},
      {"Dark ", std::nullopt},
      {" Dark", std::nullopt},
      {"", std::nullopt},
      {"Classic  Blue", std::nullopt},
  };
  for (const Case& c : cases) {
    const std::optional<Theme> t = Theme::by_name(c.name);
    // Stops the test on a mismatch, so that past the next line both optionals are known to hold a
    // value.
    ASSERT_EQ(t.has_value(), c.bg_panel_alt.has_value()) << '"' << c.name << '"';
    if (!t) continue;
    EXPECT_EQ(t->name, c.name);
    EXPECT_EQ(t->bg_panel_alt, *c.bg_panel_alt) << c.name;
  }
  EXPECT_EQ(Theme::by_name("Classic Blue")->accent, hex(0x245EDC));
  EXPECT_EQ(Theme::by_name("Classic Blue")->border_focus, hex(0x316AC5));
}

// Sunset is last and wraps round. Print and Slate are real themes but outside the cycle, so they
// lead to Iriset just as an unknown name does.
TEST(Theme, NextAfterCyclesTheBuiltInThemesAndStartsOverForAnyOtherName) {
  const std::pair<const char*, const char*> cases[] = {
      {"Iriset", "Iriset Light"}, {"Dark", "Light"}, {"Sunset", "Iriset"}, {"Print", "Iriset"},
      {"dark", "Iriset"},         {"", "Iriset"},    {"Aurora", "Sunset"}, {"Slate", "Iriset"},
  };
  for (const auto& [from, want] : cases)
    EXPECT_EQ(Theme::next_after(from).name, want) << from;
}

// Iriset's red shows the rounding: 0x0d is 13, half of it is 6.5, and that gives 0x07. For Iriset
// Light, 255 * 0.93 = 237.15 gives 0xed.
TEST(Theme, SunkenHalvesADarkBackgroundAndDarkensALightOneBySevenPercent) {
  const std::pair<const char*, std::uint32_t> cases[] = {
      {"Dark", 0x07080B},
      {"Light", 0xE3E5E9},
      {"Iriset", 0x070708},
      {"Iriset Light", 0xEDEBE6},
  };
  for (const auto& [name, want] : cases)
    EXPECT_EQ(Theme::by_name(name)->sunken(), hex(want)) << name;
}

TEST(GirarMatiz, TurnsTheHueAndKeepsTheLuminance) {
  struct Case {
    const char* what;
    Color in;
    float degrees;
    Color want;  // in 255ths
  };
  // 0xdc6e6e has hue 0 and saturation 110 / 220 = 0.5. At 120 degrees the result keeps that ratio,
  // 80.1 to 160.2, with a lower value because green is brighter to the eye.
  const Case cases[] = {
      {"red to green", hex(0xDC6E6E), 120.f, {80.1f, 160.2f, 80.1f, 255.f}},
      // Blue at the red's luminance needs full value and less saturation.
      {"red to blue, desaturated", hex(0xDC6E6E), -120.f, {128.7f, 128.7f, 255.f, 255.f}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const Color out = girar_matiz(c.in, c.degrees);
    EXPECT_NEAR(out.r * 255.f, c.want.r, 0.1f);
    EXPECT_NEAR(out.g * 255.f, c.want.g, 0.1f);
    EXPECT_NEAR(out.b * 255.f, c.want.b, 0.1f);
    EXPECT_EQ(out.a, 1.f);
  }
  EXPECT_EQ(girar_matiz(hex(0x6E8CDC, 0x80), 45.f).a, hex(0, 0x80).a) << "alpha is kept";

  for (const Theme& t : every_palette())
    for (Color Theme::*slot : Theme::kSlots)
      for (float degrees : {17.f, 90.f, 200.f, -45.f, 1000.f}) {
        // The angles include a negative one and one past a full turn: 1000 acts as 1000 - 720 =
        // 280.
        const Color in = t.*slot;
        EXPECT_NEAR(luminance(girar_matiz(in, degrees)), luminance(in), 1e-5f)
            << t.name << " by " << degrees;
      }
}

// The comparison is exact because girar_matiz returns its input here before using the angle, which
// is why NaN and infinity are harmless.
TEST(GirarMatiz, GreysAndBlackComeBackExactly) {
  const Color cases[] = {
      hex(0x808080),         hex(0x000000),
      hex(0xFFFFFF),         {0.5f, 0.505f, 0.5f, 1.f},  // saturation just under 0.02
      {0.f, 0.f, 0.f, 0.3f},
  };
  for (const Color& c : cases)
    for (float degrees : {0.f, 90.f, -200.f, korin_test::kNaN, korin_test::kInf})
      EXPECT_EQ(girar_matiz(c, degrees), c) << degrees;
}

TEST(Girado, ByAWholeTurnGivesTheColoursBackAndNeverTouchesTheRedOrTheName) {
  for (const Theme& t : every_palette()) {
    // The bisections run anyway. A whole turn also rounds 360 + hue to a float, which keeps the
    // hue about a quarter as precisely as the hue alone: up to 1.25e-6 off (Classic Blue's
    // accent), so it gets twice the tolerance.
    for (auto [degrees, tolerance] : {std::pair{0.f, 1e-6f}, std::pair{360.f, 2e-6f}}) {
      const Theme same = t.girado(degrees);
      for (Color Theme::*slot : Theme::kSlots) {
        EXPECT_NEAR((same.*slot).r, (t.*slot).r, tolerance) << t.name << " by " << degrees;
        EXPECT_NEAR((same.*slot).g, (t.*slot).g, tolerance) << t.name << " by " << degrees;
        EXPECT_NEAR((same.*slot).b, (t.*slot).b, tolerance) << t.name << " by " << degrees;
        EXPECT_EQ((same.*slot).a, (t.*slot).a) << t.name;
      }
    }
    // A NaN or infinite angle may leave NaN in the turned channels, so only what must survive any
    // angle is compared: the name, the destructive colour and each slot's alpha.
    for (float degrees :
         {37.f, -90.f, 400.f, korin_test::kNaN, korin_test::kInf, -korin_test::kInf}) {
      const Theme turned = t.girado(degrees);
      EXPECT_EQ(turned.name, t.name);
      EXPECT_EQ(turned.fg_destructive, t.fg_destructive);
      for (Color Theme::*slot : Theme::kSlots)
        EXPECT_EQ((turned.*slot).a, (t.*slot).a);
    }
  }
  const Theme dark = Theme::default_();
  // Guards against a girado that passes everything above by changing nothing.
  EXPECT_NE(dark.girado(90.f).accent, dark.accent);
}

}  // namespace
}  // namespace vistral_theme
