// The configuration record: its default value, its values when keys are missing, reading by both
// routes, what it writes, and the module switches.
#include "vesk_config/config.hpp"

#include <gtest/gtest.h>

#include "reading.hpp"

namespace {

using vesk_config::VeskConfig;
using vesk_config_test::check_readings;
using vesk_config_test::expect_round_trip;
using vesk_config_test::Row;
using vesk_config_test::written;

// What a JSON value without any key reads as: the default but for three places.
VeskConfig all_missing() {
  // Starts from the default record, so a key absent from the input is expected to keep its
  // default; only the three fields blanked below are expected to read as empty text instead.
  VeskConfig c;
  c.wallpaper_kind = "";
  c.wallpaper_procedural = "";
  c.ai.llm.backend = "";
  return c;
}

// `edit` is a plain function pointer, so only lambdas without captures convert to it; a row's
// expected record is built afresh from all_missing and shares nothing with the other rows.
VeskConfig missing_but(void (*edit)(VeskConfig&)) {
  VeskConfig c = all_missing();
  edit(c);
  return c;
}

// The default record's values in declaration order, then `extra` more.
std::string record_positional(std::size_t extra) {
  // A positional reading pairs values with fields by place, so the order must come from
  // plat::json::to_value. vesk_config::to_value sorts its members by key and would put values
  // under the wrong fields.
  plat::json::Value fields = plat::json::to_value(VeskConfig{});  // declaration order
  plat::json::Array values;
  // Keys are dropped and the values moved out, so `fields` must not be read after this loop.
  for (auto& m : fields.object()->members())
    values.push_back(std::move(m.value));
  // With `extra` at 0 the array holds the record's 30 values and must be accepted; with 1 it holds
  // 31 and the last has no field to go to.
  for (std::size_t i = 0; i < extra; ++i)
    values.push_back(plat::json::Value{""});
  return plat::json::to_text(plat::json::Value{std::move(values)}, plat::json::Layout::Compact);
}

TEST(VeskConfigRecord, Readings) {
  const Row<VeskConfig> rows[] = {
      {"empty object", "{}", all_missing()},
      {"empty array", "[]", all_missing()},
      {"one key", R"({"wallpaper_kind": "x"})",
       missing_but([](VeskConfig& c) { c.wallpaper_kind = "x"; })},
      {"a key in another case is ignored", R"({"Lang": "en-US"})", all_missing()},
      {"unknown keys of any value", R"({"x": {"y": [1, {}]}, "n": null, "a": [[]]})",
       all_missing()},
      {"an empty accents list stays empty", R"({"accents": []})",
       missing_but([](VeskConfig& c) { c.accents.clear(); })},
      {"modules read alone", R"({"modules": {"x": false}})", missing_but([](VeskConfig& c) {
         // Reading a text alone replaces the map: the six default modules are gone and only `x`
         // stays. Joining them to the defaults is the work of the layer merge, which
         // files_test.cpp checks.
         c.modules = {{"x", false}};
       })},
      {"0 drift hours", R"({"theme_drift_hours": 0})",
       missing_but([](VeskConfig& c) { c.theme_drift_hours = 0; })},
      {"largest opacity", R"({"tenvo_opacidad": 255})",
       missing_but([](VeskConfig& c) { c.tenvo_opacidad = 255; })},
      {"opacity past 8 bits", R"({"tenvo_opacidad": 256})", std::nullopt, "expected u8"},
      {"negative opacity", R"({"tenvo_opacidad": -1})", std::nullopt, "expected u8"},
      {"null text", R"({"lang": null})", std::nullopt, "invalid type: null"},
      {"a flag as text", R"({"theme_drift": "true"})", std::nullopt, "expected a boolean"},
      {"hours as a float", R"({"theme_drift_hours": 24.0})", std::nullopt, "expected u32"},
      {"a section failing fails the record", R"({"entrada": {"rueda_raton": null}})", std::nullopt,
       "invalid type: null"},
      {"a number for the record", "7", std::nullopt, "expected struct VeskConfig"},
      {"three positional", R"(["dark", false, 12])", missing_but([](VeskConfig& c) {
         // The three values fill the first three declared fields; the other 27 count as missing,
         // so the blanked texts of all_missing apply here too.
         c.theme_variant = "dark";
         c.theme_drift = false;
         c.theme_drift_hours = 12;
       })},
      {"thirty positional", record_positional(0), VeskConfig{}},
      {"thirty-one positional", record_positional(1), std::nullopt, "trailing characters"},
      {"repeated accent",
       R"({"accent": "a", "accent": "b"})",
       missing_but([](VeskConfig& c) { c.accent = "b"; }),
       {},
       "accent"},
  };
  check_readings<VeskConfig>(rows);
}

TEST(VeskConfigRecord, DefaultWritesThirtyMembersInByteOrder) {
  const plat::json::Value v = vesk_config::to_value(VeskConfig{});
  const auto& members = v.object()->members();
  ASSERT_EQ(members.size(), 30u);
  EXPECT_EQ(members.front().key, "accent");
  EXPECT_EQ(members.back().key, "wallpaper_provider");
  EXPECT_TRUE(std::is_sorted(members.begin(), members.end(),
                             [](const auto& a, const auto& b) { return a.key < b.key; }));
  // Empty text and empty maps are still written as members; to_value writes the whole record, and
  // leaving out what equals the defaults happens on saving.
  EXPECT_EQ(*v.object()->find("recording_fake_time"), plat::json::Value{""});
  EXPECT_EQ(*v.object()->find("palette"), plat::json::Value{plat::json::Object{}});
  const std::string text = written(VeskConfig{});
  // An underscore (0x5F) sorts before `s` (0x73), so accent_gradient_intensity comes ahead of
  // accents; at the other end `proc` sorts before `prov`.
  EXPECT_TRUE(
      text.starts_with("{\n  \"accent\": \"gradient\",\n  \"accent_gradient_intensity\": 50,"));
  EXPECT_TRUE(text.ends_with(
      "\n  \"wallpaper_procedural\": \"fluido\",\n  \"wallpaper_provider\": \"\"\n}"));
  EXPECT_NE(text.find(R"("accents": [
    "#6E8CDC",
    "#B9C9E8",
    "#E8C97A",
    "#E89B6E",
    "#8FB58C"
  ],)"),
            std::string::npos);
  EXPECT_NE(text.find(R"("backend": "deepseek")"), std::string::npos);
}

