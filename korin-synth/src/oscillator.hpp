// One note of the oscillator renderer: what is worked out once per note, and the frame loop that
// adds it into interleaved stereo samples. The loop works on four frames at once in vector
// registers: the phase as x − trunc(x) (fmod(x, 1) exactly for x ≥ 0), the envelope and the wave
// shapes as selects, the sine as a polynomial within two ulps.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>

#include "korin_core/score.hpp"
#include "korin_synth/renderer.hpp"

namespace korin_synth::oscillator {

using renderer::Envelope;
using renderer::NoteMix;

// The envelope of one note with its constants; divisors raised to at least 1e-9.
struct NoteEnvelope {
  float attack = 0.f, sustain = 0.f;  // as given
  float a = 0.f, d = 0.f, r = 0.f;    // raised divisors
  float attack_decay = 0.f;           // attack + decay
  float held = 0.f;                   // seconds the note is held
  float end = 0.f;                    // held + release
  float level = 0.f;                  // reached when the note ends

  static NoteEnvelope make(const Envelope& e, float held_seconds);
};

struct PreparedNote {
  std::size_t first = 0, end = 0;  // frames of the whole buffer, first < end
  float inv_sr = 0.f, inv_spb = 0.f;
  float freq1 = 0.f, freq2 = 0.f;
  bool detuned = false;
  float volume = 0.f, velocity = 0.f;
  float left_gain = 0.f, right_gain = 0.f;
  const korin_core::AutomationLane* volume_lane = nullptr;
  const korin_core::AutomationLane* pan_lane = nullptr;
  korin_core::Wave wave = korin_core::Wave::Sine;
  NoteEnvelope envelope;
};

// The note in a buffer of `frames` stereo frames, or none when it has no frame there.
std::optional<PreparedNote> prepare(std::uint32_t sample_rate, const korin_core::ScoreNote& note,
                                    std::size_t frames, const NoteMix& mix);

// Adds the note's frames in [from, to) (within [first, end)) to interleaved stereo `out`, whose
// first frame is frame `base` of the whole buffer.
void mix_range(const PreparedNote& note, std::size_t from, std::size_t to, float* out,
               std::size_t base);

}  // namespace korin_synth::oscillator
