// The busy frame the rasterizer benchmarks draw: a few hundred rounded rectangles, stroked
// icons and thirty lines of text-sized glyphs over 1200 × 640.
#pragma once

#include <fstream>
#include <iterator>

#include "plat/vector/scene.hpp"
#include "plat/vector/svg_path.hpp"

namespace korin_bench {

// Draws a fixed, crowded scene computed from loop counters alone, so that runs given the same font
// file are comparable. Shapes go in first and glyph runs after them, so the text lies on top.
inline plat::vector::Scene busy_scene() {
  using namespace plat::vector;
  std::ifstream in("/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf", std::ios::binary);
  const FontData font{Blob(std::vector<std::uint8_t>(std::istreambuf_iterator<char>(in), {})), 0};
  const BezPath heart = *parse_svg_path(
      "M 12 20.5 C 3 14.5, 2 10.5, 3.5 7.5 C 5.5 3.5, 10.5 4, 12 8 C 13.5 4, 18.5 3.5, 20.5 7.5 C "
      "22 10.5, 21 "
      "14.5, 12 20.5 Z");
  Scene s;
  Stroke icon;
  icon.width = 1.6;
  for (int i = 0; i < 300; ++i) {
    // The multipliers scatter the boxes yet keep them within the frame: i = 40 gives x = 1480 %
    // 1160 = 320 and y = 2120 % 600 = 320, and no box passes 1199 or 623.
    const double x = (i * 37) % 1160, y = (i * 53) % 600;
    const Color c{static_cast<float>(i % 7) / 7.f, 0.4f, static_cast<float>(i % 5) / 5.f, 1};
    s.fill(FillRule::NonZero, {}, c, std::nullopt,
           RoundedRect::make({x, y, x + 40, y + 24}, 4).to_path());
    if (i % 3 == 0)
      s.stroke(icon, Affine::translate(x + 8, y) * Affine::scale(0.8), Color{1, 1, 1, 1},
               std::nullopt, heart);
  }
  std::vector<Glyph> glyphs;
  for (int line = 0; line < 30; ++line) {
    // Emptied for each line, or every run would draw the earlier lines' glyphs again.
    glyphs.clear();
    // Glyph ids run from 36 to 85. As 7 and 50 share no factor, the 60 glyphs of a line use all 50
    // ids and repeat ten.
    for (int k = 0; k < 60; ++k)
      glyphs.push_back(
          {static_cast<std::uint32_t>(36 + (k * 7 + line) % 50), 8.f * static_cast<float>(k), 0});
    s.draw_glyphs({.font = font,
                   .font_size = 13,
                   .transform = Affine::translate(20, 20 + 20.0 * line),
                   .brush = Color{0.95f, 0.95f, 0.95f, 1}},
                  glyphs);
  }
  return s;
}

}  // namespace korin_bench
