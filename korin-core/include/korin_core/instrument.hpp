// The oscillator instrument a track may carry.
#pragma once

#include <cstdint>
#include <string>

namespace korin_core {

enum class Wave : std::uint8_t { Sine, Square, Saw, Triangle };

// Patch{} is the default instrument: "Seno", a sine wave.
struct Patch {
  std::string name = "Seno";
  Wave wave = Wave::Sine;
  float attack = 0.01f;       // seconds, 0..3
  float decay = 0.1f;         // seconds, 0..3
  float sustain = 0.8f;       // level, 0..1
  float release = 0.2f;       // seconds, 0..4
  float cutoff_hz = 20000.f;  // low-pass cutoff, 80..20000
  float detune_cents = 0.f;   // between the two oscillators, 0..50
  float gain = 1.0f;          // linear, 0..1.5

  // A copy with every number clamped to its range (name and wave unchanged). NaN stays NaN.
  Patch sanitized() const;

  bool operator==(const Patch&) const = default;
};

}  // namespace korin_core
