/*
 * Sets environment variables to chosen texts and checks what the switch readers make of them. A
 * test installs an environment, then calls a reader and compares its answer with the one the table
 * row expects. The installing has to come first for each row, because some readers keep their
 * first answer until another environment is installed, which the last test checks. The installed
 * environment outlives a test, so the fixture swaps in an empty one at the end.
 */
#include "vistral_ui/switches.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <map>
#include <optional>
#include <string>

#include "plat/sys/env.hpp"

namespace vistral_ui::switches {
namespace {

// The bytes 0xFF and 0xFE never occur in well-formed UTF-8, so a reader that asks for text has to
// reject this value.
constexpr const char* kNoUtf8 = "\xff\xfe";

// A fresh process as far as the switches know: this environment, nothing read yet.
void entorno(std::optional<std::string> name, std::string value = "") {
  std::map<std::string, std::string, std::less<>> vars;
  // Without a name the map stays empty and every variable reads as unset. A name with the default
  // value gives a variable that is present but empty, which the tables treat as a different case.
  if (name) vars.emplace(*name, std::move(value));
  // Installing has to make the switches that are read once read again; otherwise every later row
  // of a table would still get the first row's answer.
  usar_entorno(plat::sys::Env::of(std::move(vars)));
}

class Switches : public ::testing::Test {
 protected:
  // Runs even when a fatal assertion ends the test body early, so the next test does not start
  // from a leftover variable.
  void TearDown() override { entorno(std::nullopt); }
};

// Three outcomes: off (nullopt), the default, or the number given. Off is decided on the text
// itself, so "0" is off while "00" goes on to parse as 0 and gets the default 60. A result of 0 or
// 1 and a failed parse also give the default; 2 is the smallest number used as it stands.
TEST_F(Switches, PeriodRule) {
  struct Caso {
    const char* name;
    std::optional<std::string> value;
    std::optional<std::uint64_t> want;
  };
  const Caso casos[] = {
      {"unset is off", std::nullopt, std::nullopt},
      {"empty is off", "", std::nullopt},
      {"exactly 0 is off", "0", std::nullopt},
      {"not UTF-8 is off", kNoUtf8, std::nullopt},
      {"00 parses to 0: the default", "00", 60},
      {"1 is the default", "1", 60},
      {"2 is used", "2", 2},
      {"a plus sign is allowed", "+30", 30},
      {"a leading blank fails: the default", " 30", 60},
      {"a trailing blank fails", "30 ", 60},
      {"negative fails", "-30", 60},
      {"letters fail", "abc", 60},
      {"two signs fail", "++30", 60},
      {"a lone sign fails", "+", 60},
      {"largest value", "18446744073709551615", 18446744073709551615u},
      {"overflow fails", "18446744073709551616", 60},
  };
  for (const Caso& c : casos) {
    if (c.value)
      entorno("VISTRAL_PERF", *c.value);
    else
      entorno(std::nullopt);
    EXPECT_EQ(perf_interval(), c.want) << c.name;
  }
  // Same rule, its own default.
  entorno("VISTRAL_BOUNDARY_HINT", "x");
  // "x" does not parse, so the hint falls back to 120 where the perf interval would fall back to
  // 60.
  EXPECT_EQ(boundary_hint(), 120u);
  entorno("VISTRAL_BOUNDARY_HINT", "5");
  EXPECT_EQ(boundary_hint(), 5u);
}

// Unlike the period rule there is no off result: unset, empty and unparsable texts all give 100,
// while 0 and negative numbers come back unchanged for the caller to treat as off.
TEST_F(Switches, ThresholdRule) {
  struct Caso {
    const char* name;
    std::optional<std::string> value;
    double want;  // NaN: expect NaN
  };
  const Caso casos[] = {
      {"unset", std::nullopt, 100.0},
      {"empty", "", 100.0},
      {"not UTF-8", kNoUtf8, 100.0},
      {"plain", "50", 50.0},
      {"a trailing blank is not trimmed", "50 ", 100.0},
      {"a leading blank is not trimmed", " 50", 100.0},
      {"exponent", "1e3", 1000.0},
      {"fraction", "2.5", 2.5},
      {"leading point", ".5", 0.5},
      {"plus sign", "+7", 7.0},
      {"zero switches off", "0", 0.0},
      {"negative switches off", "-3", -3.0},
      {"hexadecimal is not a float", "0x10", 100.0},
      {"letters", "abc", 100.0},
      {"infinity word", "infinity", INFINITY},
      {"inf word in capitals", "INF", INFINITY},
      {"NaN word", "NaN", NAN},
      {"NaN with a payload is not a float", "nan(1)", 100.0},
      {"two signs", "+-5", 100.0},
      {"too large reads as infinity", "1e400", INFINITY},
  };
  for (const Caso& c : casos) {
    if (c.value)
      entorno("VISTRAL_UI_SLOW_MS", *c.value);
    else
      entorno(std::nullopt);
    // NaN is not equal to itself, so EXPECT_EQ would fail even on the right answer.
    if (std::isnan(c.want)) {
      EXPECT_TRUE(std::isnan(umbral_ms())) << c.name;
    } else {
      EXPECT_EQ(umbral_ms(), c.want) << c.name;
    }
  }
  entorno(std::nullopt);
  // The view threshold has a default of its own, not the 100 of umbral_ms, and the comparison is
  // exact.
  EXPECT_EQ(umbral_view_ms(), 16.666666666666668);
}

// The rules differ in what counts as off: vsync only for exactly 0, no or off, the debug key for
// unset, 0 or bad UTF-8, the click diagnostic for unset or bad UTF-8. Timing asks only whether the
// variable is there, so even bad UTF-8 turns it on.
TEST_F(Switches, FlagRules) {
  struct Caso {
    const char* name;
    const char* var;
    std::optional<std::string> value;
    bool want;
  };
  const std::map<std::string, std::function<bool()>> leer = {
      {"VISTRAL_VSYNC_FRAMES", vsync_frames},
      {"VISTRAL_FRAME_CALLBACK", frame_callback},
      {"VISTRAL_DEBUG_KEY", debug_key},
      {"ORVENA_CLICK_DIAG", click_diag},
      {"VISTRAL_DEBUG_OVER", debug_over},
      {"VISTRAL_OVER_NOCACHE", over_nocache},
      {"VISTRAL_OVER_FULLFRAME", over_fullframe},
      {"VISTRAL_OVER_OFF", over_off},
      {"VISTRAL_SKIP", skip},
      {"VISTRAL_TIMING", timing},
  };
  const Caso casos[] = {
      {"vsync on when unset", "VISTRAL_VSYNC_FRAMES", std::nullopt, true},
      {"vsync off for 0", "VISTRAL_VSYNC_FRAMES", "0", false},
      {"vsync off for no", "VISTRAL_VSYNC_FRAMES", "no", false},
      {"vsync off for off", "VISTRAL_VSYNC_FRAMES", "off", false},
      {"vsync: OFF is not off", "VISTRAL_VSYNC_FRAMES", "OFF", true},
      {"vsync: no with a blank is not off", "VISTRAL_VSYNC_FRAMES", "no ", true},
      {"vsync on when empty", "VISTRAL_VSYNC_FRAMES", "", true},
      {"vsync on when not UTF-8", "VISTRAL_VSYNC_FRAMES", kNoUtf8, true},
      {"frame callback off for off", "VISTRAL_FRAME_CALLBACK", "off", false},
      {"debug key off when unset", "VISTRAL_DEBUG_KEY", std::nullopt, false},
      {"debug key on when empty", "VISTRAL_DEBUG_KEY", "", true},
      {"debug key off for 0", "VISTRAL_DEBUG_KEY", "0", false},
      {"debug key on for 00", "VISTRAL_DEBUG_KEY", "00", true},
      {"debug key off when not UTF-8", "VISTRAL_DEBUG_KEY", kNoUtf8, false},
      {"click diag on for 0", "ORVENA_CLICK_DIAG", "0", true},
      {"click diag on when empty", "ORVENA_CLICK_DIAG", "", true},
      {"click diag off when not UTF-8", "ORVENA_CLICK_DIAG", kNoUtf8, false},
      {"over off on for any value", "VISTRAL_OVER_OFF", "no", true},
      {"skip off when unset", "VISTRAL_SKIP", std::nullopt, false},
      {"timing on when present", "VISTRAL_TIMING", "", true},
      {"timing on even when not UTF-8", "VISTRAL_TIMING", kNoUtf8, true},
      {"timing off when unset", "VISTRAL_TIMING", std::nullopt, false},
  };
  for (const Caso& c : casos) {
    if (c.value)
      entorno(c.var, *c.value);
    else
      entorno(std::nullopt);
    // The row's variable name both sets the environment and picks the reader. A name that is not
    // in the map makes at() throw, so a misspelt row fails instead of passing unnoticed.
    EXPECT_EQ(leer.at(c.var)(), c.want) << c.name;
  }
}

// The variable is a colon-separated list. Each entry is trimmed, then compared whole and without
// regard to case: "KDE:  VELMARO  " yields VELMARO and matches, while "velmaro2" and "vel maro" do
// not.
TEST_F(Switches, DesktopSessionEntries) {
  struct Caso {
    std::optional<std::string> value;
    bool want;
  };
  const Caso casos[] = {
      {std::nullopt, false},
      {"velmaro", true},
      {"GNOME: Velmaro", true},
      {"KDE:  VELMARO  ", true},
      {"velmaro\t:GNOME", true},
      {"\xE2\x80\x83velmaro", true},  // an em space trims like a blank
      {"GNOME:velmaro-x", false},
      {"GNOME:xvelmaro", false},
      {"velmaro2", false},
      {"vel maro", false},
      {"", false},
      {":", false},
      {std::string("velmaro") + kNoUtf8, false},
  };
  for (const Caso& c : casos) {
    if (c.value)
      entorno("XDG_CURRENT_DESKTOP", *c.value);
    else
      entorno(std::nullopt);
    EXPECT_EQ(sesion_aplica_rueda(), c.want) << (c.value ? *c.value : "<unset>");
  }
}

TEST_F(Switches, OnceReadValuesKeepTheirFirstReadingButTimingFollows) {
  std::map<std::string, std::string, std::less<>> vars = {{"VISTRAL_PERF", "30"}};
  // The installed reader stays in use until TearDown, after this function's locals are gone. The
  // lambda's own shared_ptr copy keeps the map alive until then.
  auto shared = std::make_shared<std::map<std::string, std::string, std::less<>>>(vars);
  usar_entorno(plat::sys::Env([shared](std::string_view n) -> std::optional<std::string> {
    // The map's std::less<> comparator lets find take the string_view without building a
    // std::string.
    auto it = shared->find(n);
    return it == shared->end() ? std::nullopt : std::optional(it->second);
  }));
  EXPECT_EQ(perf_interval(), 30u);
  EXPECT_FALSE(timing());
  (*shared)["VISTRAL_PERF"] = "40";
  (*shared)["VISTRAL_TIMING"] = "1";
  // The map now says 40, but no new environment was installed, so the first reading of 30 stands.
  // Timing looks the variable up at each call and sees the change.
  EXPECT_EQ(perf_interval(), 30u);
  EXPECT_TRUE(timing());
}

}  // namespace
}  // namespace vistral_ui::switches
