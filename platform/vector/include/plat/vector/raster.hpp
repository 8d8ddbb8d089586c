// The CPU rasterizer: replays a scene onto cairo into premultiplied RGBA8 pixels. Glyphs
// come from FreeType outlines without hinting (or colour bitmaps), through a glyph cache;
// images are remembered by data identity until mark_changed.
#pragma once

#include <array>
#include <cstdint>
#include <expected>
#include <memory>
#include <span>
#include <string>
#include <vector>

#include "plat/vector/brush.hpp"
#include "plat/vector/scene.hpp"

namespace plat::vector {

// Premultiplied sRGB pixels, bytes R, G, B, A, rows of width × 4 bytes, top row first.
struct Pixmap {
  std::uint32_t width = 0;
  std::uint32_t height = 0;
  std::vector<std::uint8_t> data;

  std::array<std::uint8_t, 4> pixel(std::uint32_t x, std::uint32_t y) const {
    const std::size_t i = (static_cast<std::size_t>(y) * width + x) * 4;
    return {data[i], data[i + 1], data[i + 2], data[i + 3]};
  }
};

struct RasterError {
  std::string message;
  bool operator==(const RasterError&) const = default;
};
// The error's text, for display.
std::string to_string(const RasterError& error);

// Pixels [x0, x1) × [y0, y1) of a canvas; empty when x1 <= x0 or y1 <= y0.
struct PixelRect {
  std::uint32_t x0 = 0, y0 = 0, x1 = 0, y1 = 0;
  bool empty() const { return x1 <= x0 || y1 <= y0; }
};

// What one target holds after renders through it: the size, the base and a hash per tile of
// everything drawn there, so that the next render into the same pixels redraws only the tiles
// whose content changed. One per target; a new one (or a forgotten one) draws everything.
class TileGrid {
 public:
  // The pixels no longer hold what the grid says: the next render draws everything.
  void forget() { valid_ = false; }
  bool holds_a_render() const { return valid_; }

  // The rasterizer's record of a plain solid fill of an upright rectangle on the canvas, under
  // plain rectangular clips only: where it lies is its rectangle and then its clips', in
  // `rects` [first, last); `paint` is everything else that decides its pixels.
  struct Fill {
    std::uint32_t index = 0;
    std::uint64_t paint = 0;
    std::uint32_t first = 0, last = 0;
  };

 private:
  friend class Rasterizer;
  bool valid_ = false;
  std::uint32_t width_ = 0, height_ = 0;
  std::array<std::uint32_t, 4> base_{};
  std::uint64_t image_epoch_ = 0;
  std::vector<std::uint64_t> tiles_;
  // Per draw object, its key and device box.
  std::vector<std::uint64_t> keys_;
  std::vector<std::array<std::int32_t, 4>> boxes_;
  std::vector<Fill> fills_;
  std::vector<Rect> fill_rects_;
};

// How the last native render went (for tests and statistics).
struct DamageStats {
  bool full = true;              // everything drawn
  std::uint32_t tiles = 0;       // tiles of the canvas
  std::uint32_t tiles_drawn = 0; // tiles cleared and drawn again (all of them when full)
  std::uint32_t passes = 1;      // areas drawn, each a pass over the objects it touches
};

// Pixels that may still hold an earlier render: `grid` says what it drew there; `foreign` is
// what others wrote into them since (those tiles are drawn again).
struct KeptPixels {
  TileGrid* grid = nullptr;
  PixelRect foreign;
};

// The largest side the rasterizer accepts.
inline constexpr std::uint32_t kMaxRasterSide = 32767;

class Rasterizer {
 public:
  Rasterizer();
  ~Rasterizer();
  Rasterizer(Rasterizer&&) noexcept;
  Rasterizer& operator=(Rasterizer&&) noexcept;

  // The scene drawn over `base` at width × height pixels (scene units are pixels). Layers
  // left open are closed at the end. Draws with non-finite or singular geometry, unreadable
  // fonts and images whose bytes are too short are skipped. Fails only for a side above
  // kMaxRasterSide or when cairo fails.
  std::expected<Pixmap, RasterError> render(const Scene& scene, std::uint32_t width,
                                            std::uint32_t height, const Color& base);

  // The same into `out`, reusing its storage (a frame loop keeps one Pixmap).
  std::expected<void, RasterError> render_into(const Scene& scene, std::uint32_t width,
                                               std::uint32_t height, const Color& base,
                                               Pixmap& out);

  // The same drawn straight into `pixels`: cairo's own premultiplied words, 0xAARRGGBB in
  // native order (bytes B, G, R, A here), rows `bytes_per_row` apart (a multiple of 4, at least
  // width × 4), with no conversion or copy. A texture of that layout takes them as they are.
  std::expected<void, RasterError> render_native(const Scene& scene, std::uint32_t width,
                                                 std::uint32_t height, const Color& base,
                                                 std::span<std::byte> pixels,
                                                 std::uint32_t bytes_per_row);
  // The same into pixels that still hold the render `kept.grid` last recorded (apart from
  // `kept.foreign`): only the tiles whose content changed are cleared to `base` and drawn again,
  // which gives the pixels a full render would. Another size or base, or a grid that holds no
  // render, draws everything. The grid then records this render (or nothing, on failure).
  std::expected<void, RasterError> render_native(const Scene& scene, std::uint32_t width,
                                                 std::uint32_t height, const Color& base,
                                                 std::span<std::byte> pixels,
                                                 std::uint32_t bytes_per_row,
                                                 const KeptPixels& kept);
  // What the last render_native drew.
  const DamageStats& last_damage() const;

  // The pixels under this image identity have changed: the next render reads them afresh.
  void mark_changed(std::uint64_t image_id);

  // How many images and glyphs the caches hold (for tests and diagnostics).
  std::size_t cached_images() const;
  std::size_t cached_glyphs() const;

 private:
  struct Impl;
  std::unique_ptr<Impl> impl_;
};

}  // namespace plat::vector
