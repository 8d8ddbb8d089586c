// Glyph runs drawn from real fonts, checked against FreeType's own unhinted rendering.
#include <ft2build.h>
#include FT_FREETYPE_H

#include <gtest/gtest.h>

#include <cmath>
#include <fstream>
#include <functional>
#include <iterator>
#include <string_view>

#include "plat/sys/diag.hpp"
#include "raster_support.hpp"
#include "test_fonts.hpp"

namespace {

using namespace raster_test;

// Both fonts are read from the system, so the tests that use these paths need them installed
// there.
constexpr const char* kDejaVu = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";
constexpr const char* kInter = "/usr/share/fonts/opentype/inter/Inter-Regular.otf";  // CFF outlines

// A missing file is reported but does not stop the test, which goes on with whatever bytes were
// read; the message gives the path.
Blob read_file(const char* path) {
  std::ifstream in(path, std::ios::binary);
  EXPECT_TRUE(in) << path;
  return Blob(std::vector<std::uint8_t>(std::istreambuf_iterator<char>(in), {}));
}

// Glyphs of `text` (ASCII) at integer pen positions from FreeType's unhinted advances, and
// FreeType's own coverage of the same glyphs as the reference.
struct Reference {
  std::vector<Glyph> glyphs;
  std::vector<float> coverage;  // w × h
};

// Lays out and draws the text with FreeType alone. The pen starts at x on the given baseline, each
// glyph is recorded at the pen position, and its bitmap is added to a w × h coverage grid. The
// returned glyphs can go straight to draw_glyphs, so both renderers place the same glyph ids at
// the same points.
Reference reference(const Blob& font, std::string_view text, unsigned size, int x, int baseline,
                    int w, int h) {
  FT_Library lib;
  FT_Init_FreeType(&lib);
  FT_Face face;
  EXPECT_EQ(
      FT_New_Memory_Face(lib, font.bytes().data(), static_cast<FT_Long>(font.size()), 0, &face), 0);
  // A width of 0 tells FreeType to use the same size as the height.
  FT_Set_Pixel_Sizes(face, 0, size);
  Reference r{{}, std::vector<float>(static_cast<std::size_t>(w * h), 0.f)};
  for (char ch : text) {
    const FT_UInt id = FT_Get_Char_Index(face, static_cast<FT_ULong>(ch));
    r.glyphs.push_back({id, static_cast<float>(x), static_cast<float>(baseline)});
    // Hinting would move the outlines onto the pixel grid and make the shapes differ from unhinted
    // ones. FT_LOAD_RENDER leaves an 8-bit coverage bitmap in the glyph slot.
    FT_Load_Glyph(face, id, FT_LOAD_NO_HINTING | FT_LOAD_RENDER);
    const FT_Bitmap& bm = face->glyph->bitmap;
    for (unsigned row = 0; row < bm.rows; ++row) {
      for (unsigned col = 0; col < bm.width; ++col) {
        const int px = x + face->glyph->bitmap_left + static_cast<int>(col);
        // bitmap_top counts upwards from the baseline while rows run down, hence the subtraction:
        // a top of 12 on baseline 50 puts the first row at 38.
        const int py = baseline - face->glyph->bitmap_top + static_cast<int>(row);
        if (px < 0 || py < 0 || px >= w || py >= h) continue;
        float& c = r.coverage[static_cast<std::size_t>(py * w + px)];
        // Where neighbouring glyphs touch the same pixel their coverage adds up, capped at full.
        // Rows are stepped by pitch, which may be larger than the width.
        c = std::min(1.f, c + bm.buffer[row * static_cast<unsigned>(bm.pitch) + col] / 255.f);
      }
    }
    // Advances are in 64ths of a pixel: 618 is 9.66 pixels and moves the pen by 10. Whole-pixel
    // positions matter because FreeType renders each bitmap with its origin on the pixel grid.
    x += static_cast<int>(std::lround(static_cast<double>(face->glyph->advance.x) / 64.0));
  }
  // The face goes before the library that owns it.
  FT_Done_Face(face);
  FT_Done_FreeType(lib);
  return r;
}

TEST(Glyphs, OutlinesMatchFreeTypesUnhintedRendering) {
  struct Case {
    const char* name;
    const char* path;
    const char* text;
    unsigned size;
  };
  // Covers both outline formats, TrueType and CFF, and both small and large sizes, since edge
  // pixels weigh more in small text.
  const Case cases[] = {
      {"DejaVu Sans, TrueType outlines, body size", kDejaVu, "Hamburgefonstiv 0123", 16},
      {"DejaVu Sans, large", kDejaVu, "Rg&@", 48},
      {"Inter, CFF outlines", kInter, "Hamburgefonstiv", 20},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const int w = 400, h = 70;
    const Blob font = read_file(c.path);
    const Reference ref = reference(font, c.text, c.size, 6, 50, w, h);
    Scene s;
    s.draw_glyphs({.font = {font, 0}, .font_size = static_cast<float>(c.size), .brush = kBlack},
                  ref.glyphs);
    const Pixmap p = render(s, w, h);
    double sum = 0, worst = 0, ink = 0;
    for (int y = 0; y < h; ++y) {
      for (int x = 0; x < w; ++x) {
        // Black on white, so the missing part of the green channel is the coverage: 255 gives 0
        // and 0 gives 1.
        const double ours =
            1.0 - p.pixel(static_cast<std::uint32_t>(x), static_cast<std::uint32_t>(y))[1] / 255.0;
        const double theirs = ref.coverage[static_cast<std::size_t>(y * w + x)];
        sum += std::abs(ours - theirs);
        worst = std::max(worst, std::abs(ours - theirs));
        ink += theirs;
      }
    }
    // Keeps the ratio below meaningful: with an almost empty reference the division would say
    // nothing.
    EXPECT_GT(ink, 100.0) << "the reference drew something";
    EXPECT_LT(sum / ink, 0.03) << "total difference relative to the ink";
    // The ratio above averages over the whole text; this limit catches one badly wrong pixel that
    // the average would hide.
    EXPECT_LT(worst, 0.3) << "largest difference at one pixel";
  }
}

// The blocks share one Rasterizer and run in order, because the cache counts in the first and last
// blocks build on what was drawn before.
TEST(Glyphs, StyleBrushTransformsAndCache) {
  const Blob font = read_file(kDejaVu);
  const Reference ref = reference(font, "O", 80, 10, 80, 100, 100);
  // 'O' at 80 px: its bowl's centre is empty, its left side is inked.
  auto ink_at = [](const Pixmap& p, std::uint32_t x, std::uint32_t y) {
    // Ink from 0 for white to 255 for black, read from the green channel.
    return 255 - p.pixel(x, y)[1];
  };
  Rasterizer r;
  {
    Scene s;
    s.draw_glyphs({.font = {font, 0}, .font_size = 80, .brush = kBlack}, ref.glyphs);
    const Pixmap p = *r.render(s, 100, 100, kWhite);
    EXPECT_EQ(ink_at(p, 40, 50), 0) << "inside the bowl";
    EXPECT_EQ(ink_at(p, 17, 50), 255) << "the left side";
    // One glyph in one font at one size makes one cache entry.
    EXPECT_EQ(r.cached_glyphs(), 1u);
  }
  {
    // Stroked with a thin line: the side's middle is no longer filled, its edges are.
    Scene s;
    Stroke st;
    st.width = 1;
    s.draw_glyphs({.font = {font, 0}, .font_size = 80, .style = st, .brush = kBlack}, ref.glyphs);
    const Pixmap p = *r.render(s, 100, 100, kWhite);
    int inked = 0;
    // Row 50 crosses the left side of the O, where the stroke leaves an outer and an inner line.
    // Each is about a pixel wide and may fall across two columns, so two to four columns are more
    // than half inked.
    for (std::uint32_t x = 10; x < 30; ++x)
      inked += ink_at(p, x, 50) > 128;
    EXPECT_GE(inked, 2);
    EXPECT_LE(inked, 4);
  }
  {
    // Run transform and brush alpha: moved right by 100 (off this canvas), nothing drawn here.
    Scene s;
    s.draw_glyphs({.font = {font, 0},
                   .font_size = 80,
                   .transform = Affine::translate(100, 0),
                   .brush = kBlack},
                  ref.glyphs);
    const Pixmap p = *r.render(s, 100, 100, kWhite);
    // The left side now lies at x 117, beyond the canvas of 100, so the place where it was drawn
    // before stays white.
    EXPECT_EQ(ink_at(p, 17, 50), 0);
  }
  {
    // A glyph transform of scale 0.5 about the glyph's origin halves the glyph.
    Scene s;
    s.draw_glyphs({.font = {font, 0},
                   .font_size = 80,
                   .glyph_transform = Affine::scale(0.5),
                   .brush = kBlack,
                   .brush_alpha = 0.5f},
                  ref.glyphs);
    const Pixmap p = *r.render(s, 100, 100, kWhite);
    EXPECT_EQ(ink_at(p, 40, 50), 0) << "the full-size side is gone";
    // The glyph's origin is (10, 80), so pixel (14, 60) shows what the full-size glyph has at (18,
    // 40), which is its left side. Half alpha turns 255 into about 128.
    EXPECT_NEAR(ink_at(p, 14, 60), 128, 2) << "the half-size side, at half alpha";
  }
  {
    // Variation coordinates on a font without axes change nothing but are a cache key.
    Scene s;
    s.draw_glyphs(
        {.font = {font, 0}, .font_size = 80, .normalized_coords = {8192}, .brush = kBlack},
        ref.glyphs);
    const Pixmap p = *r.render(s, 100, 100, kWhite);
    EXPECT_EQ(ink_at(p, 17, 50), 255);
    // Five draws have left two entries, the plain glyph and this one, so the stroke, the run
    // transform and the glyph transform are expected to add none of their own.
    EXPECT_EQ(r.cached_glyphs(), 2u);
  }
}

TEST(Glyphs, ClipsAndLayersApplyToText) {
  // A heavy bar: the glyph for U+2588 FULL BLOCK fills its whole cell.
  const Blob font = read_file(kDejaVu);
  // FreeType is used here just to look up the glyph id; the drawing below does not depend on it.
  FT_Library lib;
  FT_Init_FreeType(&lib);
  FT_Face face;
  FT_New_Memory_Face(lib, font.bytes().data(), static_cast<FT_Long>(font.size()), 0, &face);
  const FT_UInt block = FT_Get_Char_Index(face, 0x2588);
  FT_Done_Face(face);
  FT_Done_FreeType(lib);
  // Id 0 is the font's missing-glyph shape; drawing that instead would make the probes below
  // meaningless.
  ASSERT_NE(block, 0u);
  const Glyph g[] = {{block, 10, 80}};
  auto ink = [](const Pixmap& p, std::uint32_t x, std::uint32_t y) {
    return 255 - p.pixel(x, y)[1];
  };
  struct Case {
    const char* name;
    // Sets up the layer or clip before the text is drawn. The layer is still open when the scene
    // is rendered, so the cases also rely on open layers being composited.
    std::function<void(Scene&)> open;
    int left_ink, right_ink;  // at x 20 and x 45
  };
  // Both clips end at x 30, between the probes at 20 and 45, so the first keeps its ink and the
  // second loses it. The last case starts its layer at (13, 13), so glyph positions must be
  // shifted correctly into it; 255 at half alpha is about 128.
  const Case cases[] = {
      {"no clip", [](Scene&) {}, 255, 255},
      {"pixel-aligned rectangle clip",
       [](Scene& s) { s.push_layer({}, 1.f, {}, rect(0, 0, 30, 100)); }, 255, 0},
      {"rounded clip",
       [](Scene& s) {
         s.push_layer({}, 1.f, {}, RoundedRect::make({0, 0, 30, 100}, 5).to_path());
       },
       255, 0},
      {"layer at half alpha, offset surface",
       [](Scene& s) { s.push_layer({}, 0.5f, {}, rect(13, 13, 100, 100)); }, 128, 128},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Scene s;
    c.open(s);
    s.draw_glyphs({.font = {font, 0}, .font_size = 60, .brush = kBlack}, g);
    const Pixmap p = render(s, 100, 100);
    // The tolerance of 2 leaves room for rounding in the alpha arithmetic.
    EXPECT_NEAR(ink(p, 20, 60), c.left_ink, 2);
    EXPECT_NEAR(ink(p, 45, 60), c.right_ink, 2);
  }
}

TEST(Glyphs, UnreadableFontsDrawNothingAndSaySoOnce) {
  // Must exist before the render, so that the messages written during it are captured.
  plat::sys::CapturedLines lines;
  const Blob junk(std::vector<std::uint8_t>{1, 2, 3, 4});
  Scene s;
  const Glyph g[] = {{1, 10, 10}, {2, 20, 10}};
  s.draw_glyphs({.font = {junk, 0}, .font_size = 12, .brush = kBlack}, g);
  // The same data and face index as the draw before, so it must not add a second message.
  s.draw_glyphs({.font = {junk, 0}, .font_size = 12, .brush = kBlack}, g);
  // A readable file but a face index it does not have, which counts as a separate unreadable font
  // with its own message.
  s.draw_glyphs({.font = {read_file(kDejaVu), 7}, .font_size = 12, .brush = kBlack},
                g);  // no face 7
  const Pixmap p = render(s, 30, 20);
  for (std::uint32_t y = 0; y < 20; ++y) {
    for (std::uint32_t x = 0; x < 30; ++x)
      ASSERT_EQ(p.pixel(x, y)[0], 255);
  }
  // Three draws with two glyphs each give two messages, one for each pair of data and face index.
  ASSERT_EQ(lines.texts().size(), 2u);
  // The whole text is compared, including the Blob's id, so a change of wording in the renderer
  // must be repeated here.
  EXPECT_EQ(lines.texts()[0], "vistral-raster: fuente ilegible (datos " +
                                  std::to_string(junk.id()) +
                                  ", índice 0); sus glifos no se dibujan");
}

TEST(Glyphs, ColourBitmapsScaleFromTheirStrike) {
  // A 4 × 4 bitmap: left half red, right half blue; the strike is 4 pixels per em.
  Pixmap bitmap{4, 4, {}};
  for (int y = 0; y < 4; ++y) {
    for (int x = 0; x < 4; ++x) {
      const bool left = x < 2;
      // Four bytes for each pixel, red, green, blue and alpha, opaque throughout, with rows from
      // top to bottom.
      bitmap.data.insert(bitmap.data.end(), {static_cast<std::uint8_t>(left ? 255 : 0), 0,
                                             static_cast<std::uint8_t>(left ? 0 : 255), 255});
    }
  }
  const Blob font(test_fonts::make(bitmap));
  Scene s;
  const Glyph g[] = {{1, 10, 50}};
  // The brush is black, yet the probes expect red and blue: a colour bitmap keeps its own colours.
  // A size of 40 on a strike of 4 pixels per em gives the scale of 10.
  s.draw_glyphs({.font = {font, 0}, .font_size = 40, .brush = Color{0, 0, 0, 1}}, g);
  const Pixmap p = render(s, 60, 60);
  // Scaled by 10: the bitmap covers x 10..50 and y 10..50 (its top 40 above the baseline).
  expect_probes(p,
                {{"red half", 15, 30, {255, 0, 0, 255}},
                 {"blue half", 45, 30, {0, 0, 255, 255}},
                 {"above it", 30, 5, {255, 255, 255, 255}},
                 {"below the baseline", 30, 55, {255, 255, 255, 255}}},
                3);
}

TEST(Glyphs, VariationCoordinatesReachTheOutline) {
  const FontData font{Blob(test_fonts::make_variable_square()), 0};
  const Glyph g[] = {{1, 10, 80}};
  auto ink_at = [](const Pixmap& p, std::uint32_t x, std::uint32_t y) {
    return 255 - p.pixel(x, y)[1];
  };
  struct Case {
    const char* name;
    std::vector<std::int16_t> coords;
    std::uint32_t right_edge;  // the default square spans x 10..60 at 100 px; at 1.0, 10..110
  };
  // Coordinates are fixed point with 16384 as 1.0. The right edge moves by 50 at the maximum, so
  // 8192 gives 60 + 50 · 0.5 = 85. A negative value lies outside the range of the variation and
  // leaves the default shape.
  const Case cases[] = {
      {"default (no coordinates)", {}, 60},
      {"axis at its maximum", {16384}, 110},
      {"half way", {8192}, 85},
      {"below the default: no delta applies", {-16384}, 60},
  };
  // Shared by the cases on purpose: if the glyph cache ignored the coordinates, later cases would
  // get the first outline and miss their edge.
  Rasterizer r;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Scene s;
    s.draw_glyphs({.font = font, .font_size = 100, .normalized_coords = c.coords, .brush = kBlack},
                  g);
    const Pixmap p = *r.render(s, 130, 100, kWhite);
    EXPECT_EQ(ink_at(p, 30, 50), 255) << "inside the square";
    // Full ink in this column and none in the next fixes the edge to an exact pixel boundary.
    EXPECT_EQ(ink_at(p, c.right_edge - 1, 50), 255) << "last column inside";
    EXPECT_EQ(ink_at(p, c.right_edge, 50), 0) << "first column outside";
  }
}

