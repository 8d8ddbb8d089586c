/*
 * Holds the drawing helpers for text, node transforms and masks. The text helpers split a TextSpec
 * into the structures the typesetter takes. For masks, paint_mask_close opens a mask layer over
 * content that is already drawn, and draw_mask_layer fills it with an image, either stretched over
 * the target or tiled as the placement says. The caller must still have the content's own layer
 * open at that point, and closes it afterwards.
 */
#include "vistral_compositor/render/pintado.hpp"

#include <algorithm>
#include <cmath>

namespace vistral_compositor::render::pintado {

vistral_text::TextStyle text_style_of(const TextSpec& t, std::optional<float> max_width) {
  return {.size = t.size,
          .max_width = max_width,
          .align = t.align,
          .line_height = t.line_height,
          .italic = t.italic,
          .family = t.family,
          .weight = t.weight,
          .underline = t.underline,
          .strikethrough = t.strikethrough};
}

vistral_text::Clamp clamp_of(const TextSpec& t) {
  return {.max_lines = t.max_lines, .ellipsis = t.ellipsis};
}

vistral_text::Typography typography_of(const TextSpec& t) {
  return {.letter_spacing = t.letter_spacing,
          .word_spacing = t.word_spacing,
          .overflow_anywhere = t.overflow_anywhere,
          .features = t.features,
          .variations = t.variations,
          .font_width = t.font_width};
}

vistral_text::PlainLayout painted_layout(vistral_text::TypesetterProsa& typesetter,
                                         const TextSpec& t, float width) {
  // The extra unit is slack for text that exactly fills its box: a width of 100 wraps at 101. With
  // no_wrap there is no limit at all.
  const std::optional<float> limit = t.no_wrap ? std::nullopt : std::optional<float>(width + 1.f);
  return typesetter.layout_clamped(t.text, text_style_of(t, limit), clamp_of(t), typography_of(t));
}

using plat::vector::Affine;
using plat::vector::BlendMode;
using plat::vector::Compose;
using plat::vector::ImageBrush;
using plat::vector::Rect;

// Returns nothing when there is neither a transform nor a fraction, even if an origin is set. The
// fraction is added to the translation part, so it moves the node by a share of its own size
// without being rotated or scaled by the transform.
std::optional<Affine> resolve_node_transform(const std::optional<Affine>& transform,
                                             const std::optional<plat::vector::Point>& fraction,
                                             const std::optional<TransformOrigin>& origin,
                                             const vistral_layout::Rect& rect) {
  if (!transform && !fraction) return std::nullopt;
  const double w = rect.w;
  const double h = rect.h;
  Affine a = transform.value_or(Affine{});
  if (fraction) {
    a.e += w * fraction->x;
    a.f += h * fraction->y;
  }
  const TransformOrigin o = origin.value_or(TransformOrigin{});
  // The pivot is in the same coordinates as the rectangle. With x = 10, w = 40, a fraction of 0.5
  // and no offset it is 30, so scaling by 2 sends the left edge from 10 to -10.
  const double ox = double{rect.x} + o.offset.x + w * o.fraction.x;
  const double oy = double{rect.y} + o.offset.y + h * o.fraction.y;
  return Affine::translate(ox, oy) * a * Affine::translate(-ox, -oy);
}

namespace {

// The rectangle with its edges moved in; right and bottom never pass left and top.
Rect shrink(const Rect& r, const std::optional<Insets>& by) {
  if (!by) return r;
  const double x0 = r.x0 + double{by->left};
  const double y0 = r.y0 + double{by->top};
  return {x0, y0, std::max(r.x1 - double{by->right}, x0), std::max(r.y1 - double{by->bottom}, y0)};
}

// Percentages are taken of the reference, so 25 percent of 200 is 50. Other units give the raw
// value, so callers deal with None first.
double length_of(const MaskPlacement::Length& l, double reference) {
  const double v = l.value;
  return l.unit == MaskPlacement::Unit::Percent ? v * reference / 100.0 : v;
}

struct TileSize {
  double w = 0.0;
  double h = 0.0;
};

TileSize tile_size(const MaskPlacement& p, double iw, double ih, double div_w, double div_h,
                   double rw, double rh) {
  using Kind = MaskPlacement::SizeKind;
  using Unit = MaskPlacement::Unit;
  switch (p.size) {
    case Kind::Natural:
      return {iw, ih};
    case Kind::Cover:
    case Kind::Contain: {
      // For a 100 by 50 image in a 200 by 200 area the ratios are 2 and 4. Cover takes 4 and gives
      // 400 by 200, Contain takes 2 and gives 200 by 100.
      const double sx = rw / div_w;
      const double sy = rh / div_h;
      const double s = p.size == Kind::Cover ? std::max(sx, sy) : std::min(sx, sy);
      return {iw * s, ih * s};
    }
    case Kind::Explicit:
      break;
  }
  const bool auto_w = p.width.unit == Unit::None;
  const bool auto_h = p.height.unit == Unit::None;
  if (auto_w && auto_h) return {iw, ih};
  // One missing side follows the image's proportions: a height of 100 for a 100 by 50 image gives
  // a width of 200.
  if (auto_w) {
    const double h = length_of(p.height, rh);
    return {h * iw / div_h, h};
  }
  if (auto_h) {
    const double w = length_of(p.width, rw);
    return {w, w * ih / div_w};
  }
  return {length_of(p.width, rw), length_of(p.height, rh)};
}

// A percentage applies to the space left over, so 50 percent of a 200 extent with a 50 tile starts
// at 75. A tile larger than the extent gives a negative start, which centres it at 50 percent.
double position_of(const MaskPlacement::Length& l, double extent, double tile) {
  switch (l.unit) {
    case MaskPlacement::Unit::None:
      return 0.0;
    case MaskPlacement::Unit::Pixels:
      return double{l.value};
    case MaskPlacement::Unit::Percent:
      return double{l.value} * (extent - tile) / 100.0;
  }
  return 0.0;
}

// Start of the first tile along one axis: with repeat, whole tiles back from the position until
// at or before 0 (computed, not stepped, so a far position costs nothing).
double first_tile(double position, double tile, bool repeat) {
  if (!repeat || !(position > 0.0)) return position;
  // With position 75 and tile 50, two tiles are taken off and the start is -25. The caller has to
  // rule out a zero tile before this division.
  return position - std::ceil(position / tile) * tile;
}

}  // namespace

void draw_mask_layer(plat::vector::Scene& scene, const ImageBrush& image, const Rect& target,
                     const Affine& transform, const MaskPlacement* placement) {
  const double iw = image.image.width;
  const double ih = image.image.height;
  // Stands in for a zero image side in the divisions below, so the scales stay finite.
  const double div_w = iw == 0.0 ? 1.0 : iw;
  const double div_h = ih == 0.0 ? 1.0 : ih;
  const double rw = target.width();
  const double rh = target.height();
  const auto shape = plat::vector::rect_path({0.0, 0.0, iw, ih});
  const auto nonzero = plat::vector::FillRule::NonZero;
  if (!placement) {
    scene.fill(
        nonzero,
        transform * Affine::translate(target.x0, target.y0) * Affine::scale(rw / div_w, rh / div_h),
        image, std::nullopt, shape);
    return;
  }
  const TileSize tile = tile_size(*placement, iw, ih, div_w, div_h, rw, rh);
  // Checked before first_tile, which divides by the tile size.
  if (!(tile.w > kMinTile) || !(tile.h > kMinTile)) return;  // NaN too
  const double x0 = first_tile(position_of(placement->x, rw, tile.w), tile.w, placement->repeat_x);
  const double y0 = first_tile(position_of(placement->y, rh, tile.h), tile.h, placement->repeat_y);
  // A repeating axis stops at the far edge of the target or after kMaxTiles tiles, whichever comes
  // first. An axis without repeat draws its single tile wherever it falls.
  const int nx = placement->repeat_x ? kMaxTiles : 1;
  const int ny = placement->repeat_y ? kMaxTiles : 1;
  const Affine scale = Affine::scale(tile.w / div_w, tile.h / div_h);
  for (int j = 0; j < ny; ++j) {
    const double ty = y0 + j * tile.h;
    if (placement->repeat_y && !(ty < rh)) break;
    for (int i = 0; i < nx; ++i) {
      const double tx = x0 + i * tile.w;
      if (placement->repeat_x && !(tx < rw)) break;
      scene.fill(nonzero, transform * Affine::translate(target.x0 + tx, target.y0 + ty) * scale,
                 image, std::nullopt, shape);
    }
  }
}

void paint_mask_close(plat::vector::Scene& scene, const ImageBrush& mask,
                      std::span<const MaskLayer> masks, const Rect& node_rect,
                      const Affine& transform, const MaskPlacement* placement) {
  // The two rectangles play different parts: area bounds what the mask layers cover, while origin
  // is the box that image sizes and positions are worked out from.
  const Rect area = placement ? shrink(node_rect, placement->clip) : node_rect;
  const Rect origin = placement ? shrink(node_rect, placement->origin) : node_rect;
  const auto area_path = plat::vector::rect_path(area);
  // DestIn keeps the content below in proportion to the mask's alpha. The other branch uses the
  // mask's luminance instead.
  if (placement && placement->alpha)
    scene.push_layer(BlendMode{plat::vector::Mix::Normal, Compose::DestIn}, 1.f, transform,
                     area_path);
  else
    scene.push_luminance_mask_layer(1.f, transform, area_path);
  draw_mask_layer(scene, mask, origin, transform, placement);
  // Each further mask combines with everything accumulated so far, so order matters. Add draws
  // straight onto it, while the others need a layer of their own for the compose mode to act on.
  for (const MaskLayer& layer : masks) {
    Compose compose = Compose::SrcOver;
    switch (layer.compose) {
      case MaskCompose::Add:
        draw_mask_layer(scene, layer.image, origin, transform, placement);
        continue;
      case MaskCompose::Subtract:
        // SrcOut keeps the new layer where the accumulated mask is transparent, and SrcIn below
        // keeps it where that mask is opaque.
        compose = Compose::SrcOut;
        break;
      case MaskCompose::Intersect:
        compose = Compose::SrcIn;
        break;
      case MaskCompose::Exclude:
        compose = Compose::Xor;
        break;
    }
    scene.push_layer(BlendMode{plat::vector::Mix::Normal, compose}, 1.f, transform, area_path);
    draw_mask_layer(scene, layer.image, origin, transform, placement);
    scene.pop_layer();
  }
  scene.pop_layer();
}

}  // namespace vistral_compositor::render::pintado
