/*
 * Checks how styles are written to and read from JSON, and that composed scores survive a save and
 * load. Styles are tested alone in both directions, including the exact text of read errors. Whole
 * scores then go from prompt through brief and composition to text and back.
 */
#include "korin_genesis/style_json.hpp"

#include <gtest/gtest.h>

#include "korin_core/score_json.hpp"
#include "korin_genesis/arrange.hpp"

namespace {

using korin_genesis::Style;
using plat::json::from_text;
using plat::json::to_text;

TEST(StyleJson, WritesTheVariantName) {
  for (Style s : {Style::Pop, Style::Rock, Style::Folk, Style::Electronica, Style::Ambient,
                  Style::Cinematica}) {
    const std::string text = to_text(s);
    EXPECT_EQ(text, "\"" + std::string(korin_genesis::name(s)) + "\"");
    // Reading the text back must give the same style; value() throws on an error, which fails the
    // test.
    EXPECT_EQ(from_text<Style>(text).value(), s);
  }
}

TEST(StyleJson, Reading) {
  struct Case {
    const char* text;
    std::optional<Style> style;
    const char* error;
  };
  // A variant may also be an object with its name as key and null as value. Names match exactly,
  // so the accented spelling is rejected. The error column is unused in rows that have a style.
  const Case cases[] = {
      {R"("Electronica")", Style::Electronica, ""},
      {R"({"Cinematica": null})", Style::Cinematica, ""},
      {R"("Electrónica")", std::nullopt,
       "unknown variant `Electrónica`, expected one of `Pop`, `Rock`, `Folk`, `Electronica`, "
       "`Ambient`, `Cinematica` at line 1 column 1"},
      {"3", std::nullopt, "invalid type: integer `3`, expected enum Style at line 1 column 1"},
  };
  for (const Case& c : cases) {
    const auto got = from_text<Style>(c.text);
    if (c.style) {
      // ASSERT stops the test before an empty result is dereferenced.
      ASSERT_TRUE(got.has_value()) << c.text;
      EXPECT_EQ(*got, *c.style);
    } else {
      ASSERT_FALSE(got.has_value()) << c.text;
      EXPECT_EQ(plat::json::to_string(got.error()), c.error);
    }
  }
}

TEST(GeneratedScore, SurvivesTheScoreFile) {
  // The prompts differ in mood, key and style, and the fixed seed 7 makes each score repeatable.
  for (const char* prompt :
       {"una balada melancólica en la menor", "rock rápido en mi", "ambient onírico con batería"}) {
    const korin_core::Score score =
        korin_genesis::compose(korin_genesis::Brief::from_prompt(prompt, 7));
    const std::string text = korin_core::write_score_json(score);
    const auto back = korin_core::read_score_json(text);
    ASSERT_TRUE(back.has_value()) << prompt;
    EXPECT_EQ(*back, score) << prompt;
    // Writing again must give identical text, which also catches differences in formatting or
    // field order that equal scores would hide.
    EXPECT_EQ(korin_core::write_score_json(*back), text) << prompt;
  }
}

}  // namespace
