// The real device layer on SDL's dummy driver (set by the test environment): a device thread
// that calls back in real time, and no sound card.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <string>
#include <thread>

#include "korin_playback/player.hpp"
#include "korin_playback/recorder.hpp"

namespace korin_playback {
namespace {

using namespace std::chrono_literals;

// The tests that need the dummy driver skip themselves without it, as another driver could open
// real hardware. getenv gives null for an unset variable, so that is tested before the string is
// built.
bool dummy() {
  const char* driver = std::getenv("SDL_AUDIODRIVER");
  return driver && std::string(driver) == "dummy";
}

// Generous: the dummy driver calls back every device buffer (about 85 ms at 48000 Hz).
template <class F>
bool wait_for(F done) {
  // A steady clock keeps the limit right if the system time is changed.
  const auto deadline = std::chrono::steady_clock::now() + 10s;
  while (!done()) {
    // Reports the timeout to the caller instead of failing here, so that each test can add its own
    // message.
    if (std::chrono::steady_clock::now() > deadline) return false;
    std::this_thread::sleep_for(5ms);
  }
  return true;
}

TEST(DummyDriver, PlayerPlaysAFifthOfASecondAndStops) {
  if (!dummy()) GTEST_SKIP() << "needs SDL_AUDIODRIVER=dummy";
  auto opened = Player::open();
  ASSERT_TRUE(opened) << to_string(opened.error());
  Player player = std::move(*opened);
  EXPECT_EQ(player.sample_rate(), 48000u);
  EXPECT_EQ(player.channels(), 2);
  // 9600 frames at 48000 Hz last 0.2 s.
  AudioBuffer tone = AudioBuffer::silence_with_channels(48000, 9600, 2);
  for (std::size_t i = 0; i < tone.samples.size(); ++i)
    tone.samples[i] = i % 2 ? 0.1f : -0.1f;
  player.play(std::move(tone));
  EXPECT_TRUE(player.is_playing());
  EXPECT_TRUE(wait_for([&] { return !player.is_playing(); })) << "the buffer never ended";
  EXPECT_EQ(player.position_frames(), 0u);
  // A loop keeps the position moving, whereas a short buffer played once could end and return to 0
  // between two polls.
  player.play_loop(AudioBuffer::silence(48000, 4800), 0, 4800);
  EXPECT_TRUE(wait_for([&] { return player.position_frames() > 0; }));
  player.stop();
  EXPECT_FALSE(player.is_playing());
  EXPECT_FALSE(player.roto());
}

TEST(DummyDriver, RecorderRecordsASilentTakeAtTheDeviceRate) {
  if (!dummy()) GTEST_SKIP() << "needs SDL_AUDIODRIVER=dummy";
  auto started = recorder::Recorder::start();
  ASSERT_TRUE(started) << to_string(started.error());
  recorder::Recorder rec = std::move(*started);
  EXPECT_EQ(rec.channels(), 1);
  // Without this wait finish could run before the first block arrived and return an empty take.
  EXPECT_TRUE(wait_for([&] { return rec.captured() > 0; }));
  EXPECT_EQ(rec.level(), 0.f);
  auto [samples, rate] = std::move(rec).finish();
  EXPECT_EQ(rate, 48000u);
  ASSERT_FALSE(samples.empty());
  // The length depends on timing, so the expected silence is built to match it.
  EXPECT_EQ(samples, std::vector<float>(samples.size(), 0.f));
}

TEST(DummyDriver, NoDriverIsNoDeviceAtOnce) {
  const char* before = std::getenv("SDL_AUDIODRIVER");
  // Copied because setenv may invalidate the pointer from getenv; after this, before only tells
  // whether the variable was set.
  const std::string saved = before ? before : "";
  setenv("SDL_AUDIODRIVER", "korin-sin-driver", 1);
  auto player = Player::open();
  auto rec = recorder::Recorder::start();
  // Restored ahead of the assertions: a failed ASSERT leaves the test at once and would pass the
  // unknown driver on to later tests.
  if (before) {
    setenv("SDL_AUDIODRIVER", saved.c_str(), 1);
  } else {
    unsetenv("SDL_AUDIODRIVER");
  }
  ASSERT_FALSE(player);
  EXPECT_EQ(to_string(player.error()), "no hay dispositivo de audio de salida");
  ASSERT_FALSE(rec);
  EXPECT_EQ(to_string(rec.error()), "no hay dispositivo de captura (micrófono)");
}

}  // namespace
}  // namespace korin_playback
