// The encoded form of a scene: flat streams that drawing calls append to and that the
// rasterizer (and the scene fingerprint) read back in order.
//
// Path tags, one byte per path element or marker:
//   MoveTo, LineTo, QuadTo, CurveTo (1, 2, 4 and 6 words of path data: the points as 32-bit
//   floats), Close (no data), PathEnd (ends the path of one draw object), Transform (the next
//   entry of `transforms` applies to the following paths), Style (the next entry of `styles`).
// Draw tags, one word per draw object; the fills, strokes and BeginClip own one path each, in
// order. Draw data per tag (32-bit words; xf = the brush or shape transform, six floats):
//   Color: r g b a | Linear: xf x0 y0 x1 y1 | Radial: xf x0 y0 r0 x1 y1 r1 |
//   Sweep: xf cx cy start end | Image: xf extends-and-quality alpha |
//   BeginClip: blend alpha (blend = mix | compose << 8 | luminance-mask << 16) | EndClip: none |
//   BlurRect: xf r g b a x0 y0 x1 y1 radius std_dev | Glyphs: run-index brush-tag brush-data.
// Gradient ramps, images and glyph runs are found through the resource patches, each with its
// position in the draw data.
#pragma once

#include <cstdint>
#include <optional>
#include <variant>
#include <vector>

#include "plat/vector/blob.hpp"
#include "plat/vector/brush.hpp"
#include "plat/vector/geometry.hpp"

namespace plat::vector {

namespace path_tag {
inline constexpr std::uint8_t MoveTo = 1;
inline constexpr std::uint8_t LineTo = 2;
inline constexpr std::uint8_t QuadTo = 3;
inline constexpr std::uint8_t CurveTo = 4;
inline constexpr std::uint8_t Close = 5;
inline constexpr std::uint8_t PathEnd = 0x10;
inline constexpr std::uint8_t Transform = 0x20;
inline constexpr std::uint8_t Style = 0x40;
}  // namespace path_tag

namespace draw_tag {
inline constexpr std::uint32_t Color = 1;
inline constexpr std::uint32_t Linear = 2;
inline constexpr std::uint32_t Radial = 3;
inline constexpr std::uint32_t Sweep = 4;
inline constexpr std::uint32_t Image = 5;
inline constexpr std::uint32_t BeginClip = 6;
inline constexpr std::uint32_t EndClip = 7;
inline constexpr std::uint32_t BlurRect = 8;
inline constexpr std::uint32_t Glyphs = 9;
}  // namespace draw_tag

// Scene flags: which costly features the scene uses.
namespace scene_flag {
inline constexpr std::uint32_t BlurRect = 1;
inline constexpr std::uint32_t LuminanceMask = 2;
inline constexpr std::uint32_t Glyphs = 4;
inline constexpr std::uint32_t Images = 8;
inline constexpr std::uint32_t SpecialBlend = 16;  // a layer not normal source-over
}  // namespace scene_flag

// An affine transform as six 32-bit floats a b c d e f.
struct Transform {
  float m[6] = {1.f, 0.f, 0.f, 1.f, 0.f, 0.f};

  static Transform from(const Affine& a);
  Affine to_affine() const {
    auto d = [](float f) { return static_cast<double>(f); };
    return {d(m[0]), d(m[1]), d(m[2]), d(m[3]), d(m[4]), d(m[5])};
  }
  bool operator==(const Transform&) const = default;
};

// Word 0: bit 0 even-odd, bit 1 stroke, bits 2-3 join, 4-5 start cap, 6-7 end cap, bits 16-31
// the miter limit as a half float. Word 1: the line width as a float's bits.
struct Style {
  std::uint32_t flags_and_miter_limit = 0;
  std::uint32_t line_width = 0;

  static Style fill(FillRule rule);
  static Style stroke(const Stroke& stroke);  // dashes are applied to the path instead
  bool operator==(const Style&) const = default;
};

struct RampPatch {
  std::uint32_t draw_data_offset = 0;
  std::uint32_t stops_start = 0;
  std::uint32_t stops_end = 0;
  Extend extend = Extend::Pad;
};
struct GlyphRunPatch {
  std::uint32_t index = 0;
};
struct ImagePatch {
  std::uint32_t draw_data_offset = 0;
  Image image;
};
using Patch = std::variant<RampPatch, GlyphRunPatch, ImagePatch>;

// Glyph id and its position in the run's space (x along the line, y at the baseline).
struct Glyph {
  std::uint32_t id = 0;
  float x = 0.f;
  float y = 0.f;
  bool operator==(const Glyph&) const = default;
};

// A glyph run fills with a fill rule or strokes with the whole stroke style.
using GlyphStyle = std::variant<FillRule, Stroke>;

// Stream lengths at the point a glyph run was drawn.
struct StreamOffsets {
  std::uint32_t path_tags = 0;
  std::uint32_t path_data = 0;
  std::uint32_t draw_tags = 0;
  std::uint32_t draw_data = 0;
  std::uint32_t transforms = 0;
  std::uint32_t styles = 0;
};

struct GlyphRun {
  FontData font;
  Transform transform;
  std::optional<Transform> glyph_transform;  // applied to each glyph after its placement
  float font_size = 0.f;
  GlyphStyle style = FillRule::NonZero;
  std::uint32_t glyphs_start = 0;
  std::uint32_t glyphs_end = 0;
  std::uint32_t coords_start = 0;  // normalized variation coordinates
  std::uint32_t coords_end = 0;
  StreamOffsets stream_offsets;
};

struct Resources {
  std::vector<Patch> patches;
  std::vector<ColorStop> color_stops;
  std::vector<Glyph> glyphs;
  std::vector<GlyphRun> glyph_runs;
  std::vector<std::int16_t> normalized_coords;  // F2Dot14, as fonts store them
};

struct Encoding {
  std::vector<std::uint8_t> path_tags;
  std::vector<std::uint32_t> path_data;
  std::vector<std::uint32_t> draw_tags;
  std::vector<std::uint32_t> draw_data;
  std::vector<Transform> transforms;
  std::vector<Style> styles;
  Resources resources;
  std::uint32_t n_paths = 0;
  std::uint32_t n_path_segments = 0;
  std::uint32_t n_clips = 0;       // BeginClip and EndClip objects
  std::uint32_t n_open_clips = 0;  // layers pushed and not yet popped
  std::uint32_t flags = 0;
};

// Whether the draw object owns a path.
bool draw_has_path(std::uint32_t tag);
// Words of draw data of a brush tag (Color .. Image) or of a whole draw object starting at
// `data` (Glyphs reads its brush tag there); 0 for an unknown tag.
std::uint32_t draw_data_size(std::uint32_t tag, const std::uint32_t* data);

// Half-float helpers for the miter limit.
std::uint16_t to_half(float value);
float from_half(std::uint16_t half);

}  // namespace plat::vector
