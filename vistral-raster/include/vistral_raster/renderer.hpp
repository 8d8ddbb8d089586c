// The toolkit's owner of the vector rasterizer: turns a scene into the pixels of a texture. The
// rasterizer runs on the CPU, at once, before any encoder the frame submits afterwards. Into a
// Bgra8Unorm texture of the scene's size (a frame's intermediate) it draws in place, its own
// words being that format's texels; otherwise into a pixmap kept between frames whose pixels
// (premultiplied sRGB, unconverted) the queue writes into the texture.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <expected>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "plat/vector/raster.hpp"
#include "vistral_hal/hal.hpp"
#include "vistral_hal/surface.hpp"

namespace vistral_raster {

// The rasterizer's name, as the diagnostics give it.
inline constexpr std::string_view kRasterizerName = "plat-vector";

struct RasterError {
  enum class Kind : std::uint8_t { Init, Render };
  Kind kind = Kind::Render;
  std::string text;  // the rasterizer's (or the device's) own text
  bool operator==(const RasterError&) const = default;
};
// "plat-vector init: …" or "plat-vector render: …".
std::string to_string(const RasterError& error);
// Init("…") or Render("…").
std::string debug(const RasterError& error);

class Renderer {
 public:
  // Writes "vistral-raster: plat-vector (cpu) sobre {back end} · {adapter} ({device type})"
  // first, then fails with Init when the device is already lost.
  static std::expected<Renderer, RasterError> make(const vistral_hal::Hal& gpu);

  // Into the frame's intermediate, at the frame's own size.
  std::expected<void, RasterError> render(const vistral_hal::Hal& gpu,
                                          const plat::vector::Scene& scene,
                                          const vistral_hal::Frame& frame,
                                          const plat::vector::Color& base);
  // Into `view` at width × height (what lies beyond the view's texture is not written). Images
  // not seen since the last scene without resources are read afresh.
  std::expected<void, RasterError> render_to_view(const vistral_hal::Hal& gpu,
                                                  const plat::vector::Scene& scene,
                                                  const plat::gpu::TextureView& view,
                                                  std::uint32_t width, std::uint32_t height,
                                                  const plat::vector::Color& base);

  // Image identities handed to the rasterizer, in order of first sight.
  const std::vector<std::uint64_t>& seen_images() const { return seen_images_; }
  const plat::vector::Rasterizer& rasterizer() const { return inner_; }
  // What the last render drew in place: all of it, or only the tiles whose content changed
  // since this renderer last drew into the same texture and nobody else wrote there but within
  // the tiles drawn again. What others wrote within the box they wrote the time before (an
  // over-layer blended frame after frame) is put back from a copy instead of drawn again.
  // Renders through the pixmap are always whole.
  const plat::vector::DamageStats& last_damage() const { return damage_; }

 private:
  Renderer() = default;

  // A texture drawn in place: the mark taken right after drawing, what was drawn, and a copy
  // of the pixels drawn under the box that others wrote into last time.
  struct Target {
    std::uint64_t mark = 0;
    plat::vector::TileGrid grid;
    plat::gpu::TexelBox under_box;
    std::vector<std::byte> under;

    void forget();
    bool holds_under(const plat::gpu::TexelBox& box) const;
    void keep_under(plat::gpu::TexelBox box, plat::gpu::Extent size,
                    std::span<const std::byte> px, std::uint32_t row);
    void put_under_back(std::span<std::byte> px, std::uint32_t row) const;
  };

  plat::vector::Rasterizer inner_;
  std::vector<std::uint64_t> seen_images_;
  // The frame's and the overlay layer's, the last drawn first.
  std::array<Target, 2> targets_;
  plat::vector::DamageStats damage_;
  // Reused frame after frame, one per size of the last two (the frame and its over-layer).
  std::array<plat::vector::Pixmap, 2> pixmaps_;
};

}  // namespace vistral_raster
