/*
 * Checks the drum generator from its pulse patterns up to whole sections with crash and fill.
 * Grooves are compared as lists of sixteenth steps per pitch, after the helpers turn beat
 * positions back into step numbers. Where velocity matters, a twin generator with the same seed
 * repeats the draws, so a hit that is added, dropped or moved in the sequence shifts every later
 * expectation. Other tests run many seeds and check only the ranges.
 */
#include "korin_genesis/rhythm.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <map>
#include <vector>

namespace {

using namespace korin_genesis;
using korin_core::ScoreNote;
using korin_core::Track;

// Returns the indices in ascending order, so a pattern can be compared with a literal list.
std::vector<std::size_t> marked(const std::vector<bool>& pattern) {
  std::vector<std::size_t> out;
  for (std::size_t i = 0; i < pattern.size(); ++i)
    if (pattern[i]) out.push_back(i);
  return out;
}

// Sixteenth steps of a bar at which the pitch sounds.
std::vector<std::size_t> steps_of(const Track& t, int pitch, float bar_start = 0.f) {
  std::vector<std::size_t> out;
  for (const ScoreNote& n : t.notes) {
    // The window is half-open, so a hit on the next barline is left to the next bar.
    if (n.pitch.number != pitch || n.start < bar_start || n.start >= bar_start + 4.f) continue;
    // A start of 13.75 in a bar beginning at 12 gives 1.75 * 4 = step 7. Two hits on one step
    // yield the step twice, so a doubled note fails the comparison.
    out.push_back(static_cast<std::size_t>(std::lround((n.start - bar_start) * 4.f)));
  }
  return out;
}

using Steps = std::vector<std::size_t>;

TEST(Euclid, Patterns) {
  struct Case {
    std::size_t pulses, steps;
    Steps marked;
  };
  // Pulse i falls on i * steps / pulses rounded up: 3 over 16 gives 0, 5.33 and 10.67, hence 0, 6,
  // 11. More pulses than steps fill every step, and zero pulses or zero steps mark nothing.
  const Case cases[] = {
      {2, 16, {0, 8}},
      {3, 16, {0, 6, 11}},
      {4, 16, {0, 4, 8, 12}},
      {5, 16, {0, 4, 7, 10, 13}},
      {8, 16, {0, 2, 4, 6, 8, 10, 12, 14}},
      {16, 16, {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15}},
      {20, 16, {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15}},
      {3, 8, {0, 3, 6}},
      {1, 5, {0}},
      {0, 16, {}},
      {5, 0, {}},
  };
  for (const Case& c : cases) {
    const std::vector<bool> p = euclid(c.pulses, c.steps);
    EXPECT_EQ(p.size(), c.steps);
    EXPECT_EQ(marked(p), c.marked) << c.pulses << " over " << c.steps;
  }
}

TEST(Drums, KitsOfEveryStyle) {
  struct Case {
    Style style;
    Steps kicks, snares, closed, open;
  };
  // In Electronica the open hat replaces the closed one on steps 2, 6, 10 and 14, so the two lists
  // together cover all sixteen steps without overlap.
  const Case cases[] = {
      {Style::Pop, {0, 4, 8, 12}, {4, 12}, {0, 2, 4, 6, 8, 10, 12, 14}, {}},
      {Style::Rock, {0, 4, 7, 10, 13}, {4, 12}, {0, 2, 4, 6, 8, 10, 12, 14}, {}},
      {Style::Folk, {0, 8}, {4, 12}, {0, 4, 8, 12}, {}},
      {Style::Electronica,
       {0, 4, 8, 12},
       {4, 12},
       {0, 1, 3, 4, 5, 7, 8, 9, 11, 12, 13, 15},
       {2, 6, 10, 14}},
      {Style::Ambient, {0, 8}, {}, {0, 4, 8, 12}, {}},
      {Style::Cinematica, {0, 6, 11}, {4, 12}, {}, {}},
  };
  for (const Case& c : cases) {
    Rng rng = Rng::make(1);
    // The three flags are, in order, even hat steps only, crash at the start and fill at the end.
    // All are off here, so the bar is pure groove.
    const Track t = drum_section(Brief{.style = c.style}, 1, 0, 1.f, false, false, false, rng);
    EXPECT_EQ(t.name, "Batería");
    EXPECT_EQ(steps_of(t, 36), c.kicks) << name(c.style);
    EXPECT_EQ(steps_of(t, 38), c.snares) << name(c.style);
    EXPECT_EQ(steps_of(t, 42), c.closed) << name(c.style);
    EXPECT_EQ(steps_of(t, 46), c.open) << name(c.style);
  }
}

TEST(Drums, EvenStepsFlagSilencesOddHats) {
  Rng rng = Rng::make(1);
  const Track t =
      drum_section(Brief{.style = Style::Electronica}, 2, 3, 1.f, true, false, false, rng);
  // Two bars from bar 3 begin at beats 12 and 16. The closed hats lose steps such as 1 and 3,
  // while the open ones are already on even steps and stay.
  for (float bar : {12.f, 16.f}) {
    EXPECT_EQ(steps_of(t, 42, bar), (Steps{0, 4, 8, 12}));
    EXPECT_EQ(steps_of(t, 46, bar), (Steps{2, 6, 10, 14}));
  }
}

TEST(Drums, OneDrawPerHitInStepOrder) {
  // Per step: kick, snare, hat. Lengths: 0.25 for kick and snare, 0.225 for hats.
  Rng rng = Rng::make(77), twin = Rng::make(77);
  const Track t = drum_track(Brief{.bars = 2, .style = Style::Rock}, rng);
  // These are the Rock kick and hat patterns; the snare is fixed on steps 4 and 12.
  const std::vector<bool> kicks = euclid(5, 16), hats = euclid(8, 16);
  std::size_t i = 0;
  for (int bar = 0; bar < 2; ++bar) {
    for (std::size_t s = 0; s < 16; ++s) {
      const float at = static_cast<float>(bar) * 4.f + static_cast<float>(s) * 0.25f;
      // Each call consumes one note and one twin draw through the captured references, so calls
      // must be made in the order in which the drums are generated. A failed ASSERT leaves only
      // the lambda, not the test.
      auto expect = [&](int pitch, float length, std::int64_t base, std::uint64_t spread) {
        ASSERT_LT(i, t.notes.size());
        const ScoreNote& n = t.notes[i++];
        EXPECT_EQ(n.pitch.number, pitch);
        EXPECT_EQ(n.start, at);
        EXPECT_EQ(n.duration, length);
        EXPECT_EQ(n.velocity, base + static_cast<std::int64_t>(twin.next_u64() % spread));
      };
      // Step 4 shows the order: kick, snare and hat all start together there, and only their place
      // in the list and in the draws tells them apart.
      if (kicks[s]) expect(36, 0.25f, s % 4 == 0 ? 106 : 90, 13);
      if (s == 4 || s == 12) expect(38, 0.25f, 99, 11);
      if (hats[s]) expect(42, 0.225f, s % 4 == 0 ? 78 : 60, 13);
    }
  }
  // Catches surplus notes after the last expected one, which the lambda cannot see.
  EXPECT_EQ(i, t.notes.size());
  EXPECT_EQ(rng, twin);
}

TEST(Drums, VelocityRangesAtFactorOne) {
  // Kicks 106..118 on steps divisible by 4 and 90..102 elsewhere, snares 99..109, hi-hats
  // 78..90 and 60..72.
  for (std::uint64_t seed = 0; seed < 20; ++seed) {
    Rng rng = Rng::make(seed);
    const Track t = drum_track(Brief{.style = Style::Rock}, rng);
    for (const ScoreNote& n : t.notes) {
      // A multiple of four sixteenths is a whole beat. Bars have 16 steps, so the test holds in
      // later bars without subtracting the bar start.
      const bool strong = std::lround(n.start * 4.f) % 4 == 0;
      int lo = 0, hi = 0;
      switch (n.pitch.number) {
        case 36:
          lo = strong ? 106 : 90, hi = lo + 12;
          break;
        case 38:
          lo = 99, hi = 109;
          break;
        case 42:
          lo = strong ? 78 : 60, hi = lo + 12;
          break;
        default:
          // Rock without crash or fill uses only these three pitches; another one ends the test
          // here instead of being checked against 0..0.
          FAIL() << int{n.pitch.number};
      }
      EXPECT_GE(n.velocity, lo);
      EXPECT_LE(n.velocity, hi);
    }
  }
}

TEST(Drums, CrashThenFillInAOneBarSection) {
  for (std::uint64_t seed = 0; seed < 20; ++seed) {
    Rng rng = Rng::make(seed), twin = Rng::make(seed);
    // With one bar, the first bar is also the last, so crash and fill share it. Bar 6 starts at
    // beat 24.
    const Track t = drum_section(Brief{.style = Style::Pop}, 1, 6, 1.f, true, true, true, rng);
    ASSERT_EQ(t.notes.size(), 10u) << "crash, fill kick, eight fill notes, no groove";
    const float a = 24.f;

    EXPECT_EQ(t.notes[0].pitch.number, 49);
    EXPECT_EQ(t.notes[0].start, a);
    EXPECT_EQ(t.notes[0].duration, 1.f);
    EXPECT_EQ(t.notes[0].velocity, 112 + twin.next_u64() % 13);

    EXPECT_EQ(t.notes[1].pitch.number, 36);
    EXPECT_EQ(t.notes[1].start, a);
    EXPECT_EQ(t.notes[1].duration, 0.25f);
    EXPECT_EQ(t.notes[1].velocity, 106 + twin.next_u64() % 13);

    // One float draw, taken after the crash and kick velocities and before the fill notes, chooses
    // between toms and snare for the whole fill.
    const bool toms = twin.next_f32() < 0.5f;
    const int tom_pitches[] = {48, 48, 48, 45, 45, 45, 41, 41};
    // The bases rise evenly from 72 to 122 and are truncated: k = 4 gives 72 + 200 / 7 = 100.57,
    // hence 100.
    const int bases[] = {72, 79, 86, 93, 100, 107, 114, 122};
    for (std::size_t k = 0; k < 8; ++k) {
      const ScoreNote& n = t.notes[2 + k];
      EXPECT_EQ(n.pitch.number, toms ? tom_pitches[k] : 38);
      EXPECT_EQ(n.start, a + 2.f + 0.25f * static_cast<float>(k));
      EXPECT_EQ(n.duration, 0.225f);
      // The draw modulo 9 less 4 moves the base by -4 to 4, so the last note lies within 118..126
      // and needs no clamping.
      EXPECT_EQ(n.velocity, bases[k] - 4 + static_cast<int>(twin.next_u64() % 9)) << k;
    }
    EXPECT_EQ(rng, twin);
  }
}

TEST(Drums, BothFillKindsOccur) {
  std::map<bool, int> kinds;
  for (std::uint64_t seed = 0; seed < 40; ++seed) {
    Rng rng = Rng::make(seed);
    const Track t = drum_section(Brief{.style = Style::Folk}, 2, 0, 1.f, false, false, true, rng);
    // Pitch 48 occurs in the tom fill but not in the snare one, so its presence in the second bar,
    // from beat 4, tells the kind. A missing map entry starts at zero.
    kinds[!steps_of(t, 48, 4.f).empty()]++;
    EXPECT_FALSE(steps_of(t, 42, 0.f).empty()) << "the first bar keeps its groove";
    EXPECT_TRUE(steps_of(t, 42, 4.f).empty()) << "the last bar is the fill";
  }
  EXPECT_GT(kinds[true], 0);
  EXPECT_GT(kinds[false], 0);
}

TEST(Drums, VelocityFactorScalesBasesAndClamps) {
  // Factor 0.5: kick on a strong step truncates 56 − 6 = 50 .. 62.
  Rng rng = Rng::make(3);
  const Track t = drum_section(Brief{.style = Style::Pop}, 1, 0, 0.5f, false, false, false, rng);
  for (const ScoreNote& n : t.notes) {
    if (n.pitch.number == 36) {
      EXPECT_GE(n.velocity, 50);
      EXPECT_LE(n.velocity, 62);
    }
  }
  // Zero and negative factors press on the lower limit, large and infinite ones on the upper, and
  // NaN on neither by ordinary comparison. Crash and fill are on so that their velocities are
  // covered too.
  for (float factor : {0.f, -5.f, 100.f, std::nanf(""), INFINITY}) {
    Rng r = Rng::make(3);
    for (const ScoreNote& n :
         drum_section(Brief{.style = Style::Pop}, 1, 0, factor, false, true, true, r).notes) {
      EXPECT_GE(n.velocity, 1) << factor;
      EXPECT_LE(n.velocity, 127) << factor;
    }
  }
}

// All flags are on, so neither crash nor fill may appear when there is no bar to hold it.
TEST(Drums, NoBarsNoNotesNoDraws) {
  Rng rng = Rng::make(3);
  EXPECT_TRUE(
      drum_section(Brief{.style = Style::Rock}, 0, 0, 1.f, true, true, true, rng).notes.empty());
  EXPECT_EQ(rng, Rng::make(3));
}

}  // namespace
