/*
 * Builds chords on scale degrees and strings them into progressions. One draw picks one of the
 * style's three degree lists, the mood decides whether sevenths are wanted, and each degree
 * becomes a chord by stacking every second scale tone. base_progression takes exactly that one
 * draw, while progression may take more as the piece gets longer.
 */
#include "korin_genesis/harmony.hpp"

namespace korin_genesis {

using korin_core::Chord;
using korin_core::ChordQuality;

// Degrees count from 0, so {0, 4, 5, 3} is I–V–vi–IV in a major key.
const std::array<DegreeList, 3>& degree_lists(Style style) {
  static constexpr std::array<std::array<DegreeList, 3>, 6> kLists = {{
      {{{0, 4, 5, 3}, {5, 3, 0, 4}, {0, 5, 3, 4}}},  // Pop
      {{{0, 3, 4, 4}, {0, 4, 3, 0}, {0, 6, 3, 4}}},  // Rock
      {{{0, 3, 0, 4}, {0, 4, 5, 3}, {0, 3, 4, 3}}},  // Folk
      {{{5, 3, 0, 4}, {0, 0, 5, 3}, {5, 4, 3, 4}}},  // Electronica
      {{{0, 5, 3, 0}, {0, 3, 0, 3}, {5, 3, 0, 3}}},  // Ambient
      {{{0, 5, 3, 4}, {5, 3, 0, 4}, {0, 4, 5, 3}}},  // Cinematica
  }};
  return kLists[static_cast<std::size_t>(style)];
}

// In C major, degree 1 stacks 2, 5 and 9: a third of 3 and a fifth of 7 semitones make it minor,
// and the seventh at 10 makes it Minor7 when sevenths are on.
Chord diatonic_chord(const korin_core::Scale& scale, std::size_t degree, bool sevenths) {
  const std::size_t n = scale.intervals.size();
  const int r = korin_core::number(scale.root);
  // Has to come before the first modulo by n.
  if (n == 0) return Chord{scale.root, ChordQuality::Major};
  auto tone = [&](std::size_t k) { return (r + scale.intervals[(degree % n + k) % n]) % 12; };
  // Adding 12 keeps the difference positive when the upper tone has wrapped past the octave.
  auto above_root = [&](std::size_t k) { return (tone(k) - tone(0) + 12) % 12; };
  const int third = above_root(2);
  const int fifth = above_root(4);
  const int seventh = above_root(6);
  // With fewer than seven tones, index 6 wraps round to a tone that is not a seventh.
  const bool with_seventh = sevenths && n >= 7;

  ChordQuality q;
  if (third == 3 && fifth == 6) {
    // Diminished and augmented chords stay triads even when sevenths are on.
    q = ChordQuality::Diminished;
  } else if (third == 3 && fifth == 7) {
    q = with_seventh && seventh == 10 ? ChordQuality::Minor7 : ChordQuality::Minor;
  } else if (third == 4 && fifth == 8) {
    q = ChordQuality::Augmented;
  } else if (with_seventh && seventh == 11) {
    q = ChordQuality::Major7;
  } else if (with_seventh && seventh == 10) {
    q = ChordQuality::Dominant7;
  } else {
    q = ChordQuality::Major;
  }
  return Chord{korin_core::pitch_class_of(tone(0)), q};
}

namespace {

struct Choice {
  DegreeList degrees;
  korin_core::Scale scale;
  bool sevenths;
};

Choice choose(const Brief& brief, Rng& rng) {
  const auto& lists = degree_lists(brief.style);
  const bool sevenths = brief.mood == Mood::Melancolico || brief.mood == Mood::Onirico;
  return {lists[static_cast<std::size_t>(rng.next_u64() % 3)], brief.to_scale(), sevenths};
}

}  // namespace

std::vector<Chord> base_progression(const Brief& brief, Rng& rng) {
  const Choice c = choose(brief, rng);
  std::vector<Chord> out;
  for (std::uint8_t d : c.degrees)
    out.push_back(diatonic_chord(c.scale, d, c.sevenths));
  return out;
}

std::vector<Chord> progression(const Brief& brief, Rng& rng) {
  const Choice c = choose(brief, rng);
  const std::size_t len = c.degrees.size();
  std::vector<Chord> out;
  out.reserve(brief.bars);
  for (std::size_t i = 0; i < brief.bars; ++i) {
    std::size_t degree = c.degrees[i % len];
    // From the second round on, the last bar of each round may turn into the dominant. In 8 bars
    // only bar 7 draws a coin; the short-circuit spares the others.
    if (i >= len && i % len == len - 1 && rng.next_f32() < 0.5f) degree = 4;
    out.push_back(diatonic_chord(c.scale, degree, c.sevenths));
  }
  return out;
}

}  // namespace korin_genesis
