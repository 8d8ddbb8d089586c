// Offline rendering of a whole score to one stereo buffer, and the built-in two-oscillator
// renderer that needs no files.
#pragma once

#include <concepts>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>
#include <span>

#include "korin_core/instrument.hpp"
#include "korin_core/score.hpp"
#include "korin_synth/audio.hpp"

namespace korin_synth::renderer {

// A renderer turns a score into a stereo buffer at its own rate. Callers pick the renderer at
// compile time; nothing holds one behind an interface.
template <class R>
concept Renderer = requires(const R& r, const korin_core::Score& score) {
  { r.render(score) } -> std::same_as<audio::AudioBuffer>;
};

struct Envelope {
  float attack = 0.f;   // seconds
  float decay = 0.f;    // seconds
  float sustain = 0.f;  // level 0..1
  float release = 0.f;  // seconds
};

// How one note is mixed in: its track's level, placement and lanes, and the voice it plays.
struct NoteMix {
  float seconds_per_beat = 0.5f;  // a new score's 120 beats a minute
  float volume = 1.f;             // already clamped to ≥ 0
  float left_gain = 1.f;
  float right_gain = 1.f;
  // Passed only when it holds at least one point.
  const korin_core::AutomationLane* volume_lane = nullptr;
  const korin_core::AutomationLane* pan_lane = nullptr;
  korin_core::Wave wave = korin_core::Wave::Sine;
  Envelope envelope;  // all zero is silent: callers give one
  float detune_cents = 0.f;
};

// One stretch of one part of OscRenderer::render_parts: frames [first, first + samples.size() / 2)
// of interleaved stereo.
struct PartStretch {
  std::size_t part = 0;
  std::size_t first = 0;
  std::size_t own_frames = 0;  // frames of render() of the part alone
  std::span<float> samples;
};

// Scores rendered one by one and mixed (OscRenderer::render_parts).
struct PartsMix {
  std::span<const korin_core::Score> parts;
  // Per part (or none: 0), frames its stretches reach even past its own render.
  std::span<const std::uint64_t> reach;
  // Called on every stretch of every part; it may change the samples. It runs on any thread,
  // with stretches in any order, and again on one it saw when a part turns out to clip, so it
  // must depend on its argument only.
  std::function<void(const PartStretch&)> shape;
  // The mix's master effects; the parts' own are not applied.
  float seconds_per_beat = 0.5f;
  std::optional<korin_core::DelayParams> delay;
  std::optional<korin_core::ReverbParams> reverb;
};

// Two oscillators per note through an ADSR envelope, per-track instruments with a two-stage
// low-pass, pan and volume with their automation lanes, then the master effects.
struct OscRenderer {
  std::uint32_t sample_rate = 44100;
  // Envelope and waveform of tracks without an instrument; `release` also sets every render's
  // tail.
  float attack = 0.01f;
  float decay = 0.05f;
  float sustain = 0.7f;
  float release = 0.1f;
  korin_core::Wave wave = korin_core::Wave::Sine;

  // ceil((score beats · seconds per beat + release + 0.05) · rate) stereo frames (at most two
  // hours), every audible track mixed in, master delay then reverb, scaled to peak 1 only when
  // it would clip.
  audio::AudioBuffer render(const korin_core::Score& score) const;
  // The frames render() of the score gives, without rendering it.
  std::size_t frames(const korin_core::Score& score) const;

  // Each part's notes exactly as render() of it alone gives them (scaled alone when they clip,
  // without its master effects), lengthened with silence to its reach, then shaped; added in
  // part order, the first part's samples being the mix's first, the mix as long as its longest
  // part; then the mix's master delay and reverb, and the scaling of the mix when it clips. Only
  // the mix is held whole, never a part.
  audio::AudioBuffer render_parts(const PartsMix& mix) const;

  // Adds one note into interleaved stereo samples; never clears or normalises.
  static void mix_note_stereo(std::uint32_t sample_rate, const korin_core::ScoreNote& note,
                              std::span<float> samples, const NoteMix& mix);
};

static_assert(Renderer<OscRenderer>);

}  // namespace korin_synth::renderer
