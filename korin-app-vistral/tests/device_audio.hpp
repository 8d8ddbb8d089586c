// What the fake host's device plays when a test pulls its buffers itself, and how that compares
// with the buffer the player was handed.
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <span>
#include <vector>

#include "test_platform.hpp"

namespace korin_test {

// Runs the device's callback over `frames` stereo frames, in blocks as a device would.
inline std::vector<float> pull_device(const TestPlatform& platform, std::uint64_t frames) {
  std::vector<float> out;
  plat::audio_io::FakeStream d = *platform.host->output_stream();
  for (std::uint64_t left = frames; left > 0;) {
    const std::uint64_t block = std::min<std::uint64_t>(left, 4800);
    const std::vector<float> got = *d.pull<float>(static_cast<std::size_t>(2 * block));
    out.insert(out.end(), got.begin(), got.end());
    left -= block;
  }
  return out;
}

// The device plays a buffer's samples unchanged below its soft-clip knee (0.9); most must be.
inline testing::AssertionResult passes_through(const std::vector<float>& played,
                                               std::span<const float> buffer) {
  if (played.size() > buffer.size()) return testing::AssertionFailure() << "played too much";
  std::size_t compared = 0;
  for (std::size_t i = 0; i < played.size(); ++i) {
    if (std::abs(buffer[i]) > 0.9f) continue;
    if (played[i] != buffer[i])
      return testing::AssertionFailure()
             << "sample " << i << ": played " << played[i] << ", buffer " << buffer[i];
    ++compared;
  }
  if (compared < played.size() / 2) return testing::AssertionFailure() << "mostly clipped";
  return testing::AssertionSuccess();
}

}  // namespace korin_test
