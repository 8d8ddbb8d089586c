// Scene fingerprints: cheap 64-bit hashes of a scene's encoded streams (never its pixels), so
// a frame can tell that its scene is the one it drew last time, and diagnostics can say which
// part of a scene changed. Kept in memory only; stable across runs and threads.
#pragma once

#ifndef XXH_STATIC_LINKING_ONLY
#define XXH_STATIC_LINKING_ONLY  // the hasher's state lives inline, not on the heap
#endif
#include <xxhash.h>

#include <array>
#include <bit>
#include <cstdint>
#include <cstring>
#include <optional>
#include <span>
#include <string_view>
#include <utility>
#include <vector>

#include "plat/vector/scene.hpp"

namespace vistral_raster::huella {

// XXH3-64 with this fixed seed.
inline constexpr std::uint64_t kSeed = 0x7669737472616cULL;

// Streaming hasher; values enter little-endian, floats as their 32-bit patterns (so 0.0 and
// -0.0 differ). Holds its state inline: no allocation. Small values gather in a buffer before
// they reach XXH3 (a streaming update per value costs more than the hashing), which leaves
// every fingerprint as it would be value by value.
class Hasher {
 public:
  Hasher();
  void write_u8(std::uint8_t v) { put(&v, 1); }
  void write_u32(std::uint32_t v) { put(&v, 4); }
  void write_u64(std::uint64_t v) { put(&v, 8); }
  void write_f32(float v) { write_u32(std::bit_cast<std::uint32_t>(v)); }
  void write_f64(double v) { write_u64(std::bit_cast<std::uint64_t>(v)); }
  // A list length.
  void write_len(std::size_t n) { write_u64(n); }
  void write_bytes(std::span<const std::uint8_t> bytes);
  void write_words(std::span<const std::uint32_t> words);
  std::uint64_t finish() const;

 private:
  static_assert(std::endian::native == std::endian::little, "values are fed little-endian");
  void put(const void* p, std::size_t n) {
    if (used_ + n > sizeof pending_) flush();
    std::memcpy(pending_ + used_, p, n);
    used_ += n;
  }
  void flush();

  XXH3_state_t state_;
  unsigned char pending_[256];
  std::size_t used_ = 0;
};

// One (label, fingerprint) pair of huella_por_tramo.
using StreamHash = std::pair<std::string_view, std::uint64_t>;

// The whole scene: every stream with its length first, the style list, the resources and the
// five counters. Always present.
std::optional<std::uint64_t> huella_escena(const plat::vector::Scene& scene);

// "path_tags", "path_data", "draw_tags", "draw_data", "transforms" (elements only, so an
// empty list gives the hasher's initial value) and "resources" (hash_resources, list lengths
// included).
std::array<StreamHash, 6> huella_por_tramo(const plat::vector::Scene& scene);

// The path-data words read as floats, in order.
std::vector<float> coords_de_paths(const plat::vector::Scene& scene);

// Feeds one transform's six words.
void hash_transform(Hasher& h, const plat::vector::Transform& t);
// Feeds patches, colour stops, glyphs, glyph runs and normalized coordinates, each list's
// length first.
void hash_resources(Hasher& h, const plat::vector::Resources& r);

}  // namespace vistral_raster::huella
