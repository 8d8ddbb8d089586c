// Building from melodies: a song from a 30 s hum, and continuing and re-dressing an imported
// score whose last note sits at beat 1e9 (the analysis reads two hours of it; each call should
// stay within tens of milliseconds).
#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdint>
#include <numbers>
#include <vector>

#include "korin_escucha/armar.hpp"
#include "korin_escucha/continuar.hpp"
#include "korin_escucha/revestir.hpp"

namespace {

constexpr std::uint32_t kRate = 44100;
constexpr float kTwoPi = 2.f * std::numbers::pi_v<float>;

// A new scale note every half second, two harmonics.
korin_core::AudioClip hum(float seconds) {
  const auto n = static_cast<std::size_t>(seconds * static_cast<float>(kRate));
  const int melody[] = {55, 59, 62, 59, 60, 57, 54, 57};
  std::vector<float> x(n, 0.f);
  float phase = 0.f;
  for (std::size_t i = 0; i < n; ++i) {
    const int note = melody[(i / (kRate / 2)) % 8];
    const float f = 440.f * std::exp2(static_cast<float>(note - 69) / 12.f);
    phase = std::fmod(phase + kTwoPi * f / static_cast<float>(kRate), kTwoPi);
    x[i] = 0.2f * std::sin(phase) + 0.06f * std::sin(2.f * phase);
  }
  korin_core::AudioClip c;
  c.sample_rate = kRate;
  c.samples = korin_core::Samples(std::move(x));
  return c;
}

korin_core::Track far_melody() {
  korin_core::Track t{.name = "Melodía"};
  for (int i = 0; i < 64; ++i)
    t.add(korin_core::ScoreNote::make(korin_core::Pitch{static_cast<std::uint8_t>(60 + i % 8)},
                                      static_cast<float>(i), 1.f, 90));
  t.add(korin_core::ScoreNote::make(korin_core::Pitch{64}, 1e9f, 1.f, 90));
  return t;
}

void BM_ArmarThirtySecondHum(benchmark::State& state) {
  const korin_escucha::Semilla hummed{korin_escucha::Semilla::Audio{hum(30.f)}};
  korin_escucha::OpcionesArmado o;
  o.ritmo_de_audio = true;
  for (auto _ : state)
    benchmark::DoNotOptimize(korin_escucha::armar(hummed, o));
}
BENCHMARK(BM_ArmarThirtySecondHum)->Unit(benchmark::kMillisecond);

void BM_ContinuarFarNote(benchmark::State& state) {
  const korin_escucha::Semilla material{korin_escucha::Semilla::Pista{far_melody()}};
  for (auto _ : state)
    benchmark::DoNotOptimize(korin_escucha::continuar(material, 8, 1));
}
BENCHMARK(BM_ContinuarFarNote)->Unit(benchmark::kMillisecond);

void BM_RevestirFarNote(benchmark::State& state) {
  korin_core::Score piece;
  piece.add_track(far_melody());
  const korin_genesis::Brief brief;
  for (auto _ : state)
    benchmark::DoNotOptimize(korin_escucha::revestir(piece, brief, {true, true, true}));
}
BENCHMARK(BM_RevestirFarNote)->Unit(benchmark::kMillisecond);

}  // namespace