TEST(VeskConfigRecord, RoundTripAwayFromDefaults) {
  // A field dropped by the writer would come back with its missing-key value, so fields are moved
  // off their defaults before the record goes out and back by both readings.
  VeskConfig c;
  c.theme_variant = "ombrel";
  c.theme_drift = false;
  c.theme_drift_hours = 0;
  c.accent_gradient_span = UINT32_MAX;
  c.accent_gradient_intensity = 0;
  c.accent_gradient_speed = 1000;
  c.recording_fake_time = "2024-03-10 14:30";
  c.recording_gradient_span = 1;
  c.recording_gradient_speed = 2;
  c.accent = "#0a0b0c";
  c.palette = {{"accent", "#FFF"}, {"bg_app", "#000"}};
  c.icon_palette = {{"audio", "#123456"}};
  // An empty list has to come back empty rather than as the five default colours.
  c.accents = {};
  c.lang = "qu-PE";
  c.timefmt_24h = false;
  c.confirmar_destructivas = false;
  c.modules = {{"ia", false}, {"nuevo", true}};
  c.dientes_outside = true;
  c.sidebar_docked = false;
  c.tenvo_opacidad = 255;
  c.wallpaper_provider = "p";
  c.wallpaper_interval_hours = 7;
  c.wallpaper_kind = "";
  c.wallpaper_anim_path = "/a.webp";
  c.wallpaper_procedural = "ondas";
  c.ai.principal_nombre = "Jefe";
  c.ai.agregar_ia();
  c.cuota.historias = 3;
  c.entrada.rueda_raton = "natural";
  c.voskari.reactiva = false;
  c.agente.root = true;
  expect_round_trip(c);
}

TEST(VeskConfigModules, AbsentIsOnAndTogglingAddsTheEntry) {
  VeskConfig c;
  // A name without an entry counts as on, so the first toggle stores false. The second stores true
  // and keeps the entry instead of erasing it.
  c.modules = {};
  EXPECT_TRUE(c.module_enabled("nuevo"));
  c.toggle_module("nuevo");
  EXPECT_FALSE(c.module_enabled("nuevo"));
  EXPECT_EQ(c.modules, (std::map<std::string, bool>{{"nuevo", false}}));
  c.toggle_module("nuevo");
  EXPECT_TRUE(c.module_enabled("nuevo"));
  EXPECT_EQ(c.modules, (std::map<std::string, bool>{{"nuevo", true}}));
}

TEST(VeskConfigModules, NamesAreCaseSensitive) {
  VeskConfig c;
  c.modules = {{"X", false}};
  // `x` and ` X` match no entry and so count as on, while `X` finds its false. Toggling `x`
  // therefore adds a second entry and leaves `X` alone.
  EXPECT_TRUE(c.module_enabled("x"));
  EXPECT_FALSE(c.module_enabled("X"));
  EXPECT_TRUE(c.module_enabled(" X"));
  c.toggle_module("x");
  EXPECT_EQ(c.modules, (std::map<std::string, bool>{{"X", false}, {"x", false}}));
}

TEST(VeskConfigModules, SixDefaultModulesAllOn) {
  const VeskConfig c;
  // An absent module also reads as on, so module_enabled alone could not show that the entries
  // exist; the count and the stored values do.
  ASSERT_EQ(c.modules.size(), 6u);
  for (const auto& [name, on] : c.modules) {
    EXPECT_TRUE(on) << name;
    EXPECT_TRUE(c.module_enabled(name)) << name;
  }
}

}  // namespace
