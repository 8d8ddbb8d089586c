// Mono audio placed on a track, with the backup that lets voice processing be undone.
#pragma once

#include <cstdint>
#include <initializer_list>
#include <memory>
#include <mutex>
#include <optional>
#include <span>
#include <string>
#include <utility>
#include <vector>

namespace korin_core {

// Immutable, shared sample storage: a copy shares the samples, a change replaces them. It
// behaves as a deep copy would, without copying a take for every undo snapshot.
class Samples {
 public:
  Samples() = default;
  Samples(std::vector<float> samples);  // NOLINT: a list of samples is a Samples
  Samples(std::initializer_list<float> samples) : Samples(std::vector<float>(samples)) {}

  std::span<const float> view() const;
  const float* begin() const { return view().data(); }
  const float* end() const { return begin() + size(); }
  std::size_t size() const { return data_ ? data_->values.size() : 0; }
  bool empty() const { return size() == 0; }
  float operator[](std::size_t i) const { return data_->values[i]; }
  std::vector<float> to_vector() const { return {begin(), end()}; }

  // Element by element, NaN unequal to itself, even when both share one storage.
  friend bool operator==(const Samples& a, const Samples& b);

  // A content key of these samples at `rate`, kept with the shared storage: copies see it, new
  // samples start without one. One key is kept, the last remembered. Safe from any thread.
  std::optional<std::string> remembered_key(std::uint32_t rate) const;
  void remember_key(std::uint32_t rate, std::string key) const;

 private:
  // The samples and the key last remembered for them, in one allocation.
  struct Storage {
    std::vector<float> values;
    mutable std::mutex mutex;
    mutable std::optional<std::pair<std::uint32_t, std::string>> key;  // rate, key
  };
  std::shared_ptr<const Storage> data_;
};

struct AudioClip {
  // 64 lower-case hex digits of content_hash once the samples are stored; none before.
  std::optional<std::string> hash;
  std::uint32_t sample_rate = 0;
  float start_beat = 0.f;
  float pitch_semitones = 0.f;    // applied when rendered; skipped within 0.001 of 0
  float formant_semitones = 0.f;  // applied when rendered
  // In memory only: the score files leave them out.
  Samples samples;
  std::optional<Samples> original;  // the samples before the first processing step

  // BLAKE3 of sample_rate then each sample's bit pattern, all little-endian; covers `samples`,
  // not the backup. Hashed once per sample storage and rate: every save asks again.
  std::string content_hash() const;

  // Installs processed samples, keeping the first unprocessed ones as the backup.
  void bake(Samples processed);

  // Back to the unprocessed samples (when backed up) and both shifts to 0.
  void restore_original();

  // Largest absolute sample, NaN skipped; 0 when empty.
  float peak() const;

  // Linear resampling to `target` Hz, at most two hours of output. A copy of the samples when
  // either rate is 0 or both are equal.
  std::vector<float> resampled(std::uint32_t target) const;

  bool operator==(const AudioClip&) const = default;
};

}  // namespace korin_core
