// Pitches as MIDI note numbers and the twelve pitch classes. Note names use sharps only.
#pragma once

#include <compare>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace korin_core {

// The class number (semitones above C) is the enumerator's value.
enum class PitchClass : std::uint8_t { C, Cs, D, Ds, E, F, Fs, G, Gs, A, As, B };

inline constexpr int kPitchClassCount = 12;

// "C", "C#", … "B".
std::string_view display_name(PitchClass pc);

// The class of any semitone count, negative ones included.
PitchClass pitch_class_of(std::int64_t semitones);

constexpr int number(PitchClass pc) {
  return static_cast<int>(pc);
}

// A MIDI note number. Constructors and transpose stay within 0..127; a value read from a file
// may hold any byte.
struct Pitch {
  std::uint8_t number = 0;

  // 12 × (octave + 1) + class; none outside 0..127 (octave 4 starts at 60).
  static std::optional<Pitch> from_class_octave(PitchClass pc, std::int32_t octave);

  // number + semitones; none outside 0..127.
  std::optional<Pitch> transpose(std::int32_t semitones) const;

  PitchClass pitch_class() const { return pitch_class_of(number); }

  // Class name and octave: 0 is "C-1", 60 is "C4", 127 is "G9".
  std::string name() const;

  auto operator<=>(const Pitch&) const = default;
};

}  // namespace korin_core
