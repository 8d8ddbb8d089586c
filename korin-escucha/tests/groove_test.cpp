#include "korin_escucha/groove.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <initializer_list>
#include <limits>
#include <numbers>
#include <string>
#include <vector>

#include "signals.hpp"
#include "support/floats.hpp"

namespace {

using namespace korin_escucha;
using korin_core::Pitch;
using korin_core::Score;
using korin_core::ScoreNote;
using korin_core::Track;

using korin_test::kNaN;

using escucha_test::on;
using escucha_test::Steps;

std::vector<bool> flags(std::size_t n, Steps steps) {
  std::vector<bool> out(n, false);
  for (std::size_t s : steps)
    out[s] = true;
  return out;
}

ScoreNote hit(int pitch, float start) {
  return ScoreNote::make(Pitch{static_cast<std::uint8_t>(pitch)}, start, 0.1f, 100);
}

Score drum_score(std::initializer_list<ScoreNote> notes, std::string name = "Batería") {
  Track t{.name = std::move(name)};
  for (const ScoreNote& n : notes)
    t.add(n);
  Score s;
  s.tempo_bpm = 100.f;
  s.add_track(std::move(t));
  return s;
}

void expect_all_off(const LoopRitmo& r, std::size_t pasos, float bpm) {
  const std::vector<bool> off(pasos, false);
  EXPECT_EQ(r.bombo, off);
  EXPECT_EQ(r.caja, off);
  EXPECT_EQ(r.hihat, off);
  EXPECT_EQ(r.pasos, pasos);
  EXPECT_EQ(r.compases, 1u);
  EXPECT_EQ(r.bpm, bpm);
}

TEST(Plegar, StrictMajorityPerSlot) {
  const Compases two = {flags(4, {0, 1}), flags(4, {1})};
  EXPECT_EQ(on(plegar(two, 1, 4)), Steps{1});  // step 0 ties 1 to 1: off
  EXPECT_EQ(on(plegar(two, 2, 4)), (Steps{0, 1, 5}));
  const Compases three = {flags(4, {0}), flags(4, {0, 2}), flags(4, {3})};
  EXPECT_EQ(on(plegar(three, 1, 4)), Steps{0});
  // Slots without bars stay off; a period of 0 is read as 1.
  EXPECT_EQ(plegar(three, 5, 4).size(), 20u);
  EXPECT_EQ(on(plegar(three, 5, 4)), (Steps{0, 4, 6, 11}));
  EXPECT_EQ(plegar(three, 0, 4), plegar(three, 1, 4));
}

TEST(FidelidadPeriodo, AgreementOfBarsWithTheirLoop) {
  const Compases alternating = {flags(16, {0}), flags(16, {8}), flags(16, {0}), flags(16, {8})};
  const Compases silent(4, std::vector<bool>(16, false));
  const Carriles lanes = {alternating, silent, silent};
  EXPECT_EQ(fidelidad_periodo(lanes, 1, 16), 0.f);
  EXPECT_EQ(fidelidad_periodo(lanes, 2, 16), 1.f);
  EXPECT_EQ(fidelidad_periodo({silent, silent, silent}, 1, 16), 1.f);  // nothing on anywhere
  EXPECT_EQ(fidelidad_periodo(lanes, 1, 0), 1.f);
  // Three bars agree, one adds a step: 3 steps in both of 4 in either.
  const Compases odd = {flags(16, {0}), flags(16, {0}), flags(16, {0}), flags(16, {0, 5})};
  EXPECT_FLOAT_EQ(fidelidad_periodo({odd, silent, silent}, 1, 16), 4.f / 5.f);
}

TEST(RitmoScore, BackbeatOverFourBars) {
  Score s = drum_score({});
  for (int bar = 0; bar < 4; ++bar) {
    for (int beat = 0; beat < 4; ++beat)
      s.tracks[0].add(hit(36, static_cast<float>(bar * 4 + beat)));
    s.tracks[0].add(hit(38, static_cast<float>(bar * 4 + 1)));
    s.tracks[0].add(hit(38, static_cast<float>(bar * 4 + 3)));
  }
  const LoopRitmo r = deducir_ritmo_score(s, 16);
  EXPECT_EQ(on(r.bombo), (Steps{0, 4, 8, 12}));
  EXPECT_EQ(on(r.caja), (Steps{4, 12}));
  EXPECT_EQ(on(r.hihat), Steps{});
  EXPECT_EQ(r.pasos, 16u);
  EXPECT_EQ(r.compases, 1u);
  EXPECT_EQ(r.bpm, 100.f);
}

TEST(RitmoScore, AlternatingBarsFoldToTwo) {
  const LoopRitmo r =
      deducir_ritmo_score(drum_score({hit(36, 0), hit(36, 6), hit(36, 8), hit(36, 14)}), 16);
  EXPECT_EQ(r.compases, 2u);
  EXPECT_EQ(r.bombo.size(), 32u);
  EXPECT_EQ(on(r.bombo), (Steps{0, 24}));
}

TEST(RitmoScore, NotesToSteps) {
  struct Case {
    const char* what;
    Score score;
    std::size_t pasos;
    Steps kick, snare, hat;
    std::size_t length;
  };
  const Case cases[] = {
      // round(15.6) = 16: step 0 of bar 1, which the one-bar score does not have.
      {"3.9 beats, one bar", drum_score({hit(36, 0.5f), hit(36, 3.9f)}), 16, {2}, {}, {}, 16},
      // With a second bar the hit opens it; two bars that disagree keep both (period 2).
      {"3.9 beats, two bars", drum_score({hit(36, 3.9f), hit(38, 5.f)}), 16, {16}, {20}, {}, 32},
      {"pitch 60 ignored, lanes by pitch",
       drum_score({hit(35, 0), hit(40, 1), hit(44, 2), hit(59, 3), hit(60, 2.5f)}),
       16,
       {0},
       {4},
       {8, 12},
       16},
      {"pasos 0 is 16", drum_score({hit(36, 1)}), 0, {4}, {}, {}, 16},
      {"8 steps", drum_score({hit(36, 1), hit(42, 3.5f)}), 8, {2}, {}, {7}, 8},
      {"negative start: step 0", drum_score({hit(36, -3.f)}), 16, {0}, {}, {}, 16},
      {"NaN start: step 0", drum_score({hit(36, kNaN)}), 16, {0}, {}, {}, 16},
      {"named by share of kit notes",
       drum_score({hit(36, 0), hit(36, 1), hit(38, 2), hit(42, 3)}, "X"),
       16,
       {0, 4},
       {8},
       {12},
       16},
  };
  for (const Case& c : cases) {
    const LoopRitmo r = deducir_ritmo_score(c.score, c.pasos);
    EXPECT_EQ(on(r.bombo), c.kick) << c.what;
    EXPECT_EQ(on(r.caja), c.snare) << c.what;
    EXPECT_EQ(on(r.hihat), c.hat) << c.what;
    EXPECT_EQ(r.bombo.size(), c.length) << c.what;
  }
}

TEST(RitmoScore, NoDrumTracks) {
  Score s;
  s.tempo_bpm = 87.f;
  expect_all_off(deducir_ritmo_score(s, 16), 16, 87.f);
  Track piano{.name = "Piano"};
  piano.add(hit(36, 0));
  s.add_track(piano);  // fewer than 4 notes: not drums
  expect_all_off(deducir_ritmo_score(s, 0), 16, 87.f);
}

TEST(RitmoScore, ANoteAtBeatOneBillionReadsTwoHoursAtMost) {
  Score s = drum_score({hit(36, 0), hit(38, 1), hit(36, 1e9f), hit(36, 14000.f)});
  s.tempo_bpm = 120.f;  // 3600 bars of 4 beats
  const LoopRitmo r = deducir_ritmo_score(s, 16);
  // Bar 0 and bar 3500 hold hits among 3600: no period agrees; the loop is one bar, by majority
  // all off.
  EXPECT_EQ(r.compases, 1u);
  EXPECT_EQ(on(r.bombo), Steps{});
  EXPECT_EQ(r.bpm, 120.f);
}

// Tone bursts at 16000 Hz, 120 BPM, 16 steps: a step is 2000 samples. Each burst rises over
// 2 ms and decays over 40 ms.
std::vector<float> bursts(std::size_t bars, float freq, Steps steps, float amplitude) {
  const std::uint32_t rate = 16000;
  std::vector<float> out(bars * 16 * 2000, 0.f);
  for (std::size_t bar = 0; bar < bars; ++bar) {
    for (std::size_t s : steps) {
      const std::size_t at = (bar * 16 + s) * 2000;
      for (std::size_t i = 0; i < 1200 && at + i < out.size(); ++i) {
        const float t = static_cast<float>(i) / static_cast<float>(rate);
        const float env = std::min(t / 0.002f, 1.f) * std::exp(-t / 0.04f);
        out[at + i] += amplitude * env * std::sin(2.f * std::numbers::pi_v<float> * freq * t);
      }
    }
  }
  return out;
}

TEST(RitmoAudio, BandsToLanes) {
  std::vector<float> x = bursts(2, 60.f, {0, 8}, 0.8f);
  const std::vector<float> snare = bursts(2, 800.f, {4, 12}, 0.5f);
  const std::vector<float> hat = bursts(2, 6000.f, {2, 6, 10, 14}, 0.3f);
  for (std::size_t i = 0; i < x.size(); ++i)
    x[i] += snare[i] + hat[i];
  const LoopRitmo r = deducir_ritmo_audio(escucha_test::clip(x, 16000), 120.f, 16);
  // One-pole filters part the bands gently: the kick's onset also crosses the snare lane's
  // threshold once the snare has set it (step 8, not step 0), and the snare's reaches the hi-hat
  // lane.
  EXPECT_EQ(on(r.bombo), (Steps{0, 8}));
  EXPECT_EQ(on(r.caja), (Steps{4, 8, 12}));
  EXPECT_EQ(on(r.hihat), (Steps{2, 4, 6, 10, 12, 14}));
  EXPECT_EQ(r.compases, 1u);
  EXPECT_EQ(r.bpm, 120.f);
}

TEST(RitmoAudio, ShortSilentAndDegenerateClips) {
  const std::vector<float> kick = bursts(1, 60.f, {0, 8}, 0.8f);
  // Half a bar: bar 0 is still analysed and steps past the end stay off.
  const LoopRitmo half = deducir_ritmo_audio(
      escucha_test::clip(std::vector<float>(kick.begin(), kick.begin() + 16000), 16000), 120.f, 16);
  EXPECT_EQ(on(half.bombo), Steps{0});
  EXPECT_EQ(half.compases, 1u);

  expect_all_off(
      deducir_ritmo_audio(escucha_test::clip(std::vector<float>(64000, 0.f), 16000), 120.f, 16), 16,
      120.f);
  expect_all_off(deducir_ritmo_audio(escucha_test::clip(kick, 16000), 0.f, 16), 16, 1.f);
  expect_all_off(deducir_ritmo_audio(escucha_test::clip(kick, 16000), -40.f, 8), 8, 1.f);
  expect_all_off(deducir_ritmo_audio(escucha_test::clip(kick, 16000), kNaN, 0), 16, 1.f);
  expect_all_off(deducir_ritmo_audio(escucha_test::clip(kick, 0), 120.f, 16), 16, 120.f);
  expect_all_off(deducir_ritmo_audio(escucha_test::clip({}, 16000), 90.f, 16), 16, 90.f);
}

TEST(RitmoAudio, AbsurdTempoReadsTwoHoursAtMost) {
  // At 1e30 BPM the clip would hold ~1e28 bars; two hours at 1000 BPM are 30000.
  const LoopRitmo r =
      deducir_ritmo_audio(escucha_test::clip(bursts(1, 60.f, {0}, 0.8f), 16000), 1e30f, 16);
  EXPECT_EQ(r.compases, 1u);
  EXPECT_EQ(r.bombo.size(), 16u);
  EXPECT_EQ(r.bpm, 1e30f);
}

TEST(ATrack, LoopRepeatedAsNotes) {
  LoopRitmo loop{.bombo = flags(16, {0, 8}),
                 .caja = flags(16, {4}),
                 .hihat = flags(16, {}),
                 .pasos = 16,
                 .compases = 1,
                 .bpm = 120.f};
  const Track t = loop.a_track(2);
  EXPECT_EQ(t.name, "Batería");
  const std::vector<ScoreNote> want = {
      ScoreNote::make(Pitch{36}, 0.f, 0.25f, 100), ScoreNote::make(Pitch{38}, 1.f, 0.25f, 100),
      ScoreNote::make(Pitch{36}, 2.f, 0.25f, 100), ScoreNote::make(Pitch{36}, 4.f, 0.25f, 100),
      ScoreNote::make(Pitch{38}, 5.f, 0.25f, 100), ScoreNote::make(Pitch{36}, 6.f, 0.25f, 100)};
  EXPECT_EQ(t, (Track{.name = "Batería", .notes = want}));
  EXPECT_EQ(loop.a_track(0).notes.size(), 3u);  // at least one pass

  // Same step: kick, then snare, then hi-hat.
  loop.caja = flags(16, {0});
  loop.hihat = flags(16, {0});
  const Track same = loop.a_track(1);
  ASSERT_GE(same.notes.size(), 3u);
  EXPECT_EQ(same.notes[0].pitch.number, 36);
  EXPECT_EQ(same.notes[1].pitch.number, 38);
  EXPECT_EQ(same.notes[2].pitch.number, 42);
}

TEST(ATrack, EmptyOrShortLoops) {
  LoopRitmo loop{.bombo = flags(16, {0}), .pasos = 0, .compases = 1};
  EXPECT_TRUE(loop.a_track(4).notes.empty());
  loop.pasos = 16;
  loop.compases = 0;
  EXPECT_TRUE(loop.a_track(4).notes.empty());
  // Lanes shorter than pasos × compases add nothing past their end.
  loop.compases = 2;
  const Track t = loop.a_track(2);
  ASSERT_EQ(t.notes.size(), 2u);
  EXPECT_EQ(t.notes[1].start, 8.f);
}

TEST(ATrack, RepetitionsCappedAtTwoHours) {
  LoopRitmo loop{.bombo = flags(16, {0}), .pasos = 16, .compases = 1, .bpm = 120.f};
  EXPECT_EQ(loop.a_track(250'000'000).notes.size(), 3600u);  // 14400 beats of 4-beat loops
  loop.compases = 2;
  loop.bombo.resize(32);
  EXPECT_EQ(loop.a_track(250'000'000).notes.size(), 1800u);
  loop.bpm = kNaN;  // read as 1 BPM for the cap: 120 beats
  EXPECT_EQ(loop.a_track(1000).notes.size(), 15u);
  EXPECT_EQ(loop.a_track(3).notes.size(), 3u);
}

}  // namespace
