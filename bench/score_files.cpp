// Score files on disk. Goals: the save after every edit of a 5-track, 3-minute score whose
// 3-minute 48 kHz clip is already in its folder, ≤ 10 ms (it hashes the clip to find its file and
// rewrites the JSON); reading that score back with its clip, ≤ 80 ms.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <cstdlib>
#include <vector>

#include "korin_app/demo.hpp"
#include "korin_app/io.hpp"
#include "support/temp_dir.hpp"

namespace {

constexpr std::uint32_t kRate = 48000;
constexpr float kBeats = 360.f;  // 3 minutes at 120 bpm

korin_core::Score three_minute_score() {
  korin_core::Score score;
  score.tempo_bpm = 120.f;
  for (int t = 0; t < 4; ++t) {
    korin_core::Track track;
    track.name = "pista " + std::to_string(t);
    for (float beat = 0.f; beat < kBeats; beat += 0.5f)
      track.add({.pitch = static_cast<std::uint8_t>(48 + 7 * t + static_cast<int>(beat) % 12),
                 .start = beat,
                 .duration = 0.45f,
                 .velocity = 96});
    score.add_track(track);
  }
  std::vector<float> samples(static_cast<std::size_t>(kRate) * 180);
  std::uint32_t noise = 1;
  for (float& s : samples) {
    noise = noise * 1664525u + 1013904223u;
    s = static_cast<float>(noise >> 8) / 16777216.f - 0.5f;
  }
  korin_core::AudioClip clip;
  clip.sample_rate = kRate;
  clip.samples = std::move(samples);
  korin_core::Track voice;
  voice.name = "voz";
  voice.audio = std::move(clip);
  score.add_track(voice);
  return score;
}

void BM_SaveAfterAnEdit(benchmark::State& state) {
  korin_test::TempDir dir("korin-bench");
  const auto path = dir / "pieza.json";
  const korin_core::Score score = three_minute_score();
  if (!korin_app::io::write_score(score, path)) std::abort();  // the clip is now on disk
  for (auto _ : state)
    if (!korin_app::io::write_score(score, path)) std::abort();
}
BENCHMARK(BM_SaveAfterAnEdit)->Unit(benchmark::kMillisecond);

void BM_OpenKorinOnThePiece(benchmark::State& state) {
  korin_test::TempDir dir("korin-bench");
  const auto path = dir / "pieza.json";
  if (!korin_app::io::write_score(three_minute_score(), path)) std::abort();
  const auto env = plat::sys::Env::of({{"KORIN_SCORE_JSON", path.string()}});
  for (auto _ : state) {
    auto start = korin_app::demo::load_score_or_demo(env);
    if (start.score.tracks.size() != 5 || start.score.tracks[4].audio->samples.empty())
      std::abort();
    benchmark::DoNotOptimize(start);
  }
}
BENCHMARK(BM_OpenKorinOnThePiece)->Unit(benchmark::kMillisecond);

}  // namespace
