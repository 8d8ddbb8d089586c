/*
 * Draws a tempo from a recording and a pitch-class profile and end time from notes, without
 * letting NaN samples, durations or ends through.
 */
#include "material.hpp"

#include <algorithm>

#include "finite.hpp"
#include "korin_escucha/tempo.hpp"

namespace korin_escucha::detail {

float tempo_de_clip(const korin_core::AudioClip& clip) {
  const FiniteSamples finite(clip.samples.view());
  const std::uint32_t r = clip.sample_rate;
  // A hop of 0 would result for rates below 100, hence the minimum of 1.
  const std::size_t hop = r / 100 >= 1 ? r / 100 : 1;
  return inferir_tempo_en(onset_envelope(finite.view(), r, hop), 60.f, 180.f);
}

Chroma perfil_de_notas(std::span<const korin_core::ScoreNote> notes) {
  Chroma h{};
  for (const korin_core::ScoreNote& n : notes) {
    // The floor keeps a velocity of 0 from erasing a note. Velocity 64 over 2 beats adds about
    // 1.01.
    const float weight = std::max(static_cast<float>(n.velocity) / 127.f, 0.05f);
    const float length = n.duration > 0.f ? n.duration : 0.f;
    h[n.pitch.number % 12] += weight * length;
  }
  return h;
}

float fin_de_notas(std::span<const korin_core::ScoreNote> notes) {
  float end = 0.f;
  for (const korin_core::ScoreNote& n : notes) {
    const float e = n.start + n.duration;
    if (e > end) end = e;
  }
  return end;
}

}  // namespace korin_escucha::detail
