// The master delay and reverb as a chain that takes one channel and a stretch of frames at a
// time, so a render can run them on the stretches it has finished while it mixes the next ones.
// Each channel goes through its own delay line and filters, stretch after stretch in frame
// order, with exactly the arithmetic of one pass over the whole buffer.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <vector>

#include "korin_core/score.hpp"
#include "korin_synth/effects.hpp"

namespace korin_synth::effects {

class MasterChain {
 public:
  // For a buffer of `frames` frames of `channels` channels at `sample_rate`; either effect may be
  // absent.
  MasterChain(std::uint32_t sample_rate, std::size_t channels, std::size_t frames,
              float seconds_per_beat, const std::optional<korin_core::DelayParams>& delay,
              const std::optional<korin_core::ReverbParams>& reverb);

  // Frames [first, first + count) of channel k of the interleaved samples: the delay, then the
  // reverb. Calls for one channel must come in frame order; channels may run at the same time.
  void run(float* samples, std::size_t first, std::size_t count, std::size_t k);

  bool empty() const { return !delay_ && !reverb_; }

 private:
  struct Delay {
    std::size_t length = 0;
    float mix = 0.f, feedback = 0.f;
  };
  struct Reverb {
    float mix = 0.f;
  };
  struct Channel {
    std::vector<float> line;  // delay
    std::size_t position = 0;
    std::array<CombFilter, 4> combs;
    std::array<AllPass, 2> all_passes;
  };

  std::size_t channels_;
  std::optional<Delay> delay_;
  std::optional<Reverb> reverb_;
  std::vector<Channel> state_;
};

}  // namespace korin_synth::effects
