// Pieces of painting that other stages share: a node's own transform (hit testing maps the
// pointer through the same one), how a text node reaches the text engine (measuring and the
// runtime's text selection must see the glyphs painting draws) and image masks after the CSS
// masking properties.
#pragma once

#include <optional>
#include <span>

#include "plat/vector/scene.hpp"
#include "vistral_compositor/view_records.hpp"
#include "vistral_layout/layout_tree.hpp"
#include "vistral_text/typesetter.hpp"

namespace vistral_compositor::render::pintado {

// The node's transform about its origin (by default the centre of `rect`): none without
// `transform` and `translate_fraction`; else translation(origin) · A · translation(−origin), where
// A is `transform` (identity when absent) with rect size × `translate_fraction` added to its
// translation.
std::optional<plat::vector::Affine> resolve_node_transform(
    const std::optional<plat::vector::Affine>& transform,
    const std::optional<plat::vector::Point>& translate_fraction,
    const std::optional<TransformOrigin>& transform_origin, const vistral_layout::Rect& rect);

// The text engine's style for a text node, with the given width limit.
vistral_text::TextStyle text_style_of(const TextSpec& t, std::optional<float> max_width);
// Its line clamp and finer settings, for plain (span- and run-less) text.
vistral_text::Clamp clamp_of(const TextSpec& t);
vistral_text::Typography typography_of(const TextSpec& t);
// Plain text as painting lays it out in a node `width` wide: width limit width + 1, none with
// `no_wrap`.
vistral_text::PlainLayout painted_layout(vistral_text::TypesetterProsa& typesetter,
                                         const TextSpec& t, float width);

// Tiles whose width or height is at most this are not drawn.
inline constexpr double kMinTile = 0.5;
// Tiles per axis at most, so that a tiny repeated mask cannot flood the scene.
inline constexpr int kMaxTiles = 4096;

// Draws one mask image into `target` under `transform`: stretched over it without a placement,
// else sized, positioned and tiled as the placement says.
void draw_mask_layer(plat::vector::Scene& scene, const plat::vector::ImageBrush& image,
                     const plat::vector::Rect& target, const plat::vector::Affine& transform,
                     const MaskPlacement* placement);

// Masks the content layer open on top of the scene: pushes a luminance (or, in alpha mode,
// destination-in) layer over the node rectangle (less the placement's clip insets), draws `mask`
// and then `masks` combined by their compose modes, and pops it. The caller pops the content.
void paint_mask_close(plat::vector::Scene& scene, const plat::vector::ImageBrush& mask,
                      std::span<const MaskLayer> masks, const plat::vector::Rect& node_rect,
                      const plat::vector::Affine& transform, const MaskPlacement* placement);

}  // namespace vistral_compositor::render::pintado
