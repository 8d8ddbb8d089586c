// Voice and semantic search settings: reading by both routes, and the wake word in effect.
#include "vesk_config/voice.hpp"

#include <gtest/gtest.h>

#include "reading.hpp"

namespace {

using vesk_config::SemanticSettings;
using vesk_config::VozSettings;
using vesk_config_test::check_readings;
using vesk_config_test::expect_round_trip;
using vesk_config_test::Row;

// The defaults stand for keys left out, so a row spells out only the fields up to the last one it
// sets. The arguments follow the struct's positional order, which is also the order of the JSON
// array form.
VozSettings voz(std::string stt, std::string tts, std::string llamado = "", bool wake = false,
                bool manos_libres = false) {
  return VozSettings{std::move(stt), std::move(tts), std::move(llamado), wake, manos_libres};
}

TEST(Voz, Readings) {
  // An array may stop early, leaving the rest at their defaults, but a sixth element is refused.
  // Null is refused both for a text and for the whole section, and a repeated key keeps its last
  // value: "a" then "b" reads as "b".
  const Row<VozSettings> rows[] = {
      {"only wake", R"({"wake": true})", voz("", "", "", true)},
      {"two strings", R"(["whisper", "piper"])", voz("whisper", "piper")},
      {"all five positional", R"(["a", "b", "c", true, true])", voz("a", "b", "c", true, true)},
      {"six elements", R"(["a", "b", "c", true, true, 1])", std::nullopt, "trailing characters"},
      {"null text", R"({"stt": null})", std::nullopt, "invalid type: null"},
      {"null section", "null", std::nullopt, "expected struct VozSettings"},
      {"a flag as text", R"({"manos_libres": "no"})", std::nullopt, "expected a boolean"},
      {"repeated key", R"({"tts": "a", "tts": "b"})", voz("", "b"), {}, "tts"},
  };
  check_readings<VozSettings>(rows);
}

TEST(Semantic, Readings) {
  // An unknown key is ignored, while 384.0 is refused although its value is whole. The two-element
  // array leaves dim at 0.
  const Row<SemanticSettings> rows[] = {
      {"dim and an extra key", R"({"dim": 384, "modelo": "e5"})", SemanticSettings{false, "", 384}},
      {"dim written as a float", R"({"dim": 384.0})", std::nullopt, "expected u64"},
      {"negative dim", R"({"dim": -1})", std::nullopt, "expected u64"},
      {"enabled as text", R"({"enabled": "true"})", std::nullopt, "expected a boolean"},
      {"text for the section", R"("on")", std::nullopt, "expected struct SemanticSettings"},
      {"positional", R"([true, "/run/e.sock"])", SemanticSettings{true, "/run/e.sock", 0}},
  };
  check_readings<SemanticSettings>(rows);
}

// Each field differs from its default, so one lost in writing or reading comes back as the default
// and fails the comparison.
TEST(VoiceSections, RoundTripAwayFromDefaults) {
  // The spaces around the name must survive: trimming belongs to effective_llamado(), not to
  // storage.
  expect_round_trip(voz("whisper", "piper", " Oye Radio ", true, true));
  expect_round_trip(SemanticSettings{true, "/run/emb.sock", UINT64_MAX});
}

TEST(Voz, EffectiveLlamado) {
  struct Case {
    const char* llamado;
    const char* effective;
  };
  // Trimming covers Unicode spaces as well as ASCII ones, and a name with nothing left falls back
  // to "tenvo".
  const Case cases[] = {
      {"", "tenvo"},
      {"   ", "tenvo"},
      {"\u00A0", "tenvo"},  // no-break space
      {"\u3000", "tenvo"},  // ideographic space
      {"\t Hola \n", "Hola"},
      {"  Oye Radio ", "Oye Radio"},  // case and inner space kept
      {"\u1680\u2000\u200A\u2029\u202F\u0085 x \u000B\u000C\u000D", "x"},
      {"TENVO", "TENVO"},
  };
  for (const Case& c : cases)
    EXPECT_EQ((voz("", "", c.llamado).effective_llamado()), c.effective) << c.llamado;
}

}  // namespace
