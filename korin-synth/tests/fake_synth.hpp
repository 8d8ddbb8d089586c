// A synthesizer that records what it is sent and at which frame, for the SoundFont renderers'
// schedule; and the Debian SoundFont the tests play through the real one.
#pragma once

#include <cstdint>
#include <cstdlib>
#include <ostream>
#include <span>
#include <string>
#include <vector>

#include "korin_synth/soundfont.hpp"

namespace korin_synth::test_support {

inline constexpr const char* kTimGM6mb = "/usr/share/sounds/sf2/TimGM6mb.sf2";

// Loaded once for the whole test program.
inline const soundfont::SoundFont& timgm6mb() {
  static const soundfont::SoundFont sf = [] {
    auto loaded = soundfont::SoundFont::from_path(kTimGM6mb);
    if (!loaded) std::abort();  // scripts/deps installs timgm6mb-soundfont
    return *loaded;
  }();
  return sf;
}

struct Call {
  enum Kind { Program, Control, On, Off };
  std::uint64_t frame;
  Kind kind;
  std::uint8_t channel;
  std::uint8_t a;      // program, controller or key
  std::uint8_t b = 0;  // controller value or velocity
  bool operator==(const Call&) const = default;
};

inline std::ostream& operator<<(std::ostream& out, const Call& c) {
  static const char* const names[] = {"program", "cc", "on", "off"};
  return out << "@" << c.frame << " " << names[c.kind] << " ch" << int{c.channel} << " " << int{c.a}
             << " " << int{c.b};
}

class RecordingSynth final : public soundfont::Synth {
 public:
  std::vector<Call> calls;
  std::uint64_t frame = 0;
  std::vector<std::size_t> runs;  // frames of each render call
  float level = 0.25f;            // what every rendered sample holds

  void program_change(std::uint8_t ch, std::uint8_t program) override {
    calls.push_back({frame, Call::Program, ch, program});
  }
  void control_change(std::uint8_t ch, std::uint8_t controller, std::uint8_t value) override {
    calls.push_back({frame, Call::Control, ch, controller, value});
  }
  void note_on(std::uint8_t ch, std::uint8_t key, std::uint8_t velocity) override {
    calls.push_back({frame, Call::On, ch, key, velocity});
  }
  void note_off(std::uint8_t ch, std::uint8_t key) override {
    calls.push_back({frame, Call::Off, ch, key});
  }
  void render(std::span<float> stereo) override {
    for (float& s : stereo)
      s = level;
    frame += stereo.size() / 2;
    runs.push_back(stereo.size() / 2);
  }
};

}  // namespace korin_synth::test_support
