/*
 * Checks which font file a collection picks and what is synthesized when no face fits. The tests
 * lay out a short text and read its glyph runs: the font data shows the file chosen, while
 * embolden, glyph_transform and normalized_coords show how the face was changed. Collections are
 * filled with registered files, with a FixedFontSource whose faces are described by hand, or with
 * both, and matching in such a source goes by the descriptions.
 */
#include "plat/text/font.hpp"

#include <ft2build.h>
#include FT_FREETYPE_H
#include FT_TRUETYPE_TABLES_H

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <fstream>

#include "../../vector/tests/test_fonts.hpp"
#include "fonts.hpp"
#include "plat/text/layout.hpp"

namespace plat::text {
namespace {

using ::testing::ElementsAre;
using text_test::Fonts;
using text_test::lay_out;

std::vector<StyleProperty> style(std::string_view family, float weight = 400.f,
                                 bool italic = false) {
  return {prop::FontStack{parse_font_stack(family)}, prop::FontSize{24.f}, prop::FontWeight{weight},
          prop::FontItalic{italic}};
}

// The result is a reference, so the paragraph must outlive its use. Calls on a temporary paragraph
// read a value in the same expression or copy the run.
const GlyphRun& first_run(const Paragraph& p) {
  return p.runs(p.lines()[0])[0];
}

TEST(FontCollection, RegistersFamiliesFromMemory) {
  FontCollection fonts(std::make_unique<FixedFontSource>());
  EXPECT_THAT(fonts.register_fonts(text_test::read_blob(text_test::kInter)), ElementsAre("Inter"));
  EXPECT_THAT(fonts.register_fonts(text_test::read_blob(text_test::kDejaVu)),
              ElementsAre("DejaVu Sans"));
  EXPECT_THAT(fonts.register_fonts(text_test::read_blob(text_test::kMono)),
              ElementsAre("Liberation Mono"));
  // Joins the family of the file before it, which is why four files give three names below.
  EXPECT_THAT(fonts.register_fonts(text_test::read_blob(text_test::kMonoBold)),
              ElementsAre("Liberation Mono"));
  // Bytes that are no font register nothing and give an empty list.
  EXPECT_THAT(fonts.register_fonts(plat::vector::Blob(std::vector<std::uint8_t>(64, 7))),
              ElementsAre());
  EXPECT_TRUE(fonts.has_family("liberation MONO"));
  EXPECT_FALSE(fonts.has_family("Liberation"));
  EXPECT_EQ(fonts.family_names().size(), 3u);
}

TEST(FontCollection, MatchesWeightAndStyleWithinAFamily) {
  Fonts f;
  EXPECT_EQ(first_run(lay_out(f.fonts, "x", style("Liberation Mono", 700.f))).font.data,
            f.mono_bold);
  EXPECT_EQ(first_run(lay_out(f.fonts, "x", style("Liberation Mono", 400.f))).font.data, f.mono);
  // With faces at 400 and 700 only, 300 has nothing lighter and takes 400, while 600 looks to the
  // heavier side and takes 700.
  EXPECT_EQ(first_run(lay_out(f.fonts, "x", style("Liberation Mono", 300.f))).font.data, f.mono);
  EXPECT_EQ(first_run(lay_out(f.fonts, "x", style("Liberation Mono", 600.f))).font.data,
            f.mono_bold);
  // A face of the right weight is not emboldened.
  EXPECT_EQ(first_run(lay_out(f.fonts, "x", style("Liberation Mono", 700.f))).embolden, 0.f);
}

TEST(FontCollection, SystemFacesAreReadOnlyWhenChosen) {
  auto source = std::make_unique<FixedFontSource>();
  // The braces at the end of an entry are weight, italic and width. The first file does not exist,
  // so Ghost can be known only from its entry here.
  source->faces = {
      {"/nonexistent/never-read.ttf", 0, {"Ghost"}, {}},
      {text_test::kDejaVuBold, 0, {"DejaVu Sans"}, {700.f, false, 100.f}},
      {text_test::kMonoItalic, 0, {"Liberation Mono"}, {400.f, true, 100.f}},
  };
  source->generics[GenericFamily::Monospace] = {"Liberation Mono"};
  FontCollection fonts(std::move(source));
  EXPECT_TRUE(fonts.has_family("Ghost"));
  // Adds a regular face from memory to a family whose bold face is in the source, so both must be
  // matched as one family.
  fonts.register_fonts(text_test::read_blob(text_test::kDejaVu));
  fonts.register_fonts(text_test::read_blob(text_test::kMono));
  EXPECT_THAT(fonts.generic_family(GenericFamily::Monospace), ElementsAre("Liberation Mono"));
  // Bold comes from the system's file, regular from memory; a missing file falls through.
  const GlyphRun bold = first_run(lay_out(fonts, "x", style("Ghost, DejaVu Sans", 700.f)));
  EXPECT_EQ(bold.embolden, 0.f);
  // The collection reads this file itself, so the test holds no blob to compare with and uses the
  // file size to tell the files apart.
  EXPECT_EQ(bold.font.data.size(), std::filesystem::file_size(text_test::kDejaVuBold));
  EXPECT_NE(first_run(lay_out(fonts, "x", style("DejaVu Sans"))).font.data.size(),
            std::filesystem::file_size(text_test::kDejaVuBold));
  // The system's italic face is used as it is; the regular one is not slanted.
  const GlyphRun italic = first_run(lay_out(fonts, "x", style("monospace", 400.f, true)));
  EXPECT_FALSE(italic.glyph_transform.has_value());
  EXPECT_EQ(italic.font.data.size(), std::filesystem::file_size(text_test::kMonoItalic));
}

TEST(FontCollection, WidthPicksTheNearestFace) {
  auto source = std::make_unique<FixedFontSource>();
  // Two unrelated fonts pose as one family at widths 75 and 100; the different file sizes show
  // which was picked.
  source->faces = {
      {text_test::kDejaVu, 0, {"Test Sans"}, {400.f, false, 75.f}},
      {text_test::kMono, 0, {"Test Sans"}, {400.f, false, 100.f}},
  };
  FontCollection fonts(std::move(source));
  auto pick = [&](float ratio) {
    auto props = style("Test Sans");
    // The ratio becomes a percentage when applied, so 0.75 asks for width 75.
    props.push_back(prop::FontWidth{ratio});
    return first_run(lay_out(fonts, "x", props)).font.data.size();
  };
  const auto condensed = std::filesystem::file_size(text_test::kDejaVu);
  const auto normal = std::filesystem::file_size(text_test::kMono);
  EXPECT_EQ(pick(1.f), normal);
  EXPECT_EQ(pick(0.75f), condensed);
  EXPECT_EQ(pick(0.8f), condensed);  // narrower wanted: the nearest narrower face
  // No face is 125 or wider, so the nearest narrower one, 100, is used.
  EXPECT_EQ(pick(1.25f), normal);
}

TEST(FontCollection, FallbackFindsMissingCharacters) {
  Fonts f;
  // U+2603 is not in Inter; DejaVu Sans, the Common script's fallback, has it.
  const Paragraph p = lay_out(f.fonts, "a\u2603b", style("sans-serif"));
  const auto runs = p.runs(p.lines()[0]);
  // A change of font starts a new run: the snowman takes bytes 1 to 4 between two runs of Inter.
  ASSERT_EQ(runs.size(), 3u);
  EXPECT_EQ(runs[0].font.data, f.inter);
  EXPECT_EQ(runs[1].font.data, f.dejavu);
  EXPECT_EQ(runs[1].text_start, 1u);
  EXPECT_EQ(runs[1].text_end, 4u);
  // Glyph 0 is the missing-glyph shape, so any other id means the font has the character.
  EXPECT_NE(runs[1].glyphs[0].id, 0u);
  EXPECT_EQ(runs[2].font.data, f.inter);
  // The system's fallbacks come before the appended ones.
  auto source = std::make_unique<FixedFontSource>();
  source->fallbacks["Zyyy"] = {"System Symbols"};
  FontCollection fonts(std::move(source));
  fonts.append_fallbacks("Zyyy", {"DejaVu Sans"});
  EXPECT_THAT(fonts.fallback_families("Zyyy"), ElementsAre("System Symbols", "DejaVu Sans"));
}

TEST(FontCollection, NoFontsLaysOutWithoutGlyphs) {
  FontCollection fonts(std::make_unique<FixedFontSource>());
  const Paragraph p = lay_out(fonts, "abc def", style("sans-serif"), 10.f);
  // Without a font the characters have no width, so the 10 px limit breaks nothing, and the height
  // is one line at 1.2 times the size.
  EXPECT_EQ(p.width(), 0.f);
  EXPECT_FLOAT_EQ(p.height(), 24.f * 1.2f);
}

TEST(Synthesis, BoldGrowsOutlinesAndAdvances) {
  Fonts f;
  const Paragraph regular = lay_out(f.fonts, "Hello", style("Inter"));
  const Paragraph bold = lay_out(f.fonts, "Hello", style("Inter", 700.f));
  const GlyphRun& run = first_run(bold);
  EXPECT_EQ(run.font.data, f.inter);
  EXPECT_FLOAT_EQ(run.embolden, 1.f);  // a 24th of the 24 px size
  // Each of the five letters gains the strength of 1 px.
  EXPECT_NEAR(bold.width(), regular.width() + 5 * 1.f, 1e-3);
  ASSERT_EQ(run.bold_outlines.size(), run.glyphs.size());
  ASSERT_NE(run.bold_outlines[0], nullptr);
  // The grown "H" is wider than the plain one by the strength (in em units).
  FT_Library lib = nullptr;
  FT_Init_FreeType(&lib);
  FT_Face face = nullptr;
  ASSERT_EQ(FT_New_Face(lib, text_test::kInter.c_str(), 0, &face), 0);
  // Unscaled metrics are in font units; dividing by units_per_EM gives the em units of the grown
  // outline.
  FT_Load_Glyph(face, run.glyphs[0].id, FT_LOAD_NO_SCALE);
  const double plain = static_cast<double>(face->glyph->metrics.width) / face->units_per_EM;
  FT_Done_Face(face);
  FT_Done_FreeType(lib);
  const auto box = run.bold_outlines[0]->control_box();
  ASSERT_TRUE(box.has_value());
  EXPECT_NEAR(box->width(), plain + 1.0 / 24.0, 2e-3);
  // Weights up to 500 are not emboldened.
  EXPECT_EQ(first_run(lay_out(f.fonts, "H", style("Inter", 500.f))).embolden, 0.f);
}

TEST(Synthesis, ItalicSlantsAFaceWithoutOne) {
  Fonts f;
  const GlyphRun run = first_run(lay_out(f.fonts, "H", style("Inter", 400.f, true)));
  ASSERT_TRUE(run.glyph_transform.has_value());
  // A slant of 14 degrees, about 0.249 of the height.
  EXPECT_NEAR(run.glyph_transform->c, -std::tan(14.0 * M_PI / 180.0), 1e-9);
  EXPECT_FALSE(first_run(lay_out(f.fonts, "H", style("Inter"))).glyph_transform.has_value());
}

TEST(Synthesis, VariableWeightSetsTheAxisInsteadOfEmboldening) {
  // A built font with a weight axis 100..400..900 and no cmap: every character shows glyph 0.
  const auto path = std::filesystem::temp_directory_path() / "plat-text-variable.ttf";
  {
    const auto bytes = test_fonts::make_variable_square();
    // The stream is a temporary, so the file is flushed and closed at the end of this statement,
    // before the collection opens it.
    std::ofstream(path, std::ios::binary)
        .write(reinterpret_cast<const char*>(bytes.data()),
               static_cast<std::streamsize>(bytes.size()));
  }
  auto source = std::make_unique<FixedFontSource>();
  source->faces = {{path.string(), 0, {"Square"}, {400.f, false, 100.f}}};
  FontCollection fonts(std::move(source));
  auto coords = [&](float weight, std::string_view variations) {
    auto props = style("Square", weight);
    props.push_back(prop::FontVariations{parse_variation_settings(variations)});
    const GlyphRun run = first_run(lay_out(fonts, "x", props));
    EXPECT_EQ(run.embolden, 0.f);
    return run.normalized_coords;
  };
  EXPECT_THAT(coords(400.f, ""), ElementsAre(0));
  // Coordinates are fixed-point with 16384 as 1.0. 650 is halfway from the default 400 to the
  // maximum 900, so 8192; 250 is halfway down to 100, so -8192.
  EXPECT_THAT(coords(650.f, ""), ElementsAre(8192));
  EXPECT_THAT(coords(900.f, ""), ElementsAre(16384));
  EXPECT_THAT(coords(700.f, "\"wght\" 900"), ElementsAre(16384));  // explicit settings win
  EXPECT_THAT(coords(400.f, "'wght' 250"), ElementsAre(-8192));
  std::filesystem::remove(path);
}

TEST(Decorations, RunsCarryTheFontsMetricsUnlessGiven) {
  Fonts f;
  FT_Library lib = nullptr;
  FT_Init_FreeType(&lib);
  FT_Face face = nullptr;
  ASSERT_EQ(FT_New_Face(lib, text_test::kDejaVu.c_str(), 0, &face), 0);
  const float scale = 24.f / static_cast<float>(face->units_per_EM);
  // The post table's values (FreeType's own underline_position is moved to the stem's centre).
  const auto* post = static_cast<TT_Postscript*>(FT_Get_Sfnt_Table(face, FT_SFNT_POST));
  ASSERT_NE(post, nullptr);
  // Both values are read before FT_Done_Face, which frees the table post points into.
  const float offset = static_cast<float>(post->underlinePosition) * scale;
  const float thickness = static_cast<float>(post->underlineThickness) * scale;
  FT_Done_Face(face);
  FT_Done_FreeType(lib);
  auto props = style("DejaVu Sans");
  props.push_back(prop::Underline{true});
  const GlyphRun run = first_run(lay_out(f.fonts, "x", props));
  EXPECT_TRUE(run.underline);
  EXPECT_FALSE(run.strikethrough);
  EXPECT_NEAR(run.underline_metrics.offset, offset, 1e-3);
  EXPECT_NEAR(run.underline_metrics.size, thickness, 1e-3);
  // Offsets count upwards from the baseline as in the font's tables, so a strikethrough is
  // positive.
  EXPECT_GT(run.strikethrough_metrics.offset, 0.f);
  props.push_back(prop::UnderlineMetrics{Decoration{-3.f, 2.f}});
  EXPECT_EQ(first_run(lay_out(f.fonts, "x", props)).underline_metrics, (Decoration{-3.f, 2.f}));
}

}  // namespace
}  // namespace plat::text
