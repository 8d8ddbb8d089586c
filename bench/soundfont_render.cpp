// MultiProgramRenderer on a generated piece whose tracks all play program 0, each render
// creating its synthesizer and loading the SoundFont, as the application's renders do.
// `realtime_x` is seconds of audio rendered per second.
//
// The SoundFont is $KORIN_SF2, else Debian's /usr/share/sounds/sf2/TimGM6mb.sf2.
//
// Reference: the fluidsynth command line (Debian package `fluidsynth`, scripts/deps --fixtures)
// rendering the same score exported as a Standard MIDI File, with the renderer's settings:
//
//   fluidsynth -ni -q -r RATE -o synth.polyphony=64 -o synth.min-note-length=0 -F out.wav SF2 MID
//
// RATE 44100 (the renderer's), SF2 the SoundFont above, MID the benchmark's score
// (bench_piece::make(8, 32)), which this benchmark exports to "soundfont_render.mid" in the
// working folder before it runs; time the command with `time`.
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <fstream>

#include "korin_midi/smf.hpp"
#include "korin_synth/soundfont.hpp"
#include "korin_synth/soundfont_multi.hpp"
#include "synth_piece.hpp"

namespace {

const char* soundfont_path() {
  const char* env = std::getenv("KORIN_SF2");
  return env && *env ? env : "/usr/share/sounds/sf2/TimGM6mb.sf2";
}

}  // namespace

static void BM_MultiProgramRenderPiece(benchmark::State& state) {
  auto loaded = korin_synth::soundfont_multi::MultiProgramRenderer::from_path(soundfont_path());
  if (!loaded) {
    state.SkipWithError(korin_synth::soundfont::to_string(loaded.error()).c_str());
    return;
  }
  const korin_core::Score score = bench_piece::make(static_cast<int>(state.range(0)), 32);
  const std::vector<std::uint8_t> midi = korin_midi::to_smf(score);
  std::ofstream("soundfont_render.mid", std::ios::binary)
      .write(reinterpret_cast<const char*>(midi.data()), static_cast<std::streamsize>(midi.size()));
  double audio_seconds = 0.0;
  for (auto _ : state) {
    const korin_synth::audio::AudioBuffer buffer = loaded->render(score);
    benchmark::DoNotOptimize(buffer.samples.data());
    audio_seconds += static_cast<double>(buffer.duration_seconds());
  }
  state.counters["realtime_x"] = benchmark::Counter(audio_seconds, benchmark::Counter::kIsRate);
}
BENCHMARK(BM_MultiProgramRenderPiece)->ArgName("tracks")->Arg(8)->Unit(benchmark::kMillisecond);

// The fixed cost inside every render: a new synthesizer with the SoundFont loaded.
static void BM_FluidSynthCreateAndLoad(benchmark::State& state) {
  auto loaded = korin_synth::soundfont::SoundFont::from_path(soundfont_path());
  if (!loaded) {
    state.SkipWithError(korin_synth::soundfont::to_string(loaded.error()).c_str());
    return;
  }
  for (auto _ : state)
    benchmark::DoNotOptimize(korin_synth::soundfont::make_fluid_synth(*loaded, 44100));
}
BENCHMARK(BM_FluidSynthCreateAndLoad)->Unit(benchmark::kMillisecond);
