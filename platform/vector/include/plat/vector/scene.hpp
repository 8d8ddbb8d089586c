// A vector scene: drawing calls appended to an encoded form (see encoding.hpp) that the
// rasterizer replays and the fingerprints read.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <vector>

#include "plat/vector/brush.hpp"
#include "plat/vector/encoding.hpp"
#include "plat/vector/geometry.hpp"

namespace plat::vector {

// What a glyph run is drawn with; the glyphs come separately.
struct DrawGlyphs {
  FontData font;
  float font_size = 16.f;
  Affine transform;
  std::optional<Affine> glyph_transform;
  std::vector<std::int16_t> normalized_coords;  // F2Dot14 per axis, in the font's axis order
  GlyphStyle style = FillRule::NonZero;
  Brush brush = Color{};
  float brush_alpha = 1.f;
};

class Scene {
 public:
  // Empties every stream; the scene is then equal to a new one.
  void reset();

  // Fills `path` under `transform`; the brush is placed by transform × brush_transform. Paths
  // without any segment draw nothing and are not encoded.
  void fill(FillRule rule, const Affine& transform, const Brush& brush,
            const std::optional<Affine>& brush_transform, const BezPath& path);
  // Strokes `path` with the style's width, joins, caps and miter limit in the path's space
  // (so the transform scales the line too); dashes cut the path before it is encoded.
  void stroke(const Stroke& style, const Affine& transform, const Brush& brush,
              const std::optional<Affine>& brush_transform, const BezPath& path);

  // Opens a layer clipped to `clip` (under `transform`, with `clip_rule`): what is drawn until
  // the matching pop_layer is composited onto the backdrop with `blend` at `alpha` (clamped
  // to 0..1). Outside the clip the backdrop is left as it was.
  void push_layer(BlendMode blend, float alpha, const Affine& transform, const BezPath& clip,
                  FillRule clip_rule = FillRule::NonZero);
  // Opens a layer whose luminance (times alpha) multiplies the backdrop inside `clip` when it
  // is popped: drawn after a content layer, it masks that content.
  void push_luminance_mask_layer(float alpha, const Affine& transform, const BezPath& clip);
  // Closes the innermost open layer; nothing when none is open.
  void pop_layer();

  // The Gaussian blur (standard deviation std_dev) of a rounded rectangle filled with
  // `color`, under `transform`.
  void draw_blurred_rounded_rect(const Affine& transform, const Rect& rect, const Color& color,
                                 double radius, double std_dev);
  // The image's pixels on (0, 0, width, height) under `transform`.
  void draw_image(const Image& image, const Affine& transform);
  // One run of glyphs of one font at one size; nothing for an empty run.
  void draw_glyphs(const DrawGlyphs& run, std::span<const Glyph> glyphs);

  // Everything `other` holds, drawn after what this scene holds, under `transform`. Layers
  // left open in `other` stay open.
  void append(const Scene& other, const std::optional<Affine>& transform = std::nullopt);

  const Encoding& encoding() const { return enc_; }

 private:
  bool encode_path(const BezPath& path, bool keep_empty);
  void encode_transform(const Affine& transform);
  void encode_style(const Style& style);
  // Appends the brush's draw data (and its patches); returns its draw tag.
  std::uint32_t encode_brush(const Brush& brush, const Affine& full_transform, float alpha);

  Encoding enc_;
  std::optional<Transform> last_transform_;
  std::optional<Style> last_style_;
};

}  // namespace plat::vector
