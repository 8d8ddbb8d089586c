// SDL's dummy driver (the test environment sets SDL_AUDIODRIVER=dummy): no sound card, but a
// real device thread calling back in real time.
#include <SDL.h>
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cstdlib>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "plat/audio_io.hpp"

namespace plat::audio_io {
namespace {

using namespace std::chrono_literals;

// getenv returns null for an unset variable, so the pointer is tested before a string is made from
// it.
bool dummy() {
  const char* driver = std::getenv("SDL_AUDIODRIVER");
  return driver && std::string(driver) == "dummy";
}

// Polls every 5 ms and gives up after 10 s, so a loaded machine gets time while a quick one moves
// on at once. The condition is tested before the clock, so one that already holds succeeds without
// sleeping.
template <class F>
bool wait_for(F done) {
  const auto deadline = std::chrono::steady_clock::now() + 10s;
  while (!done()) {
    if (std::chrono::steady_clock::now() > deadline) return false;
    std::this_thread::sleep_for(5ms);
  }
  return true;
}

TEST(SdlHost, DummyDriverGivesTheFallbackConfigurations) {
  if (!dummy()) GTEST_SKIP() << "needs SDL_AUDIODRIVER=dummy";
  auto host = default_host();
  EXPECT_EQ(host->name(), "dummy");
  auto out = host->default_output_device();
  auto in = host->default_input_device();
  ASSERT_TRUE(out);
  ASSERT_TRUE(in);
  EXPECT_EQ(out->default_output_config(), (StreamConfig{2, 48000, SampleFormat::F32}));
  EXPECT_EQ(in->default_input_config(), (StreamConfig{1, 48000, SampleFormat::F32}));
  // An output device has no input configuration to give, so the query must return an error.
  EXPECT_FALSE(out->default_input_config());
  auto refused = out->build_output_stream({2, 48000, SampleFormat::U8}, [](OutputData) {}, {});
  ASSERT_FALSE(refused);
  EXPECT_EQ(refused.error().text, "formato U8 no soportado");
}

TEST(SdlHost, OutputAndInputStreamsRunOnTheDeviceThread) {
  if (!dummy()) GTEST_SKIP() << "needs SDL_AUDIODRIVER=dummy";
  auto host = default_host();
  // Atomic because the callbacks write them off the test thread. They are declared before the
  // streams, and locals die in reverse order, so they outlive the callbacks that refer to them.
  std::atomic<int> out_calls = 0;
  std::atomic<int> in_samples = 0;
  std::atomic<bool> in_silent = true;
  auto out = *host->default_output_device()->build_output_stream(
      {2, 48000, SampleFormat::I16},
      [&](OutputData data) {
        EXPECT_TRUE(std::holds_alternative<std::span<std::int16_t>>(data));
        ++out_calls;
      },
      {});
  auto in = *host->default_input_device()->build_input_stream(
      {1, 48000, SampleFormat::F32},
      [&](InputData data) {
        for (float x : std::get<std::span<const float>>(data)) {
          if (x != 0.f) in_silent = false;
          ++in_samples;
        }
      },
      {});
  // At 48 kHz, 50 ms is 2400 frames, time enough for a stream that started by itself to be
  // noticed.
  std::this_thread::sleep_for(50ms);
  EXPECT_EQ(out_calls, 0) << "no callback before play";
  ASSERT_TRUE(out->play());
  ASSERT_TRUE(in->play());
  EXPECT_TRUE(wait_for([&] { return out_calls >= 2 && in_samples > 0; }));
  out.reset();
  // Read only after reset() has returned; from then on the count must stand still, and the next
  // 100 ms would expose a late call.
  const int after = out_calls;
  std::this_thread::sleep_for(100ms);
  EXPECT_EQ(out_calls, after) << "no callback once the stream is dropped";
  EXPECT_TRUE(in_silent);
}

TEST(SdlHost, RemovedDeviceReachesOnlyItsOwnStreamsErrorCallback) {
  if (!dummy()) GTEST_SKIP() << "needs SDL_AUDIODRIVER=dummy";
  auto host = default_host();
  std::mutex mutex;
  std::vector<std::string> out_errors;
  std::vector<std::string> in_errors;
  // The inner lambda may capture `to` by reference because that names the caller's vector, which
  // outlives the call to record().
  auto record = [&](std::vector<std::string>& to) {
    return [&](std::string_view text) {
      std::lock_guard lock(mutex);
      to.emplace_back(text);
    };
  };
  auto out = *host->default_output_device()->build_output_stream(
      {2, 48000, SampleFormat::F32}, [](OutputData) {}, record(out_errors));
  auto in = *host->default_input_device()->build_input_stream(
      {1, 48000, SampleFormat::F32}, [](InputData) {}, record(in_errors));
  // The ids SDL handed out are its own; announce the removal of every small output id.
  for (Uint32 id = 1; id <= 16; ++id) {
    // The zero in iscapture marks an output device, so the input stream must stay quiet even if
    // its own id is among the sixteen.
    SDL_Event event{};
    event.type = SDL_AUDIODEVICEREMOVED;
    event.adevice.which = id;
    event.adevice.iscapture = 0;
    SDL_PushEvent(&event);
  }
  // There is no wait, so the error must have been delivered by the time SDL_PushEvent returned.
  // One entry is expected, not sixteen, as only one id belongs to the output stream.
  std::lock_guard lock(mutex);
  EXPECT_EQ(out_errors, std::vector<std::string>{std::string(kDeviceRemoved)});
  EXPECT_TRUE(in_errors.empty());
}

TEST(SdlHost, NoDriverMeansNoDeviceAtOnce) {
  // Only this process's environment; SDL reads it when its audio starts.
  const char* before = std::getenv("SDL_AUDIODRIVER");
  // Copied because the setenv below may invalidate the pointer that getenv returned.
  const std::string saved = before ? before : "";
  setenv("SDL_AUDIODRIVER", "korin-sin-driver", 1);
  auto host = default_host();
  EXPECT_EQ(host->default_output_device(), nullptr);
  EXPECT_EQ(host->default_input_device(), nullptr);
  EXPECT_EQ(host->name(), "");
  // The host goes while the unknown driver name is still set, so it does not live on into the
  // restored environment.
  host.reset();
  if (before) {
    setenv("SDL_AUDIODRIVER", saved.c_str(), 1);
  } else {
    unsetenv("SDL_AUDIODRIVER");
  }
}

}  // namespace
}  // namespace plat::audio_io
