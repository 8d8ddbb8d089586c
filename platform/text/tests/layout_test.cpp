/*
 * Checks widths, line breaking, heights, alignment, spacing and visual order of laid-out
 * paragraphs. Expected widths come from the font file through FreeType or from a second layout
 * that differs in its text or in one property. Each test builds its own fonts and gets its
 * paragraphs from lay_out, which has already broken and aligned the lines; nothing is shared
 * between tests.
 */
#include "plat/text/layout.hpp"

#include <ft2build.h>
#include FT_FREETYPE_H
#include FT_ADVANCES_H

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cmath>

#include "fonts.hpp"

namespace plat::text {
namespace {

using text_test::Fonts;
using text_test::lay_out;

// The unhinted advances of the text's characters × size ÷ units per em, read with FreeType.
float freetype_width(const std::string& path, std::u32string_view text, float size) {
  // Adds nothing for kerning and joins no ligatures, so it equals a layout only for words whose
  // letters the shaper leaves apart.
  FT_Library lib = nullptr;
  FT_Init_FreeType(&lib);
  FT_Face face = nullptr;
  EXPECT_EQ(FT_New_Face(lib, path.c_str(), 0, &face), 0);
  // With FT_LOAD_NO_SCALE the advances are whole font units, so the sum has no rounding; size and
  // em are applied once at the end.
  FT_Fixed sum = 0;
  for (char32_t c : text) {
    FT_Fixed advance = 0;
    FT_Get_Advance(face, FT_Get_Char_Index(face, c), FT_LOAD_NO_SCALE, &advance);
    sum += advance;
  }
  const float width = static_cast<float>(sum) * size / static_cast<float>(face->units_per_EM);
  FT_Done_Face(face);
  FT_Done_FreeType(lib);
  return width;
}

std::vector<StyleProperty> family(std::string_view name, float size = 16.f) {
  return {prop::FontStack{parse_font_stack(name)}, prop::FontSize{size}};
}

TEST(Layout, WidthsAreTheFontFilesAdvances) {
  Fonts f;
  struct Case {
    std::string family;
    std::string path;
    std::string text;
    std::u32string chars;
    float size;
  };
  const Case cases[] = {
      {"Inter", text_test::kInter, "minimum", U"minimum", 16.f},
      {"Inter", text_test::kInter, "Hill", U"Hill", 13.f},
      {"DejaVu Sans", text_test::kDejaVu, "minimum", U"minimum", 21.f},
      {"DejaVu Sans", text_test::kDejaVu, "nub", U"nub", 10.5f},
      {"Liberation Mono", text_test::kMono, "Wave-Form", U"Wave-Form", 12.f},
  };
  for (const Case& c : cases) {
    const Paragraph p = lay_out(f.fonts, c.text, family(c.family, c.size));
    EXPECT_NEAR(p.width(), freetype_width(c.path, c.chars, c.size), 1e-3) << c.text;
  }
}

TEST(Layout, TrailingBlanksCountOnlyInFullWidth) {
  Fonts f;
  const Paragraph bare = lay_out(f.fonts, "ab", family("Inter"));
  const Paragraph blank = lay_out(f.fonts, "ab  ", family("Inter"));
  // The two blanks hang past the end: they are in full_width() but not in width().
  EXPECT_EQ(blank.width(), bare.width());
  EXPECT_GT(blank.full_width(), bare.full_width());
  EXPECT_EQ(bare.full_width(), bare.width());
}

TEST(Layout, WrappedParagraphIsTallerAndLinesFit) {
  Fonts f;
  const std::string text = "the quick brown fox jumps over the lazy dog";
  const Paragraph one = lay_out(f.fonts, text, family("Inter"));
  const Paragraph wrapped = lay_out(f.fonts, text, family("Inter"), 80.f);
  ASSERT_EQ(one.lines().size(), 1u);
  EXPECT_GT(wrapped.lines().size(), 1u);
  EXPECT_GT(wrapped.height(), one.height());
  // A blank at a break hangs over the edge, so it is taken off before comparing with the limit.
  for (const Line& line : wrapped.lines())
    EXPECT_LE(line.metrics.advance - line.metrics.trailing_whitespace, 80.f);
  // The lines' byte ranges cover the text in order.
  std::size_t at = 0;
  for (const Line& line : wrapped.lines()) {
    EXPECT_EQ(line.text_start, at);
    at = line.text_end;
  }
  // Each line starts where the one before ended; this last check rules out text dropped at the
  // end.
  EXPECT_EQ(at, text.size());
}

// A word that ends exactly at the edge fits: Liberation Mono's advances at 16 px are whole
// 128ths of a pixel, so the width measured alone is the one the line reaches.
TEST(Layout, WordEndingExactlyAtTheWidthStaysOnTheLine) {
  Fonts f;
  struct Case {
    const char* name;
    std::string text;
    std::string fits;  // the first line, without its hanging blank
    OverflowWrap wrap;
  };
  const Case cases[] = {
      {"second word at a break opportunity", "ab cd ef", "ab cd", OverflowWrap::Normal},
      {"first word that may break anywhere", "abcd ef", "abcd", OverflowWrap::Anywhere},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::vector<StyleProperty> props = family("Liberation Mono");
    props.push_back(prop::Wrap{c.wrap});
    const float width = lay_out(f.fonts, c.fits, props).width();
    const Paragraph p = lay_out(f.fonts, c.text, props, width);
    ASSERT_EQ(p.lines().size(), 2u);
    // Compared exactly: a limit missed by the smallest rounding would send the word to the next
    // line.
    EXPECT_EQ(p.lines()[0].metrics.advance - p.lines()[0].metrics.trailing_whitespace, width);
    // The blank stays with the first line, so ab cd of 5 bytes puts the next line at 6.
    EXPECT_EQ(p.lines()[1].text_start, c.fits.size() + 1);
  }
}

TEST(Layout, HeightIsLinesTimesLineHeight) {
  Fonts f;
  std::vector<StyleProperty> props = family("Inter", 20.f);
  props.push_back(prop::LineHeight{1.5f});
  const Paragraph p = lay_out(f.fonts, "one\ntwo\nthree", props);
  ASSERT_EQ(p.lines().size(), 3u);
  EXPECT_FLOAT_EQ(p.height(), 3 * 1.5f * 20.f);
  for (const Line& line : p.lines()) {
    EXPECT_FLOAT_EQ(line.metrics.line_height, 30.f);
    // Quantized: whole-pixel baselines, half the leading above the ascent.
    EXPECT_EQ(line.metrics.baseline, std::round(line.metrics.baseline));
    EXPECT_NEAR(line.metrics.baseline,
                line.metrics.min_coord + line.metrics.leading / 2 + line.metrics.ascent, 0.5f);
  }
}

TEST(Layout, HardBreaksAndEmptyText) {
  Fonts f;
  struct Case {
    std::string text;
    std::size_t lines;
  };
  // An empty text still has one line, a final newline opens an empty one, and \r\n is a single
  // break.
  const Case cases[] = {{"", 1}, {"a", 1}, {"a\nb", 2}, {"a\n", 2}, {"a\r\nb", 2}, {"\n\n", 3}};
  for (const Case& c : cases) {
    const Paragraph p = lay_out(f.fonts, c.text, family("Inter", 10.f));
    ASSERT_EQ(p.lines().size(), c.lines) << c.text;
    // The default line height is 1.2 times the size, 12 px here.
    EXPECT_FLOAT_EQ(p.height(), static_cast<float>(c.lines) * 12.f) << c.text;
    EXPECT_EQ(p.lines().back().text_end, c.text.size()) << c.text;
  }
  // Newlines are not drawn and have no width.
  const Paragraph p = lay_out(f.fonts, "a\na", family("Inter"));
  EXPECT_EQ(p.width(), lay_out(f.fonts, "a", family("Inter")).width());
  for (const Line& line : p.lines())
    for (const GlyphRun& run : p.runs(line))
      EXPECT_EQ(run.glyphs.size(), 1u);
}

TEST(Layout, MinContentIsAtLeastTheWidestWord) {
  Fonts f;
  const Paragraph p = lay_out(f.fonts, "a extraordinarily long word", family("Inter"));
  const float widest = lay_out(f.fonts, "extraordinarily", family("Inter")).width();
  EXPECT_GE(p.content_widths().min, widest);
  EXPECT_LT(p.content_widths().min, p.content_widths().max);
  // The maximum is the width with no soft break, which an unlimited layout has.
  EXPECT_EQ(p.content_widths().max, p.width());
}

TEST(Layout, OverflowAnywhereBreaksInsideWords) {
  Fonts f;
  const std::string word = "abcdefghijklmnopqrstuvwxyz";
  const Paragraph normal = lay_out(f.fonts, word, family("Inter"), 60.f);
  // Normal wrapping lets a word without a break opportunity run past the limit instead of cutting
  // it.
  EXPECT_EQ(normal.lines().size(), 1u);
  std::vector<StyleProperty> props = family("Inter");
  props.push_back(prop::Wrap{OverflowWrap::Anywhere});
  const Paragraph anywhere = lay_out(f.fonts, word, props, 60.f);
  EXPECT_GT(anywhere.lines().size(), 1u);
  for (const Line& line : anywhere.lines())
    EXPECT_LE(line.metrics.advance, 60.f);
  // When breaks may come between letters, the minimum falls from the whole word to about one
  // letter.
  EXPECT_LE(anywhere.content_widths().min, 20.f);
}

TEST(Layout, AlignmentPlacesLines) {
  Fonts f;
  const float w = lay_out(f.fonts, "word", family("Inter")).width();
  struct Case {
    Alignment align;
    float offset;
  };
  // The offset is the free space of 200 - w, taken not at all, by half or in full.
  const Case cases[] = {{Alignment::Start, 0.f},
                        {Alignment::Center, (200.f - w) / 2},
                        {Alignment::End, 200.f - w},
                        {Alignment::Justify, 0.f}};  // a last line is not justified
  for (const Case& c : cases) {
    const Paragraph p = lay_out(f.fonts, "word", family("Inter"), 200.f, c.align);
    EXPECT_NEAR(p.lines()[0].metrics.offset, c.offset, 1e-3);
    // Glyph positions already contain the line's offset, so a caller must not add it again.
    EXPECT_NEAR(p.runs(p.lines()[0])[0].glyphs[0].x, c.offset, 1e-3);
  }
}

TEST(Layout, JustifiedLinesReachTheEdge) {
  Fonts f;
  const Paragraph p = lay_out(f.fonts, "aa bb cc dd ee ff gg hh ii jj kk ll", family("Inter"), 70.f,
                              Alignment::Justify);
  ASSERT_GT(p.lines().size(), 2u);
  for (std::size_t i = 0; i < p.lines().size(); ++i) {
    const Line& line = p.lines()[i];
    const auto runs = p.runs(line);
    // The last glyph's right edge: its run's end minus the hanging blank.
    const float end = runs.back().offset + runs.back().advance - line.metrics.trailing_whitespace;
    // Every line but the last is stretched to the limit; the last keeps its natural width.
    if (i + 1 < p.lines().size()) {
      EXPECT_NEAR(end, 70.f, 1e-3) << i;
    } else {
      EXPECT_LT(end, 70.f);
    }
  }
}

TEST(Layout, LetterAndWordSpacingWiden) {
  Fonts f;
  const float plain = lay_out(f.fonts, "a b c", family("Inter")).width();
  auto with = [&](StyleProperty p) {
    auto props = family("Inter");
    props.push_back(p);
    return lay_out(f.fonts, "a b c", props).width();
  };
  // Letter spacing follows every character, the last one's too.
  EXPECT_NEAR(with(prop::LetterSpacing{2.f}), plain + 5 * 2.f, 1e-3);
  // Only the two blanks grow, by 3 px each, so 6 px in all.
  EXPECT_NEAR(with(prop::WordSpacing{3.f}), plain + 2 * 3.f, 1e-3);
}

TEST(Layout, FeaturesReachTheShaper) {
  Fonts f;
  auto glyphs = [&](std::string_view features) {
    auto props = family("DejaVu Sans");
    props.push_back(prop::FontFeatures{parse_feature_settings(features)});
    const Paragraph p = lay_out(f.fonts, "fi", props);
    // The shaper's choice shows in the glyph count: one for the ligature, two when liga is
    // switched off.
    std::size_t n = 0;
    for (const GlyphRun& run : p.runs(p.lines()[0]))
      n += run.glyphs.size();
    return n;
  };
  EXPECT_EQ(glyphs(""), 1u);  // the fi ligature
  EXPECT_EQ(glyphs("\"liga\" 0"), 2u);
}

TEST(Layout, RightToLeftRunsInVisualOrder) {
  Fonts f;
  // Hebrew between Latin words: the Hebrew run sits in the middle, its letters reversed.
  const std::string text = "abc \u05D0\u05D1\u05D2 def";
  const Paragraph p = lay_out(f.fonts, text, family("DejaVu Sans"));
  EXPECT_FALSE(p.is_rtl());
  const auto runs = p.runs(p.lines()[0]);
  ASSERT_GE(runs.size(), 3u);
  float x = -1.f;
  // Points into runs, which has to stay alive until the last check.
  const GlyphRun* hebrew = nullptr;
  for (const GlyphRun& run : runs) {
    EXPECT_GE(run.offset, x);
    x = run.offset;
    // Inside a run x grows from glyph to glyph too, even right to left, so glyphs are stored in
    // the order they are seen.
    for (std::size_t g = 1; g < run.glyphs.size(); ++g)
      EXPECT_GT(run.glyphs[g].x, run.glyphs[g - 1].x);
    if (run.rtl) hebrew = &run;
  }
  ASSERT_NE(hebrew, nullptr);
  EXPECT_EQ(hebrew->text_start, 4u);
  EXPECT_EQ(hebrew->text_end, 10u);
  FT_Library lib = nullptr;
  FT_Init_FreeType(&lib);
  FT_Face face = nullptr;
  ASSERT_EQ(FT_New_Face(lib, text_test::kDejaVu.c_str(), 0, &face), 0);
  ASSERT_EQ(hebrew->glyphs.size(), 3u);
  // The leftmost glyph is U+05D2, the last letter in the text, and the rightmost U+05D0, the
  // first.
  EXPECT_EQ(hebrew->glyphs[0].id, FT_Get_Char_Index(face, 0x05D2));
  EXPECT_EQ(hebrew->glyphs[2].id, FT_Get_Char_Index(face, 0x05D0));
  FT_Done_Face(face);
  FT_Done_FreeType(lib);
  // Latin runs on both sides of it.
  EXPECT_LT(runs.front().offset, hebrew->offset);
  EXPECT_GT(runs.back().offset, hebrew->offset);
}

TEST(Layout, FirstStrongCharacterSetsBaseDirection) {
  Fonts f;
  // The Hebrew letter comes first and wins over the later Latin ones; the limit of 300 px leaves
  // free space on the left to show the alignment.
  const Paragraph rtl = lay_out(f.fonts, "\u05D0\u05D1 ab", family("DejaVu Sans"), 300.f);
  EXPECT_TRUE(rtl.is_rtl());
  // Start is the right edge.
  const Line& line = rtl.lines()[0];
  EXPECT_NEAR(line.metrics.offset + line.metrics.advance, 300.f, 1e-3);
  // Digits are not strong characters, so the first Latin letter decides; with no strong character
  // at all the direction is left to right.
  EXPECT_FALSE(lay_out(f.fonts, "12 ab \u05D0", family("DejaVu Sans")).is_rtl());
  EXPECT_FALSE(lay_out(f.fonts, "123", family("DejaVu Sans")).is_rtl());
}

}  // namespace
}  // namespace plat::text
