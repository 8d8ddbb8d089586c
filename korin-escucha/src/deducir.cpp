/*
 * Finds the chords, rhythm and tempo of a piece, whether audio or score. For audio the tempo is
 * settled first, from the context or by estimation, because chords and rhythm are both measured
 * against it. A score brings its own tempo, and a tempo in the context is not consulted.
 */
#include "korin_escucha/deducir.hpp"

#include <variant>

#include "finite.hpp"
#include "korin_escucha/chords.hpp"
#include "korin_escucha/dsp.hpp"
#include "korin_escucha/groove.hpp"
#include "korin_escucha/tempo.hpp"

namespace korin_escucha {

namespace {

Deduccion deducir_audio(const korin_core::AudioClip& input, const Contexto& ctx) {
  const korin_core::AudioClip clip = detail::with_finite_samples(input);
  float bpm = 0.f;
  if (ctx.bpm) {
    bpm = *ctx.bpm;
  } else {
    const std::uint32_t r = clip.sample_rate;
    // About 10 ms per envelope value: 441 samples at 44100 Hz. Rates under 200 Hz, zero included,
    // use a hop of one sample.
    const std::size_t hop = r / 100 >= 2 ? r / 100 : 1;
    bpm = inferir_tempo_en(onset_envelope(clip.samples.view(), r, hop), 60.f, 180.f);
  }
  return Deduccion{
      .acordes = deducir_acordes_audio(clip, bpm, ctx.beats_por_acorde),
      .ritmo = deducir_ritmo_audio(clip, bpm, ctx.pasos),
      .bpm = bpm,
  };
}

Deduccion deducir_partitura(const korin_core::Score& score, const Contexto& ctx) {
  return Deduccion{
      .acordes = deducir_acordes_score(score, ctx.beats_por_acorde),
      .ritmo = deducir_ritmo_score(score, ctx.pasos),
      .bpm = score.tempo_bpm,
  };
}

}  // namespace

Deduccion deducir(const Pieza& pieza) {
  return deducir_con(pieza, Contexto{});
}

Deduccion deducir_con(const Pieza& pieza, const Contexto& contexto) {
  if (const auto* audio = std::get_if<Pieza::Audio>(&pieza.kind))
    return deducir_audio(audio->clip, contexto);
  return deducir_partitura(std::get<Pieza::Partitura>(pieza.kind).score, contexto);
}

}  // namespace korin_escucha
