/*
 * Checks what drawing calls write into a Scene's encoding, and that two ways of building a scene
 * give the same picture. The first two tests read the tag, data, style and resource streams
 * through one reference, which follows the scene as later calls add to it, so expected counts and
 * offsets depend on the order of the calls before them. The last test renders a scene drawn
 * directly under a transform and one built with append, then compares their pixels.
 */
#include "plat/vector/scene.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <bit>
#include <fstream>
#include <iterator>

#include "plat/vector/raster.hpp"
#include "raster_support.hpp"

namespace {

using namespace raster_test;
namespace pt = plat::vector::path_tag;

// The data streams hold floats as raw 32-bit patterns, so expected values are converted the same
// way and compared exactly, without a tolerance.
std::uint32_t w(float f) {
  return std::bit_cast<std::uint32_t>(f);
}

TEST(Scene, FillEncodesMarkersPathAndBrush) {
  Scene s;
  s.fill(FillRule::EvenOdd, Affine::translate(1, 2), Color{0.25f, 0.5f, 0.75f, 1}, std::nullopt,
         rect(0, 0, 4, 3));
  const Encoding& e = s.encoding();
  // A rectangle becomes one move, three lines and a close. The close carries no coordinates, so
  // path_data holds 4 points x 2 = 8 words, yet it counts as an edge, which makes n_path_segments
  // 3 + 1 = 4.
  EXPECT_EQ(e.path_tags,
            (std::vector<std::uint8_t>{pt::Transform, pt::Style, pt::MoveTo, pt::LineTo, pt::LineTo,
                                       pt::LineTo, pt::Close, pt::PathEnd}));
  EXPECT_EQ(e.path_data,
            (std::vector<std::uint32_t>{w(0), w(0), w(4), w(0), w(4), w(3), w(0), w(3)}));
  ASSERT_EQ(e.transforms.size(), 1u);
  EXPECT_EQ(e.transforms[0], Transform::from(Affine::translate(1, 2)));
  EXPECT_EQ(e.styles, std::vector<Style>{Style::fill(FillRule::EvenOdd)});
  EXPECT_EQ(e.draw_tags, std::vector<std::uint32_t>{draw_tag::Color});
  EXPECT_EQ(e.draw_data, (std::vector<std::uint32_t>{w(0.25f), w(0.5f), w(0.75f), w(1)}));
  EXPECT_EQ(e.n_paths, 1u);
  EXPECT_EQ(e.n_path_segments, 4u);

  // Same transform and style: no new markers. An empty path (or one move) is not encoded.
  s.fill(FillRule::EvenOdd, Affine::translate(1, 2), kRed, std::nullopt, rect(0, 0, 1, 1));
  EXPECT_EQ(std::count(e.path_tags.begin(), e.path_tags.end(), pt::Transform), 1);
  BezPath lone;
  lone.move_to({1, 1});
  // This draw passes a transform other than the current one, so a marker kept for the skipped path
  // would raise the transform count checked below.
  s.fill(FillRule::EvenOdd, {}, kRed, std::nullopt, lone);
  s.stroke(Stroke{}, {}, kRed, std::nullopt, BezPath{});
  EXPECT_EQ(e.draw_tags.size(), 2u);
  EXPECT_EQ(e.n_paths, 2u);
  EXPECT_EQ(e.transforms.size(), 1u) << "a skipped draw leaves no markers behind";
  EXPECT_EQ(e.styles.size(), 1u);
}

TEST(Scene, StylesGradientsLayersAndResources) {
  Scene s;
  Stroke st;
  st.width = 3;
  st.join = Join::Miter;
  st.miter_limit = 4;
  st.start_cap = Cap::Butt;
  st.end_cap = Cap::Square;
  s.stroke(st, {},
           Gradient{LinearGradient{{0, 0}, {1, 0}}, Extend::Reflect, {{0, kRed}, {1, kBlue}}},
           Affine::scale(2), rect(0, 0, 1, 1));
  const Encoding& e = s.encoding();
  ASSERT_EQ(e.styles.size(), 1u);
  // The word is split in two: the low 16 bits hold flags, here 2 + 4 + 0 + 64 = 70, and the high
  // 16 hold the miter limit as a half-precision float.
  EXPECT_EQ(e.styles[0].flags_and_miter_limit & 0xffffu, 2u | 1u << 2 | 0u << 4 | 1u << 6);
  EXPECT_EQ(from_half(static_cast<std::uint16_t>(e.styles[0].flags_and_miter_limit >> 16)), 4.f);
  EXPECT_EQ(std::bit_cast<float>(e.styles[0].line_width), 3.f);
  EXPECT_EQ(e.draw_tags, std::vector<std::uint32_t>{draw_tag::Linear});
  ASSERT_EQ(e.resources.patches.size(), 1u);
  const auto& ramp = std::get<RampPatch>(e.resources.patches[0]);
  EXPECT_EQ(ramp.draw_data_offset, 0u);
  EXPECT_EQ(ramp.stops_end - ramp.stops_start, 2u);
  EXPECT_EQ(ramp.extend, Extend::Reflect);
  // The brush transform is the path's transform times the brush's own.
  EXPECT_EQ(std::bit_cast<float>(e.draw_data[0]), 2.f);

  s.push_layer({Mix::Screen, Compose::Xor}, 2.f, {}, rect(0, 0, 5, 5), FillRule::EvenOdd);
  s.push_luminance_mask_layer(0.5f, {}, rect(0, 0, 5, 5));
  EXPECT_EQ(e.n_open_clips, 2u);
  s.pop_layer();
  s.pop_layer();
  s.pop_layer();  // nothing open: ignored
  // Pushes and pops both count, 2 + 2 = 4. The ignored third pop must not change this total or
  // take the unsigned open count below zero.
  EXPECT_EQ(e.n_clips, 4u);
  EXPECT_EQ(e.n_open_clips, 0u);
  // The gradient took words 0 to 9, so the first layer's blend word is 10 and its alpha 11, and
  // the second layer starts at 12.
  EXPECT_EQ(e.draw_data[10], static_cast<std::uint32_t>(Mix::Screen) |
                                 static_cast<std::uint32_t>(Compose::Xor) << 8);
  EXPECT_EQ(std::bit_cast<float>(e.draw_data[11]), 1.f) << "alpha clamped";
  EXPECT_EQ(e.draw_data[12], 1u << 16) << "luminance mask";
  EXPECT_EQ(e.flags & (scene_flag::SpecialBlend | scene_flag::LuminanceMask),
            scene_flag::SpecialBlend | scene_flag::LuminanceMask);

  const Glyph g[] = {{5, 1, 2}, {6, 3, 4}};
  s.draw_glyphs({.font = {Blob(std::vector<std::uint8_t>{1}), 2},
                 .font_size = 12,
                 .normalized_coords = {-16384}},
                g);
  ASSERT_EQ(e.resources.glyph_runs.size(), 1u);
  const GlyphRun& run = e.resources.glyph_runs[0];
  EXPECT_EQ(run.font.index, 2u);
  EXPECT_EQ(run.glyphs_end - run.glyphs_start, 2u);
  EXPECT_EQ(e.resources.normalized_coords, std::vector<std::int16_t>{-16384});
  // One stroke, two pushes and two pops each added a draw tag, so the run records 5 as its place
  // in that stream.
  EXPECT_EQ(run.stream_offsets.draw_tags, 5u);
  s.draw_glyphs({.font = {Blob(std::vector<std::uint8_t>{1}), 0}}, {});
  EXPECT_EQ(e.resources.glyph_runs.size(), 1u) << "an empty run is not encoded";

  s.reset();
  EXPECT_TRUE(e.path_tags.empty() && e.draw_tags.empty() && e.resources.patches.empty() &&
              e.n_paths == 0);
}

// Draws a bit of everything into `s` under `t`.
void everything(Scene& s, const Affine& t, const Image& img, const FontData& font) {
  s.fill(FillRule::NonZero, t, kBlue, std::nullopt, rect(0, 0, 20, 20));
  s.fill(
      FillRule::NonZero, t,
      Gradient{LinearGradient{{20, 0}, {40, 0}}, Extend::Pad, {{0, kRed}, {1, Color{0, 1, 0, 1}}}},
      std::nullopt, rect(20, 0, 40, 20));
  s.push_layer({Mix::Multiply, Compose::SrcOver}, 0.8f, t, rect(0, 20, 40, 40));
  s.fill(FillRule::NonZero, t,
         Gradient{SweepGradient{{20, 30}, 0, 6}, Extend::Pad, {{0, kRed}, {1, kBlue}}},
         std::nullopt, rect(0, 20, 40, 40));
  s.pop_layer();
  s.draw_blurred_rounded_rect(t, {45, 5, 60, 20}, kBlack, 3, 2);
  // Transforms apply right to left: the caller's 2x2 image grows to 10x10, moves to (45, 25) and
  // only then goes through t.
  s.draw_image(img, t * Affine::translate(45, 25) * Affine::scale(5));
  const Glyph g[] = {{36, 2, 55}, {37, 14, 55}};  // two DejaVu glyphs
  s.draw_glyphs({.font = font, .font_size = 14, .transform = t, .brush = kBlack}, g);
}

TEST(Scene, AppendUnderATransformDrawsLikeDrawingThere) {
  const std::vector<std::uint8_t> px = {255, 0, 0,   255, 0,   255, 0, 255,
                                        0,   0, 255, 255, 255, 255, 0, 255};
  const Image img{Blob(px), ImageFormat::Rgba8, ImageAlphaType::Alpha, 2, 2};
  std::ifstream in("/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf", std::ios::binary);
  const FontData font{Blob(std::vector<std::uint8_t>(std::istreambuf_iterator<char>(in), {})), 0};
  const Affine t = Affine::translate(17, 9) * Affine::rotate(0.2);

  Scene direct;
  direct.fill(FillRule::NonZero, {}, kRed, std::nullopt, rect(0, 0, 3, 3));
  everything(direct, t, img, font);
  direct.fill(FillRule::NonZero, {}, kRed, std::nullopt, rect(90, 90, 100, 100));

  Scene inner;
  everything(inner, {}, img, font);
  Scene appended;
  // Content ahead of the append makes offsets matter. A solid colour takes four draw_data words,
  // so the first gradient's data sits at word 4 in inner but at word 8 here.
  appended.fill(FillRule::NonZero, {}, kRed, std::nullopt, rect(0, 0, 3, 3));
  appended.append(inner, t);
  appended.fill(FillRule::NonZero, {}, kRed, std::nullopt, rect(90, 90, 100, 100));

  EXPECT_EQ(appended.encoding().n_paths, direct.encoding().n_paths);
  EXPECT_EQ(appended.encoding().resources.patches.size(),
            direct.encoding().resources.patches.size());
  const Pixmap a = render(direct, 100, 100);
  const Pixmap b = render(appended, 100, 100);
  int differing = 0;
  // Counts colour bytes, not pixels; a difference of 1 is accepted as rounding.
  for (std::size_t i = 0; i < a.data.size(); ++i)
    differing += std::abs(a.data[i] - b.data[i]) > 1;
  EXPECT_EQ(differing, 0);
  // The closing fill uses the identity transform. If it were drawn under the appended scene's t
  // instead, the square would be displaced.
  expect_probes(b, {{"drawn after the append, own transform", 95, 95, {255, 0, 0, 255}}});
}

}  // namespace
