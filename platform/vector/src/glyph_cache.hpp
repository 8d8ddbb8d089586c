// Glyph outlines and colour bitmaps from FreeType, cached by font identity, face index, glyph
// id and variation coordinates (not a public header).
#pragma once

#include <cairo.h>

#include <array>
#include <cstdint>
#include <optional>
#include <memory>
#include <span>
#include <variant>
#include <vector>

#include "plat/vector/blob.hpp"

namespace plat::vector::detail {

// An unhinted outline in font units, y up, closed contours.
struct GlyphOutline {
  cairo_path_t* path = nullptr;
  double units_per_em = 1.0;
};

// A colour bitmap (premultiplied ARGB32) of a strike of `ppem` pixels per em; its top-left
// pixel sits at (left, -top) from the glyph origin, in strike pixels, y down.
struct GlyphBitmap {
  cairo_surface_t* surface = nullptr;
  double ppem = 1.0;
  int left = 0;
  int top = 0;
};

// Coverage of an outline rendered at one size and subpixel offset: bytes 0..255, rows of
// `width`; its top-left pixel sits at (left, top) from the glyph origin's pixel.
struct GlyphMask {
  std::vector<std::uint8_t> coverage;
  int left = 0;
  int top = 0;
  int width = 0;
  int height = 0;
};

// Nothing to draw: an unreadable font, a missing glyph or an empty one.
using GlyphEntry = std::variant<std::monostate, GlyphOutline, GlyphBitmap>;

class GlyphCache {
 public:
  GlyphCache();
  ~GlyphCache();
  GlyphCache(const GlyphCache&) = delete;
  GlyphCache& operator=(const GlyphCache&) = delete;

  // The glyph at `size` pixels per em (only bitmap fonts depend on it). The reference stays
  // valid until the next call.
  const GlyphEntry& get(const FontData& font, std::uint32_t glyph,
                        std::span<const std::int16_t> coords, float size);
  // The outline glyph's coverage at `size` with the origin at (sub_x, sub_y) quarters of a
  // pixel; null when the glyph has no outline.
  const GlyphMask* mask(const FontData& font, std::uint32_t glyph,
                        std::span<const std::int16_t> coords, float size, int sub_x, int sub_y);
  // A box holding every glyph of the font at one pixel per em, origin at the glyph's origin,
  // y down: (x0, y0, x1, y1), and whether some glyphs are colour bitmaps. Nothing when the font
  // cannot be read (its glyphs draw nothing).
  struct EmBounds {
    std::array<double, 4> box;
    bool bitmaps = false;
  };
  std::optional<EmBounds> em_bounds(const FontData& font);
  std::size_t size() const;
  // Called between renders: forgets everything once the cache has grown past its budget.
  void trim();

 private:
  struct Impl;
  std::unique_ptr<Impl> impl_;
};

}  // namespace plat::vector::detail
