/*
 * Checks pitch arithmetic, scales and chords at the edges of the MIDI range 0 to 127 and with
 * octaves and steps at the 32-bit limits. Two rules for leaving the range run through the tables:
 * an operation that yields one pitch gives nothing, while one that yields a list drops the tones
 * that do not fit and keeps the others. Snapping to a scale is the exception, as it falls back to
 * a pitch that exists. The helpers reduce pitches to plain numbers so that the tables can hold
 * integers.
 */
#include "korin_core/pitch.hpp"

#include <gtest/gtest.h>

#include <climits>
#include <optional>

#include "korin_core/chord.hpp"
#include "korin_core/scale.hpp"

namespace {

using namespace korin_core;
using enum PitchClass;

// Keeps "no pitch" apart from pitch 0, which is a valid result (C-1).
std::optional<int> num(std::optional<Pitch> p) {
  if (!p) return std::nullopt;
  return p->number;
}

std::vector<int> nums(const std::vector<Pitch>& ps) {
  std::vector<int> out;
  for (Pitch p : ps)
    out.push_back(p.number);
  return out;
}

TEST(Pitch, FromClassOctave) {
  struct Case {
    PitchClass pc;
    std::int32_t octave;
    std::optional<int> out;
  };
  // The number is 12 × (octave + 1) + class: A4 is 12 × 5 + 9 = 69. G9 gives 127, the last that
  // fits, Gs9 would be 128, and B-2 would be -1.
  const Case cases[] = {
      {C, -1, 0},
      {G, 9, 127},
      {Gs, 9, std::nullopt},
      {B, -2, std::nullopt},
      {C, 4, 60},
      {A, 4, 69},
      {C, INT32_MAX, std::nullopt},
      {B, INT32_MIN, std::nullopt},  // 12 × (INT32_MIN + 1) would wrap in 32 bits
  };
  for (const Case& c : cases) {
    EXPECT_EQ(num(Pitch::from_class_octave(c.pc, c.octave)), c.out)
        << display_name(c.pc) << c.octave;
  }
}

TEST(Pitch, Transpose) {
  struct Case {
    int from;
    std::int32_t by;
    std::optional<int> out;
  };
  // 60 + INT32_MAX does not fit in 32 bits, so the range has to be checked without forming that
  // sum in an int.
  const Case cases[] = {
      {0, -1, std::nullopt}, {127, 1, std::nullopt},        {60, -60, 0},
      {60, 67, 127},         {60, INT32_MAX, std::nullopt}, {60, INT32_MIN, std::nullopt}};
  for (const Case& c : cases) {
    EXPECT_EQ(num(Pitch{static_cast<std::uint8_t>(c.from)}.transpose(c.by)), c.out)
        << c.from << " by " << c.by;
  }
}

TEST(Pitch, NamesUseSharpsAndOctaveFromMinusOne) {
  struct Case {
    int n;
    const char* name;
  };
  // Naming also works above the MIDI range: 255 is 21 × 12 + 3, so class D# in octave 21 - 1 = 20.
  const Case cases[] = {{0, "C-1"}, {60, "C4"},  {61, "C#4"},
                        {69, "A4"}, {127, "G9"}, {255, "D#20"}};
  for (const Case& c : cases)
    EXPECT_EQ(Pitch{static_cast<std::uint8_t>(c.n)}.name(), c.name);
}

TEST(Scale, ContainsComparesStoredIntervalsExactly) {
  const Scale a_minor = Scale::natural_minor(A);
  EXPECT_TRUE(a_minor.contains(Pitch{69}));
  // 60 is a C, three semitones above the root A once wrapped into one octave, and 3 is in the
  // minor scale. 61 gives 4, which is not.
  EXPECT_TRUE(a_minor.contains(Pitch{60}));
  EXPECT_FALSE(a_minor.contains(Pitch{61}));
  // Offsets of 12 or more can never equal a class distance of 0..11.
  const Scale odd{C, {12, 14}};
  for (int n = 0; n < 128; ++n)
    EXPECT_FALSE(odd.contains(Pitch{static_cast<std::uint8_t>(n)}));
}

TEST(Scale, NearestInScalePrefersTheUpperNeighbour) {
  const Scale c_major = Scale::major(C);
  struct Case {
    int in, out;
  };
  // 61 is one semitone from both 60 and 62, and the upper one wins; pitches already in the scale
  // stay put.
  const Case cases[] = {{61, 62}, {63, 64}, {66, 67}, {60, 60}, {127, 127}, {0, 0}};
  for (const Case& c : cases)
    EXPECT_EQ(c_major.nearest_in_scale(Pitch{static_cast<std::uint8_t>(c.in)}).number, c.out)
        << c.in;
  // At the top the upper neighbour (128) does not exist: G9 in A major snaps down to F#9.
  EXPECT_EQ(Scale::major(A).nearest_in_scale(Pitch{127}).number, 126);
  // No pitch belongs to an empty scale, so the input comes back unchanged.
  const Scale empty{C, {}};
  EXPECT_EQ(empty.nearest_in_scale(Pitch{61}).number, 61);
}

TEST(Scale, StepInScale) {
  const Scale c_major = Scale::major(C);
  struct Case {
    int from;
    std::int32_t steps;
    std::optional<int> out;
  };
  // Steps count scale notes from the snapped start, so seven steps in a seven-note scale make an
  // octave: 60 becomes 72. INT32_MIN has no positive counterpart in 32 bits, so the count cannot
  // simply be negated.
  const Case cases[] = {
      {61, 1, 64},  // snaps to 62 first
      {60, -1, 59},
      {61, 0, 62},
      {60, 7, 72},
      {127, 1, std::nullopt},
      {0, -1, std::nullopt},    // bottom of the range
      {60, 100, std::nullopt},  // walks off the top: none, never a partial move
      {60, INT32_MIN, std::nullopt},
      {60, INT32_MAX, std::nullopt},
  };
  for (const Case& c : cases)
    EXPECT_EQ(num(c_major.step_in_scale(Pitch{static_cast<std::uint8_t>(c.from)}, c.steps)), c.out)
        << c.from << " by " << c.steps;
  // One step has no note to land on, while zero steps needs none and returns the pitch unsnapped.
  EXPECT_EQ(num(Scale{C, {}}.step_in_scale(Pitch{61}, 1)), std::nullopt);
  EXPECT_EQ(num(Scale{C, {}}.step_in_scale(Pitch{61}, 0)), 61);
}

TEST(Scale, PitchesInOctave) {
  struct Case {
    Scale scale;
    std::int32_t octave;
    std::vector<int> out;
  };
  // Intervals are added to the root without folding back into the octave: A-1 is 9, and its
  // pentatonic runs up to 18, past the next C.
  const Case cases[] = {
      {Scale::major(C), 4, {60, 62, 64, 65, 67, 69, 71}},
      {Scale::major(C), 9, {120, 122, 124, 125, 127}},  // 129 and 131 skipped
      {Scale::major(C), -2, {}},
      {Scale::major(C), INT32_MAX, {}},
      {Scale::major(C), INT32_MIN, {}},
      {Scale::pentatonic_major(A), -1, {9, 11, 13, 16, 18}},
      {Scale{D, {7, 0}}, 0, {21, 14}},  // stored order kept
  };
  for (const Case& c : cases)
    EXPECT_EQ(nums(c.scale.pitches_in_octave(c.octave)), c.out);
}

TEST(Chord, NamesAndVoiceCounts) {
  struct Case {
    Chord chord;
    const char* name;
    std::size_t voices;
  };
  // The name uses the sharp sign and leaves out a suffix for major. Add9 has four voices against
  // five for the other ninths, because it has no seventh.
  const Case cases[] = {
      {{C, ChordQuality::Major}, "C", 3},
      {{Cs, ChordQuality::Minor7}, "C#m7", 4},
      {{B, ChordQuality::HalfDiminished}, "Bm7b5", 4},
      {{G, ChordQuality::Add9}, "Gadd9", 4},
      {{A, ChordQuality::Major}, "A", 3},
      {{As, ChordQuality::HalfDiminished}, "A#m7b5", 4},
      {{E, ChordQuality::Power5}, "E5", 2},
      {{F, ChordQuality::Dominant9}, "F9", 5},
      {{Ds, ChordQuality::Minor9}, "D#m9", 5},
      {{Fs, ChordQuality::Diminished7}, "F#dim7", 4},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(c.chord.name(), c.name);
    EXPECT_EQ(c.chord.voice_count(), c.voices) << c.name;
  }
}

TEST(Chord, VoicingDropsTonesAboveTheRange) {
  struct Case {
    Chord chord;
    std::int32_t octave;
    std::vector<int> out;
  };
  // The range is checked tone by tone, not for the chord as a whole: G9 major seventh keeps its
  // root 127 and loses 131, 134 and 138.
  const Case cases[] = {
      {{B, ChordQuality::Major}, 9, {}},  // base 131
      {{C, ChordQuality::Add9}, 9, {120, 124, 127}},
      {{C, ChordQuality::Dominant9}, 4, {60, 64, 67, 70, 74}},
      {{G, ChordQuality::Major7}, 9, {127}},
      {{C, ChordQuality::Minor}, -1, {0, 3, 7}},
      {{C, ChordQuality::Minor}, -2, {}},
      {{C, ChordQuality::Major}, INT32_MAX, {}},
      {{C, ChordQuality::Major}, INT32_MIN, {}},
  };
  for (const Case& c : cases)
    EXPECT_EQ(nums(c.chord.voicing(c.octave)), c.out) << c.chord.name();
}

TEST(Chord, ContainsCountsIntervalsModTwelve) {
  // The added ninth lies 14 semitones above C and folds to 2, which is D in any octave. D9 is 122,
  // so every octave in the loop yields a pitch to dereference.
  const Chord c_add9{C, ChordQuality::Add9};
  for (int octave = -1; octave <= 9; ++octave)
    EXPECT_TRUE(c_add9.contains(*Pitch::from_class_octave(D, octave)));
  EXPECT_FALSE(c_add9.contains(Pitch{61}));
  EXPECT_FALSE((Scale{C, {0, 14}}.contains(Pitch{62})));  // a scale does not fold 14
  EXPECT_TRUE((Chord{A, ChordQuality::Minor}).contains(Pitch{60}));
}

}  // namespace
