// The faster renderer and voice processing against the reference copy of the straightforward
// code (tests/reference/), on generated scores and takes and on the committed voice fixtures.
// Only the oscillator's sine and the pan lane's gains are worked out differently (a polynomial
// within two ulps instead of sin and cos), so a render with neither equals the reference bit for
// bit and one with them stays within 1e-5 of the reference's peak; the voice paths keep every
// sum's terms in order and match exactly. Nothing depends on the number of threads.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <fstream>
#include <numbers>
#include <string>
#include <vector>

#include "korin_synth/renderer.hpp"
#include "korin_synth/voice.hpp"
#include "plat/par.hpp"
#include "reference/reference.hpp"

namespace {

using korin_core::Patch;
using korin_core::Score;
using korin_core::Track;
using korin_core::Wave;
using korin_synth::renderer::OscRenderer;
namespace ref = korin_synth::reference;
namespace voice = korin_synth::voice;

korin_core::ScoreNote note(int pitch, float start, float duration, int velocity) {
  return korin_core::ScoreNote::make(korin_core::Pitch{static_cast<std::uint8_t>(pitch)}, start,
                                     duration, static_cast<std::uint8_t>(velocity));
}

struct Arrangement {
  bool sine = false;      // a track on the sine wave (the renderer's default)
  bool pan_lane = false;  // a pan automation lane
  int bars = 3;
};

// Melody, chords, bass and pad over a progression, with detune, low-passes, a volume lane,
// release tails past the end and the master effects; every wave but the sine unless asked.
Score arrangement(const Arrangement& a) {
  Score score;
  score.tempo_bpm = 132.f;
  score.master_delay = korin_core::DelayParams{.time_beats = 0.75f, .feedback = 0.4f, .mix = 0.3f};
  score.master_reverb = korin_core::ReverbParams{.room_size = 0.7f, .damping = 0.3f, .mix = 0.3f};
  const int roots[] = {57, 53, 48, 55};
  std::uint32_t seed = 7;
  const auto next = [&seed](int n) {
    seed = seed * 1664525u + 1013904223u;
    return static_cast<int>((seed >> 16) % static_cast<std::uint32_t>(n));
  };
  Track lead{.name = "Lead", .volume = 0.9f, .pan = -0.4f};
  Track keys{.name = "Keys", .pan = 0.3f};
  Track bass{.name = "Bass", .volume = 1.2f};
  Track pad{.name = "Pad", .volume = 0.7f};
  for (int bar = 0; bar < a.bars; ++bar) {
    const int root = roots[bar % 4];
    const auto b0 = static_cast<float>(4 * bar);
    for (int i = 0; i < 8; ++i)
      lead.add(note(root + 12 + next(12), b0 + 0.5f * static_cast<float>(i),
                    0.3f + 0.05f * static_cast<float>(next(4)), 40 + next(80)));
    for (int iv : {0, 3, 7, 10})
      keys.add(note(root + iv, b0, 3.9f, 70));
    for (int q = 0; q < 4; ++q)
      bass.add(note(root - 24, b0 + static_cast<float>(q), 0.6f, 110));
    pad.add(note(root + 7, b0, 6.f, 60));  // rings into the next bar and past the end
  }
  lead.instrument = Patch{.wave = Wave::Square,
                          .attack = 0.005f,
                          .release = 0.3f,
                          .cutoff_hz = 2500.f,
                          .detune_cents = 14.f,
                          .gain = 0.7f};
  keys.instrument = Patch{.wave = Wave::Saw,
                          .attack = 0.2f,
                          .decay = 0.4f,
                          .sustain = 0.5f,
                          .release = 0.8f,
                          .cutoff_hz = 900.f,
                          .gain = 0.5f};
  bass.instrument = Patch{.wave = Wave::Triangle, .release = 0.05f, .detune_cents = -7.f};
  pad.instrument = Patch{.wave = a.sine ? Wave::Sine : Wave::Triangle, .attack = 1.f};
  pad.volume_automation = korin_core::AutomationLane{{{0.f, 0.1f}, {6.f, 1.2f}, {9.f, 0.4f}}};
  if (a.pan_lane) pad.pan_automation = korin_core::AutomationLane{{{0.f, -1.f}, {12.f, 1.f}}};
  score.add_track(lead);
  score.add_track(keys);
  score.add_track(bass);
  score.add_track(pad);
  if (a.sine) {
    // A plain track on the renderer's own sine.
    Track plain{.name = "Sine"};
    for (int bar = 0; bar < a.bars; ++bar)
      plain.add(note(72 + bar % 5, static_cast<float>(4 * bar) + 1.f, 1.5f, 90));
    score.add_track(plain);
  }
  return score;
}

float peak(const std::vector<float>& x) {
  float p = 0.f;
  for (float v : x)
    p = std::max(p, std::fabs(v));
  return p;
}

float largest_difference(const std::vector<float>& a, const std::vector<float>& b) {
  float d = 0.f;
  for (std::size_t i = 0; i < std::min(a.size(), b.size()); ++i)
    d = std::max(d, std::fabs(a[i] - b[i]));
  return d;
}

TEST(RenderEquivalence, WithoutSinesOrPanLanesEqualsTheReferenceBitForBit) {
  for (std::uint32_t rate : {48000u, 44100u, 8000u}) {
    const Score score = arrangement({});
    const OscRenderer r{.sample_rate = rate};
    const auto fast = r.render(score);
    const auto slow = ref::render(r, score);
    EXPECT_EQ(fast.samples.size(), slow.samples.size()) << rate;
    EXPECT_TRUE(fast == slow) << rate << ": differs by "
                              << largest_difference(fast.samples, slow.samples);
  }
}

TEST(RenderEquivalence, SinesAndPanLanesWithinOneHundredThousandthOfThePeak) {
  struct Case {
    const char* name;
    Arrangement arrangement;
    OscRenderer renderer;
  };
  const Case cases[] = {
      {"sine tracks", {.sine = true}, {.sample_rate = 48000}},
      {"pan lane", {.pan_lane = true}, {.sample_rate = 44100}},
      {"both, at 16 kHz", {.sine = true, .pan_lane = true}, {.sample_rate = 16000}},
      {"a square renderer", {.sine = true}, {.sample_rate = 22050, .wave = Wave::Square}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const Score score = arrangement(c.arrangement);
    const auto fast = c.renderer.render(score);
    const auto slow = ref::render(c.renderer, score);
    ASSERT_EQ(fast.samples.size(), slow.samples.size());
    EXPECT_GT(peak(slow.samples), 0.1f);
    EXPECT_LE(largest_difference(fast.samples, slow.samples), 1e-5f * peak(slow.samples));
  }
}

// Notes the block walk must cut or skip as one pass does: a note ending before the first frame
// after its start, one at the very end, a silent one, one past the end, a muted and a solo track.
TEST(RenderEquivalence, EdgesOfTheBlockWalk) {
  Score score;
  score.tempo_bpm = 90.f;
  Track a{.name = "A"};
  a.add(note(60, 0.f, 0.f, 100));
  a.add(note(61, 0.0001f, 0.00001f, 100));
  a.add(note(62, 1.f, 40.f, 0));
  a.add(note(90, 7.999f, 0.001f, 127));
  Track b{.name = "B", .volume = -1.f};
  b.add(note(64, 0.f, 8.f, 100));
  Track c{.name = "C", .mute = true};
  c.add(note(67, 0.f, 8.f, 100));
  score.add_track(a);
  score.add_track(b);
  score.add_track(c);
  for (std::uint32_t rate : {1000u, 48000u}) {
    const OscRenderer r{.sample_rate = rate, .wave = Wave::Saw};
    EXPECT_TRUE(r.render(score) == ref::render(r, score)) << rate;
  }
  score.tracks[1].solo = true;
  score.tracks[1].volume = 0.5f;
  const OscRenderer r{.sample_rate = 8000, .wave = Wave::Triangle};
  EXPECT_TRUE(r.render(score) == ref::render(r, score));
}

TEST(RenderEquivalence, ResultsDoNotDependOnTheThreadCount) {
  const Score score = arrangement({.sine = true, .pan_lane = true, .bars = 6});
  const OscRenderer r{.sample_rate = 44100};
  const auto render_on = [&](std::size_t threads) {
    const plat::par::ThreadLimit limit(threads);
    return r.render(score);
  };
  const auto one = render_on(1);
  for (std::size_t threads : {2u, 8u})
    EXPECT_TRUE(render_on(threads) == one) << threads;
}

std::vector<float> read_f32(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  const std::vector<char> bytes((std::istreambuf_iterator<char>(in)), {});
  std::vector<float> x(bytes.size() / 4);
  std::memcpy(x.data(), bytes.data(), x.size() * 4);
  return x;
}

// A sung take: five harmonics with vibrato, a new note every 0.4 s, a breath of noise between.
std::vector<float> sung(std::uint32_t rate, double seconds) {
  const auto n = static_cast<std::size_t>(seconds * rate);
  const double notes[] = {220.0, 247.0, 262.0, 294.0, 330.0, 196.0};
  std::vector<float> x(n);
  double phase = 0.0;
  std::uint32_t seed = 1;
  for (std::size_t i = 0; i < n; ++i) {
    const double t = static_cast<double>(i) / rate;
    const auto k = static_cast<std::size_t>(t / 0.4);
    const double hz =
        notes[k % 6] * 1.01 * (1.0 + 0.006 * std::sin(2 * std::numbers::pi * 5.5 * t));
    phase += 2 * std::numbers::pi * hz / rate;
    double v = 0.0;
    for (int h = 1; h <= 5; ++h)
      v += std::sin(h * phase) / h;
    if (t - 0.4 * static_cast<double>(k) > 0.36) {
      seed = seed * 1664525u + 1013904223u;
      v = 0.1 * (static_cast<double>(seed >> 8) / (1u << 24) - 0.5);
    }
    x[i] = static_cast<float>(0.4 * v);
  }
  return x;
}

struct Take {
  std::string name;
  std::vector<float> samples;
  std::uint32_t rate;
};

std::vector<Take> takes() {
  std::vector<float> noise(12000);
  std::uint32_t s = 3;
  for (float& v : noise) {
    s = s * 1664525u + 1013904223u;
    v = static_cast<float>(s >> 8) / 16777216.f - 0.5f;
  }
  return {
      {"sung 48 kHz", sung(48000, 0.7), 48000},
      {"sung 16 kHz", sung(16000, 1.5), 16000},
      {"noise", noise, 16000},
      {"silence", std::vector<float>(5000, 0.f), 16000},
      {"spoken fixture", read_f32(KORIN_FIXTURES_DIR "/korin_synth/voz.f32"), 16000},
      {"sung fixture", read_f32(KORIN_FIXTURES_DIR "/korin-escucha/voz.f32"), 16000},
  };
}

TEST(VoiceEquivalence, MarksShiftsAndTuningEqualTheReference) {
  const auto c_major = korin_core::Scale::major(korin_core::PitchClass::C);
  for (const Take& t : takes()) {
    SCOPED_TRACE(t.name);
    const auto x = std::span<const float>(t.samples);
    const voice::PitchMarks marks = voice::pitch_marks(x, t.rate);
    EXPECT_EQ(marks, ref::pitch_marks(x, t.rate));
    for (const auto& [p, q] : {std::pair{3.f, 0.f}, {-12.f, 5.f}})
      EXPECT_EQ(voice::psola_shift(x, t.rate, p, q), ref::psola_shift(x, t.rate, p, q)) << p;
    // The time stretch of takes without marks, here on every take.
    EXPECT_EQ(voice::pitch_shift(x, 7.f), ref::pitch_shift(x, 7.f));
    EXPECT_EQ(voice::autotune(x, t.rate, c_major, 0.8f, 40.f),
              ref::autotune(x, t.rate, c_major, 0.8f, 40.f));
  }
}

TEST(VoiceEquivalence, ResultsDoNotDependOnTheThreadCount) {
  const std::vector<float> x = sung(48000, 1.0);
  const auto shift_on = [&](std::size_t threads) {
    const plat::par::ThreadLimit limit(threads);
    return voice::psola_shift(x, 48000, 4.f, -2.f);
  };
  const auto one = shift_on(1);
  for (std::size_t threads : {2u, 8u})
    EXPECT_EQ(shift_on(threads), one) << threads;
}

}  // namespace
