/*
 * Keeps a clip's samples in a buffer that carries its own cached hash, and edits, measures and
 * resamples the clip built on it. The buffer's values are set once, at construction; baking and
 * restoring swap whole `Samples` objects instead of writing into one. The cached key is changed
 * later, from const methods, so a mutex in the storage guards it.
 */
#include "korin_core/audio_clip.hpp"

#include <algorithm>
#include <bit>
#include <cmath>

#include "format/cable.hpp"
#include "plat/num.hpp"
#include "plat/sys/memory.hpp"

namespace korin_core {

static_assert(std::endian::native == std::endian::little,
              "content_hash hashes the in-memory float bytes as little-endian");

// An empty vector allocates nothing, so a null `data_` means no samples and the other methods test
// for it.
Samples::Samples(std::vector<float> samples) {
  if (samples.empty()) return;
  auto storage = std::make_shared<Storage>();
  storage->values = std::move(samples);
  data_ = std::move(storage);
}

// Returns a copy, so the string stays valid after the lock is released. The rate must match
// because it is part of what was hashed.
std::optional<std::string> Samples::remembered_key(std::uint32_t rate) const {
  if (!data_) return std::nullopt;
  const std::lock_guard lock(data_->mutex);
  if (data_->key && data_->key->first == rate) return data_->key->second;
  return std::nullopt;
}

// Only one key is held: a second rate replaces the first.
void Samples::remember_key(std::uint32_t rate, std::string key) const {
  if (!data_) return;
  const std::lock_guard lock(data_->mutex);
  data_->key.emplace(rate, std::move(key));
}

std::span<const float> Samples::view() const {
  if (!data_) return {};
  return {data_->values.data(), data_->values.size()};
}

bool operator==(const Samples& a, const Samples& b) {
  return std::ranges::equal(a, b);
}

// The lock isn't held while hashing, so two threads may both do the work; they store the same key.
std::string AudioClip::content_hash() const {
  if (auto key = samples.remembered_key(sample_rate)) return std::move(*key);
  format::cable::Hasher hasher;
  const std::uint32_t rate = sample_rate;
  hasher.update(std::as_bytes(std::span(&rate, 1)));
  hasher.update(std::as_bytes(samples.view()));
  std::string key = format::cable::to_hex(hasher.finalize());
  samples.remember_key(rate, key);
  return key;
}

// Only the first bake saves the original, so after several bakes a restore still returns to the
// samples before the first.
void AudioClip::bake(Samples processed) {
  if (!original) original = samples;
  samples = std::move(processed);
}

void AudioClip::restore_original() {
  if (original) {
    samples = *original;
    original.reset();
  }
  pitch_semitones = 0.f;
  formant_semitones = 0.f;
}

float AudioClip::peak() const {
  float best = 0.f;
  for (float s : samples) {
    const float a = std::fabs(s);
    if (a > best) best = a;
  }
  return best;
}

// Linear interpolation. Four samples going from rate 2 to 4 give 8 outputs at step 0.5: output 1
// lies halfway between samples 0 and 1, and output 7, at position 3.5, repeats the last sample.
std::vector<float> AudioClip::resampled(std::uint32_t target) const {
  if (target == 0 || sample_rate == 0 || target == sample_rate) return samples.to_vector();
  if (samples.empty()) return {};
  const std::size_t len = samples.size();
  // A rate read from a file may be absurd for its samples: never more than two hours out.
  const double wanted = std::round(static_cast<double>(len) * target / sample_rate);
  const auto n =
      std::min(plat::num::saturating_cast<std::size_t>(wanted), std::size_t{2} * 3600 * target);
  // Each position is computed from `i`, not summed, so rounding errors don't build up over a long
  // clip.
  const double step = static_cast<double>(sample_rate) / target;
  std::vector<float> out = plat::sys::zeroed_floats(n);  // a take's minutes: huge pages
  for (std::size_t i = 0; i < n; ++i) {
    const double p = step * static_cast<double>(i);
    const double k = std::floor(p);
    const auto ki = static_cast<std::size_t>(k);
    const float a = ki < len ? samples[ki] : 0.f;
    const float b = ki + 1 < len ? samples[ki + 1] : a;
    out[i] = a + (b - a) * static_cast<float>(p - k);
  }
  return out;
}

}  // namespace korin_core
