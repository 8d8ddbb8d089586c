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
