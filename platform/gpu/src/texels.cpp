// Texel formats: how each stores a colour and reads it back, and texture sampling.
#include <algorithm>
#include <array>
#include <bit>
#include <cmath>
#include <cstring>

#include "format.hpp"
#include "plat/gpu/device.hpp"
#include "plat/gpu/program.hpp"
#include "state.hpp"

namespace plat::gpu {

namespace {

// Texel index and 8-bit weight of the next texel for a linear sample along one axis.
struct LinearTap {
  // May be -1 or the texture's size; clamp_index() brings it, and the texel after it, back into
  // range.
  std::int64_t i0;
  float weight;
};
// Texel centres lie at half steps, hence the 0.5: with size 4, coord 0.375 gives s = 1, texel 1
// alone, and coord 0.5 gives s = 1.5, texels 1 and 2 evenly.
LinearTap linear_tap(float coord, std::uint32_t size) {
  const float s = coord * static_cast<float>(size) - 0.5f;
  const float f = std::floor(s);
  const float lo = -1.f, hi = static_cast<float>(size);
  // Limited before the cast, because converting a float outside the integer's range is undefined.
  const float fc = f > lo ? (f < hi ? f : hi) : lo;  // NaN becomes -1 and clamps to the edge
  auto i0 = static_cast<std::int64_t>(fc);
  const float frac = s - f;
  int q = frac >= 0.f ? static_cast<int>(std::lround(frac * 256.f)) : 0;  // NaN weighs nothing
  // A fraction such as 0.999 rounds to 256, a full weight, so it becomes the next texel with
  // weight 0.
  if (q >= 256) {
    ++i0;
    q = 0;
  }
  return {i0, static_cast<float>(q) / 256.f};
}

// The size must not be 0, or size - 1 would wrap; sample() returns early for an empty texture.
std::uint32_t clamp_index(std::int64_t i, std::uint32_t size) {
  if (i < 0) return 0;
  if (i >= static_cast<std::int64_t>(size)) return size - 1;
  return static_cast<std::uint32_t>(i);
}

Rgba mix(const Rgba& a, const Rgba& b, float t) {
  const float u = 1.f - t;
  return {a.r * u + b.r * t, a.g * u + b.g * t, a.b * u + b.b * t, a.a * u + b.a * t};
}

}  // namespace

namespace detail {

Rgba load_texel(const std::byte* p, TextureFormat format) {
  return with_format(format, [p]<TextureFormat F>() { return load_as<F>(p); });
}

void store_texel(std::byte* p, TextureFormat format, const Rgba& v) {
  with_format(format, [p, &v]<TextureFormat F>() { store_as<F>(p, v); });
}

}  // namespace detail

Rgba TexelSource::load(std::uint32_t x, std::uint32_t y) const {
  return detail::load_texel(row(y) + static_cast<std::size_t>(x) * texel_size(format_), format_);
}

Rgba sample(const TexelSource& texture, const SamplerDescriptor& sampler, float u, float v) {
  const Extent size = texture.size();
  if (size.width == 0 || size.height == 0) return {};
  // The magnifying filter alone decides; min_filter is not read here.
  if (sampler.mag_filter == FilterMode::Nearest)
    return texture.load(nearest_index(u, size.width), nearest_index(v, size.height));
  const LinearTap tx = linear_tap(u, size.width);
  const LinearTap ty = linear_tap(v, size.height);
  const std::uint32_t x0 = clamp_index(tx.i0, size.width), x1 = clamp_index(tx.i0 + 1, size.width);
  const std::uint32_t y0 = clamp_index(ty.i0, size.height);
  const std::uint32_t y1 = clamp_index(ty.i0 + 1, size.height);
  const Rgba top = mix(texture.load(x0, y0), texture.load(x1, y0), tx.weight);
  // A weight of 0 makes the lower row irrelevant, which saves two loads and a mix.
  if (ty.weight == 0.f) return top;
  const Rgba bottom = mix(texture.load(x0, y1), texture.load(x1, y1), tx.weight);
  return mix(top, bottom, ty.weight);
}

Rgba Texels::at(std::uint32_t x, std::uint32_t y) const {
  return TexelSource(bytes.data(), size, format).load(x, y);
}

Texels read_back(const Texture& texture) {
  // A null or invalid texture reads back as empty Texels, not as an error.
  if (!texture || !texture.valid()) return {};
  const auto& s = *texture.state();
  return {s.descriptor.size, s.descriptor.format, s.data.copy()};
}

}  // namespace plat::gpu
