// Damaged renders: pixels that hold an earlier render, redrawn only where the scene changed,
// must be byte for byte those of a fresh full render of the new scene.
#include <gtest/gtest.h>

#include <climits>
#include <cstring>
#include <functional>
#include <fstream>
#include <iterator>
#include <optional>
#include <vector>

#include "raster_support.hpp"

namespace {

using namespace raster_test;

Blob damage_read_font() {
  std::ifstream in("/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf", std::ios::binary);
  EXPECT_TRUE(in);
  return Blob(std::vector<std::uint8_t>(std::istreambuf_iterator<char>(in), {}));
}

const Blob& damage_font() {
  static const Blob font = damage_read_font();
  return font;
}

// Three white glyphs of 12 px from (x, y): a word of text in the damage scenes.
void draw_word(Scene& s, double x, double y) {
  const Glyph g[] = {{43, 0, 0}, {68, 8.5f, 0}, {79, 17, 0}};
  s.draw_glyphs({.font = {damage_font(), 0},
                 .font_size = 12,
                 .transform = Affine::translate(x, y),
                 .brush = Color{1, 1, 1, 1}},
                g);
}

// Everything the scene draws that a case may change.
struct DamageParams {
  double shape_x = 30;
  std::vector<std::uint32_t> text = {43, 68, 79, 79, 82};
  double text_x = 20;
  double stroke_width = 3;
  double blur_x = 20;
  double blur_sd = 4;
  float layer_alpha = 0.8f;
  Mix layer_mix = Mix::Multiply;
  double inner_clip_x = 110;
  std::array<std::uint8_t, 4> image_rgba = {200, 40, 40, 255};
  bool extra = true;
  double clipped_x = 0;
  double marker_x = 150;
  Compose compose = Compose::SrcOver;
};

constexpr std::uint64_t kDamageImageId = 0x5eed'0000'0042;

void damage_scene(Scene& s, const DamageParams& p) {
  s.fill(FillRule::NonZero, {}, Color{0.1f, 0.12f, 0.15f, 1}, std::nullopt, rect(0, 0, 400, 400));
  for (int i = 0; i < 24; ++i) {
    const double x = 8 + (i % 12) * 15.5, y = 6 + (i / 12) * 11.25;
    s.fill(FillRule::NonZero, {},
           Color{0.2f + 0.03f * static_cast<float>(i), 0.5f, 0.7f, 0.9f}, std::nullopt,
           rect(x, y, x + 11.3, y + 7.6));
  }
  BezPath blob;
  blob.move_to({p.shape_x, 40});
  blob.curve_to({p.shape_x + 14, 30}, {p.shape_x + 22, 52}, {p.shape_x + 8, 60});
  blob.quad_to({p.shape_x - 6, 58}, {p.shape_x, 40});
  blob.close_path();
  s.fill(FillRule::EvenOdd, {}, Color{0.9f, 0.7f, 0.2f, 1}, std::nullopt, blob);
  BezPath line;
  line.move_to({10, 70});
  line.line_to({40, 62});
  line.line_to({22, 88});
  Stroke k;
  k.width = p.stroke_width;
  k.join = Join::Miter;
  k.miter_limit = 6;
  s.stroke(k, Affine::scale(1.5), Color{0.3f, 0.9f, 0.4f, 1}, std::nullopt, line);
  std::vector<Glyph> glyphs;
  for (std::size_t i = 0; i < p.text.size(); ++i)
    glyphs.push_back({p.text[i], static_cast<float>(p.text_x + 8.5 * static_cast<double>(i)), 0});
  s.draw_glyphs({.font = {damage_font(), 0},
                 .font_size = 14,
                 .transform = Affine::translate(0, 112),
                 .brush = Color{1, 1, 1, 1}},
                glyphs);
  const Glyph fixed[] = {{36, 0, 0}, {37, 9.25f, 0}, {38, 18.5f, 0}};
  s.draw_glyphs({.font = {damage_font(), 0},
                 .font_size = 11,
                 .transform = Affine::translate(120.3, 131.6),
                 .brush = Color{0.8f, 0.8f, 1, 1}},
                fixed);
  s.draw_blurred_rounded_rect({}, {p.blur_x, 95, p.blur_x + 30, 105}, Color{0, 0, 0, 0.8f}, 4,
                              p.blur_sd);
  s.push_layer({p.layer_mix, p.compose}, p.layer_alpha, {}, rect(100, 20, 180, 90));
  s.fill(FillRule::NonZero, {}, Color{0.9f, 0.3f, 0.6f, 0.8f}, std::nullopt,
         rect(95, 30, 170, 80));
  s.push_layer({}, 1.f, Affine::rotate(0.1),
               RoundedRect::make({p.inner_clip_x, 25, p.inner_clip_x + 40, 65}, 9).to_path());
  s.fill(FillRule::NonZero, {},
         Gradient{LinearGradient{{100, 20}, {180, 90}},
                  Extend::Pad,
                  {{0.f, Color{1, 1, 0, 1}}, {1.f, Color{0, 0.4f, 1, 0.7f}}}},
         std::nullopt, rect(90, 10, 190, 100));
  s.pop_layer();
  s.pop_layer();
  std::vector<std::uint8_t> px;
  for (int i = 0; i < 16; ++i)
    px.insert(px.end(), p.image_rgba.begin(), p.image_rgba.end());
  px[0] = 10;  // not one flat colour
  s.draw_image({Blob::with_id(px, kDamageImageId), ImageFormat::Rgba8, ImageAlphaType::Alpha, 4, 4},
               Affine::translate(150.5, 98) * Affine::scale(5));
  // Long rows of sampled patterns (a gradient, a scaled image) under a marker that may move.
  s.fill(FillRule::NonZero, {},
         Gradient{LinearGradient{{10, 0}, {195, 9}},
                  Extend::Pad,
                  {{0.f, Color{0.2f, 0.9f, 0.3f, 0.98f}}, {1.f, Color{0.05f, 0.3f, 0.1f, 0.96f}}}},
         std::nullopt, rect(10.4, 126.2, 195, 134.6));
  static const Blob strip(std::vector<std::uint8_t>{255, 0, 0, 255, 0, 255, 0, 255, 0, 0, 255,
                                                    255, 255, 255, 0, 200});
  s.draw_image({strip, ImageFormat::Rgba8, ImageAlphaType::Alpha, 4, 1},
               Affine::translate(5.3, 36) * Affine::scale(47.3, 3.1) * Affine::rotate(0.004));
  s.fill(FillRule::NonZero, {}, Color{1, 1, 1, 1}, std::nullopt,
         rect(p.marker_x, 124, p.marker_x + 4, 137));
  // A rounded clip on the canvas itself, over a shape that may move.
  s.push_layer({}, 1.f, Affine::rotate(-0.05),
               RoundedRect::make({8, 118, 70, 138}, 7).to_path());
  s.fill(FillRule::NonZero, {}, Color{0.6f, 0.2f, 0.9f, 1}, std::nullopt,
         rect(p.clipped_x, 110, p.clipped_x + 30, 140));
  s.pop_layer();
  if (p.extra) {
    s.fill(FillRule::NonZero, {}, Color{0.1f, 0.8f, 0.9f, 0.6f}, std::nullopt,
           rect(60.5, 60, 80, 75.5));
  }
}

// Panels under a plain rectangular clip whose sides may move (a divider dragged beside it), with
// everything a side may cross: text, rounded and gradient fills, an image, a blur, a group, a
// rounded clip and a nested rectangle; and a column beside it that moves with the side.
struct PanelParams {
  Rect clip{20.5, 6, 200, 132};
  Rect nested{40, 100, 96, 124};
  double beside_x = 202;
  bool swapped = false;  // two overlapping unchanged fills drawn in the other order
  int copies = 2;        // identical fills drawn over each other
};

void panel_scene(Scene& s, const PanelParams& p) {
  s.fill(FillRule::NonZero, {}, Color{0.1f, 0.1f, 0.12f, 1}, std::nullopt, rect(0, 0, 260, 140));
  s.push_layer({}, 1.f, {}, rect(p.clip.x0, p.clip.y0, p.clip.x1, p.clip.y1));
  for (int i = 0; i < 4; ++i) {
    const double x = 22 + 31.5 * i;
    s.fill(FillRule::NonZero, {}, Color{0.2f, 0.22f, 0.3f, 1}, std::nullopt,
           RoundedRect::make({x, 8, x + 29, 40}, 5).to_path());
    draw_word(s, x + 3.25, 30);
  }
  const Color a{0.9f, 0.3f, 0.3f, 0.7f}, b{0.3f, 0.8f, 0.4f, 0.6f};
  s.fill(FillRule::NonZero, {}, p.swapped ? b : a, std::nullopt,
         rect(p.swapped ? 60 : 24, 44, p.swapped ? 90 : 70, 60));
  s.fill(FillRule::NonZero, {}, p.swapped ? a : b, std::nullopt,
         rect(p.swapped ? 24 : 60, 44, p.swapped ? 70 : 90, 60));
  for (int i = 0; i < p.copies; ++i)
    s.fill(FillRule::NonZero, {}, Color{0.5f, 0.5f, 0.9f, 0.5f}, std::nullopt,
           rect(100, 44, 118, 60));
  s.fill(FillRule::NonZero, {}, Color{0.8f, 0.8f, 0.2f, 0.8f}, std::nullopt,
         rect(120.25, 44.5, 146, 52.75));
  s.fill(FillRule::NonZero, {},
         Gradient{LinearGradient{{100, 0}, {145, 9}},
                  Extend::Pad,
                  {{0.f, Color{0.2f, 0.9f, 0.3f, 1}}, {1.f, Color{0.05f, 0.3f, 0.9f, 0.9f}}}},
         std::nullopt, rect(100.4, 62.2, 145, 70.6));
  static const Blob image = [] {
    std::vector<std::uint8_t> px;
    for (int i = 0; i < 16; ++i)
      px.insert(px.end(), {200, 40, 40, 255});
    px[0] = 10;
    return Blob(std::move(px));
  }();
  s.draw_image({image, ImageFormat::Rgba8, ImageAlphaType::Alpha, 4, 4},
               Affine::translate(120.5, 72) * Affine::scale(6));
  s.draw_blurred_rounded_rect({}, {110, 100, 130, 108}, Color{0, 0, 0, 0.8f}, 4, 3);
  s.push_layer({}, 0.7f, {}, rect(110, 112, 145, 130));
  s.fill(FillRule::NonZero, {}, Color{0.9f, 0.6f, 0.2f, 1}, std::nullopt,
         rect(105, 110, 150, 128));
  s.pop_layer();
  s.push_layer({}, 1.f, {}, RoundedRect::make({120, 76, 144, 96}, 8).to_path());
  s.fill(FillRule::NonZero, {}, Color{0.4f, 0.9f, 0.9f, 1}, std::nullopt, rect(0, 0, 200, 140));
  s.pop_layer();
  s.push_layer({}, 1.f, {}, rect(p.nested.x0, p.nested.y0, p.nested.x1, p.nested.y1));
  s.fill(FillRule::NonZero, {}, Color{0.7f, 0.2f, 0.8f, 1}, std::nullopt,
         RoundedRect::make({30, 98, 100, 118}, 6).to_path());
  s.fill(FillRule::NonZero, {}, Color{0.2f, 0.6f, 0.8f, 1}, std::nullopt,
         rect(34.5, 112.5, 110, 128));
  s.pop_layer();
  s.pop_layer();
  s.fill(FillRule::NonZero, {}, Color{0.25f, 0.25f, 0.3f, 1}, std::nullopt,
         rect(p.beside_x, 0, 260, 140));
  const Glyph g[] = {{44, 0, 0}, {72, 9, 0}};
  s.draw_glyphs({.font = {damage_font(), 0},
                 .font_size = 12,
                 .transform = Affine::translate(p.beside_x + 24, 20),
                 .brush = Color{1, 1, 1, 1}},
                g);
}

// A tall rounded strip (a sidebar's rail) with text and icons down it, a tall gradient column,
// and a marker over the column whose box reaches over the strip's left edge; the marker moves up
// and down.
void strip_scene(Scene& s, double marker_y) {
  s.fill(FillRule::NonZero, {}, Color{0.1f, 0.1f, 0.12f, 1}, std::nullopt, rect(0, 0, 320, 140));
  s.fill(FillRule::NonZero, {}, Color{0.2f, 0.22f, 0.3f, 1}, std::nullopt,
         RoundedRect::make({228, 4, 300, 136}, 9).to_path());
  for (int i = 0; i < 5; ++i) {
    const double y = 12 + 24.5 * i;
    s.fill(FillRule::NonZero, {}, Color{0.6f, 0.7f, 0.9f, 1}, std::nullopt,
           RoundedRect::make({236, y, 252, y + 16}, 4).to_path());
    draw_word(s, 258.25, y + 12);
  }
  s.fill(FillRule::NonZero, {},
         Gradient{LinearGradient{{212, 0}, {226, 140}},
                  Extend::Pad,
                  {{0.f, Color{0.2f, 0.9f, 0.3f, 0.9f}}, {1.f, Color{0.05f, 0.3f, 0.9f, 1}}}},
         std::nullopt, rect(212.5, 0, 225.5, 140));
  s.fill(FillRule::NonZero, {}, Color{0.9f, 0.5f, 0.2f, 0.8f}, std::nullopt,
         rect(210, marker_y, 229, marker_y + 10.5));
}

// A drawer: plain fills (one translucent) from `left` to the right edge under a clip with the same
// left side, text and a rounded button inside near the right, and a fill left of it all.
struct DrawerParams {
  double left = 120.5;
  double clip_left = 120.5;
};

void drawer_scene(Scene& s, const DrawerParams& p) {
  s.fill(FillRule::NonZero, {}, Color{0.1f, 0.1f, 0.12f, 1}, std::nullopt, rect(0, 0, 320, 140));
  s.fill(FillRule::NonZero, {}, Color{0.3f, 0.3f, 0.35f, 1}, std::nullopt, rect(10, 20, 100, 60));
  s.push_layer({}, 1.f, {}, rect(p.clip_left, 0, 320, 140));
  s.fill(FillRule::NonZero, {}, Color{0.2f, 0.22f, 0.3f, 1}, std::nullopt,
         rect(p.left, 0, 320, 140));
  s.fill(FillRule::NonZero, {}, Color{0.6f, 0.7f, 0.9f, 0.4f}, std::nullopt,
         rect(p.left, 30.25, 320, 41.5));
  s.fill(FillRule::NonZero, {}, Color{0.9f, 0.4f, 0.4f, 1}, std::nullopt,
         RoundedRect::make({260, 90, 300, 110}, 6).to_path());
  draw_word(s, 262.25, 70);
  s.pop_layer();
}

struct DamageFrame {
  DamageParams params;
  std::optional<DrawerParams> drawer;  // the drawer's scene instead
  std::optional<PanelParams> panels;  // the panels' scene instead
  std::optional<double> strip_marker_y;  // the strip's scene instead
  std::uint32_t width = 200;
  std::uint32_t height = 140;
  Color base = kBlack;
  std::optional<PixelRect> foreign;  // scribbled over before the render, and reported
  bool mark_image = false;           // the image's pixels changed under its identity
};

struct DamageCase {
  const char* name;
  std::vector<DamageFrame> frames;  // after the first, each is drawn over the one before
  // The last frame redraws some tiles, not all; everything from scratch; or as it comes.
  enum class Last { Partial, Full, Any } last;
  std::uint32_t most_tiles = UINT32_MAX;  // the last frame redraws at most this many
  std::uint32_t most_passes = UINT32_MAX;  // in at most this many passes
};

void build_scene(Scene& s, const DamageFrame& f) {
  if (f.drawer)
    drawer_scene(s, *f.drawer);
  else if (f.strip_marker_y)
    strip_scene(s, *f.strip_marker_y);
  else if (f.panels)
    panel_scene(s, *f.panels);
  else
    damage_scene(s, f.params);
}

std::vector<std::uint8_t> damage_full_render(const DamageFrame& f) {
  Scene s;
  build_scene(s, f);
  std::vector<std::uint8_t> px(std::size_t{f.width} * f.height * 4, 0);
  Rasterizer fresh;
  EXPECT_TRUE(fresh.render_native(s, f.width, f.height, f.base, std::as_writable_bytes(std::span(px)),
                                  f.width * 4));
  return px;
}

DamageFrame damage_with(std::function<void(DamageFrame&)> change) {
  DamageFrame f;
  change(f);
  return f;
}

void check_damage_case(const DamageCase& c) {
  SCOPED_TRACE(c.name);
  Rasterizer r;
  TileGrid grid;
  std::vector<std::uint8_t> px;
  for (std::size_t i = 0; i < c.frames.size(); ++i) {
    SCOPED_TRACE(i);
    const DamageFrame& f = c.frames[i];
    px.resize(std::size_t{f.width} * f.height * 4);
    if (f.foreign) {
      for (std::uint32_t y = f.foreign->y0; y < f.foreign->y1; ++y)
        std::memset(px.data() + (std::size_t{y} * f.width + f.foreign->x0) * 4, 0x5a,
                    std::size_t{f.foreign->x1 - f.foreign->x0} * 4);
    }
    if (f.mark_image) r.mark_changed(kDamageImageId);
    Scene s;
    build_scene(s, f);
    ASSERT_TRUE(r.render_native(s, f.width, f.height, f.base,
                                std::as_writable_bytes(std::span(px)), f.width * 4,
                                {&grid, f.foreign.value_or(PixelRect{})}));
    const std::vector<std::uint8_t> expected = damage_full_render(f);
    std::size_t wrong = 0, first = 0;
    for (std::size_t b = 0; b < px.size(); ++b) {
      if (px[b] != expected[b] && wrong++ == 0) first = b;
    }
    EXPECT_EQ(wrong, 0u) << "first at pixel (" << (first / 4) % f.width << ", "
                         << (first / 4) / f.width << ")";
    const DamageStats& d = r.last_damage();
    if (i == 0) {
      EXPECT_TRUE(d.full);
    }
    if (i + 1 == c.frames.size() && c.last != DamageCase::Last::Any) {
      EXPECT_EQ(!d.full && d.tiles_drawn > 0 && d.tiles_drawn < d.tiles,
                c.last == DamageCase::Last::Partial)
          << d.tiles_drawn << " of " << d.tiles << (d.full ? " (full)" : "");
      EXPECT_EQ(d.full, c.last == DamageCase::Last::Full);
    }
    if (i + 1 == c.frames.size()) {
      EXPECT_LE(d.tiles_drawn, c.most_tiles);
      EXPECT_LE(d.passes, c.most_passes);
    }
  }
}

TEST(RasterDamage, RedrawnTilesGiveThePixelsOfAFullRender) {
  const DamageFrame start;
  auto params = [](std::function<void(DamageParams&)> change) {
    return damage_with([&](DamageFrame& f) { change(f.params); });
  };
  constexpr auto P = DamageCase::Last::Partial, F = DamageCase::Last::Full,
                 A = DamageCase::Last::Any;
  const DamageCase cases[] = {
      {"a moved shape", {start, params([](DamageParams& p) { p.shape_x = 61.7; })}, P},
      {"changed text", {start, params([](DamageParams& p) { p.text = {43, 68, 80, 79}; })}, P},
      {"text moved by a fraction",
       {start, params([](DamageParams& p) { p.text_x = 20.3; })},
       P},
      {"a wider stroke", {start, params([](DamageParams& p) { p.stroke_width = 6.5; })}, P},
      {"a moved blur", {start, params([](DamageParams& p) { p.blur_x = 34.5; })}, P},
      {"a wider blur", {start, params([](DamageParams& p) { p.blur_sd = 9; })}, P},
      {"the layer's alpha", {start, params([](DamageParams& p) { p.layer_alpha = 0.5f; })}, P},
      {"the layer's blend", {start, params([](DamageParams& p) { p.layer_mix = Mix::Screen; })},
       P},
      {"the layer's compose",
       {start, params([](DamageParams& p) { p.compose = Compose::DestIn; })},
       P},
      {"a nested clip moved", {start, params([](DamageParams& p) { p.inner_clip_x = 126; })},
       P},
      {"a shape moved under a rounded clip",
       {start, params([](DamageParams& p) { p.clipped_x = 40; })},
       P},
      {"a marker moved over long gradient and image rows",
       {start, params([](DamageParams& p) { p.marker_x = 171.5; }),
        params([](DamageParams& p) { p.marker_x = 100; })},
       P},
      {"a sampled row touched together with other changes",
       {start, params([](DamageParams& p) {
          p.marker_x = 100;
          p.shape_x = 140;
        })},
       A},
      {"an item removed", {start, params([](DamageParams& p) { p.extra = false; })}, P},
      {"an image changed under its identity",
       {start, damage_with([](DamageFrame& f) {
          f.params.image_rgba = {30, 60, 220, 255};
          f.mark_image = true;
        })},
       P},
      {"a write by someone else",
       {start, damage_with([](DamageFrame& f) { f.foreign = PixelRect{70, 100, 75, 104}; })},
       P},
      {"a write by someone else beside a change",
       {start, damage_with([](DamageFrame& f) {
          f.foreign = PixelRect{0, 0, 200, 3};
          f.params.shape_x = 25;
        })},
       P},
      {"another size",
       {start, damage_with([](DamageFrame& f) {
          f.width = 230;
          f.height = 150;
        })},
       F},
      {"another base colour",
       {start, damage_with([](DamageFrame& f) { f.base = Color{0.2f, 0, 0, 1}; })},
       F},
      {"several changes in a row",
       {start, params([](DamageParams& p) { p.shape_x = 40; }),
        params([](DamageParams& p) {
          p.shape_x = 40;
          p.text = {44};
        }),
        params([](DamageParams& p) {
          p.shape_x = 40;
          p.text = {44};
          p.extra = false;
          p.layer_alpha = 0.3f;
        }),
        start},
       A},
  };
  for (const DamageCase& c : cases)
    check_damage_case(c);
}

// A side of a plain rectangular clip that moves redraws only the objects it crosses (then the
// whole of each), whatever else lies under the clip.
TEST(RasterDamage, AMovedClipSideRedrawsOnlyWhatItCrosses) {
  const auto panels = [](std::function<void(PanelParams&)> change) {
    DamageFrame f;
    f.width = 260;
    f.panels.emplace();
    change(*f.panels);
    return f;
  };
  const DamageFrame start = panels([](PanelParams&) {});
  constexpr auto P = DamageCase::Last::Partial;
  // The column beside the clip alone lies in 3 columns of tiles: 15 tiles of 45.
  const DamageCase cases[] = {
      {"the right side 1 px left, the column with it",
       {start, panels([](PanelParams& p) {
          p.clip.x1 = 199;
          p.beside_x = 201;
        })},
       P,
       15},
      {"the right side a fraction right, the column with it",
       {start, panels([](PanelParams& p) {
          p.clip.x1 = 200.375;
          p.beside_x = 202.5;
        })},
       P,
       15},
      {"the right side across the fills, text, gradient, image, blur and group it cuts",
       {start, panels([](PanelParams& p) { p.clip.x1 = 131.25; })},
       P},
      {"the left side a fraction right", {start, panels([](PanelParams& p) { p.clip.x0 = 21; })},
       P},
      {"the bottom side up", {start, panels([](PanelParams& p) { p.clip.y1 = 121.5; })}, P},
      {"the nested rectangle narrower",
       {start, panels([](PanelParams& p) { p.nested.x1 = 80.5; })},
       P},
      {"two unchanged fills in the other order",
       {start, panels([](PanelParams& p) { p.swapped = true; })},
       P},
      {"one of two identical fills gone",
       {start, panels([](PanelParams& p) { p.copies = 1; })},
       P},
      {"several steps of a drag",
       {start, panels([](PanelParams& p) {
          p.clip.x1 = 199;
          p.beside_x = 201;
        }),
        panels([](PanelParams& p) {
          p.clip.x1 = 198;
          p.beside_x = 200;
        }),
        panels([](PanelParams& p) {
          p.clip.x1 = 199;
          p.beside_x = 201;
        })},
       P,
       15},
  };
  for (const DamageCase& c : cases)
    check_damage_case(c);
}

// An area whose side crosses a shape's straight edges leaves the shape out; where it crosses
// curves (the strip's corners), only those rows grow over the whole shape, unless the rows kept
// out are too few to pay for the passes of more bands. A gradient the area holds sideways keeps
// its other rows out.
TEST(RasterDamage, AnAreaGrowsOverACrossedShapeOnlyInTheRowsOfItsCurves) {
  const auto strip = [](double marker_y) {
    DamageFrame f;
    f.width = 320;
    f.strip_marker_y = marker_y;
    return f;
  };
  constexpr auto P = DamageCase::Last::Partial;
  // The marker's area lies in tile columns 6 and 7; the strip reaches column 9.
  const DamageCase cases[] = {
      {"the marker moved along the strip's straight edge", {strip(60), strip(78)}, P, 4},
      {"the marker moved onto the strip's top corner", {strip(60), strip(1)}, P, 2 * 2 + 4, 3},
      {"the marker moved a little, onto the corner: one pass", {strip(18), strip(1)}, P, 4, 1},
      {"the marker moved from one corner to the other", {strip(1), strip(128)}, P, 3 * 4},
      {"a drag along the strip", {strip(60), strip(61), strip(62), strip(61)}, P, 4},
  };
  for (const DamageCase& c : cases)
    check_damage_case(c);
}

// A plain fill whose sides (and its clip's with them) move redraws only along the sides that
// moved, unless a clip side moves on or off it or across it.
TEST(RasterDamage, APlainFillRedrawsOnlyAlongTheSidesThatMoved) {
  const auto drawer = [](double left, double clip_left) {
    DamageFrame f;
    f.width = 320;
    f.drawer = DrawerParams{left, clip_left};
    return f;
  };
  const DamageFrame start = drawer(120.5, 120.5);
  constexpr auto P = DamageCase::Last::Partial;
  // Each moved side lies in one column of 32 px tiles (two where it nears a tile's edge): at most
  // 10 tiles of 50; the whole drawer is 35.
  const DamageCase cases[] = {
      {"the drawer 1 px wider", {start, drawer(119.5, 119.5)}, P, 10},
      {"the drawer a fraction narrower", {start, drawer(121.25, 121.25)}, P, 10},
      {"the fills' side across the tile edge", {start, drawer(127.75, 127.75)}, P, 10},
      {"the clip's side alone, off the fills", {start, drawer(120.5, 118)}, P},
      {"a drag", {start, drawer(119.5, 119.5), drawer(118.5, 118.5), drawer(119.5, 119.5)}, P, 10},
      {"the clip's side moved across the fills", {start, drawer(120.5, 150.5)}, P},
  };
  for (const DamageCase& c : cases)
    check_damage_case(c);
}

TEST(RasterDamage, AnUnchangedSceneRedrawsNoTileAndAGridForgottenRedrawsAll) {
  Rasterizer r;
  TileGrid grid;
  std::vector<std::uint8_t> px(200 * 140 * 4);
  const auto pixels = std::as_writable_bytes(std::span(px));
  Scene s;
  damage_scene(s, {});
  ASSERT_TRUE(r.render_native(s, 200, 140, kBlack, pixels, 800, {&grid}));
  EXPECT_TRUE(r.last_damage().full);
  EXPECT_EQ(r.last_damage().tiles, 7u * 5u);
  EXPECT_TRUE(grid.holds_a_render());
  // The same scene built again: same content, nothing drawn.
  Scene again;
  damage_scene(again, {});
  ASSERT_TRUE(r.render_native(again, 200, 140, kBlack, pixels, 800, {&grid}));
  EXPECT_FALSE(r.last_damage().full);
  EXPECT_EQ(r.last_damage().tiles_drawn, 0u);
  EXPECT_EQ(px, damage_full_render({}));
  // Without a grid, or with a forgotten one, everything is drawn.
  ASSERT_TRUE(r.render_native(again, 200, 140, kBlack, pixels, 800));
  EXPECT_TRUE(r.last_damage().full);
  grid.forget();
  ASSERT_TRUE(r.render_native(again, 200, 140, kBlack, pixels, 800, {&grid}));
  EXPECT_TRUE(r.last_damage().full);
  EXPECT_EQ(r.last_damage().tiles_drawn, r.last_damage().tiles);
  // A failed render leaves the grid holding nothing.
  ASSERT_FALSE(r.render_native(again, 200, 140, kBlack, pixels.first(100), 800, {&grid}));
  EXPECT_FALSE(grid.holds_a_render());
}

}  // namespace
