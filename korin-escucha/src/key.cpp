/*
 * Names the major or natural minor key that best fits a profile of twelve pitch-class weights. The
 * profile is correlated with a major and a minor rating table turned to each tonic, and the
 * highest score wins. A chord list can be turned into such a profile first.
 */
#include "korin_escucha/key.hpp"

#include <cmath>
#include <limits>

namespace korin_escucha {

namespace {

using korin_core::PitchClass;
using korin_core::Scale;

// Krumhansl and Kessler's probe-tone ratings, tonic first.
constexpr Chroma kMajor = {6.35f, 2.23f, 3.48f, 2.33f, 4.38f, 4.09f,
                           2.52f, 5.19f, 2.39f, 3.66f, 2.29f, 2.88f};
constexpr Chroma kMinor = {6.33f, 2.68f, 3.52f, 5.38f, 2.60f, 3.53f,
                           2.54f, 4.75f, 3.98f, 2.69f, 3.34f, 3.17f};

// Entry k moves to pitch class (tonic + k) mod 12: for tonic 9, the tonic's rating lands at 9 and
// entry 3 at 0.
Chroma on_tonic(const Chroma& profile, int tonic) {
  Chroma out{};
  for (int k = 0; k < 12; ++k)
    out[static_cast<std::size_t>((tonic + k) % 12)] = profile[static_cast<std::size_t>(k)];
  return out;
}

float mean(const Chroma& a) {
  float sum = 0.f;
  for (float v : a)
    sum += v;
  return sum / 12.f;
}

}  // namespace

float correlacion(const Chroma& a, const Chroma& b) {
  const float ma = mean(a);
  const float mb = mean(b);
  float ab = 0.f;
  float aa = 0.f;
  float bb = 0.f;
  for (std::size_t i = 0; i < 12; ++i) {
    const float da = a[i] - ma;
    const float db = b[i] - mb;
    ab += da * db;
    aa += da * da;
    bb += db * db;
  }
  const float den = std::sqrt(aa * bb);
  // A flat profile has no deviation from its mean, so it scores 0 and no division by zero happens.
  return den > 1e-9f ? ab / den : 0.f;
}

Scale inferir_tonalidad(const Chroma& profile) {
  float sum = 0.f;
  for (float v : profile)
    sum += v;
  if (sum < 1e-9f) return Scale::major(PitchClass::C);

  int best_tonic = 0;
  bool best_minor = false;
  float best = correlacion(profile, kMajor);
  // No score compares greater than NaN, so leaving it would keep C major whatever the other keys
  // scored.
  if (std::isnan(best)) best = -std::numeric_limits<float>::infinity();
  for (int tonic = 0; tonic < 12; ++tonic) {
    for (bool minor : {false, true}) {
      if (tonic == 0 && !minor) continue;
      const float score = correlacion(profile, on_tonic(minor ? kMinor : kMajor, tonic));
      // Strictly greater, so a tie keeps the key tried first, starting from C major.
      if (score > best) {
        best = score;
        best_tonic = tonic;
        best_minor = minor;
      }
    }
  }
  const PitchClass root = korin_core::pitch_class_of(best_tonic);
  return best_minor ? Scale::natural_minor(root) : Scale::major(root);
}

Chroma perfil_de_acordes(std::span<const korin_core::Chord> chords) {
  Chroma out{};
  for (const korin_core::Chord& chord : chords) {
    const int root = korin_core::number(chord.root) % 12;
    out[static_cast<std::size_t>(root)] += 2.f;
    for (std::uint8_t interval : korin_core::intervals(chord.quality))
      out[static_cast<std::size_t>((root + interval) % 12)] += 1.f;
  }
  return out;
}

}  // namespace korin_escucha
