/*
 * Checks how font-stack and font-setting strings parse, and how styles pushed on a RangedBuilder
 * appear in the runs of the built layout. The builder tests go through build(), which sets a
 * default family and brush, lets the test's callback push more styles, then lays out the text.
 * Ranges are byte offsets into the UTF-8 text with the end excluded. Where a style should leave
 * the metrics alone, the result is compared with a plain layout of the same text.
 */
#include "plat/text/style.hpp"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "fonts.hpp"

namespace plat::text {
namespace {

using ::testing::ElementsAre;

// Packs four characters with the first in the highest byte: "liga" gives 0x6C696761. The array of
// five counts the terminating NUL, so a literal of another length does not compile.
constexpr std::uint32_t tag(const char (&t)[5]) {
  return (static_cast<std::uint32_t>(t[0]) << 24) | (static_cast<std::uint32_t>(t[1]) << 16) |
         (static_cast<std::uint32_t>(t[2]) << 8) | static_cast<std::uint32_t>(t[3]);
}

TEST(FontStackText, NamesAndGenerics) {
  EXPECT_THAT(parse_font_stack("Liberation Mono, JetBrainsMono Nerd Font"),
              ElementsAre(FamilyName{"Liberation Mono"}, FamilyName{"JetBrainsMono Nerd Font"}));
  // A comma inside quotes does not split, and the empty item between two commas is dropped.
  // Quoting also keeps 'serif' a plain family name, while bare generic names match in any case.
  EXPECT_THAT(parse_font_stack(" \"Inter, quoted\" ,, 'serif', SANS-SERIF,emoji "),
              ElementsAre(FamilyName{"Inter, quoted"}, FamilyName{"serif"},
                          FamilyName{GenericFamily::SansSerif}, FamilyName{GenericFamily::Emoji}));
  EXPECT_TRUE(parse_font_stack("  ,  ").empty());
}

TEST(FontSettingsText, FeaturesAndVariations) {
  EXPECT_THAT(parse_feature_settings("\"liga\" 0, 'kern', ss01 on, \"tnum\" off, \"cv01\" 3"),
              ElementsAre(FontSetting{tag("liga"), 0.f}, FontSetting{tag("kern"), 1.f},
                          FontSetting{tag("ss01"), 1.f}, FontSetting{tag("tnum"), 0.f},
                          FontSetting{tag("cv01"), 3.f}));
  // Bad tags and values are skipped, the rest kept.
  EXPECT_THAT(parse_feature_settings("\"toolong\" 1, \"ab\" 1, \"liga\" x, \"calt\" -1, \"smcp\""),
              ElementsAre(FontSetting{tag("smcp"), 1.f}));
  // Unlike a feature, where a bare tag means 1, an axis without a value is dropped, as "opsz" is
  // here. Negative and fractional values are kept.
  EXPECT_THAT(parse_variation_settings("\"wght\" 650, 'wdth' 80.5, \"opsz\", slnt -10"),
              ElementsAre(FontSetting{tag("wght"), 650.f}, FontSetting{tag("wdth"), 80.5f},
                          FontSetting{tag("slnt"), -10.f}));
  EXPECT_TRUE(parse_variation_settings("").empty());
}

struct Color {
  int id = 0;
  bool operator==(const Color&) const = default;
};

Layout<Color> build(text_test::Fonts& f, std::string_view text,
                    const std::function<void(RangedBuilder<Color>&)>& ranges) {
  LayoutContext context;
  RangedBuilder<Color> b(context, f.fonts, text, true);
  b.push_default(prop::FontStack{parse_font_stack("Inter")});
  b.push_default_brush(Color{1});
  // Runs after the defaults, so a push_default in the callback comes later than the ones above.
  ranges(b);
  return b.build();
}

TEST(RangedBuilder, BrushesSplitRunsByRange) {
  text_test::Fonts f;
  const auto layout = build(f, "red green", [](auto& b) { b.push_brush(Color{2}, 4, 9); });
  const auto runs = layout.runs(layout.lines()[0]);
  ASSERT_EQ(runs.size(), 2u);
  EXPECT_EQ(layout.brush(runs[0]), Color{1});
  EXPECT_EQ(runs[0].text_end, 4u);
  EXPECT_EQ(layout.brush(runs[1]), Color{2});
  EXPECT_EQ(runs[1].text_start, 4u);
  // Splitting by colour does not change the shaping.
  const auto plain = build(f, "red green", [](auto&) {});
  EXPECT_EQ(layout.width(), plain.width());
}

TEST(RangedBuilder, AnEmptyFamilyListMeansSansSerif) {
  text_test::Fonts f;
  const auto layout =
      build(f, "x", [](auto& b) { b.push_default(prop::FontStack{parse_font_stack(" , ")}); });
  EXPECT_EQ(layout.runs(layout.lines()[0])[0].font.data, f.inter);
}

TEST(RangedBuilder, LaterRangesWinAndBadRangesAreIgnored) {
  text_test::Fonts f;
  const std::string text = "a\u00E9b";  // é is two bytes: 1..3
  const auto plain = build(f, text, [](auto&) {});
  // In turn: starts inside é, ends inside é, empty, reversed, and past the end of the 4-byte text.
  for (auto [start, end] : {std::pair{2, 3}, {1, 2}, {3, 3}, {3, 1}, {0, 9}}) {
    const auto layout = build(f, text, [&](auto& b) {
      b.push(prop::FontSize{40.f}, static_cast<std::size_t>(start), static_cast<std::size_t>(end));
      b.push_brush(Color{3}, static_cast<std::size_t>(start), static_cast<std::size_t>(end));
    });
    EXPECT_EQ(layout.width(), plain.width()) << start << ".." << end;
    EXPECT_EQ(layout.height(), plain.height()) << start << ".." << end;
    EXPECT_EQ(layout.runs(layout.lines()[0]).size(), 1u);
  }
  // The later push covers only é, so the sizes run 40, 20, 40 and make three runs.
  const auto bigger = build(f, text, [](auto& b) {
    b.push(prop::FontSize{40.f}, 0, 4);
    b.push(prop::FontSize{20.f}, 1, 3);
  });
  const auto runs = bigger.runs(bigger.lines()[0]);
  ASSERT_EQ(runs.size(), 3u);
  EXPECT_EQ(runs[0].font_size, 40.f);
  EXPECT_EQ(runs[1].font_size, 20.f);
  EXPECT_EQ(runs[2].font_size, 40.f);
  EXPECT_FLOAT_EQ(bigger.height(), 40.f * 1.2f);  // the tallest size sets the line
}

}  // namespace
}  // namespace plat::text
