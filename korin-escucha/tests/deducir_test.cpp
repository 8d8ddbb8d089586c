/*
 * Runs the whole deduction, from a Pieza to its tempo, chords and drum loop, on synthetic input
 * whose answer is known in advance. Audio pieces are built from raw samples and scores note by
 * note; each goes through deducir, or through deducir_con when a Contexto replaces some of the
 * defaults. The audio tests cover inferred and given tempos, silence and non-finite samples, while
 * the score tests cover the score's own tempo, a score with no tracks and notes placed absurdly
 * late. The tests share no state, so they can run in any order.
 */
#include "korin_escucha/deducir.hpp"

#include <gtest/gtest.h>

#include <limits>
#include <vector>

#include "notes.hpp"
#include "signals.hpp"

namespace {

using namespace korin_escucha;
using escucha_test::clip;
using korin_core::ChordQuality;
using korin_core::Pitch;
using korin_core::PitchClass;
using korin_core::Score;
using korin_core::ScoreNote;
using korin_core::Track;

Pieza pieza_audio(std::vector<float> x, std::uint32_t rate) {
  return Pieza{Pieza::Audio{clip(std::move(x), rate)}};
}

// Passes for a one-bar loop with nothing on: each lane must hold exactly pasos false flags, so a
// lane that is empty or too long fails too. The tempo is compared without tolerance.
void expect_off_loop(const LoopRitmo& r, std::size_t pasos, float bpm) {
  const std::vector<bool> off(pasos, false);
  EXPECT_EQ(r.bombo, off);
  EXPECT_EQ(r.caja, off);
  EXPECT_EQ(r.hihat, off);
  EXPECT_EQ(r.pasos, pasos);
  EXPECT_EQ(r.compases, 1u);
  EXPECT_EQ(r.bpm, bpm);
}

// Four bars of block triads at 120 BPM, 8000 Hz: C, F, G, C, each struck on every beat.
std::vector<float> progression() {
  const int chords[4][3] = {{60, 64, 67}, {53, 57, 60}, {55, 59, 62}, {60, 64, 67}};
  std::vector<float> x;
  for (const auto& chord : chords) {
    for (int beat = 0; beat < 4; ++beat) {
      // One beat is 4000 samples, 0.5 s at 8000 Hz, hence 120 BPM. Sixteen beats make 64000
      // samples, or 8 s, and the chord counts expected further down depend on that length.
      std::vector<float> b(4000, 0.f);
      for (int m : chord) {
        const auto s = escucha_test::sine(escucha_test::hz(m), 0.2f, 8000, 4000);
        // The decay leaves about 7% of the level at the end of a beat, exp(-4000 / 1500), so the
        // next strike stands out as a fresh onset even when the chord does not change.
        for (std::size_t i = 0; i < b.size(); ++i)
          b[i] += s[i] * std::exp(-static_cast<float>(i) / 1500.f);
      }
      x.insert(x.end(), b.begin(), b.end());
    }
  }
  return x;
}

TEST(Contexto, DefaultIsInferredTempoSixteenStepsFourBeats) {
  const Contexto c;
  EXPECT_FALSE(c.bpm);
  EXPECT_EQ(c.pasos, 16u);
  EXPECT_EQ(c.beats_por_acorde, 4.f);
}

TEST(Deducir, SilenceGivesTheDefaults) {
  // At 150 Hz, 10 ms is only 1.5 samples, so the defaults must also hold where analysis steps
  // shrink to about one sample.
  for (std::uint32_t rate : {44100u, 16000u, 150u}) {
    const Deduccion d = deducir(pieza_audio(std::vector<float>(rate * 3, 0.f), rate));
    EXPECT_EQ(d.bpm, 120.f) << rate;
    EXPECT_TRUE(d.acordes.empty()) << rate;
    expect_off_loop(d.ritmo, 16, 120.f);
  }
  const Deduccion empty = deducir(pieza_audio({}, 44100));
  EXPECT_EQ(empty.bpm, 120.f);
  EXPECT_TRUE(empty.acordes.empty());
  expect_off_loop(empty.ritmo, 16, 120.f);
}

TEST(Deducir, AudioInfersTempoAndChords) {
  const Deduccion d = deducir(pieza_audio(progression(), 8000));
  EXPECT_FLOAT_EQ(d.bpm, 120.f);
  ASSERT_EQ(d.acordes.size(), 4u);
  const PitchClass roots[] = {PitchClass::C, PitchClass::F, PitchClass::G, PitchClass::C};
  // A chord lasts four beats, the default window, so tiempo counts beats and not seconds: 0, 4, 8,
  // 12.
  for (std::size_t i = 0; i < 4; ++i) {
    EXPECT_EQ(d.acordes[i].tiempo, 4.f * static_cast<float>(i));
    EXPECT_EQ(d.acordes[i].acorde, (korin_core::Chord{roots[i], ChordQuality::Major})) << i;
  }
  EXPECT_EQ(d.ritmo.bpm, 120.f);
}

TEST(Deducir, ContextTempoIsUsedAsGiven) {
  const std::vector<float> x = progression();
  // Three windows use 60312 of the 64000 samples; the 3688 left over are less than a window and
  // add no chord.
  const Deduccion given = deducir_con(pieza_audio(x, 8000), Contexto{.bpm = 95.5f});
  EXPECT_EQ(given.bpm, 95.5f);
  EXPECT_EQ(given.ritmo.bpm, 95.5f);
  // Windows of 4 beats at 95.5 BPM: 20104 samples, 3 of them in 8 s.
  EXPECT_EQ(given.acordes.size(), 3u);

  // A tempo of zero or below comes back unchanged in the result, yet it gives no chords, and the
  // loop reports 1 BPM in its place. The loop still takes its 8 steps from the context.
  for (float bpm : {0.f, -30.f}) {
    const Deduccion d = deducir_con(pieza_audio(x, 8000), Contexto{.bpm = bpm, .pasos = 8});
    EXPECT_EQ(d.bpm, bpm);
    EXPECT_TRUE(d.acordes.empty());
    expect_off_loop(d.ritmo, 8, 1.f);
  }

  // Two-beat windows.
  EXPECT_EQ(deducir_con(pieza_audio(x, 8000), Contexto{.beats_por_acorde = 2.f}).acordes.size(),
            8u);
}

TEST(Deducir, NonFiniteSamplesReadAsZero) {
  std::vector<float> dirty = progression();
  std::vector<float> clean = dirty;
  // The stride is odd, so the bad positions alternate between even and odd: -infinity at 100, NaN
  // at 1097, and so on. The clean copy holds 0 at the same positions, which tells replacing a
  // sample from dropping it, since dropping would shift the rest.
  for (std::size_t i = 100; i < dirty.size(); i += 997) {
    dirty[i] =
        i % 2 ? std::numeric_limits<float>::quiet_NaN() : -std::numeric_limits<float>::infinity();
    clean[i] = 0.f;
  }
  const Deduccion d = deducir(pieza_audio(dirty, 8000));
  EXPECT_EQ(d, deducir(pieza_audio(clean, 8000)));
  // Not every window turned into C major, as a NaN chroma would make it.
  ASSERT_EQ(d.acordes.size(), 4u);
  EXPECT_EQ(d.acordes[1].acorde.root, PitchClass::F);
  // With the tempo given, chords and rhythm are compared without leaning on the inferred tempo.
  const Deduccion given = deducir_con(pieza_audio(dirty, 8000), Contexto{.bpm = 120.f});
  EXPECT_EQ(given, deducir_con(pieza_audio(clean, 8000), Contexto{.bpm = 120.f}));
}

TEST(Deducir, LowRatesUseAOneSampleHop) {
  // 100 Hz: hop 1, 10 ms per value; a click every 40 samples is 150 BPM.
  std::vector<float> x(1020, 0.f);
  for (std::size_t i = 0; i < x.size(); i += 40)
    x[i] = 1.f;
  EXPECT_FLOAT_EQ(deducir(pieza_audio(x, 100)).bpm, 150.f);
}

using escucha_test::note;

// The score's 84 BPM wins over the context's 200. Eight beats of drums make two equal bars, which
// fold into one: kicks on beats 0 and 2 are steps 0 and 8, snares on beats 1 and 3 are steps 4 and
// 12. Beats 4 to 8 hold only drums and add no second chord.
TEST(Deducir, ScoreKeepsItsTempo) {
  Score s;
  s.tempo_bpm = 84.f;
  Track piano{.name = "Piano"};
  for (int m : {57, 60, 64})
    piano.add(note(m, 0, 4));
  s.add_track(piano);
  Track drums{.name = "Batería"};
  for (int beat = 0; beat < 8; ++beat)
    drums.add(note(beat % 2 ? 38 : 36, static_cast<float>(beat), 0.5f));
  s.add_track(drums);

  const Deduccion d = deducir_con(Pieza{Pieza::Partitura{s}}, Contexto{.bpm = 200.f});
  EXPECT_EQ(d.bpm, 84.f);
  EXPECT_EQ(d.ritmo.bpm, 84.f);
  ASSERT_EQ(d.acordes.size(), 1u);
  EXPECT_EQ(d.acordes[0].acorde, (korin_core::Chord{PitchClass::A, ChordQuality::Minor}));
  EXPECT_EQ(d.ritmo.compases, 1u);
  EXPECT_EQ(d.ritmo.bombo, (std::vector<bool>{1, 0, 0, 0, 0, 0, 0, 0, 1, 0, 0, 0, 0, 0, 0, 0}));
  EXPECT_EQ(d.ritmo.caja, (std::vector<bool>{0, 0, 0, 0, 1, 0, 0, 0, 0, 0, 0, 0, 1, 0, 0, 0}));
}

TEST(Deducir, ScoreWithoutTracks) {
  Score s;
  s.tempo_bpm = 72.f;
  const Deduccion d = deducir(Pieza{Pieza::Partitura{s}});
  EXPECT_EQ(d.bpm, 72.f);
  EXPECT_TRUE(d.acordes.empty());
  expect_off_loop(d.ritmo, 16, 72.f);
}

// Without a cap on the length read, windows and bars would be laid out up to beat 1e9. The late D
// must not add a chord, and the late snare must not stretch the loop.
TEST(Deducir, ANoteAtBeatOneBillionIsAnalysedPromptly) {
  Score s;  // 120 BPM: two hours are 14400 beats
  Track piano{.name = "Piano"};
  for (int m : {60, 64, 67})
    piano.add(note(m, 0, 4));
  piano.add(note(62, 1e9f, 1));
  s.add_track(piano);
  Track drums{.name = "Batería"};
  for (int beat = 0; beat < 16; ++beat)
    drums.add(note(36, static_cast<float>(beat), 0.5f));
  drums.add(note(38, 1e9f, 1));
  s.add_track(drums);

  const Deduccion d = deducir(Pieza{Pieza::Partitura{s}});
  ASSERT_EQ(d.acordes.size(), 1u);
  EXPECT_EQ(d.acordes[0].acorde.root, PitchClass::C);
  EXPECT_EQ(d.ritmo.compases, 1u);  // four busy bars among 3600 silent ones
  EXPECT_EQ(d.ritmo.bombo.size(), 16u);
}

}  // namespace