// Makes no check on pixels; the picture is meant to be judged by eye. The FreeType pass is used
// for its glyph ids and positions, and its coverage is ignored.
TEST(Glyphs, TextSampleWritesAPngToLookAt) {
  const Blob dejavu = read_file(kDejaVu);
  const Blob inter = read_file(kInter);
  const Reference a = reference(dejavu, "DejaVu Sans 16 px: Hamburgefonstiv", 16, 8, 24, 420, 70);
  const Reference b = reference(inter, "Inter (CFF) 20 px: Hamburgefonstiv", 20, 8, 56, 420, 70);
  Scene s;
  s.draw_glyphs({.font = {dejavu, 0}, .font_size = 16, .brush = Color{0.9f, 0.92f, 0.95f, 1}},
                a.glyphs);
  // The gradient ends at x 400 on a canvas 420 wide; padding holds the last colour for anything
  // beyond it.
  Gradient g{LinearGradient{{0, 0}, {400, 0}},
             Extend::Pad,
             {{0.f, Color{1, 0.6f, 0.2f, 1}}, {1.f, Color{0.4f, 0.6f, 1, 1}}}};
  s.draw_glyphs({.font = {inter, 0}, .font_size = 20, .brush = g}, b.glyphs);
  const Pixmap p = render(s, 420, 70, Color{0.1f, 0.1f, 0.12f, 1});
  keep_png("text", p);
}

}  // namespace
