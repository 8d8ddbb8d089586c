#include "korin_app_vistral/overview.hpp"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <span>

#include "korin_synth/audio.hpp"
#include "korin_app_vistral/screens.hpp"
#include "render_common.hpp"

namespace korin_app_vistral::overview {

namespace {

using korin_core::Track;

// Folds level(p) for the positions [first, end) into the buckets, position p going to bucket
// ⌊p × buckets / span⌋ (at most the last). Each bucket's positions are walked as one run, its
// first position ⌈k × span / buckets⌉ formed in 128 bits so that no product can wrap.
template <class Level>
void fold_peaks(std::vector<float>& peaks, std::uint64_t first, std::uint64_t end,
                std::uint64_t span, Level&& level) {
  const auto bucket_start = [span](std::size_t k) {
    const unsigned __int128 num = static_cast<unsigned __int128>(k) * span;
    return static_cast<std::uint64_t>((num + kPeakBuckets - 1) / kPeakBuckets);
  };
  for (std::size_t k = 0; k < kPeakBuckets; ++k) {
    const std::uint64_t lo = std::max(bucket_start(k), first);
    const std::uint64_t hi = k + 1 == kPeakBuckets ? end : std::min(bucket_start(k + 1), end);
    float peak = peaks[k];
    for (std::uint64_t p = lo; p < hi; ++p) {
      const float v = level(p);
      if (v > peak) peak = v;  // a NaN never wins
    }
    peaks[k] = peak;
  }
}

}  // namespace

std::vector<float> compute_onda_peaks(const korin_core::Score& score, std::size_t index) {
  std::vector<float> peaks(kPeakBuckets, 0.f);
  if (index >= score.tracks.size()) return peaks;
  const Track& track = score.tracks[index];

  const float tempo = std::fmax(score.tempo_bpm, 1.f);
  const float spb = timing::seconds_per_beat(tempo);
  const bool clip = track.audio && !track.audio->samples.empty();
  const std::uint64_t offset =
      clip ? timing::beats_to_frames(track.audio->start_beat, spb, kPeakRate) : 0;
  // Playback never reaches a clip two hours or more in, and left in the render it would stretch
  // the render to that bound: the envelope leaves it out too.
  const bool placed = clip && offset < korin_synth::audio::max_frames(kPeakRate);

  korin_core::Score alone;
  alone.tempo_bpm = tempo;
  alone.add_track(track);
  if (clip && !placed) alone.tracks[0].audio.reset();
  const korin_synth::audio::AudioBuffer render = timing::oscillators(kPeakRate).render(alone);
  const std::size_t channels = std::max<std::size_t>(render.channels, 1);
  const std::size_t frames = render.frames();
  if (frames == 0) return peaks;

  const bool edits = track.wave && !track.wave->ops.empty();
  const auto gain = [&](std::uint64_t frame) {
    return edits ? track.wave_gain_at(timing::frame_to_beat(frame, spb, kPeakRate)) : 1.f;
  };

  fold_peaks(peaks, 0, frames, frames, [&](std::uint64_t i) {
    const float g = gain(i);
    float v = 0.f;
    for (std::size_t c = 0; c < channels; ++c) {
      const float a = std::fabs(render.samples[i * channels + c] * g);
      if (a > v) v = a;
    }
    return v;
  });

  if (placed) {
    std::vector<float> storage;
    const std::span<const float> r = timing::shaped_clip(*track.audio, kPeakRate, storage);
    if (!r.empty()) {
      const std::uint64_t span = std::max<std::uint64_t>(frames, offset + r.size());
      fold_peaks(peaks, offset, offset + r.size(), span,
                 [&](std::uint64_t p) { return std::fabs(r[p - offset] * gain(p)); });
    }
  }

  float m = 0.f;
  for (float p : peaks)
    m = std::max(m, p);
  if (m > 1e-6f)
    for (float& p : peaks)
      p /= m;
  return peaks;
}

MsgView body(const appmodel::Model&, const vistral_theme::Theme& theme) {
  return screens::stub_body(theme);
}

}  // namespace korin_app_vistral::overview
