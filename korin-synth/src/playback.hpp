// What both SoundFont renderers do once their events are scheduled: the length, the walk
// through the synthesizer in runs between event frames, the master effects.
#pragma once

#include <fmt/core.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "bounds.hpp"
#include "korin_core/score.hpp"
#include "korin_synth/audio.hpp"
#include "korin_synth/effects.hpp"
#include "korin_synth/soundfont.hpp"
#include "plat/num.hpp"
#include "plat/sys/diag.hpp"

namespace korin_synth::detail {

inline float seconds_per_beat(const korin_core::Score& score) {
  return 60.f / std::max(score.tempo_bpm, 0.000001f);
}

// A note's position in frames: truncated, negative giving 0, saturating.
inline std::uint64_t frame_at(float beat, float seconds_per_beat, std::uint32_t sample_rate) {
  return plat::num::saturating_cast<std::uint64_t>(beat * seconds_per_beat *
                                                   static_cast<float>(sample_rate));
}

inline std::uint64_t saturating_add(std::uint64_t a, std::uint64_t b) {
  const std::uint64_t s = a + b;
  return s < a ? UINT64_MAX : s;
}

// Sorts by frame, keeping the scheduling order of equal frames.
template <class Event>
void sort_schedule(std::vector<std::pair<std::uint64_t, Event>>& events) {
  std::ranges::stable_sort(events, {}, &std::pair<std::uint64_t, Event>::first);
}

// Last event frame + ceil(rate · tail), at most two hours.
template <class Event>
std::uint64_t render_frames(const std::vector<std::pair<std::uint64_t, Event>>& sorted,
                            std::uint32_t sample_rate, float tail_seconds) {
  const std::uint64_t last = sorted.empty() ? 0 : sorted.back().first;
  const auto tail = plat::num::saturating_cast<std::uint64_t>(
      std::ceil(static_cast<float>(sample_rate) * tail_seconds));
  return cap_render_frames(saturating_add(last, tail), sample_rate);
}

// Renders up to each event's frame, then applies it; the rest after the last event.
template <class Event, class Apply>
audio::AudioBuffer play_schedule(soundfont::Synth& synth,
                                 const std::vector<std::pair<std::uint64_t, Event>>& sorted,
                                 std::uint64_t frames, std::uint32_t sample_rate,
                                 const korin_core::Score& score, Apply apply) {
  std::vector<float> out(static_cast<std::size_t>(frames) * 2, 0.f);
  std::uint64_t at = 0;
  const auto run_to = [&](std::uint64_t target) {
    if (target <= at) return;
    synth.render(std::span(out).subspan(static_cast<std::size_t>(at) * 2,
                                        static_cast<std::size_t>(target - at) * 2));
    at = target;
  };
  for (const auto& [frame, event] : sorted) {
    run_to(std::min(frames, frame));
    apply(event);
  }
  run_to(frames);

  audio::AudioBuffer buffer{std::move(out), sample_rate, 2};
  effects::apply_master(buffer, seconds_per_beat(score), score);
  return buffer;
}

// The renderers' answer when no synthesizer could be made: one line, silence of full length.
inline audio::AudioBuffer silence_after(soundfont::SynthError error, std::uint32_t sample_rate,
                                        std::uint64_t frames) {
  if (error == soundfont::SynthError::RateOutOfRange) {
    plat::sys::write_line(
        plat::sys::Stream::Err,
        fmt::format("korin-playback · SoundFont: {} Hz fuera de rango (8000–96000)", sample_rate));
  } else {
    plat::sys::write_line(plat::sys::Stream::Err,
                          "korin-playback · SoundFont: no se pudo crear el sintetizador");
  }
  return audio::AudioBuffer::silence_with_channels(sample_rate, static_cast<std::size_t>(frames),
                                                   2);
}

}  // namespace korin_synth::detail
