/*
 * Checks chord building, progression drawing and section lengths, partly against written-out
 * tables and partly against a twin generator. The progression tests seed two generators alike,
 * pass one to the code under test and repeat the expected draws on the other. Comparing the
 * chords, then the generators, covers both what was chosen and how many draws it took. The section
 * tests need no generator.
 */
#include "korin_genesis/harmony.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "korin_genesis/sections.hpp"

namespace {

using namespace korin_genesis;
using korin_core::Chord;
using korin_core::PitchClass;
using korin_core::Scale;

std::vector<std::string> degrees(const Scale& s, bool sevenths) {
  std::vector<std::string> out;
  for (std::size_t d = 0; d < 7; ++d)
    out.push_back(diatonic_chord(s, d, sevenths).name());
  return out;
}

using Names = std::vector<std::string>;

// Sevenths follow the scale: in C major the chord on C gets a major seventh and the one on G a
// minor seventh. The diminished chord stays a triad, so Bdim appears with and without sevenths.
TEST(DiatonicChord, MajorAndMinorTables) {
  const Scale c_major = Scale::major(PitchClass::C);
  const Scale a_minor = Scale::natural_minor(PitchClass::A);
  EXPECT_EQ(degrees(c_major, false), (Names{"C", "Dm", "Em", "F", "G", "Am", "Bdim"}));
  EXPECT_EQ(degrees(c_major, true), (Names{"Cmaj7", "Dm7", "Em7", "Fmaj7", "G7", "Am7", "Bdim"}));
  EXPECT_EQ(degrees(a_minor, false), (Names{"Am", "Bdim", "C", "Dm", "Em", "F", "G"}));
  EXPECT_EQ(degrees(a_minor, true), (Names{"Am7", "Bdim", "Cmaj7", "Dm7", "Em7", "Fmaj7", "G7"}));
  // Another root, to catch arithmetic that only works from C or A.
  EXPECT_EQ(degrees(Scale::major(PitchClass::Fs), false),
            (Names{"F#", "G#m", "A#m", "B", "C#", "D#m", "Fdim"}));
}

TEST(DiatonicChord, IndicesWrapAndShortScalesHaveNoSevenths) {
  const Scale c_major = Scale::major(PitchClass::C);
  EXPECT_EQ(diatonic_chord(c_major, 9, false), diatonic_chord(c_major, 2, false));
  // SIZE_MAX is degree 1 modulo 7; adding the chord's steps must not wrap first.
  EXPECT_EQ(diatonic_chord(c_major, SIZE_MAX, true).name(), "Dm7");

  // Five tones (C D E G A): tones 0, 2, 4 of the list, never a seventh.
  const Scale penta = Scale::pentatonic_major(PitchClass::C);
  // C, E, A: third 4, fifth 9, a major chord.
  EXPECT_EQ(diatonic_chord(penta, 0, true).name(), "C");
  // A, D, G: third 5, fifth 10, a major chord again.
  EXPECT_EQ(diatonic_chord(penta, 4, true).name(), "A");

  // Outside the contract, but no crash: the major triad on the root.
  EXPECT_EQ(diatonic_chord(Scale{PitchClass::E, {}}, 3, true).name(), "E");
}

TEST(DiatonicChord, AugmentedWhenTheScaleStacksMajorThirds) {
  // Every other tone from the root gives 0, 4 and 8: two major thirds, whose fifth of 8 semitones
  // makes the chord augmented.
  const Scale whole_tone{PitchClass::C, {0, 2, 4, 6, 8, 10}};
  EXPECT_EQ(diatonic_chord(whole_tone, 0, false).name(), "Caug");
}

TEST(Progressions, DegreeListsOfEveryStyle) {
  const auto& rock = degree_lists(Style::Rock);
  EXPECT_EQ(rock[2], (DegreeList{0, 6, 3, 4}));
  EXPECT_EQ(degree_lists(Style::Pop)[0], (DegreeList{0, 4, 5, 3}));
  EXPECT_EQ(degree_lists(Style::Electronica)[1], (DegreeList{0, 0, 5, 3}));
  EXPECT_EQ(degree_lists(Style::Cinematica)[2], (DegreeList{0, 4, 5, 3}));

  // The third Rock list in C major and in A minor.
  const Scale c = Scale::major(PitchClass::C);
  const Scale am = Scale::natural_minor(PitchClass::A);
  Names in_c, in_am;
  // Degrees count from 0, so 6 is the scale's seventh chord: Bdim in C major but G in A minor.
  for (std::uint8_t d : rock[2]) {
    in_c.push_back(diatonic_chord(c, d, false).name());
    in_am.push_back(diatonic_chord(am, d, false).name());
  }
  EXPECT_EQ(in_c, (Names{"C", "Bdim", "F", "G"}));
  EXPECT_EQ(in_am, (Names{"Am", "G", "Dm", "Em"}));
}

TEST(Progressions, BaseProgressionDrawsOnceAndUsesTheMoodsSevenths) {
  for (std::uint64_t seed = 0; seed < 12; ++seed) {
    for (Mood mood : kMoods) {
      const Brief brief{.root = 9, .scale = ScaleKind::Menor, .mood = mood, .style = Style::Pop};
      // Both start in the same state and twin makes just the one draw expected, so an extra or
      // missing draw in base_progression leaves them unequal.
      Rng rng = Rng::make(seed), twin = Rng::make(seed);
      const std::vector<Chord> got = base_progression(brief, rng);
      const DegreeList& list = degree_lists(Style::Pop)[twin.next_u64() % 3];
      EXPECT_EQ(rng, twin) << "one draw";
      const bool sevenths = mood == Mood::Melancolico || mood == Mood::Onirico;
      ASSERT_EQ(got.size(), 4u);
      for (std::size_t i = 0; i < 4; ++i)
        EXPECT_EQ(got[i], diatonic_chord(brief.to_scale(), list[i], sevenths));
    }
  }
}

TEST(Progressions, ProgressionDrawsAtTheLastChordOfEachRepeat) {
  struct Case {
    std::size_t bars;
    int draws;
  };
  // One draw picks the list, even for 0 bars. After the first four bars, each fourth bar takes
  // another: 8 bars draw again at bar 7, 12 bars at 7 and 11, while 5 bars end before reaching
  // one.
  for (const Case& c : {Case{0, 1}, Case{4, 1}, Case{5, 1}, Case{8, 2}, Case{12, 3}}) {
    for (std::uint64_t seed = 0; seed < 16; ++seed) {
      const Brief brief{.bars = c.bars, .style = Style::Pop};
      Rng rng = Rng::make(seed), twin = Rng::make(seed);
      const std::vector<Chord> got = progression(brief, rng);
      ASSERT_EQ(got.size(), c.bars);

      const DegreeList& list = degree_lists(Style::Pop)[twin.next_u64() % 3];
      const Scale s = brief.to_scale();
      for (std::size_t i = 0; i < c.bars; ++i) {
        std::size_t degree = list[i % 4];
        // The order of the conditions matters: && stops before next_f32 except on bars 7, 11 and
        // so on, which keeps twin in step with rng. A draw below 0.5 puts degree 4 in place of the
        // list's own, so with {0, 4, 5, 3} bar 7 changes from 3 to 4.
        if (i >= 4 && i % 4 == 3 && twin.next_f32() < 0.5f) degree = 4;
        EXPECT_EQ(got[i], diatonic_chord(s, degree, false)) << "bar " << i;
      }
      EXPECT_EQ(rng, twin) << c.bars << " bars";
      // Checks the draw count apart from twin's logic. next_f32 uses up one next_u64, so plain
      // calls stand for both kinds of draw.
      Rng counted = Rng::make(seed);
      for (int i = 0; i < c.draws; ++i)
        counted.next_u64();
      EXPECT_EQ(rng, counted) << c.bars << " bars, seed " << seed;
    }
  }
}

TEST(Sections, ArrangementLengths) {
  using V = std::vector<std::size_t>;
  struct Case {
    Style style;
    std::size_t bars;
    V lengths;
  };
  // Halving touches only the first and last entries: 5 bars give 5 / 2 = 2, and 1 / 2 = 0 is
  // raised to 2. Zero bars still give two-bar sections throughout.
  const Case cases[] = {
      {Style::Rock, 8, {4, 8, 8, 8, 8, 8, 8, 4}}, {Style::Rock, 3, {2, 3, 3, 3, 3, 3, 3, 2}},
      {Style::Rock, 1, {2, 2, 2, 2, 2, 2, 2, 2}}, {Style::Rock, 0, {2, 2, 2, 2, 2, 2, 2, 2}},
      {Style::Pop, 8, {4, 8, 8, 8, 8, 4}},        {Style::Folk, 5, {2, 5, 5, 5, 2}},
  };
  for (const Case& c : cases) {
    const std::vector<Section> sections = arrangement(Brief{.bars = c.bars, .style = c.style});
    V lengths;
    for (const Section& s : sections)
      lengths.push_back(s.bars);
    EXPECT_EQ(lengths, c.lengths) << name(c.style) << " " << c.bars;
  }
  // Two halved sections and six full ones: 4 + 6 × 8 + 4 = 56.
  EXPECT_EQ(total_bars(arrangement(Brief{.bars = 8, .style = Style::Rock})), 56u);
  EXPECT_EQ(total_bars({}), 0u);
}

TEST(Sections, PlansOfEveryStyle) {
  using N = std::vector<std::string>;
  // Read below by the style's numeric value, so rows stay in enumerator order and a new style
  // needs its own row.
  const N expected[] = {
      {"intro", "verso", "estribillo", "verso", "estribillo", "outro"},
      {"intro", "verso", "estribillo", "verso", "estribillo", "puente", "estribillo", "outro"},
      {"intro", "verso", "estribillo", "verso", "outro"},
      {"intro", "verso", "estribillo", "verso", "estribillo", "outro"},
      {"intro", "verso", "puente", "verso", "outro"},
      {"intro", "verso", "puente", "estribillo", "outro"},
  };
  for (Style style : kStyles) {
    N got;
    for (SectionKind k : section_plan(style))
      got.emplace_back(label(k));
    EXPECT_EQ(got, expected[static_cast<std::size_t>(style)]) << name(style);
  }
}

}  // namespace
