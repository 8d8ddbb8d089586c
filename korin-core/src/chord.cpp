/*
 * Turns a chord's root and quality into a name, a list of pitches or a membership test. All three
 * read one constant table through `info`, so a quality's tones and suffix are defined in a single
 * row.
 */
#include "korin_core/chord.hpp"

#include <algorithm>
#include <array>

#include "pitch_math.hpp"

namespace korin_core {

namespace {

// `count` marks how many slots are real; the unused ones are 0 and would otherwise read as extra
// roots.
struct QualityInfo {
  std::array<std::uint8_t, 5> intervals;
  std::size_t count;
  std::string_view suffix;
};

// Indexed by the enumerator's value, so the rows must follow the order of `ChordQuality`.
constexpr std::array<QualityInfo, kChordQualityCount> kQualities = {{
    {{0, 4, 7}, 3, ""},
    {{0, 3, 7}, 3, "m"},
    {{0, 3, 6}, 3, "dim"},
    {{0, 4, 8}, 3, "aug"},
    {{0, 4, 7, 11}, 4, "maj7"},
    {{0, 3, 7, 10}, 4, "m7"},
    {{0, 4, 7, 10}, 4, "7"},
    {{0, 2, 7}, 3, "sus2"},
    {{0, 5, 7}, 3, "sus4"},
    {{0, 7}, 2, "5"},
    {{0, 4, 7, 9}, 4, "6"},
    {{0, 3, 7, 9}, 4, "m6"},
    {{0, 4, 7, 14}, 4, "add9"},
    {{0, 3, 6, 9}, 4, "dim7"},
    {{0, 3, 6, 10}, 4, "m7b5"},
    {{0, 4, 7, 10, 14}, 5, "9"},
    {{0, 3, 7, 10, 14}, 5, "m9"},
}};

const QualityInfo& info(ChordQuality q) {
  return kQualities[static_cast<std::size_t>(q)];
}

}  // namespace

std::span<const std::uint8_t> intervals(ChordQuality q) {
  const QualityInfo& i = info(q);
  return std::span(i.intervals).first(i.count);
}

std::string_view suffix(ChordQuality q) {
  return info(q).suffix;
}

std::string Chord::name() const {
  std::string out(display_name(root));
  out += suffix(quality);
  return out;
}

// Tones above 127 are dropped one by one: a major chord on G in octave 9 starts at 127 and keeps
// only its root.
std::vector<Pitch> Chord::voicing(std::int32_t octave) const {
  std::vector<Pitch> out;
  const std::int64_t base = octave_base(root, octave);
  if (!detail::in_midi_range(base)) return out;
  for (std::uint8_t interval : intervals(quality)) {
    if (auto p = detail::midi_pitch(base + interval)) out.push_back(*p);
  }
  return out;
}

// Octaves are ignored, so the 14 of an add9 chord on C matches any D.
bool Chord::contains(Pitch p) const {
  return std::ranges::any_of(intervals(quality), [&](std::uint8_t interval) {
    return pitch_class_of(number(root) + interval) == p.pitch_class();
  });
}

}  // namespace korin_core
