// A player or recorder on a fake device, and buffers built for the mixing cases.
#pragma once

#include <gtest/gtest.h>

#include <vector>

#include "korin_synth/audio.hpp"
#include "plat/audio_io/fake.hpp"

namespace korin_playback::testing {

using plat::audio_io::FakeDeviceSetup;
using plat::audio_io::FakeHost;
using plat::audio_io::FakeStream;
using plat::audio_io::SampleFormat;
using plat::audio_io::StreamConfig;

inline FakeHost output_host(std::uint16_t channels, SampleFormat format = SampleFormat::F32) {
  return FakeHost({.output = FakeDeviceSetup{.config = StreamConfig{channels, 48000, format}}});
}

inline FakeHost input_host(std::uint16_t channels, SampleFormat format = SampleFormat::F32) {
  return FakeHost({.input = FakeDeviceSetup{.config = StreamConfig{channels, 48000, format}}});
}

inline korin_synth::audio::AudioBuffer mono(std::vector<float> samples) {
  return {std::move(samples), 48000, 1};
}

inline korin_synth::audio::AudioBuffer stereo(std::vector<float> samples) {
  return {std::move(samples), 48000, 2};
}

// Mono frames 0, 0.01, 0.02, …: each frame's index can be read back from a played value.
inline korin_synth::audio::AudioBuffer ramp(std::size_t frames) {
  std::vector<float> s(frames);
  for (std::size_t i = 0; i < frames; ++i)
    s[i] = 0.01f * static_cast<float>(i);
  return mono(std::move(s));
}

}  // namespace korin_playback::testing
