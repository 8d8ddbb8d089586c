// Helpers of the painting tests: a mounted node list with hand-placed rectangles, images and
// rasterizing; a painted scene read back as commands comes from support/scene_commands.hpp.
#pragma once

#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "plat/vector/raster.hpp"
#include "plat/vector/scene.hpp"
#include "support/scene_commands.hpp"
#include "vistral_compositor/render/montaje.hpp"
#include "vistral_compositor/render/rango.hpp"

namespace vistral_compositor::test {

using plat::vector::Affine;

inline constexpr Color kRed{1.f, 0.f, 0.f, 1.f};
inline constexpr Color kGreen{0.f, 1.f, 0.f, 1.f};
inline constexpr Color kBlue{0.f, 0.f, 1.f, 1.f};
inline constexpr Color kInk{0.f, 0.f, 0.f, 1.f};

// A node list built by opening and closing nodes, each with its rectangle (or none).
class Arbol {
 public:
  using Set = std::function<void(MountedNode&)>;

  // A child of the node open now; returns its index.
  std::size_t open(std::optional<Rect> rect, const Set& set = {}) {
    MountedNode node;
    node.layout_node = nodes.size() + 1;
    if (rect) layout.insert(node.layout_node, *rect);
    if (set) set(node);
    nodes.push_back(std::move(node));
    open_.push_back(nodes.size() - 1);
    return nodes.size() - 1;
  }
  void close() {
    nodes[open_.back()].subtree_end = nodes.size();
    open_.pop_back();
  }
  std::size_t leaf(std::optional<Rect> rect, const Set& set = {}) {
    const std::size_t i = open(rect, set);
    close();
    return i;
  }
  PaintFrame frame(std::optional<std::size_t> hovered = {},
                   std::optional<std::size_t> drop = {}) const {
    return {nodes, layout, hovered, drop};
  }

  std::vector<MountedNode> nodes;
  ComputedLayout layout;

 private:
  std::vector<std::size_t> open_;
};

using vistral_test::Cmd;
using vistral_test::commands;
using vistral_test::of_kind;
using vistral_test::shape_of;

// An image of solid colour (straight alpha, RGBA).
inline plat::vector::ImageBrush solid_image(std::uint32_t w, std::uint32_t h,
                                            std::array<std::uint8_t, 4> rgba) {
  std::vector<std::uint8_t> bytes;
  for (std::uint32_t i = 0; i < w * h; ++i)
    bytes.insert(bytes.end(), rgba.begin(), rgba.end());
  plat::vector::Image img;
  img.data = plat::vector::Blob(std::move(bytes));
  img.width = w;
  img.height = h;
  return plat::vector::ImageBrush{img};
}

inline plat::vector::Pixmap rasterize(const plat::vector::Scene& scene, std::uint32_t w,
                                      std::uint32_t h,
                                      plat::vector::Color base = {1.f, 1.f, 1.f, 1.f}) {
  plat::vector::Rasterizer r;
  auto p = r.render(scene, w, h, base);
  EXPECT_TRUE(p.has_value());
  return p ? *p : plat::vector::Pixmap{};
}

}  // namespace vistral_compositor::test
