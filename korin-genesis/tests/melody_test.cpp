/*
 * Checks the generated melody and bass lines note by note across many seeds. The melody tests
 * assert rules that must hold for whatever is drawn (range, scale, bar limits, velocity bounds),
 * while the bass tests compare exact notes, since the random draws there affect velocity alone.
 * The generator is passed in and advanced by the calls, so the tests also compare its final state
 * with that of a second generator made from the same seed. The order and number of draws are
 * therefore part of the tested behaviour.
 */
#include "korin_genesis/melody.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <set>
#include <vector>

#include "korin_genesis/harmony.hpp"

namespace {

using namespace korin_genesis;
using korin_core::Chord;
using korin_core::ChordQuality;
using korin_core::PitchClass;
using korin_core::ScoreNote;
using korin_core::Track;

// Four chords make a four-bar section, one bar of four beats per chord.
const std::vector<Chord> kCFAmG = {{PitchClass::C, ChordQuality::Major},
                                   {PitchClass::F, ChordQuality::Major},
                                   {PitchClass::A, ChordQuality::Minor},
                                   {PitchClass::G, ChordQuality::Major}};

// Equal starts count as sorted. Counting from 1 keeps the i - 1 access valid, and an empty or
// one-note track passes without entering the loop.
bool sorted_by_start(const Track& t) {
  for (std::size_t i = 1; i < t.notes.size(); ++i)
    if (t.notes[i].start < t.notes[i - 1].start) return false;
  return true;
}

// Start 10 gives 2 and is strong; start 9.5 gives 1.5 and is weak. Exact comparison works because
// starts are sums of lengths such as 0.25 and 0.5, which floats hold without rounding.
bool on_strong_beat(float start) {
  const float in_bar = std::fmod(start, 4.f);
  return in_bar == 0.f || in_bar == 2.f;
}

TEST(Melody, EmptyChordsGiveAnEmptyTrackAndNoDraws) {
  Rng rng = Rng::make(4);
  const Track t = melody_section(Brief{}, {}, 3, 0.7f, 1.f, rng);
  EXPECT_EQ(t.name, "Melodía");
  EXPECT_TRUE(t.notes.empty());
  // A fresh generator with the same seed is equal only if the call left the state untouched.
  EXPECT_EQ(rng, Rng::make(4));
  EXPECT_EQ(t, (Track{.name = "Melodía"})) << "new-track settings";
}

TEST(Melody, StaysInTheMoodsRangeAndTheScale) {
  // Calmo in C: octave 4, low 60, high 79. Brillante in A minor: octave 5, 81..100.
  struct Case {
    Mood mood;
    std::uint8_t root;
    ScaleKind scale;
    int low, high;
  };
  // Each upper limit is 19 semitones above its lower one, so 60 goes with 79 and 71 with 90.
  for (const Case& c : {Case{Mood::Calmo, 0, ScaleKind::Mayor, 60, 79},
                        Case{Mood::Brillante, 9, ScaleKind::Menor, 81, 100},
                        Case{Mood::Oscuro, 11, ScaleKind::Mayor, 71, 90}}) {
    const Brief brief{.root = c.root, .scale = c.scale, .mood = c.mood};
    for (std::uint64_t seed = 0; seed < 40; ++seed) {
      Rng rng = Rng::make(seed);
      const Track t = melody_section(brief, kCFAmG, 0, 0.9f, 1.f, rng);
      // Without this, an empty track would pass the loop below with nothing checked.
      ASSERT_FALSE(t.notes.empty());
      for (const ScoreNote& n : t.notes) {
        EXPECT_GE(n.pitch.number, c.low) << "seed " << seed;
        EXPECT_LE(n.pitch.number, c.high) << "seed " << seed;
        EXPECT_TRUE(brief.to_scale().contains(n.pitch)) << int{n.pitch.number};
      }
    }
  }
}

TEST(Melody, EveryBarStartsWithANoteAndNotesFitTheBar) {
  const Brief brief{.mood = Mood::Calmo};
  for (std::uint64_t seed = 0; seed < 30; ++seed) {
    // Density 0 makes rests most likely, which is the hardest case for the rule that a bar's first
    // note is never a rest.
    for (float density : {0.f, 0.3f, 0.6f, 1.f}) {
      Rng rng = Rng::make(seed);
      const Track t = melody_section(brief, kCFAmG, 5, density, 1.f, rng);
      EXPECT_TRUE(sorted_by_start(t));
      // The section starts at bar 5 and has four chords, so it covers bars 5 to 8, which are beats
      // 20 to 36.
      for (std::size_t bar = 5; bar < 9; ++bar) {
        const float start = static_cast<float>(bar) * 4.f;
        bool first = false;
        for (const ScoreNote& n : t.notes) {
          first |= n.start == start;
          // The bar is half-open: a note starting exactly on the next barline belongs to the next
          // bar. One that starts at 23.5 must end by 24.
          if (n.start >= start && n.start < start + 4.f) {
            EXPECT_LE(n.start + n.duration, start + 4.f);
          }
        }
        EXPECT_TRUE(first) << "bar " << bar << " seed " << seed;
      }
    }
  }
}

TEST(Melody, DensityOneNeverRestsYetStillDrawsTheRestCoin) {
  // A tiny rest chance and none at all must give the same notes and the same generator state.
  for (std::uint64_t seed = 0; seed < 20; ++seed) {
    // Both generators start equal and should take the same number of draws. If full density
    // skipped the rest coin, every later draw would shift, and both the notes and the final states
    // would differ.
    Rng a = Rng::make(seed), b = Rng::make(seed);
    const Track full = melody_section(Brief{}, kCFAmG, 0, 1.f, 1.f, a);
    const Track almost = melody_section(Brief{}, kCFAmG, 0, 0.9999f, 1.f, b);
    EXPECT_EQ(full, almost) << seed;
    EXPECT_EQ(a, b) << seed;
    // No rests: each bar's notes are back to back.
    float expected_start = 0.f;
    for (const ScoreNote& n : full.notes) {
      EXPECT_NEAR(n.start, expected_start, 1e-4f);
      // Notes sound for 0.92 of their slot, so dividing gives the slot back: a duration of 0.46
      // means the next note starts 0.5 later. The division rounds, hence the tolerance above.
      expected_start = n.start + n.duration / 0.92f;
    }
  }
}

TEST(Melody, NoteLengthsComeFromTheDensitysTable) {
  struct Case {
    float density;
    std::set<float> table;  // distinct entries, before the 0.92 articulation
  };
  // The pairs around 0.7 and 0.45 fix the limits as exclusive: 0.45 still uses the long table and
  // 0.46 the middle one. A negative density behaves like a low one.
  const Case cases[] = {
      {0.9f, {0.25f, 0.5f, 1.0f}}, {0.7f, {0.5f, 1.0f, 2.0f}},  // 0.7 is not above 0.7
      {0.46f, {0.5f, 1.0f, 2.0f}}, {0.45f, {1.0f, 2.0f}},      {-1.f, {1.0f, 2.0f}},
  };
  for (const Case& c : cases) {
    std::set<float> seen;
    for (std::uint64_t seed = 0; seed < 30; ++seed) {
      Rng rng = Rng::make(seed);
      // The loop's reference to the notes member keeps the whole returned Track alive until the
      // loop ends.
      for (const ScoreNote& n : melody_section(Brief{}, kCFAmG, 0, c.density, 1.f, rng).notes)
        seen.insert(n.duration);
    }
    // A bar's last note may be cut to what is left of the bar: a multiple of the shortest entry.
    const float shortest = *c.table.begin();
    for (float d : seen) {
      const float length = d / 0.92f;
      EXPECT_LE(length, *c.table.rbegin() + 1e-4f) << c.density;
      EXPECT_NEAR(length / shortest, std::round(length / shortest), 1e-3f) << c.density;
    }
    // The lookup compares floats exactly, so it relies on the melody code forming a duration by
    // the same single multiplication by 0.92f. Thirty seeds must be enough for every table entry
    // to appear uncut at least once.
    for (float l : c.table)
      EXPECT_TRUE(seen.contains(l * 0.92f)) << c.density << " never used " << l;
  }
}

TEST(Melody, VelocitiesOfStrongAndWeakPositions) {
  // Energico at factor 1.0: V = 108, strong 108..120, others 98..110.
  const Brief brief{.mood = Mood::Energico};
  // Guards against a pass in which no note ever fell off the strong beats and the lower range went
  // unchecked.
  bool weak_seen = false;
  for (std::uint64_t seed = 0; seed < 30; ++seed) {
    Rng rng = Rng::make(seed);
    for (const ScoreNote& n : melody_track(brief, kCFAmG, rng).notes) {
      if (on_strong_beat(n.start)) {
        EXPECT_GE(n.velocity, 108);
        EXPECT_LE(n.velocity, 120);
      } else {
        weak_seen = true;
        EXPECT_GE(n.velocity, 98);
        EXPECT_LE(n.velocity, 110);
      }
    }
  }
  EXPECT_TRUE(weak_seen);

  // A huge factor clamps V to 127 and every velocity to 127; a NaN factor still gives 1..127.
  for (float factor : {50.f, std::nanf(""), -3.f}) {
    Rng rng = Rng::make(1);
    for (const ScoreNote& n : melody_section(brief, kCFAmG, 0, 0.7f, factor, rng).notes) {
      EXPECT_GE(n.velocity, 1);
      EXPECT_LE(n.velocity, 127);
      // Only strong positions must reach 127; the others start from a lower base, so they are held
      // to the general limits alone.
      if (factor == 50.f && on_strong_beat(n.start)) {
        EXPECT_EQ(n.velocity, 127);
      }
    }
  }
}

TEST(Melody, FirstNoteIsAPickedChordTone) {
  // The first draw fills the bar's lengths; the first note picks from the voicing in octave 5.
  for (std::uint64_t seed = 0; seed < 30; ++seed) {
    Rng rng = Rng::make(seed);
    const Track t = melody_track(Brief{}, kCFAmG, rng);
    ASSERT_FALSE(t.notes.empty());
    EXPECT_EQ(t.notes[0].start, 0.f);
    // Chord membership is tested by pitch class, so this holds in whichever octave the note lies.
    EXPECT_TRUE(kCFAmG[0].contains(t.notes[0].pitch)) << seed;
  }
}

TEST(Melody, SameSeedSameLineOtherSeedOtherLine) {
  Rng a = Rng::make(9), b = Rng::make(9), c = Rng::make(10);
  const Track ta = melody_track(Brief{}, kCFAmG, a);
  EXPECT_EQ(ta, melody_track(Brief{}, kCFAmG, b));
  EXPECT_EQ(a, b);
  // The line must differ in at least one note, which a generator that was ignored would fail.
  EXPECT_NE(ta, melody_track(Brief{}, kCFAmG, c));
}

// The twin repeats the draws outside the call. At factor 1 each velocity is 86 plus a draw modulo
// 13, giving 86 to 98, and the two states must match at the end, so no further draw is made.
TEST(Bass, RockOverCMajor) {
  Rng rng = Rng::make(0), twin = Rng::make(0);
  const Brief brief{.style = Style::Rock};
  const Track t = bass_track(brief, std::vector<Chord>{{PitchClass::C, ChordQuality::Major}}, rng);
  EXPECT_EQ(t.name, "Bajo");
  ASSERT_EQ(t.notes.size(), 4u);
  // Root C2 is 36 and the fifth, 36 + 7 = 43, falls on the third beat.
  const int pitches[] = {36, 36, 43, 36};
  for (std::size_t i = 0; i < 4; ++i) {
    EXPECT_EQ(t.notes[i].pitch.number, pitches[i]);
    EXPECT_EQ(t.notes[i].start, static_cast<float>(i));
    EXPECT_EQ(t.notes[i].duration, 1.f);
    EXPECT_EQ(t.notes[i].velocity, 86 + twin.next_u64() % 13) << "one draw per note, in order";
  }
  EXPECT_EQ(rng, twin);
}

TEST(Bass, PatternsOfEveryStyle) {
  struct Step {
    float start;
    int pitch;
    float length;
  };
  // Over an A minor chord in bar 2: root A2 (45), fifth E3 (52).
  const std::vector<Step> expected[] = {
      {{8, 45, 1.5f}, {10, 52, 1.5f}},                             // Pop
      {{8, 45, 1}, {9, 45, 1}, {10, 52, 1}, {11, 45, 1}},          // Rock
      {{8, 45, 1.5f}, {10, 52, 1.5f}},                             // Folk
      {{8, 45, .5f}, {9, 45, .5f}, {10, 45, .5f}, {11, 45, .5f}},  // Electronica
      {{8, 45, 4}},                                                // Ambient
      {{8, 45, 2}, {10, 52, 2}},                                   // Cinematica
  };
  const std::vector<Chord> am = {{PitchClass::A, ChordQuality::Minor}};
  for (Style style : kStyles) {
    Rng rng = Rng::make(2);
    const Track t = bass_section(Brief{.style = style}, am, 2, 0.5f, rng);
    // The style's enum value is the index, so the rows above must stay in the order of the enum; a
    // new style needs a row at its own position.
    const auto& want = expected[static_cast<std::size_t>(style)];
    ASSERT_EQ(t.notes.size(), want.size()) << name(style);
    for (std::size_t i = 0; i < want.size(); ++i) {
      EXPECT_EQ(t.notes[i].start, want[i].start) << name(style);
      EXPECT_EQ(t.notes[i].pitch.number, want[i].pitch) << name(style);
      EXPECT_EQ(t.notes[i].duration, want[i].length) << name(style);
      // factor 0.5: W = 46 − 6 = 40, plus 0..12.
      EXPECT_GE(t.notes[i].velocity, 40);
      EXPECT_LE(t.notes[i].velocity, 52);
    }
  }
}

// B diminished holds B, D and F, so its own fifth would be 53. The expected 54 shows that the bass
// adds a fixed 7 to the root, 47, without looking at the chord quality.
TEST(Bass, FifthIsSevenSemitonesAboveTheRootWhateverTheChord) {
  Rng rng = Rng::make(0);
  const Track t =
      bass_section(Brief{.style = Style::Pop},
                   std::vector<Chord>{{PitchClass::B, ChordQuality::Diminished}}, 0, 1.f, rng);
  ASSERT_EQ(t.notes.size(), 2u);
  EXPECT_EQ(t.notes[0].pitch.number, 47);
  EXPECT_EQ(t.notes[1].pitch.number, 54);  // a perfect fifth even over a diminished chord
}

}  // namespace
