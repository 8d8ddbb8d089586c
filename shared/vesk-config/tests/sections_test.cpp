// Wheel directions, quota and emblem sections: reading by both routes, writing, and the two
// wheel questions.
#include "vesk_config/sections.hpp"

#include <gtest/gtest.h>

#include "reading.hpp"

namespace {

using vesk_config::CuotaSettings;
using vesk_config::EntradaConfig;
using vesk_config::VoskariSettings;
using vesk_config_test::check_readings;
using vesk_config_test::expect_round_trip;
using vesk_config_test::Row;
using vesk_config_test::written;

// Objects are read by key and arrays by position, so ["a", "b"] fills rueda_raton and then
// rueda_touchpad. The two forms differ on extras: an unknown key is skipped, whatever it holds,
// while a third array element is refused. A short or empty input leaves the remaining fields at
// their empty default.
TEST(Entrada, Readings) {
  // A row with nullopt expects a refusal, and the string after it is text from the error. The
  // repeated-key row expects a record instead, the later value "b" winning over "a", and names the
  // key in its last field.
  const Row<EntradaConfig> rows[] = {
      {"one key given", R"({"rueda_raton": "natural"})", EntradaConfig{"natural", ""}},
      {"empty object", "{}", EntradaConfig{}},
      {"empty array", "[]", EntradaConfig{}},
      {"positional", R"(["a", "b"])", EntradaConfig{"a", "b"}},
      {"a third element", R"(["a", "b", "c"])", std::nullopt, "trailing characters"},
      {"another name is skipped", R"({"rueda": "natural"})", EntradaConfig{}},
      {"unknown deep, null or array values are skipped",
       R"({"x": {"y": [[[{"z": null}]]]}, "n": null, "a": [1, "2", {}], "x": 3,
           "rueda_touchpad": "natural"})",
       EntradaConfig{"", "natural"}},
      {"null text", R"({"rueda_raton": null})", std::nullopt, "invalid type: null"},
      {"a word instead of the section", R"("natural")", std::nullopt,
       "expected struct EntradaConfig"},
      {"null section", "null", std::nullopt, "expected struct EntradaConfig"},
      {"keys compared exactly", R"({"Rueda_Raton": "natural", "rueda_raton ": "natural"})",
       EntradaConfig{}},
      {"repeated key",
       R"({"rueda_raton": "a", "rueda_raton": "b"})",
       EntradaConfig{"b", ""},
       {},
       "rueda_raton"},
  };
  check_readings<EntradaConfig>(rows);
}

// The count has to be written as a plain non-negative integer: 12.0 and 1e2 are refused although
// their values are whole. At the top of the range 18446744073709551615 is kept exactly, and one
// more is an error, not a wrap to 0.
TEST(Cuota, Readings) {
  const Row<CuotaSettings> rows[] = {
      {"historias alone", R"({"historias": 12})", CuotaSettings{"", 12}},
      {"largest unsigned 64-bit", R"({"historias": 18446744073709551615})",
       CuotaSettings{"", UINT64_MAX}},
      {"past 64 bits", R"({"historias": 18446744073709551616})", std::nullopt, "expected u64"},
      {"negative", R"({"historias": -1})", std::nullopt, "expected u64"},
      {"fraction", R"({"historias": 2.5})", std::nullopt, "expected u64"},
      {"whole float", R"({"historias": 12.0})", std::nullopt, "expected u64"},
      {"exponent", R"({"historias": 1e2})", std::nullopt, "expected u64"},
      {"one element", R"(["x"])", CuotaSettings{"x", 0}},
      {"three elements", R"(["x", 1, 2])", std::nullopt, "trailing characters"},
      {"text as number", R"({"certificador_bin": 5})", std::nullopt, "expected a string"},
      {"repeated key",
       R"({"historias": 1, "historias": 2})",
       CuotaSettings{"", 2},
       {},
       "historias"},
  };
  check_readings<CuotaSettings>(rows);
}

// Both flags default to true, so a missing flag differs from a null one: {} gives true for both,
// while null is an error. Nor are 1 and "true" converted to a flag.
TEST(Voskari, Readings) {
  const Row<VoskariSettings> rows[] = {
      {"missing flags are true", "{}", VoskariSettings{true, true}},
      {"one flag off keeps the other on", R"({"titila_idle": false})",
       VoskariSettings{true, false}},
      {"positional", "[false]", VoskariSettings{false, true}},
      {"a number for a flag", R"({"reactiva": 1})", std::nullopt, "expected a boolean"},
      {"a string for a flag", R"({"reactiva": "true"})", std::nullopt, "expected a boolean"},
      {"null flag", R"({"reactiva": null})", std::nullopt, "invalid type: null"},
      {"a number for the section", "7", std::nullopt, "expected struct VoskariSettings"},
  };
  check_readings<VoskariSettings>(rows);
}

// Fields at their default are still written out. The whole text is compared, so key order, the
// two-space indent and the lack of a final newline are fixed here too.
TEST(SmallSections, DefaultsWriteEveryKey) {
  EXPECT_EQ(written(EntradaConfig{}), "{\n  \"rueda_raton\": \"\",\n  \"rueda_touchpad\": \"\"\n}");
  EXPECT_EQ(written(CuotaSettings{}), "{\n  \"certificador_bin\": \"\",\n  \"historias\": 0\n}");
  EXPECT_EQ(written(VoskariSettings{}), "{\n  \"reactiva\": true,\n  \"titila_idle\": true\n}");
}

// Every field differs from its default, so one dropped while writing or reading would come back
// changed.
TEST(SmallSections, RoundTripAwayFromDefaults) {
  // The outer space and the newline must survive: trimming belongs to the wheel questions, not to
  // storage.
  expect_round_trip(EntradaConfig{"natural", " reverso\n"});
  expect_round_trip(CuotaSettings{"/opt/cert", UINT64_MAX});
  expect_round_trip(VoskariSettings{false, false});
}

// The word is trimmed at both ends and then compared with case, so "nat ural" keeps its inner
// space and fails.
TEST(Entrada, NaturalIsTheTrimmedWordExactly) {
  struct Case {
    const char* word;
    bool natural;
  };
  const Case cases[] = {
      {"natural", true},
      {"  natural\n", true},
      {"\tnatural\r\n", true},
      {"\u00A0natural\u3000", true},  // no-break and ideographic spaces are white space too
      {"\u2028natural\u205F", true},
      {"Natural", false},
      {"natural (reverso)", false},
      {"reverso", false},
      {"nat ural", false},
      {"", false},
      {"\u200Bnatural", false},  // a zero-width space is not white space
  };
  for (const Case& c : cases) {
    EXPECT_EQ((EntradaConfig{c.word, ""}.raton_natural()), c.natural) << c.word;
    EXPECT_EQ((EntradaConfig{"", c.word}.touchpad_natural()), c.natural) << c.word;
    // With the mouse field empty the answer must be no even when the touchpad word is natural,
    // which catches a question that looks at the wrong field.
    EXPECT_FALSE((EntradaConfig{"", c.word}.raton_natural())) << c.word;
  }
}

}  // namespace
