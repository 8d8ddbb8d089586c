// A soft device for tests, and a program that fills quads with one colour.
#pragma once

#include <gtest/gtest.h>

#include <memory>

#include "plat/gpu.hpp"

namespace plat_gpu_test {

using namespace plat::gpu;

// Gives tests a ready device and queue on the default software adapter, and a shader program that
// turns rectangles in window pixels into triangles. A test makes a target from SoftGpu, builds a
// QuadProgram for that target's size, wraps it with pipeline_for and draws vertex_count vertices.
// The size handed to the program has to match the render target, because the vertex stage uses it
// to map pixels to clip space. After a read back, byte_of picks out a single stored byte.
struct SoftGpu {
  SoftGpu() {
    const auto instance = Instance::create({});
    const auto adapter = instance.request_adapter({});
    auto pair = adapter->request_device({.label = "test", .required_limits = adapter->limits()});
    device = pair->first;
    queue = pair->second;
  }

  Texture texture(Extent size, TextureFormat format = TextureFormat::Rgba8Unorm) const {
    // The usages cover what the tests do with it: passes draw into it, the blitter reads it and
    // write_texture fills it.
    return device.create_texture({.label = "t",
                                  .size = size,
                                  .format = format,
                                  .usage = TextureUsage::RenderAttachment |
                                           TextureUsage::TextureBinding | TextureUsage::CopyDst});
  }

  Device device;
  Queue queue;
};

// Rectangles in window pixels, each drawn as two triangles sharing the diagonal from the
// top-left to the bottom-right corner, filled with one colour.
class QuadProgram final : public ShaderProgram {
 public:
  struct Quad {
    float x0, y0, x1, y1;
  };
  QuadProgram(Extent target, std::vector<Quad> quads, Rgba color)
      : target_(target), quads_(std::move(quads)), color_(color) {}

  // This name and the fragment one have to match the entry points that pipeline_for asks for.
  std::string_view vertex_entry() const override { return "vs"; }
  std::string_view fragment_entry() const override { return "fs"; }
  std::vector<BindingUse> uses() const override { return {}; }
  VertexOutput vertex(std::uint32_t index, const Bindings&) const override {
    // Corners in drawing order: top-left, top-right, bottom-right, then top-left, bottom-right,
    // bottom-left.
    static constexpr float kU[6] = {0, 1, 1, 0, 1, 0}, kV[6] = {0, 0, 1, 0, 1, 1};
    // Six vertices for each quad: index 8 is corner 2, the bottom-right, of quad 1. An index of
    // vertex_count() or more would read past the end.
    const Quad& q = quads_[index / 6];
    const float x = q.x0 + (q.x1 - q.x0) * kU[index % 6];
    const float y = q.y0 + (q.y1 - q.y0) * kV[index % 6];
    // Clip space has y pointing up, so y is flipped: pixel row 0 maps to 1 and the bottom edge to
    // -1. On a target 12 wide, x = 3 gives 3 / 12 × 2 - 1 = -0.5.
    return {{x / static_cast<float>(target_.width) * 2.f - 1.f,
             1.f - y / static_cast<float>(target_.height) * 2.f, 0.f, 1.f}};
  }
  std::unique_ptr<FragmentStage> fragment(const Bindings&, const DrawTarget&) const override {
    struct Fill final : FragmentStage {
      Rgba color;
      explicit Fill(Rgba c) : color(c) {}
      void shade(const FragmentRun&, std::span<Rgba> out) override {
        for (Rgba& o : out)
          o = color;
      }
    };
    return std::make_unique<Fill>(color_);
  }
  std::uint32_t vertex_count() const { return static_cast<std::uint32_t>(quads_.size() * 6); }

 private:
  Extent target_;
  std::vector<Quad> quads_;
  Rgba color_;
};

// A pipeline for `program` on a layout without bind groups.
inline RenderPipeline pipeline_for(const Device& device,
                                   std::shared_ptr<const ShaderProgram> program,
                                   ColorTargetState target) {
  const auto module = device.create_shader_module({"m", std::move(program)});
  return device.create_render_pipeline({.label = "p",
                                        .layout = device.create_pipeline_layout({"pl", {}}),
                                        .vertex = {module, "vs"},
                                        .fragment = {module, "fs"},
                                        .target = target});
}

inline std::uint8_t byte_of(const Texels& t, std::uint32_t x, std::uint32_t y, std::uint32_t c) {
  // Rows are packed without padding. The last index counts bytes as stored, so 0 is red in
  // Rgba8Unorm but blue in Bgra8Unorm.
  return std::to_integer<std::uint8_t>(
      t.bytes[(static_cast<std::size_t>(y) * t.size.width + x) * texel_size(t.format) + c]);
}

}  // namespace plat_gpu_test
