// Listening: deducir on three minutes of generated band audio at 44.1 kHz, and the hum
// transcription of 30 s at 16 kHz, each on one thread and on every core (cores.hpp).
#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdint>
#include <numbers>
#include <vector>

#include "cores.hpp"
#include "korin_escucha/deducir.hpp"
#include "korin_escucha/pitch_track.hpp"

namespace {

constexpr std::uint32_t kRate = 44100;
constexpr float kTwoPi = 2.f * std::numbers::pi_v<float>;

float hz(int midi) {
  return 440.f * std::exp2(static_cast<float>(midi - 69) / 12.f);
}

korin_core::AudioClip clip(std::vector<float> x, std::uint32_t rate = kRate) {
  korin_core::AudioClip c;
  c.sample_rate = rate;
  c.samples = korin_core::Samples(std::move(x));
  return c;
}

// 120 BPM: a triad per bar (C, Am, F, G) struck on every beat, a kick on 1 and 3, a noisy snare
// on 2 and 4 and a bright tick on every eighth.
std::vector<float> band(float seconds) {
  const std::size_t n = static_cast<std::size_t>(seconds * static_cast<float>(kRate));
  const std::size_t beat = kRate / 2;
  const int chords[4][3] = {{60, 64, 67}, {57, 60, 64}, {53, 57, 60}, {55, 59, 62}};
  std::vector<float> x(n, 0.f);
  std::uint32_t noise = 1;
  for (std::size_t i = 0; i < n; ++i) {
    const std::size_t b = i / beat;
    const float t = static_cast<float>(i % beat) / static_cast<float>(kRate);
    const float s = static_cast<float>(i) / static_cast<float>(kRate);
    float v = 0.f;
    for (int m : chords[(b / 4) % 4])
      v += 0.1f * std::exp(-t * 3.f) * std::sin(kTwoPi * hz(m) * s);
    if (b % 2 == 0) v += 0.5f * std::exp(-t * 25.f) * std::sin(kTwoPi * 55.f * t);
    noise = noise * 1664525u + 1013904223u;
    const float white = static_cast<float>(noise >> 8) / 8388608.f - 1.f;
    if (b % 2 == 1) v += 0.2f * std::exp(-t * 30.f) * white;
    const float te = static_cast<float>(i % (beat / 2)) / static_cast<float>(kRate);
    v += 0.05f * std::exp(-te * 200.f) * white;
    x[i] = v;
  }
  return x;
}

// A hum: a new scale note every half second, with a little vibrato and two harmonics.
std::vector<float> hum(float seconds, std::uint32_t rate) {
  const float r = static_cast<float>(rate);
  const std::size_t n = static_cast<std::size_t>(seconds * r);
  const int melody[] = {57, 59, 60, 62, 64, 62, 60, 59};
  std::vector<float> x(n, 0.f);
  float phase = 0.f;
  for (std::size_t i = 0; i < n; ++i) {
    const float s = static_cast<float>(i) / r;
    const int note = melody[(i / (rate / 2)) % 8];
    const float f = hz(note) * (1.f + 0.004f * std::sin(kTwoPi * 5.f * s));
    phase = std::fmod(phase + kTwoPi * f / r, kTwoPi);
    x[i] = 0.2f * std::sin(phase) + 0.06f * std::sin(2.f * phase) + 0.03f * std::sin(3.f * phase);
  }
  return x;
}

void BM_DeducirThreeMinutes(benchmark::State& state) {
  const korin_escucha::Pieza pieza{korin_escucha::Pieza::Audio{clip(band(180.f))}};
  bench_cores::measure(state, 180.0, {.all_cores = 350, .one_core = 100},
                       [&] { return korin_escucha::deducir(pieza); });
}
BENCHMARK(BM_DeducirThreeMinutes)->Apply(bench_cores::one_and_all)->Unit(benchmark::kMillisecond);

void BM_TararearThirtySeconds(benchmark::State& state) {
  const korin_core::AudioClip c = clip(hum(30.f, 16000), 16000);
  bench_cores::measure(state, 30.0, {.all_cores = 300, .one_core = 80},
                       [&] { return korin_escucha::tararear_a_notas(c, 120.f); });
}
BENCHMARK(BM_TararearThirtySeconds)->Apply(bench_cores::one_and_all)->Unit(benchmark::kMillisecond);

}  // namespace
