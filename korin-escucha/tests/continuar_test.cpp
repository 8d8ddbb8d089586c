/*
 * Checks how a fragment is continued: scale degrees are read from chords or notes, cycled into one
 * chord per four-beat bar, and a seeded melody is laid over those chords. The free functions for
 * degrees, fragment chords and extension are tested first, because the later expectations build on
 * their results. The remaining tests wrap a track or a chord list as a Semilla and run it through
 * continuar, or through continuar_con_plan when degrees or density are to be fixed. As the melody
 * depends on the seed, many checks state rules that its notes must obey instead of listing the
 * notes.
 */
#include "korin_escucha/continuar.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <set>
#include <vector>

#include "korin_genesis/harmony.hpp"
#include "notes.hpp"
#include "support/floats.hpp"

namespace {

using namespace korin_escucha;
using escucha_test::acordes;
using escucha_test::chord;
using escucha_test::melody;
using escucha_test::names;
using escucha_test::note;
using escucha_test::pista;
using escucha_test::track;
using korin_core::Chord;
using korin_core::ChordQuality;
using korin_core::Pitch;
using korin_core::PitchClass;
using korin_core::Scale;
using korin_core::ScoreNote;

using korin_test::kNaN;

// C major, one quarter note per beat for two bars.
const korin_core::Track kTwoBars = melody("Melodía", {60, 62, 64, 65, 67, 65, 64, 62});

// The shortest note tells the duration table: 1, 2, 2 never leaves less than a beat; 0.5, 1, 1,
// 1, 2 never less than half; only 0.25, 0.5, 0.5, 0.5, 1 gives quarters of a beat.
constexpr float kSparse = 1.f * 0.92f;
// A note sounds for 0.92 of its slot, so a half-beat slot gives 0.46 beats. The tests compare
// these constants with EXPECT_EQ, so they must match the generated float exactly.
constexpr float kMedium = 0.5f * 0.92f;
constexpr float kDense = 0.25f * 0.92f;

// The search starts from infinity, so a continuation without notes returns infinity and fails
// against all three table constants.
float shortest(const Continuacion& c) {
  float out = std::numeric_limits<float>::infinity();
  for (const ScoreNote& n : c.notas)
    out = std::min(out, n.duration);
  return out;
}

TEST(Grados, DegreesOfRootsAndPitches) {
  const Scale c = Scale::major(PitchClass::C);
  const Scale a = Scale::natural_minor(PitchClass::A);
  // Degrees count from 0, so A, the sixth note of C major, is 5. Only the root matters: G7 gives 4
  // just as a plain G triad would.
  EXPECT_EQ(grado_de_raiz(c, chord(PitchClass::A, ChordQuality::Minor)), 5u);
  EXPECT_EQ(grado_de_raiz(c, chord(PitchClass::G, ChordQuality::Dominant7)), 4u);
  EXPECT_EQ(grado_de_raiz(c, chord(PitchClass::Cs)), 0u);  // not in the key
  EXPECT_EQ(grado_de_raiz(a, chord(PitchClass::C)), 2u);
  // A scale without intervals also yields 0, so a result of 0 does not prove that the root is the
  // tonic.
  EXPECT_EQ(grado_de_raiz(Scale{PitchClass::C, {}}, chord(PitchClass::C)), 0u);

  EXPECT_EQ(grado_de_pitch(c, Pitch{71}), 6u);
  EXPECT_EQ(grado_de_pitch(c, Pitch{61}), 1u);  // C# snaps up to D on the tie
  EXPECT_EQ(grado_de_pitch(a, Pitch{60}), 2u);
  EXPECT_EQ(grado_de_pitch(Scale{PitchClass::C, {}}, Pitch{64}), 0u);

  const std::vector<Chord> fragment = {chord(PitchClass::C), chord(PitchClass::F),
                                       chord(PitchClass::G), chord(PitchClass::Ds)};
  // D sharp is outside C major but keeps its place as degree 0, so the result stays as long as the
  // fragment and in step with its bars.
  EXPECT_EQ(grados_de_fragmento(c, fragment), (std::vector<std::size_t>{0, 3, 4, 0}));
}

TEST(ProgresionFragmento, ChordsEveryFourBeatsOrNoneForPercussion) {
  // The pitches start at 60, above the 35..59 range, so this fragment is read as harmony: 60 64 67
  // is C and 65 69 72 is F.
  const std::vector<ScoreNote> triads = {note(60, 0, 4), note(64, 0, 4), note(67, 0, 4),
                                         note(65, 4, 4), note(69, 4, 4), note(72, 4, 4)};
  EXPECT_EQ(names(progresion_fragmento(triads, 120.f)), "C F");
  // Four notes in 35..59: read as percussion, so no chords.
  const std::vector<ScoreNote> low = {note(36, 0, 1), note(40, 1, 1), note(43, 2, 1),
                                      note(48, 3, 1)};
  EXPECT_TRUE(progresion_fragmento(low, 120.f).empty());
  EXPECT_TRUE(progresion_fragmento({}, 120.f).empty());
}

TEST(ExtenderConGrados, ChordPerBarCyclingAndWrapping) {
  const Scale c = Scale::major(PitchClass::C);
  const std::vector<std::size_t> degrees = {0, 4, 5, 3};
  // Six bars from four degrees: bars 4 and 5 start the cycle again with degrees 0 and 4, and the
  // times run from 8 to 28 in steps of 4.
  const auto four = extender_con_grados(degrees, c, false, 8.f, 6);
  EXPECT_EQ(names(four), "C G Am F C G");
  for (std::size_t i = 0; i < four.size(); ++i)
    EXPECT_FLOAT_EQ(four[i].tiempo, 8.f + 4.f * static_cast<float>(i));
  // With sevenths on, each chord takes its fourth tone from the scale, so the quality varies by
  // degree: C E G B is Cmaj7 while G B D F is G7.
  EXPECT_EQ(names(extender_con_grados(degrees, c, true, 0.f, 4)), "Cmaj7 G7 Am7 Fmaj7");
  const std::vector<std::size_t> wrapped = {7, 9};
  // Degrees wrap at the seven notes of the scale: 7 % 7 = 0 gives C and 9 % 7 = 2 gives Em.
  EXPECT_EQ(names(extender_con_grados(wrapped, c, false, 0.f, 2)), "C Em");
  EXPECT_TRUE(extender_con_grados({}, c, false, 0.f, 4).empty());
}

TEST(Continuar, BarCountAndStartBeat) {
  struct Case {
    const char* what;
    Semilla material;
    std::size_t bars;
    // The continuation starts at the end of the material rounded up to a multiple of 4: 9.5
    // becomes 12, while 8 stays 8. An end before beat 0 gives 0. For chord material the values
    // agree with counting the last listed chord as four beats: 8 + 4 = 12, and 1 + 4 = 5 rounds up
    // to 8.
    float desde;
    std::size_t chords;
  };
  const Case cases[] = {
      {"0 bars count as 1", pista(kTwoBars), 0, 8.f, 1},
      {"notes ending exactly at 8", pista(kTwoBars), 4, 8.f, 4},
      {"notes ending at 9.5", pista(track("Melodía", {note(60, 8, 1.5f)})), 2, 12.f, 2},
      {"a note ending at 0.5", pista(track("Melodía", {note(60, 0, 0.5f)})), 1, 4.f, 1},
      {"an empty track", pista(track("Melodía", {})), 3, 0.f, 3},
      {"a NaN note end is skipped", pista(track("x", {note(60, 0, 2), note(62, kNaN, 1)})), 1, 4.f,
       1},
      {"notes before beat 0", pista(track("x", {note(60, -6, 1)})), 1, 0.f, 1},
      {"chords at 0, 4 and 8",
       acordes(
           {{0.f, chord(PitchClass::C)}, {4.f, chord(PitchClass::F)}, {8.f, chord(PitchClass::G)}}),
       1, 12.f, 1},
      {"the last listed chord, not the latest",
       acordes({{8.f, chord(PitchClass::C)}, {1.f, chord(PitchClass::G)}}), 1, 8.f, 1},
      {"no chords", acordes({}), 1, 0.f, 1},
  };
  for (const Case& c : cases) {
    const Continuacion out = continuar(c.material, c.bars, 7);
    EXPECT_EQ(out.desde, c.desde) << c.what;
    // Stops here on a wrong count, since the loop below indexes the chords up to the expected
    // number.
    ASSERT_EQ(out.acordes.size(), c.chords) << c.what;
    for (std::size_t i = 0; i < c.chords; ++i)
      EXPECT_EQ(out.acordes[i].tiempo, c.desde + 4.f * static_cast<float>(i)) << c.what;
    EXPECT_EQ(out.bpm, 120.f) << c.what;
  }
}

TEST(Continuar, EmptyMaterialUsesCMajorAndDefaultDegrees) {
  for (const Semilla& material : {pista(track("Melodía", {})), acordes({})}) {
    const Continuacion out = continuar(material, 6, 3);
    EXPECT_EQ(out.escala, Scale::major(PitchClass::C));
    EXPECT_EQ(out.bpm, 120.f);
    EXPECT_EQ(names(out.acordes), "C G Am F C G");
    ASSERT_FALSE(out.notas.empty());
    EXPECT_EQ(out.notas.front().pitch.number, 60);  // the tonic at octave 4, a tone of C
    EXPECT_EQ(out.notas.front().start, 0.f);
  }
}

// Chords C, F, G: C major, degrees 0, 3, 4, the melody from C4 at base velocity 90, density
// 0.5, and with nothing learned every unaccented note is a scale step from the one before.
TEST(Continuar, ChordMaterialStepsThroughTheScale) {
  const Semilla material = acordes(
      {{0.f, chord(PitchClass::C)}, {4.f, chord(PitchClass::F)}, {8.f, chord(PitchClass::G)}});
  // Twelve bars over three degrees run through the cycle exactly four times.
  const Continuacion out = continuar(material, 12, 11);
  const Scale c = Scale::major(PitchClass::C);
  EXPECT_EQ(out.escala, c);
  EXPECT_EQ(names(out.acordes), "C F G C F G C F G C F G");
  ASSERT_FALSE(out.notas.empty());
  EXPECT_EQ(out.notas.front().pitch.number, 60);
  // The first note falls on beat 0 and is accented: base 90, plus 6, with a spread of 6 either
  // way, so 90 to 102.
  EXPECT_GE(out.notas.front().velocity, 90 + 6 - 6);
  EXPECT_LE(out.notas.front().velocity, 90 + 6 + 6);
  EXPECT_EQ(shortest(out), kMedium);

  for (std::size_t i = 1; i < out.notas.size(); ++i) {
    const ScoreNote& n = out.notas[i];
    const float p = std::fmod(n.start - out.desde, 4.f);
    // Beats 0 and 2 are accents, which must land on a chord tone and may therefore leap, so the
    // step rule is not applied to them.
    if (p == 0.f || p == 2.f) continue;
    const Pitch prev = out.notas[i - 1].pitch;
    // Pitch classes are compared, not pitches, so a step moved to another octave still passes.
    // From C the allowed classes are 11 (B) and 2 (D).
    std::set<int> classes;
    for (int step : {1, -1})
      if (const auto q = c.step_in_scale(prev, step)) classes.insert(q->number % 12);
    EXPECT_TRUE(classes.contains(n.pitch.number % 12)) << i;
    // Unaccented: base − 4 ± 6.
    EXPECT_GE(n.velocity, 80);
    EXPECT_LE(n.velocity, 92);
  }
}

// C4 and E4 alternating: the chain learns C → E and E → C only. Over C chords every accented
// note stays on C or E, so every unaccented one is the learned successor of the note before, in
// the octave nearest to it.
TEST(Continuar, MarkovFollowsTheLearnedTransitions) {
  const korin_core::Track ce = track("Melodía", {note(60, 0, 2), note(64, 2, 1), note(60, 3, 2),
                                                 note(64, 5, 1), note(60, 6, 2), note(64, 8, 1)});
  PlanContinuacion plan;
  // A single degree 0 puts a C chord in every bar, so accents never have to leave C or E and the
  // alternation is not interrupted.
  plan.grados = std::vector<std::size_t>{0};
  plan.densidad = 1.f;
  const Continuacion out = continuar_con_plan(pista(ce), 8, 5, plan);
  // Degree 0 means a C chord only in this key, so the later checks are pointless if another scale
  // was found.
  ASSERT_EQ(out.escala, Scale::major(PitchClass::C));
  EXPECT_EQ(names(out.acordes), "C C C C C C C C");
  // Eight bars have 16 accent positions, so more than 16 notes means that some unaccented ones
  // reach the successor check below.
  ASSERT_GT(out.notas.size(), 16u);
  EXPECT_EQ(out.notas.front().pitch.number, 64);  // the last note, a tone of C, stays
  for (std::size_t i = 1; i < out.notas.size(); ++i) {
    const int prev = out.notas[i - 1].pitch.number;
    const int now = out.notas[i].pitch.number;
    EXPECT_TRUE(now == 60 || now == 64) << i;
    const float p = std::fmod(out.notas[i].start - out.desde, 4.f);
    if (p != 0.f && p != 2.f) {
      EXPECT_EQ(now, prev == 60 ? 64 : 60) << i;
    }
  }
}

TEST(Continuar, DensityChoosesTheDurationTable) {
  std::vector<ScoreNote> sixteen;
  // Sixteen half-beat notes fill the same eight beats as kTwoBars with twice as many notes, which
  // lifts the derived density into the next table.
  for (int i = 0; i < 16; ++i)
    sixteen.push_back(note(60 + 2 * (i % 4), 0.5f * static_cast<float>(i), 0.5f));
  struct Case {
    const char* what;
    Semilla material;
    // Without a value the density is derived from the material. The bounds 0.45 and 0.7 belong to
    // the table below them, so 0.7 is still medium and 0.71 is dense.
    std::optional<float> density;
    float table;
  };
  const Case cases[] = {
      {"8 notes before beat 8: 0.5", pista(kTwoBars), std::nullopt, kMedium},
      {"16 notes before beat 8: 0.75", pista(track("x", sixteen)), std::nullopt, kDense},
      {"1 note before beat 4: clamped up to 0.3", pista(track("x", {note(60, 0, 4)})), std::nullopt,
       kSparse},
      {"plan 0 acts as 0.05", pista(kTwoBars), 0.f, kSparse},
      {"plan exactly 0.45", pista(kTwoBars), 0.45f, kSparse},
      {"plan exactly 0.7", pista(kTwoBars), 0.7f, kMedium},
      {"plan 0.71", pista(kTwoBars), 0.71f, kDense},
      {"plan 3 acts as 1", pista(kTwoBars), 3.f, kDense},
      {"plan NaN: derived", pista(kTwoBars), kNaN, kMedium},
  };
  for (const Case& c : cases) {
    PlanContinuacion plan;
    plan.densidad = c.density;
    // The shortest duration of a table shows only if it is drawn, hence the long run of 32 bars.
    EXPECT_EQ(shortest(continuar_con_plan(c.material, 32, 9, plan)), c.table) << c.what;
  }
}

TEST(Continuar, PlanDegreesWrapAndOverrideTheMaterial) {
  PlanContinuacion plan;
  plan.grados = std::vector<std::size_t>{7, 9};
  const Continuacion wrapped = continuar_con_plan(pista(kTwoBars), 4, 1, plan);
  // 7 and 9 reduce to 0 and 2, so with the same seed the whole result must match, melody included.
  plan.grados = std::vector<std::size_t>{0, 2};
  EXPECT_EQ(wrapped, continuar_con_plan(pista(kTwoBars), 4, 1, plan));
  EXPECT_EQ(wrapped.acordes[0].acorde.root, wrapped.escala.root);
  plan.grados = std::vector<std::size_t>{};  // empty: the material's own degrees
  EXPECT_EQ(continuar_con_plan(pista(kTwoBars), 4, 1, plan), continuar(pista(kTwoBars), 4, 1));
}

TEST(Continuar, SeventhsFollowTheFragment) {
  PlanContinuacion plan;
  plan.grados = std::vector<std::size_t>{0, 4, 5, 3};
  // Only the quality of the last chord changes between calls. The degrees are fixed by the plan,
  // so a difference in names comes from the sevenths decision alone.
  const auto with = [&](ChordQuality q) {
    return names(continuar_con_plan(acordes({{0.f, chord(PitchClass::C)},
                                             {4.f, chord(PitchClass::F)},
                                             {8.f, chord(PitchClass::G, q)}}),
                                    4, 1, plan)
                     .acordes);
  };
  // One seventh among three chords is enough to turn the whole continuation to sevenths.
  EXPECT_EQ(with(ChordQuality::Dominant7), "Cmaj7 G7 Am7 Fmaj7");
  EXPECT_EQ(with(ChordQuality::Add9), "Cmaj7 G7 Am7 Fmaj7");
  for (ChordQuality q : {ChordQuality::Major, ChordQuality::Diminished, ChordQuality::Augmented,
                         ChordQuality::Sus2, ChordQuality::Sus4, ChordQuality::Power5})
    EXPECT_EQ(with(q), "C G Am F") << static_cast<int>(q);
}

TEST(Continuar, PercussionFragmentFallsBackToDefaultDegrees) {
  // All eight pitches lie in 35..59, so the fragment counts as percussion and supplies no chords,
  // whatever the track is called.
  const Semilla low = pista(melody("Melodía", {36, 38, 40, 41, 43, 45, 47, 36}));
  const Continuacion out = continuar(low, 4, 2);
  const std::vector<std::size_t> defaults = {0, 4, 5, 3};
  // The expected chords use the scale that was returned, so the test does not depend on which key
  // these low notes suggest.
  EXPECT_EQ(out.acordes, extender_con_grados(defaults, out.escala, false, 8.f, 4));
}

// What holds for every seed: range, bar, slot length, velocity, and beats 0 and 2 on tones of
// the bar's chord.
TEST(Continuar, NotesStayInRangeAndAccentChordTones) {
  const Semilla materials[] = {
      pista(kTwoBars),
      pista(melody("Melodía", {96, 100, 103, 98})),  // starts far above the range
      pista(melody("Melodía", {40, 45, 50, 57, 62})),
      acordes({{0.f, chord(PitchClass::A, ChordQuality::Minor7)},
               {4.f, chord(PitchClass::D, ChordQuality::Minor)}}),
  };
  for (const Semilla& material : materials) {
    for (std::uint64_t seed = 0; seed < 20; ++seed) {
      PlanContinuacion plan;
      // Cycles through 0, 0.25, 0.5, 0.75 and 1, so the 20 seeds visit all three duration tables
      // for each material.
      plan.densidad = static_cast<float>(seed % 5) * 0.25f;
      const Continuacion out = continuar_con_plan(material, 4, seed, plan);
      std::set<std::size_t> bars_with_downbeat;
      for (const ScoreNote& n : out.notas) {
        EXPECT_GE(n.pitch.number, 55);
        EXPECT_LE(n.pitch.number, 84);
        EXPECT_GE(n.velocity, 1);
        const float rel = n.start - out.desde;
        // Must hold before the cast below, because converting a negative quotient to an unsigned
        // type is undefined.
        ASSERT_GE(rel, 0.f);
        const auto bar = static_cast<std::size_t>(rel / 4.f);
        ASSERT_LT(bar, out.acordes.size());
        const float p = rel - 4.f * static_cast<float>(bar);
        // Dividing by 0.92 restores the full slot, which may reach the bar line but not cross it.
        // The small margin absorbs float rounding.
        EXPECT_LE(p + n.duration / 0.92f, 4.0001f);
        if (p == 0.f) bars_with_downbeat.insert(bar);
        if (p == 0.f || p == 2.f) {
          EXPECT_TRUE(out.acordes[bar].acorde.contains(n.pitch)) << seed;
        }
      }
      // Every bar needs a note exactly on its first beat. The set counts bars, so this fails if
      // even one opens with a gap.
      EXPECT_EQ(bars_with_downbeat.size(), out.acordes.size()) << seed;
    }
  }
}

TEST(Continuar, EqualInputsAndSeedsGiveEqualResults) {
  const Continuacion a = continuar(pista(kTwoBars), 8, 42);
  EXPECT_EQ(a, continuar(pista(kTwoBars), 8, 42));
  // Only the notes are compared, since the seed drives the melody while the chords follow from the
  // material.
  EXPECT_NE(a.notas, continuar(pista(kTwoBars), 8, 43).notas);
}

// A note at beat 1e9 of an imported track: the chords of only two hours of it are read.
TEST(Continuar, FarNoteIsReadWithinTheBound) {
  const korin_core::Track far = track("Melodía", {note(60, 0, 1), note(64, 1e9f, 1)});
  const Continuacion out = continuar(pista(far), 2, 1);
  // Floats near 1e9 are 64 apart, so adding the one-beat duration rounds back to 1e9, which is
  // already a multiple of 4.
  EXPECT_EQ(out.desde, 1e9f);
  EXPECT_EQ(out.acordes.size(), 2u);
  EXPECT_FALSE(out.notas.empty());
}

}  // namespace
