/*
 * Turns a hummed recording into notes. Overlapping windows get a pitch and an energy each,
 * isolated pitch errors are smoothed away, and runs of equal pitch that last long enough become
 * notes timed in beats. Energy sets the velocity.
 */
#include "korin_escucha/pitch_track.hpp"

#include <algorithm>
#include <cmath>
#include <optional>

#include "finite.hpp"
#include "korin_escucha/dsp.hpp"
#include "plat/num.hpp"
#include "plat/par.hpp"

namespace korin_escucha {

namespace {

struct Frame {
  std::optional<std::uint8_t> pitch;  // none when unvoiced
  float energy = 0.f;
};

std::optional<std::uint8_t> voiced_pitch(const std::optional<PitchEstimate>& estimate) {
  // The comparisons are negated so that a NaN confidence or frequency counts as unvoiced.
  if (!estimate || !(estimate->confidence >= 0.6f) || !(estimate->frequency > 0.f))
    return std::nullopt;
  // Twelve semitones per octave around 440 Hz at 69, so 880 Hz gives 81.
  const float m = std::round(12.f * std::log2(estimate->frequency / 440.f) + 69.f);
  if (!(m >= 0.f && m <= 127.f)) return std::nullopt;
  return static_cast<std::uint8_t>(m);
}

// For 60, 72, 61 the inner minimum is 61 and the outer maximum of 60 and 61 gives 61, so the jump
// to 72 disappears.
std::uint8_t middle_of(std::uint8_t a, std::uint8_t b, std::uint8_t c) {
  return std::max(std::min(a, b), std::min(std::max(a, b), c));
}

}  // namespace

std::vector<korin_core::ScoreNote> tararear_a_notas(const korin_core::AudioClip& clip,
                                                    float tempo_bpm) {
  const std::uint32_t r = clip.sample_rate;
  // Less than 50 ms of sound gives no notes, as does a tempo that is NaN or not positive.
  if (!(tempo_bpm > 0.f) || r == 0 || clip.samples.size() < r / 20) return {};
  const detail::FiniteSamples finite(clip.samples.view());
  const std::span<const float> x = finite.view();

  const std::size_t hop = r / 100 >= 2 ? r / 100 : 1;
  const std::size_t window = std::max<std::size_t>(4 * hop, 2048);
  // Frames are analysed apart from each other, a few dozen to a thread at a time.
  const std::size_t count = x.size() >= window ? (x.size() - window) / hop + 1 : 0;
  // Sized before the parallel loop, in which each piece writes its own range of indices, so the
  // threads need no lock.
  std::vector<Frame> frames(count);
  constexpr std::size_t kFramesPerPiece = 32;
  plat::par::for_each_index((count + kFramesPerPiece - 1) / kFramesPerPiece, [&](std::size_t p) {
    const std::size_t end = std::min(count, (p + 1) * kFramesPerPiece);
    for (std::size_t k = p * kFramesPerPiece; k < end; ++k) {
      const std::span<const float> w = x.subspan(k * hop, window);
      frames[k] = {voiced_pitch(yin_pitch(w, r, 70.f, 1200.f, 0.15f)), rms(w)};
    }
  });

  // Middle value of three voiced neighbours, read from the unsmoothed frames.
  std::vector<Frame> smooth = frames;
  for (std::size_t e = 1; e + 1 < frames.size(); ++e) {
    const auto& a = frames[e - 1].pitch;
    const auto& b = frames[e].pitch;
    const auto& c = frames[e + 1].pitch;
    if (a && b && c) smooth[e].pitch = middle_of(*a, *b, *c);
  }

  const float g = static_cast<float>(hop) / static_cast<float>(r);
  const float seconds_per_beat = 60.f / tempo_bpm;
  std::vector<korin_core::ScoreNote> notes;
  std::size_t i = 0;
  while (i < smooth.size()) {
    if (!smooth[i].pitch) {
      ++i;
      continue;
    }
    std::size_t j = i + 1;
    while (j < smooth.size() && smooth[j].pitch == smooth[i].pitch)
      ++j;
    const float seconds = static_cast<float>(j - i) * g;
    // A run that is too short is skipped but still takes its time, leaving a gap between its
    // neighbours.
    if (seconds >= 0.07f) {
      float energy = 0.f;
      for (std::size_t f = i; f < j; ++f)
        energy += smooth[f].energy;
      const float mean = energy / static_cast<float>(j - i);
      // A mean RMS of 0.1 gives 50.8, and 0.25 or more reaches 127. The lower limit keeps a kept
      // note from velocity 0.
      const float velocity = std::clamp(mean * 4.f * 127.f, 1.f, 127.f);
      notes.push_back(korin_core::ScoreNote::make(
          korin_core::Pitch{*smooth[i].pitch}, static_cast<float>(i) * g / seconds_per_beat,
          seconds / seconds_per_beat, plat::num::saturating_cast<std::uint8_t>(velocity)));
    }
    i = j;
  }
  return notes;
}

}  // namespace korin_escucha
