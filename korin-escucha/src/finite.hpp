// Non-finite samples are read as 0 where a clip enters the analysis: one NaN would otherwise
// spread through every sum, name the same chord for every window and reach float→integer
// conversions.
#pragma once

#include <algorithm>
#include <cmath>
#include <span>
#include <vector>

#include "korin_core/audio_clip.hpp"

namespace korin_escucha::detail {

// A view of the samples, copied with non-finite values as 0 only when there are any.
class FiniteSamples {
 public:
  explicit FiniteSamples(std::span<const float> samples) : view_(samples) {
    if (std::ranges::all_of(samples, [](float x) { return std::isfinite(x); })) return;
    copy_.reserve(samples.size());
    for (float x : samples)
      copy_.push_back(std::isfinite(x) ? x : 0.f);
    view_ = copy_;
  }
  FiniteSamples(const FiniteSamples&) = delete;
  FiniteSamples& operator=(const FiniteSamples&) = delete;

  std::span<const float> view() const { return view_; }

 private:
  std::vector<float> copy_;
  std::span<const float> view_;
};

// The clip itself, or a copy whose non-finite samples are 0.
inline korin_core::AudioClip with_finite_samples(const korin_core::AudioClip& clip) {
  const FiniteSamples finite(clip.samples.view());
  if (finite.view().data() == clip.samples.begin()) return clip;
  korin_core::AudioClip out = clip;
  out.samples = korin_core::Samples(std::vector<float>(finite.view().begin(), finite.view().end()));
  return out;
}

}  // namespace korin_escucha::detail
