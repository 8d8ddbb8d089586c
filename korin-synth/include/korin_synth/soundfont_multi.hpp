// The application's SoundFont renderer: each track on its own MIDI channel with its own General
// MIDI program, following mute, solo, volume, pan and their automation.
#pragma once

#include <cstddef>
#include <cstdint>
#include <expected>
#include <filesystem>
#include <iosfwd>
#include <utility>
#include <variant>
#include <vector>

#include "korin_core/score.hpp"
#include "korin_synth/audio.hpp"
#include "korin_synth/renderer.hpp"
#include "korin_synth/soundfont.hpp"

namespace korin_synth::soundfont_multi {

struct MultiProgramRenderer {
  struct NoteOn {
    std::uint8_t channel = 0;
    std::uint8_t key = 0;
    std::uint8_t velocity = 0;
    bool operator==(const NoteOn&) const = default;
  };
  struct NoteOff {
    std::uint8_t channel = 0;
    std::uint8_t key = 0;
    bool operator==(const NoteOff&) const = default;
  };
  struct ControlChange {
    std::uint8_t channel = 0;
    std::uint8_t controller = 0;
    std::uint8_t value = 0;
    bool operator==(const ControlChange&) const = default;
  };
  using Event = std::variant<NoteOn, NoteOff, ControlChange>;
  using Schedule = std::vector<std::pair<std::uint64_t, Event>>;

  std::vector<std::uint8_t> track_programs;  // General MIDI program of track i
  soundfont::SoundFont soundfont;            // shared by every copy
  std::uint32_t sample_rate = 44100;
  float tail_seconds = 2.f;          // rendered after the last event
  std::uint8_t default_program = 0;  // tracks beyond track_programs

  // Reads and checks the SoundFont; no track programs, 44100 Hz, a 2 s tail, program 0.
  static std::expected<MultiProgramRenderer, soundfont::LoadError> from_path(
      const std::filesystem::path& path);

  // A copy whose track `index` plays `program`; the list first grows to index + 1 entries,
  // new ones holding default_program.
  MultiProgramRenderer with_track_program(std::size_t index, std::uint8_t program) const;

  // Channel of track i: i mod 15, skipping channel 9 (General MIDI percussion), so track 15
  // shares channel 0 with track 0.
  static std::uint8_t channel_of(std::size_t track);

  // The note events by frame: for every audible track's note, its volume and pan lanes (when
  // they hold points) one frame before the note, the note on at its start frame, the note off
  // at max(end, start + 1).
  Schedule schedule(const korin_core::Score& score) const;

  // A fresh synthesizer gets, for every track in order, its program, volume (0 when not
  // audible) and pan, then plays the schedule: last event frame + ceil(rate · tail) stereo
  // frames (at most two hours), the master effects, scaled to peak 1 only when it clips. A rate
  // FluidSynth refuses gives silence of that length and one diagnostic line.
  audio::AudioBuffer render(const korin_core::Score& score) const;

  // The same with a synthesizer the caller made, at this renderer's rate.
  audio::AudioBuffer render_with(soundfont::Synth& synth, const korin_core::Score& score) const;
};

// Names the record and its settings, never the SoundFont.
std::ostream& operator<<(std::ostream& out, const MultiProgramRenderer& renderer);

static_assert(renderer::Renderer<MultiProgramRenderer>);

}  // namespace korin_synth::soundfont_multi
