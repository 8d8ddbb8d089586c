// The device callbacks neither allocate nor free. This executable replaces the global operator
// new; the fake device runs each callback on the test's thread, inside a counting scope that
// sees only the callback's own calls.
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "korin_playback/player.hpp"
#include "korin_playback/recorder.hpp"
#include "support.hpp"
#include "support/counting_new.hpp"

namespace korin_playback {
namespace {

using namespace korin_playback::testing;
using plat::audio_io::Device;
using plat::audio_io::Host;

using Counts = std::shared_ptr<korin_test::Allocations>;

// Measures each run of a device callback and adds it to the counts. Only the inner call lies in
// the counted scope; wrapping the callback and adding up the sums stay outside it.
template <class Data>
std::function<void(Data)> counting_callback(std::function<void(Data)> callback, Counts counts) {
  return [callback = std::move(callback), counts = std::move(counts)](Data data) {
    const korin_test::Allocations c = korin_test::count_allocations([&] { callback(data); });
    counts->news += c.news;
    counts->deletes += c.deletes;
  };
}

// The inner device, with its data callbacks counted.
class CountingDevice final : public Device {
 public:
  CountingDevice(std::unique_ptr<Device> inner, Counts counts)
      : inner_(std::move(inner)), counts_(std::move(counts)) {}

  std::string name() const override { return inner_->name(); }
  std::expected<StreamConfig, plat::audio_io::Error> default_output_config() const override {
    return inner_->default_output_config();
  }
  std::expected<StreamConfig, plat::audio_io::Error> default_input_config() const override {
    return inner_->default_input_config();
  }
  std::expected<std::unique_ptr<plat::audio_io::Stream>, plat::audio_io::Error> build_output_stream(
      const StreamConfig& config, plat::audio_io::OutputCallback data,
      plat::audio_io::ErrorCallback error) override {
    // Only the data callback is measured; the error callback passes through unwrapped, since its
    // reporting may format text and allocate.
    return inner_->build_output_stream(config, counting_callback(std::move(data), counts_),
                                       std::move(error));
  }
  std::expected<std::unique_ptr<plat::audio_io::Stream>, plat::audio_io::Error> build_input_stream(
      const StreamConfig& config, plat::audio_io::InputCallback data,
      plat::audio_io::ErrorCallback error) override {
    return inner_->build_input_stream(config, counting_callback(std::move(data), counts_),
                                      std::move(error));
  }

 private:
  std::unique_ptr<Device> inner_;
  Counts counts_;
};

// A fake host whose callbacks are counted in `in_callbacks`.
struct CountingHost final : Host {
  explicit CountingHost(FakeHost fake) : fake(std::move(fake)) {}

  std::string name() const override { return fake.name(); }
  std::unique_ptr<Device> default_output_device() override {
    return std::make_unique<CountingDevice>(fake.default_output_device(), in_callbacks);
  }
  std::unique_ptr<Device> default_input_device() override {
    return std::make_unique<CountingDevice>(fake.default_input_device(), in_callbacks);
  }

  FakeHost fake;
  // Shared rather than held by value: a wrapped callback lives on in the stream after open or
  // start has dropped the CountingDevice that made it.
  Counts in_callbacks = std::make_shared<korin_test::Allocations>();
};

// Each step sends its commands, lets the callback run, then counts what a bare poll frees. That
// order shows where memory goes: the callback must leave the totals at zero, while is_playing,
// which sends nothing, releases what the step let go of.
TEST(AudioThreadMemory, ThePlayerCallbackLeavesFreeingToTheNextCall) {
  struct Step {
    const char* name;
    std::function<void(Player&)> send;
    std::size_t frames;  // pulled afterwards, on a stereo device
    bool lets_go;        // of a buffer, which the next call frees
  };
  const std::vector<Step> steps = {
      {"play", [](Player& p) { p.play(ramp(100)); }, 16, false},
      {"nine voices: the oldest goes",
       [](Player& p) {
         // Nine mixes fit the queue of 16 and are taken in one pull, where the ninth finds eight
         // voices and pushes out the first. The 40-frame voices play 16 frames here and pass their
         // end in the next step, at 16 + 32 = 48.
         for (int k = 0; k < 9; ++k)
           p.mix(mono(std::vector<float>(40, 0.01f)));
       },
       16, true},
      {"the voices end", [](Player&) {}, 32, true},
      {"a loop replaces the main buffer and wraps", [](Player& p) { p.play_loop(ramp(8), 2, 5); },
       16, true},
      {"stop", [](Player& p) { p.stop(); }, 4, true},
      {"the main buffer ends", [](Player& p) { p.play(ramp(4)); }, 8, true},
  };
  CountingHost host(output_host(2));
  Player player = *Player::open(host);
  FakeStream device = *host.fake.output_stream();
  for (const Step& step : steps) {
    SCOPED_TRACE(step.name);
    step.send(player);
    ASSERT_TRUE(device.pull<float>(2 * step.frames));
    // Totals run on from step to step, so one stray allocation fails this step and every later
    // one.
    EXPECT_EQ(host.in_callbacks->news, 0u);
    EXPECT_EQ(host.in_callbacks->deletes, 0u);
    const auto next_call = korin_test::count_allocations([&] { (void)player.is_playing(); });
    EXPECT_EQ(next_call.deletes > 0, step.lets_go);
  }
  EXPECT_FALSE(player.is_playing());
}

TEST(AudioThreadMemory, ALongTakeGrowsWithoutTheCallbackCopyingIt) {
  struct Case {
    const char* name;
    bool polled;  // level read every 40 ms of audio, as the application's refresh does
    bool callback_allocates;
  };
  const std::vector<Case> cases = {
      {"polled", true, false},
      {"never polled: the callback makes its own room and loses nothing", false, true},
  };
  // Ten seconds at 48 kHz, in blocks that straddle the ends of the take's chunks.
  constexpr std::size_t kBlock = 1000;
  // The 480,000 samples fill seven chunks of 65,536 and part of an eighth. start provides four, or
  // 262,144 samples, so an unpolled callback has to allocate the other four.
  constexpr std::size_t kBlocks = 480;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    CountingHost host(input_host(1));
    recorder::Recorder rec = *recorder::Recorder::start(host);
    FakeStream device = *host.fake.input_stream();
    std::vector<float> block(kBlock);
    for (std::size_t b = 0; b < kBlocks; ++b) {
      // Each sample holds its own index, so a lost, repeated or misplaced one shows up. The
      // largest, 479,999, is below 2^24 and therefore exact in a float.
      for (std::size_t i = 0; i < kBlock; ++i)
        block[i] = static_cast<float>(b * kBlock + i);
      ASSERT_TRUE(device.push(std::span<const float>(block)));
      // Refills the spares every 2,000 samples, far more often than the 65,536 it takes to use one
      // up.
      if (c.polled && b % 2 == 1) (void)rec.level();
    }
    EXPECT_EQ(host.in_callbacks->news > 0, c.callback_allocates);
    // Holds for the unpolled case too: growing only adds chunks, and the list's room was reserved
    // at start.
    EXPECT_EQ(host.in_callbacks->deletes, 0u);
    // Joining the chunks allocates, but on the caller's side, outside the counted callbacks.
    const std::vector<float> take = std::move(rec).finish().first;
    ASSERT_EQ(take.size(), kBlock * kBlocks);
    for (std::size_t i = 0; i < take.size(); ++i)
      ASSERT_EQ(take[i], static_cast<float>(i)) << "sample " << i;
  }
}

}  // namespace
}  // namespace korin_playback
