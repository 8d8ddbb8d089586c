// Helpers shared by the synth tests.
#pragma once

#include <stdlib.h>

#include <cmath>
#include <cstddef>
#include <filesystem>
#include <numbers>
#include <span>
#include <string>

#include "korin_core/score.hpp"

namespace korin_synth::test_support {

// Power of one frequency in one channel of interleaved samples (Goertzel filter).
inline double tone_power(std::span<const float> samples, std::size_t channels, std::size_t channel,
                         std::size_t first_frame, std::size_t frames, double frequency,
                         double sample_rate) {
  const double w = 2.0 * std::numbers::pi * frequency / sample_rate;
  const double coeff = 2.0 * std::cos(w);
  double s1 = 0.0, s2 = 0.0;
  // Nothing checks the bounds: the caller must keep first_frame + frames within the samples.
  for (std::size_t f = first_frame; f < first_frame + frames; ++f) {
    const double s0 = static_cast<double>(samples[f * channels + channel]) + coeff * s1 - s2;
    s2 = s1;
    s1 = s0;
  }
  // The result is not divided by the number of frames, so only powers measured over windows of
  // equal length can be compared.
  return s1 * s1 + s2 * s2 - coeff * s1 * s2;
}

// A folder under /tmp removed when the test ends.
class TempDir {
 public:
  TempDir() {
    std::string tmpl = "/tmp/korin_synth_test_XXXXXX";
    // mkdtemp replaces the six X characters in place, so it needs a writable string. The name is
    // copied to path_ only after that.
    if (mkdtemp(tmpl.data()) == nullptr) std::abort();
    path_ = tmpl;
  }
  ~TempDir() { std::filesystem::remove_all(path_); }
  // A copy would remove the folder in its own destructor while the other object still used it.
  TempDir(const TempDir&) = delete;
  TempDir& operator=(const TempDir&) = delete;
  const std::filesystem::path& path() const { return path_; }

 private:
  std::filesystem::path path_;
};

inline korin_core::ScoreNote note(std::uint8_t pitch, float start, float duration,
                                  std::uint8_t velocity = 100) {
  // Start and duration are in beats, not seconds.
  return korin_core::ScoreNote{korin_core::Pitch{pitch}, start, duration, velocity};
}

inline korin_core::Track track_of(std::initializer_list<korin_core::ScoreNote> notes) {
  korin_core::Track t;
  t.name = "t";
  // Notes go in through add, in the order listed.
  for (const auto& n : notes)
    t.add(n);
  return t;
}

}  // namespace korin_synth::test_support
