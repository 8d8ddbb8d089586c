// A painted vector scene read back from its encoding as a list of drawing commands, for tests
// that check what a painter or a paint pass drew.
//
//   const std::vector<Cmd> cmds = commands(scene);
//   EXPECT_EQ(shape_of(cmds), "F(FG)");   // a fill, then a clip layer holding a fill and glyphs
#pragma once

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <optional>
#include <string>
#include <vector>

#include "plat/vector/encoding.hpp"
#include "plat/vector/scene.hpp"

namespace vistral_test {

using plat::vector::Affine;

// One drawing command as the encoding holds it.
struct Cmd {
  enum class Kind { Fill, Stroke, Push, Pop, Blur, Glyphs };
  Kind kind = Kind::Fill;
  Affine transform;                          // the path's (or the blurred rectangle's)
  std::optional<plat::vector::Rect> bounds;  // path control box in its own space
  std::uint32_t brush = 0;                   // draw tag of the brush
  Affine brush_transform;                    // gradients and images: transform × brush's own
  plat::vector::Color color;                 // colour brushes and blurred rectangles
  float alpha = 1.f;                         // layers; images
  plat::vector::BlendMode blend;             // layers
  bool luminance = false;                    // layers
  bool even_odd = false;
  float line_width = 0.f;        // strokes
  plat::vector::Rect blur_rect;  // blurred rectangles
  float radius = 0.f;
  float std_dev = 0.f;
  std::size_t path_elements = 0;
  std::vector<plat::vector::Point> points;  // the path's points in order, in its own space
};

inline float word_f(std::uint32_t w) {
  float f;
  std::memcpy(&f, &w, 4);
  return f;
}

inline Affine affine_at(const std::uint32_t* d) {
  return plat::vector::Transform{
      {word_f(d[0]), word_f(d[1]), word_f(d[2]), word_f(d[3]), word_f(d[4]), word_f(d[5])}}
      .to_affine();
}

// The scene's draw objects in order.
inline std::vector<Cmd> commands(const plat::vector::Scene& scene) {
  namespace tag = plat::vector::draw_tag;
  namespace ptag = plat::vector::path_tag;
  const plat::vector::Encoding& e = scene.encoding();
  std::vector<Cmd> out;
  std::size_t pt = 0, pd = 0, dd = 0;
  std::optional<std::size_t> ti, si;
  auto point = [&] {
    plat::vector::Point p{word_f(e.path_data[pd]), word_f(e.path_data[pd + 1])};
    pd += 2;
    return p;
  };
  for (std::uint32_t t : e.draw_tags) {
    Cmd c;
    const std::uint32_t* data = e.draw_data.data() + dd;
    if (plat::vector::draw_has_path(t)) {
      for (; e.path_tags[pt] != ptag::PathEnd; ++pt) {
        const std::uint8_t p = e.path_tags[pt];
        if (p == ptag::Transform) {
          ti = ti ? *ti + 1 : 0;
          continue;
        }
        if (p == ptag::Style) {
          si = si ? *si + 1 : 0;
          continue;
        }
        c.path_elements += 1;
        const int points = p == ptag::MoveTo || p == ptag::LineTo ? 1
                           : p == ptag::QuadTo                    ? 2
                           : p == ptag::CurveTo                   ? 3
                                                                  : 0;
        for (int k = 0; k < points; ++k) {
          const auto q = point();
          c.points.push_back(q);
          if (!c.bounds)
            c.bounds = plat::vector::Rect{q.x, q.y, q.x, q.y};
          else
            c.bounds = plat::vector::Rect{std::min(c.bounds->x0, q.x), std::min(c.bounds->y0, q.y),
                                          std::max(c.bounds->x1, q.x), std::max(c.bounds->y1, q.y)};
        }
      }
      ++pt;
      if (ti) c.transform = e.transforms[*ti].to_affine();
      if (si) {
        const auto& st = e.styles[*si];
        c.even_odd = (st.flags_and_miter_limit & 1u) != 0;
        if (st.flags_and_miter_limit & 2u) {
          c.kind = Cmd::Kind::Stroke;
          c.line_width = word_f(st.line_width);
        }
      }
    }
    if (t == tag::BeginClip) {
      c.kind = Cmd::Kind::Push;
      c.blend.mix = static_cast<plat::vector::Mix>(data[0] & 0xffu);
      c.blend.compose = static_cast<plat::vector::Compose>((data[0] >> 8) & 0xffu);
      c.luminance = (data[0] >> 16 & 1u) != 0;
      c.alpha = word_f(data[1]);
    } else if (t == tag::EndClip) {
      c.kind = Cmd::Kind::Pop;
    } else if (t == tag::BlurRect) {
      c.kind = Cmd::Kind::Blur;
      c.transform = affine_at(data);
      c.color = {word_f(data[6]), word_f(data[7]), word_f(data[8]), word_f(data[9])};
      c.blur_rect = {word_f(data[10]), word_f(data[11]), word_f(data[12]), word_f(data[13])};
      c.radius = word_f(data[14]);
      c.std_dev = word_f(data[15]);
    } else if (t == tag::Glyphs) {
      c.kind = Cmd::Kind::Glyphs;
      c.transform = e.resources.glyph_runs[data[0]].transform.to_affine();
      c.brush = data[1];
      if (c.brush == tag::Color)
        c.color = {word_f(data[2]), word_f(data[3]), word_f(data[4]), word_f(data[5])};
    } else {
      c.brush = t;
      if (t == tag::Color)
        c.color = {word_f(data[0]), word_f(data[1]), word_f(data[2]), word_f(data[3])};
      else
        c.brush_transform = affine_at(data);
      if (t == tag::Image) c.alpha = word_f(data[7]);
    }
    dd += plat::vector::draw_data_size(t, data);
    out.push_back(c);
  }
  return out;
}

inline std::vector<Cmd> of_kind(const std::vector<Cmd>& cmds, Cmd::Kind kind) {
  std::vector<Cmd> out;
  for (const Cmd& c : cmds)
    if (c.kind == kind) out.push_back(c);
  return out;
}

// Kinds in order as letters: F fill, S stroke, ( push, ) pop, B blur, G glyphs.
inline std::string shape_of(const std::vector<Cmd>& cmds) {
  std::string s;
  for (const Cmd& c : cmds)
    s += "FS()BG"[static_cast<int>(c.kind)];
  return s;
}

}  // namespace vistral_test
