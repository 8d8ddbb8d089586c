// Rasterized expectations: the pixels an icon covers, read back from the CPU rasterizer.
#pragma once

#include <algorithm>
#include <cstdint>
#include <optional>

#include "plat/vector/raster.hpp"
#include "plat/vector/scene.hpp"

namespace vistral_icons::test {

// The scene drawn on transparent pixels.
inline plat::vector::Pixmap rasterize(const plat::vector::Scene& scene, std::uint32_t width,
                                      std::uint32_t height) {
  plat::vector::Rasterizer rasterizer;
  return rasterizer.render(scene, width, height, {0.f, 0.f, 0.f, 0.f}).value();
}

// The box of the pixels at least half covered, by pixel edges: x0 ≤ x < x1, y0 ≤ y < y1.
struct Box {
  std::uint32_t x0, y0, x1, y1;
  bool operator==(const Box&) const = default;
};
inline std::optional<Box> ink_box(const plat::vector::Pixmap& image) {
  std::optional<Box> box;
  for (std::uint32_t y = 0; y < image.height; ++y)
    for (std::uint32_t x = 0; x < image.width; ++x) {
      if (image.pixel(x, y)[3] < 128) continue;
      if (!box) box = Box{x, y, x + 1, y + 1};
      box->x0 = std::min(box->x0, x);
      box->y0 = std::min(box->y0, y);
      box->x1 = std::max(box->x1, x + 1);
      box->y1 = std::max(box->y1, y + 1);
    }
  return box;
}

inline bool is_empty(const plat::vector::Scene& scene) {
  return scene.encoding().draw_tags.empty() && scene.encoding().path_tags.empty();
}

}  // namespace vistral_icons::test
