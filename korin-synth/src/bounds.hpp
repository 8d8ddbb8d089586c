// The two-hour bound shared by every render.
#pragma once

#include <cstdint>

#include "korin_synth/audio.hpp"
#include "plat/sys/diag.hpp"

namespace korin_synth::detail {

// min(frames, two hours at the rate); a cut render says so once on the diagnostic stream.
inline std::uint64_t cap_render_frames(std::uint64_t frames, std::uint32_t sample_rate) {
  const std::uint64_t cap = audio::max_frames(sample_rate);
  if (frames <= cap) return frames;
  plat::sys::write_line(plat::sys::Stream::Err, "korin-playback · render recortado a 2 h");
  return cap;
}

}  // namespace korin_synth::detail
