// Chords: a root and one of seventeen qualities, each a fixed list of offsets and a suffix.
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "korin_core/pitch.hpp"

namespace korin_core {

enum class ChordQuality : std::uint8_t {
  Major,
  Minor,
  Diminished,
  Augmented,
  Major7,
  Minor7,
  Dominant7,
  Sus2,
  Sus4,
  Power5,
  Sixth,
  MinorSixth,
  Add9,
  Diminished7,
  HalfDiminished,
  Dominant9,
  Minor9,
};

inline constexpr int kChordQualityCount = 17;

// Offsets from the root in voicing order (Add9, Dominant9 and Minor9 reach 14).
std::span<const std::uint8_t> intervals(ChordQuality q);

// "", "m", "dim", … "m9".
std::string_view suffix(ChordQuality q);

struct Chord {
  PitchClass root = PitchClass::C;
  ChordQuality quality = ChordQuality::Major;

  // Root name then suffix: "C", "C#m7", "Bm7b5".
  std::string name() const;

  // Root at 12 × (octave + 1) + class plus each interval; empty when the root is outside
  // 0..127, tones above 127 dropped.
  std::vector<Pitch> voicing(std::int32_t octave) const;

  // Whether the pitch's class is a chord tone, each interval taken mod 12.
  bool contains(Pitch p) const;

  std::size_t voice_count() const { return intervals(quality).size(); }

  bool operator==(const Chord&) const = default;
};

}  // namespace korin_core
