// Test signals built in f32, and the committed real-audio fixtures.
#pragma once

#include <cmath>
#include <cstdint>
#include <cstring>
#include <fstream>
#include <initializer_list>
#include <iterator>
#include <numbers>
#include <string>
#include <vector>

#include "korin_core/audio_clip.hpp"

namespace escucha_test {

// amplitude × sin(2π f i ÷ rate), summed over the frequencies.
inline std::vector<float> tones(std::initializer_list<float> freqs, float amplitude,
                                std::uint32_t rate, std::size_t n) {
  std::vector<float> out(n, 0.f);
  for (float f : freqs)
    for (std::size_t i = 0; i < n; ++i)
      out[i] += amplitude * std::sin(2.f * std::numbers::pi_v<float> * f * static_cast<float>(i) /
                                     static_cast<float>(rate));
  return out;
}

inline std::vector<float> sine(float f, float amplitude, std::uint32_t rate, std::size_t n) {
  return tones({f}, amplitude, rate, n);
}

// MIDI note → Hz.
inline float hz(int midi) {
  return 440.f * std::exp2(static_cast<float>(midi - 69) / 12.f);
}

inline korin_core::AudioClip clip(std::vector<float> samples, std::uint32_t rate) {
  korin_core::AudioClip c;
  c.sample_rate = rate;
  c.samples = korin_core::Samples(std::move(samples));
  return c;
}

// A committed fixture: raw little-endian f32, mono, 16000 Hz.
inline constexpr std::uint32_t kFixtureRate = 16000;

inline std::vector<float> read_f32(const std::string& name) {
  std::ifstream in(std::string(KORIN_FIXTURES_DIR) + "/korin-escucha/" + name, std::ios::binary);
  const std::vector<char> bytes((std::istreambuf_iterator<char>(in)), {});
  std::vector<float> out(bytes.size() / sizeof(float));
  std::memcpy(out.data(), bytes.data(), out.size() * sizeof(float));
  return out;
}

// The steps a lane sets, in order.
using Steps = std::vector<std::size_t>;
inline Steps on(const std::vector<bool>& lane) {
  Steps out;
  for (std::size_t i = 0; i < lane.size(); ++i)
    if (lane[i]) out.push_back(i);
  return out;
}

}  // namespace escucha_test
