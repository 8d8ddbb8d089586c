// The faster analysis against the reference copy of the straightforward code
// (tests/reference/), on generated clips and on every committed audio fixture. The fast paths
// keep every sum's terms in the order of the definition, so features and decisions come out bit
// for bit equal, with any number of threads.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <numbers>
#include <string>
#include <vector>

#include "korin_escucha/chords.hpp"
#include "korin_escucha/deducir.hpp"
#include "korin_escucha/dsp.hpp"
#include "korin_escucha/groove.hpp"
#include "korin_escucha/pitch_track.hpp"
#include "plat/par.hpp"
#include "reference/reference.hpp"
#include "signals.hpp"

namespace {

using namespace korin_escucha;
namespace ref = korin_escucha::reference;

struct Material {
  std::string name;
  korin_core::AudioClip clip;
  bool sung = true;  // transcribed as a hum too (the generated band is too costly for that)
};

// A band at 120 BPM: a triad per bar struck on every beat, a kick on 1 and 3, a noisy snare on
// 2 and 4.
std::vector<float> band(std::uint32_t rate, float seconds) {
  const auto n = static_cast<std::size_t>(seconds * static_cast<float>(rate));
  const std::size_t beat = rate / 2;
  const int chords[4][3] = {{60, 64, 67}, {57, 60, 64}, {53, 57, 60}, {55, 59, 62}};
  std::vector<float> x(n);
  std::uint32_t noise = 1;
  for (std::size_t i = 0; i < n; ++i) {
    const std::size_t b = i / beat;
    const float t = static_cast<float>(i % beat) / static_cast<float>(rate);
    const float s = static_cast<float>(i) / static_cast<float>(rate);
    float v = 0.f;
    for (int m : chords[(b / 4) % 4])
      v += 0.1f * std::exp(-t * 3.f) *
           std::sin(2.f * std::numbers::pi_v<float> * escucha_test::hz(m) * s);
    if (b % 2 == 0) v += 0.5f * std::exp(-t * 25.f) * std::sin(2.f * 3.14159f * 55.f * t);
    noise = noise * 1664525u + 1013904223u;
    if (b % 2 == 1)
      v += 0.2f * std::exp(-t * 30.f) * (static_cast<float>(noise >> 8) / 8388608.f - 1.f);
    x[i] = v;
  }
  return x;
}

// A hum: a scale note every 0.4 s with vibrato and two harmonics, a breath between notes.
std::vector<float> hum(std::uint32_t rate, float seconds) {
  const auto n = static_cast<std::size_t>(seconds * static_cast<float>(rate));
  const int melody[] = {57, 59, 60, 62, 64, 62, 60, 59};
  std::vector<float> x(n);
  double phase = 0.0;
  for (std::size_t i = 0; i < n; ++i) {
    const double s = static_cast<double>(i) / rate;
    const auto note = static_cast<std::size_t>(s / 0.4);
    const double f = static_cast<double>(escucha_test::hz(melody[note % 8])) *
                     (1.0 + 0.004 * std::sin(31.4 * s));
    phase += 2.0 * std::numbers::pi * f / rate;
    const double breath = s - 0.4 * static_cast<double>(note) > 0.35 ? 0.0 : 1.0;
    x[i] = static_cast<float>(breath * (0.2 * std::sin(phase) + 0.06 * std::sin(2.0 * phase)));
  }
  return x;
}

std::vector<Material> materials() {
  using escucha_test::clip;
  std::vector<Material> out = {
      {"band 44.1 kHz", clip(band(44100, 8.f), 44100), false},
      {"band 48 kHz", clip(band(48000, 4.5f), 48000), false},
      {"hum 16 kHz", clip(hum(16000, 6.f), 16000)},
      {"hum 44.1 kHz", clip(hum(44100, 1.5f), 44100)},
      {"silence", clip(std::vector<float>(40000, 0.f), 16000)},
      {"short", clip(std::vector<float>(1500, 0.25f), 16000)},
  };
  std::vector<float> broken = band(16000, 4.f);
  broken[100] = std::nanf("");
  broken[20000] = INFINITY;
  out.push_back({"non-finite samples", clip(broken, 16000)});
  for (const char* name : {"progression.f32", "drums.f32", "tarareo.f32", "voz.f32"})
    out.push_back({name, clip(escucha_test::read_f32(name), escucha_test::kFixtureRate)});
  return out;
}

TEST(Equivalence, FeaturesEqualTheReference) {
  for (const Material& m : materials()) {
    SCOPED_TRACE(m.name);
    const std::span<const float> x = m.clip.samples.view();
    const std::uint32_t r = m.clip.sample_rate;
    EXPECT_EQ(band_energies(x, r, r / 200), ref::band_energies(x, r, r / 200));
    EXPECT_EQ(onset_envelope(x, r, r / 100), ref::onset_envelope(x, r, r / 100));
    EXPECT_EQ(chroma_audio(x, r), ref::chroma_audio(x, r));
    // YIN on a frame every 50 ms, as the hum transcription reads it.
    for (std::size_t start = 0; start + 2048 <= x.size(); start += r / 20) {
      const auto w = x.subspan(start, 2048);
      ASSERT_EQ(yin_pitch(w, r, 70.f, 1200.f, 0.15f), ref::yin_pitch(w, r, 70.f, 1200.f, 0.15f))
          << start;
    }
  }
}

TEST(Equivalence, DecisionsEqualTheReference) {
  for (const Material& m : materials()) {
    SCOPED_TRACE(m.name);
    const Deduccion want = ref::deducir_audio(m.clip);
    EXPECT_EQ(deducir(Pieza{Pieza::Audio{m.clip}}), want);
    // A second window length and step grid.
    EXPECT_EQ(deducir_acordes_audio(m.clip, want.bpm, 2.f),
              ref::deducir_acordes_audio(m.clip, want.bpm, 2.f));
    EXPECT_EQ(deducir_ritmo_audio(m.clip, want.bpm, 12),
              ref::deducir_ritmo_audio(m.clip, want.bpm, 12));
    if (m.sung) {
      EXPECT_EQ(tararear_a_notas(m.clip, 112.f), ref::tararear_a_notas(m.clip, 112.f));
    }
  }
}

// The same clip analysed on 1, 2 and 8 threads.
TEST(Equivalence, ResultsDoNotDependOnTheThreadCount) {
  const korin_core::AudioClip clip = escucha_test::clip(band(44100, 8.f), 44100);
  const korin_core::AudioClip hummed = escucha_test::clip(hum(16000, 5.f), 16000);
  struct Run {
    Deduccion deduccion;
    std::vector<korin_core::ScoreNote> notes;
    OnsetEnvelope onsets;
  };
  auto run = [&](std::size_t threads) {
    const plat::par::ThreadLimit limit(threads);
    return Run{deducir(Pieza{Pieza::Audio{clip}}), tararear_a_notas(hummed, 100.f),
               onset_envelope(clip.samples.view(), 44100, 441)};
  };
  const Run one = run(1);
  EXPECT_FALSE(one.deduccion.acordes.empty());
  EXPECT_FALSE(one.notes.empty());
  for (std::size_t threads : {2u, 8u}) {
    const Run many = run(threads);
    EXPECT_EQ(many.deduccion, one.deduccion) << threads;
    EXPECT_EQ(many.notes, one.notes) << threads;
    EXPECT_EQ(many.onsets, one.onsets) << threads;
  }
}

}  // namespace
