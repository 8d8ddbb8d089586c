// SoundFont 2 playback: the shared SoundFont, the synthesizer interface the renderers drive
// (FluidSynth, or a test double), and the single-program renderer.
#pragma once

#include <cstddef>
#include <cstdint>
#include <expected>
#include <filesystem>
#include <iosfwd>
#include <memory>
#include <span>
#include <string>
#include <system_error>
#include <utility>
#include <variant>
#include <vector>

#include "korin_core/score.hpp"
#include "korin_synth/audio.hpp"
#include "korin_synth/renderer.hpp"

namespace korin_synth::soundfont {

// Why a SoundFont could not be loaded.
struct LoadError {
  // Opening or reading the file failed.
  struct Io {
    std::error_code code;
    bool operator==(const Io&) const = default;
  };
  // The synthesizer refused the file; `message` is the first error it reported.
  struct Invalid {
    std::string message;
    bool operator==(const Invalid&) const = default;
  };
  std::variant<Io, Invalid> kind;
  bool operator==(const LoadError&) const = default;
};

// "no se pudo abrir el SoundFont: {I/O error}" or "SoundFont inválido: {synthesizer error}".
std::string to_string(const LoadError& error);

// A SoundFont file read once into immutable bytes; copies share them.
class SoundFont {
 public:
  // Reads the file and checks that the synthesizer accepts it. Nothing reaches standard error.
  static std::expected<SoundFont, LoadError> from_path(const std::filesystem::path& path);

  std::span<const std::byte> bytes() const { return *bytes_; }
  // Where every synthesizer created for this SoundFont reads it from.
  const std::shared_ptr<const std::vector<std::byte>>& shared_bytes() const { return bytes_; }

 private:
  explicit SoundFont(std::shared_ptr<const std::vector<std::byte>> bytes)
      : bytes_(std::move(bytes)) {}
  std::shared_ptr<const std::vector<std::byte>> bytes_;
};

// What the renderers send to a synthesizer and take from it.
class Synth {
 public:
  virtual ~Synth() = default;
  virtual void program_change(std::uint8_t channel, std::uint8_t program) = 0;
  virtual void control_change(std::uint8_t channel, std::uint8_t controller,
                              std::uint8_t value) = 0;
  virtual void note_on(std::uint8_t channel, std::uint8_t key, std::uint8_t velocity) = 0;
  virtual void note_off(std::uint8_t channel, std::uint8_t key) = 0;
  // Renders the next stereo.size() / 2 frames into `stereo`, left and right interleaved.
  virtual void render(std::span<float> stereo) = 0;
};

enum class SynthError : std::uint8_t {
  RateOutOfRange,  // FluidSynth takes 8000–96000 Hz
  Failed,          // the synthesizer could not be built or refused the SoundFont
};

// A fresh FluidSynth at `sample_rate` with the SoundFont loaded: block size 64, polyphony 64,
// minimum note length 0, reverb and chorus on, gain at FluidSynth's default. Creation and
// loading are serialized process-wide; nothing reaches standard error.
std::expected<std::unique_ptr<Synth>, SynthError> make_fluid_synth(const SoundFont& soundfont,
                                                                   std::uint32_t sample_rate);

// Every note of every track with one program on channel 0; mute, solo, volume, pan and
// automation are ignored. Not used by the application.
struct SoundFontRenderer {
  struct NoteOn {
    std::uint8_t key = 0;
    std::uint8_t velocity = 0;
    bool operator==(const NoteOn&) const = default;
  };
  struct NoteOff {
    std::uint8_t key = 0;
    bool operator==(const NoteOff&) const = default;
  };
  using Event = std::variant<NoteOn, NoteOff>;
  using Schedule = std::vector<std::pair<std::uint64_t, Event>>;

  SoundFont soundfont;
  std::uint32_t sample_rate = 44100;
  float tail_seconds = 2.f;  // rendered after the last event
  std::uint8_t program = 0;

  // The events by frame: each note on at its start frame, off at max(end, start + 1).
  Schedule schedule(const korin_core::Score& score) const;

  // A fresh synthesizer plays the schedule: last event frame + ceil(rate · tail) stereo frames
  // (at most two hours), then the master effects, scaled to peak 1 only when it clips. A rate
  // FluidSynth refuses gives silence of that length and one diagnostic line.
  audio::AudioBuffer render(const korin_core::Score& score) const;

  // The same with a synthesizer the caller made, at this renderer's rate.
  audio::AudioBuffer render_with(Synth& synth, const korin_core::Score& score) const;
};

// Names the record and its settings, never the SoundFont.
std::ostream& operator<<(std::ostream& out, const SoundFontRenderer& renderer);

static_assert(renderer::Renderer<SoundFontRenderer>);

}  // namespace korin_synth::soundfont
