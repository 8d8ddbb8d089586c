// Shader programs of the soft device: C++ in place of WGSL. A program has a vertex stage that
// places one vertex by its index, and a fragment stage that colours a run of covered pixels of
// one row at a time, so a pass can work along rows instead of pixel by pixel.
#pragma once

#include <array>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <memory>
#include <span>
#include <string_view>
#include <vector>

#include "plat/gpu/types.hpp"

namespace plat::gpu {

// Four channels as 32-bit floats.
struct Rgba {
  float r = 0.f, g = 0.f, b = 0.f, a = 0.f;
  bool operator==(const Rgba&) const = default;
};

// Values the vertex stage hands to the fragment stage, interpolated linearly across the
// triangle in window space (the passes draw with w = 1, where that is what WGSL does too).
inline constexpr std::size_t kMaxVaryings = 4;

struct VertexOutput {
  std::array<float, 4> position{0.f, 0.f, 0.f, 1.f};  // clip space
  std::array<float, kMaxVaryings> varyings{};
};

// Pixels x .. x + count − 1 of row y, all covered and inside the scissor.
struct FragmentRun {
  std::uint32_t x = 0;
  std::uint32_t y = 0;
  std::uint32_t count = 0;
  std::array<float, kMaxVaryings> start{};  // the varyings at the first pixel's centre
  std::array<float, kMaxVaryings> step{};   // their change from one pixel to the next
};

// A texture as a program reads it.
class TexelSource {
 public:
  TexelSource(const std::byte* data, Extent size, TextureFormat format)
      : data_(data), size_(size), format_(format) {}

  Extent size() const { return size_; }
  TextureFormat format() const { return format_; }
  // One texel as floats: unorm channels as value / max, missing channels 0 (alpha 1).
  Rgba load(std::uint32_t x, std::uint32_t y) const;
  // The stored bytes of row y.
  const std::byte* row(std::uint32_t y) const {
    return data_ + static_cast<std::size_t>(y) * size_.width * texel_size(format_);
  }

 private:
  const std::byte* data_;
  Extent size_;
  TextureFormat format_;
};

namespace detail {
constexpr std::array<float, 256> make_unorm8_table() {
  std::array<float, 256> t{};
  for (int i = 0; i < 256; ++i)
    t[static_cast<std::size_t>(i)] = static_cast<float>(i) / 255.f;
  return t;
}
inline constexpr std::array<float, 256> kUnorm8Table = make_unorm8_table();
}  // namespace detail

// The value of an 8-bit unorm channel, byte / 255, from a table.
inline float unorm8(std::uint8_t byte) {
  return detail::kUnorm8Table[byte];
}

// The texel nearest sampling takes along an axis of `size` texels: floor(coord × size), clamped
// to the edge (NaN to 0).
inline std::uint32_t nearest_index(float coord, std::uint32_t size) {
  // Truncation is floor for the non-negative values that reach the cast.
  const float s = coord * static_cast<float>(size);
  if (!(s > 0.f)) return 0;
  return s < static_cast<float>(size) ? static_cast<std::uint32_t>(s) : size - 1;
}

// textureSample with clamp-to-edge: nearest takes the texel under (u, v); linear weighs the four
// around it with 8-bit sub-texel weights. The magnification filter decides (no mipmaps here).
Rgba sample(const TexelSource& texture, const SamplerDescriptor& sampler, float u, float v);

// What a program may read: the bind groups of the draw.
enum class BindingKind : std::uint8_t { Texture, Sampler, UniformBuffer };
struct BindingUse {
  std::uint32_t group = 0;
  std::uint32_t binding = 0;
  BindingKind kind = BindingKind::Texture;
  ShaderStage stage = ShaderStage::Fragment;
};

class Bindings {
 public:
  virtual ~Bindings() = default;
  // Each binding a program declared in uses() is there when it runs (the device checks).
  virtual TexelSource texture(std::uint32_t group, std::uint32_t binding) const = 0;
  virtual const SamplerDescriptor& sampler(std::uint32_t group, std::uint32_t binding) const = 0;
  virtual std::span<const std::byte> buffer(std::uint32_t group, std::uint32_t binding) const = 0;

  // The buffer's leading bytes as a T (zeros past the bound range).
  template <class T>
  T uniform(std::uint32_t group, std::uint32_t binding) const {
    T value{};
    const auto bytes = buffer(group, binding);
    std::memcpy(&value, bytes.data(), bytes.size() < sizeof(T) ? bytes.size() : sizeof(T));
    return value;
  }
};

// What a fragment stage draws into.
struct DrawTarget {
  Extent size;
  TextureFormat format = TextureFormat::Rgba8Unorm;
};

// One draw's fragment stage. It may keep what is the same for every fragment of the draw.
class FragmentStage {
 public:
  virtual ~FragmentStage() = default;
  // The outputs of the run's pixels, out.size() == run.count.
  virtual void shade(const FragmentRun& run, std::span<Rgba> out) = 0;
  // A shortcut for pipelines without blending that write every channel: the run's texels
  // written straight in the target's format, exactly as shade() and the store would write them.
  // False leaves the run to shade().
  virtual bool shade_texels(const FragmentRun& run, std::span<std::byte> out) {
    (void)run;
    (void)out;
    return false;
  }
  // A shortcut for programs whose outputs are 8-bit unorm values (texels read from 8-bit
  // textures): the run's outputs as bytes R, G, B, A per pixel, byte b standing for exactly the
  // b / 255 that shade() gives. It lets blends into 8-bit targets work in integers.
  // out.size() == 4 × run.count. False leaves the run to shade().
  virtual bool shade_unorm8(const FragmentRun& run, std::span<std::uint8_t> out) {
    (void)run;
    (void)out;
    return false;
  }
};

class ShaderProgram {
 public:
  virtual ~ShaderProgram() = default;
  // Entry point names, as pipelines name them ("vs", "fs").
  virtual std::string_view vertex_entry() const = 0;
  virtual std::string_view fragment_entry() const = 0;
  // Every binding the program reads; a pipeline whose layout lacks one is invalid.
  virtual std::vector<BindingUse> uses() const = 0;

  virtual VertexOutput vertex(std::uint32_t vertex_index, const Bindings& bindings) const = 0;
  // Made once per draw, when the draw runs.
  virtual std::unique_ptr<FragmentStage> fragment(const Bindings& bindings,
                                                  const DrawTarget& target) const = 0;
};

}  // namespace plat::gpu
