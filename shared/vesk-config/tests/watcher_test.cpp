// The configuration watcher in a temporary configuration directory, with the kernel's real
// notifications (and the poller where forced), and its drift timer under injected clocks.
#include "vesk_config/watcher.hpp"

#include <gtest/gtest.h>

#include <condition_variable>
#include <mutex>

#include "config_dir.hpp"

namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;
using Clock = std::chrono::steady_clock;
using vesk_config::ConfigWatcher;
using vesk_config::VeskConfig;

// Every callback, with the moment it came.
class Calls {
 public:
  ConfigWatcher::Callback callback() {
    return [this](VeskConfig c) {
      std::lock_guard lock(mutex_);
      calls_.push_back({Clock::now(), std::move(c)});
      arrived_.notify_all();
    };
  }
  // Waits until there are `count` calls, at most `limit`.
  bool wait_for(std::size_t count, std::chrono::milliseconds limit) {
    std::unique_lock lock(mutex_);
    return arrived_.wait_for(lock, limit, [&] { return calls_.size() >= count; });
  }
  std::size_t count() {
    std::lock_guard lock(mutex_);
    return calls_.size();
  }
  std::pair<Clock::time_point, VeskConfig> at(std::size_t i) {
    std::lock_guard lock(mutex_);
    return calls_.at(i);
  }

 private:
  std::mutex mutex_;
  std::condition_variable arrived_;
  std::vector<std::pair<Clock::time_point, VeskConfig>> calls_;
};

class Watcher : public vesk_config_test::ConfigDirTest {
 protected:
  // Written as a save writes it: a temporary, then a rename over the file.
  void save(const std::string& name, std::string_view text) const {
    put(name + ".tmp", text);
    fs::rename(dir_ / (name + ".tmp"), dir_ / name);
  }
  ConfigWatcher spawn(Calls& calls) const {
    auto w = ConfigWatcher::spawn(calls.callback(), platform_);
    EXPECT_TRUE(w) << to_string(w.error());
    return std::move(*w);
  }
};

constexpr const char* kNoDrift = R"({"theme_drift": false})";

TEST_F(Watcher, ASaveGivesOneCallbackAfterTheQuiet) {
  put("config.json", kNoDrift);
  Calls calls;
  ConfigWatcher w = spawn(calls);
  std::this_thread::sleep_for(100ms);
  EXPECT_EQ(calls.count(), 0u);  // none at start

  save("config.json", R"({"theme_drift": false, "lang": "en-US"})");
  const auto saved = Clock::now();
  ASSERT_TRUE(calls.wait_for(1, 1s));
  const auto [when, config] = calls.at(0);
  EXPECT_GE(when - saved, 150ms);
  EXPECT_LE(when - saved, 1s);
  EXPECT_EQ(config.lang, "en-US");
  EXPECT_FALSE(calls.wait_for(2, 500ms));
}

TEST_F(Watcher, WritesWithoutPausePostponeTheReload) {
  put("config.json", kNoDrift);
  Calls calls;
  ConfigWatcher w = spawn(calls);
  auto next = Clock::now();
  Clock::time_point last = next;
  Clock::duration longest_gap{};
  std::size_t during = 0;
  for (int i = 0; i < 10; ++i) {
    std::this_thread::sleep_until(next);
    during = calls.count();
    save("config.json", fmt::format(R"({{"theme_drift": false, "tenvo_opacidad": {}}})", i));
    // Between the ends of two saves: a slow save on a loaded disk widens the gap too.
    const auto now = Clock::now();
    if (i > 0) longest_gap = std::max(longest_gap, now - last);
    last = now;
    next += 100ms;
  }
  // A machine that stalled a writer past the quiet period has rightly reloaded in between.
  if (longest_gap < 180ms) {
    EXPECT_EQ(during, 0u);
  }
  ASSERT_TRUE(calls.wait_for(during + 1, 1s));
  const auto [when, config] = calls.at(during);
  EXPECT_GE(when - last, 150ms);
  EXPECT_EQ(config.tenvo_opacidad, 9);
  EXPECT_FALSE(calls.wait_for(during + 2, 500ms));
}

TEST_F(Watcher, CredentialsAndOtherFilesWakeNothing) {
  put("config.json", kNoDrift);
  Calls calls;
  ConfigWatcher w = spawn(calls);
  save("credenciales.json", R"({"ai": {"llm": {"api_key": "k"}}})");
  save("otro.json", "{}");
  put("config.json.tmp", "{}");       // a save's temporary, not yet renamed
  (void)VeskConfig::load(platform_);  // reading config.json is no change either
  EXPECT_FALSE(calls.wait_for(1, 600ms));
}

TEST_F(Watcher, DeletingTheContextReloadsWithoutItsOverrides) {
  put("config.json", kNoDrift);
  put("context.json", R"({"lang": "qu-PE"})");
  Calls calls;
  ConfigWatcher w = spawn(calls);
  fs::remove(dir_ / "context.json");
  ASSERT_TRUE(calls.wait_for(1, 1s));
  EXPECT_EQ(calls.at(0).second.lang, "es-PE");
}

TEST_F(Watcher, AMissingDirectoryIsCreatedAndWatched) {
  ASSERT_FALSE(fs::exists(dir_));
  Calls calls;
  ConfigWatcher w = spawn(calls);
  EXPECT_TRUE(fs::is_directory(dir_));
  put("config.json", R"({"theme_drift": false, "accent": "fabro"})");
  ASSERT_TRUE(calls.wait_for(1, 1s));
  EXPECT_EQ(calls.at(0).second.accent, "fabro");
}

TEST_F(Watcher, DroppingEndsAnUnlimitedWaitPromptly) {
  put("config.json", kNoDrift);
  Calls calls;
  std::optional<ConfigWatcher> w = spawn(calls);
  std::this_thread::sleep_for(50ms);  // the thread is waiting now
  const auto start = Clock::now();
  w.reset();
  EXPECT_LT(Clock::now() - start, 100ms);
}

TEST_F(Watcher, ADropFromInsideTheCallbackDoesNotWaitForItself) {
  put("config.json", kNoDrift);
  std::optional<ConfigWatcher> w;
  std::mutex m;
  std::condition_variable done;
  bool dropped = false;
  auto spawned = ConfigWatcher::spawn(
      [&](VeskConfig) {
        std::lock_guard lock(m);
        w.reset();
        dropped = true;
        done.notify_all();
      },
      platform_);
  ASSERT_TRUE(spawned);
  {
    std::lock_guard lock(m);
    w = std::move(*spawned);
  }
  save("config.json", kNoDrift);
  std::unique_lock lock(m);
  EXPECT_TRUE(done.wait_for(lock, 2s, [&] { return dropped; }));
}

TEST_F(Watcher, TheThreadCarriesItsName) {
  put("config.json", kNoDrift);
  Calls calls;
  ConfigWatcher w = spawn(calls);
  std::vector<std::string> names;
  for (const auto& task : fs::directory_iterator("/proc/self/task")) {
    std::string name;
    std::getline(std::ifstream(task.path() / "comm"), name);
    names.push_back(name);
  }
  EXPECT_EQ(std::count(names.begin(), names.end(), "vesk-config-deb"), 1);
}

TEST_F(Watcher, ThePollerNoticesARename) {
  put("config.json", kNoDrift);
  platform_.watch = {.poll_interval = 20ms, .force_poll = true};
  Calls calls;
  ConfigWatcher w = spawn(calls);
  save("config.json", R"({"theme_drift": false, "lang": "en-US"})");
  ASSERT_TRUE(calls.wait_for(1, 2s));
  EXPECT_EQ(calls.at(0).second.lang, "en-US");
}

TEST_F(Watcher, NoConfigDirectoryIsAnError) {
  platform_.config_dir = [] { return std::optional<fs::path>(); };
  Calls calls;
  auto w = ConfigWatcher::spawn(calls.callback(), platform_);
  ASSERT_FALSE(w);
  EXPECT_EQ(w.error().kind, vesk_config::ConfigError::Kind::NoConfigDir);
}

TEST_F(Watcher, ADirectoryThatCannotBeCreatedIsAnError) {
  std::ofstream(root_ / "file") << "x";
  platform_.config_dir = [this] { return std::optional(root_ / "file" / "vesk"); };
  Calls calls;
  auto w = ConfigWatcher::spawn(calls.callback(), platform_);
  ASSERT_FALSE(w);
  EXPECT_EQ(w.error().kind, vesk_config::ConfigError::Kind::Io);
}

// The accent follows the gradient at speed 1000: a timer of 0.25 s, and a step that moves only
// with the injected wall clock.
class DriftTimer : public Watcher {
 protected:
  void SetUp() override {
    Watcher::SetUp();
    platform_.wall_clock = [this] {
      const auto at = std::chrono::system_clock::time_point(std::chrono::seconds(wall_s_.load()));
      ++wall_reads_;  // after the read: a reader counted has seen the time before a move
      return at;
    };
    platform_.monotonic_clock = mono_.clock();
    fs::create_directories(platform_.power_supply_root / "BAT0");
    fs::create_directories(platform_.power_supply_root / "AC");
    std::ofstream(platform_.power_supply_root / "BAT0" / "type") << "Battery\n";
    std::ofstream(platform_.power_supply_root / "AC" / "type") << "Mains\n";
    online(true);
    put("config.json", R"({"accent_gradient_speed": 1000})");
  }
  void online(bool on) const {
    std::ofstream(platform_.power_supply_root / "AC" / "online") << (on ? "1\n" : "0\n");
  }
  // The thread has taken its first drift step: moving the clocks now is a change it sees.
  void wait_for_first_step() const {
    const auto limit = Clock::now() + 2s;
    while (wall_reads_ == 0 && Clock::now() < limit)
      std::this_thread::sleep_for(5ms);
    ASSERT_GT(wall_reads_, 0);
  }

  std::atomic<std::int64_t> wall_s_{1'709'667'000};
  plat::sys::ManualClock mono_;
  std::atomic<int> wall_reads_{0};
};

TEST_F(DriftTimer, AnUnchangedStepCallsNothing) {
  Calls calls;
  ConfigWatcher w = spawn(calls);
  EXPECT_FALSE(calls.wait_for(1, 1s));
}

TEST_F(DriftTimer, AMovedClockCallsOnceWithTheSameRecord) {
  Calls calls;
  ConfigWatcher w = spawn(calls);
  wait_for_first_step();
  wall_s_ += 100;  // 1000 gradient seconds: the rotation moves by whole degrees
  ASSERT_TRUE(calls.wait_for(1, 1s));
  EXPECT_EQ(calls.at(0).second, VeskConfig::load(platform_));
  EXPECT_FALSE(calls.wait_for(2, 600ms));
}

TEST_F(DriftTimer, AStepAfterNoneCallsEvenWhenItIsTheOldOne) {
  Calls calls;
  ConfigWatcher w = spawn(calls);
  wait_for_first_step();
  online(false);
  mono_.advance(11s);                  // past the power cache
  std::this_thread::sleep_for(600ms);  // at least one wake-up off mains: no step
  EXPECT_EQ(calls.count(), 0u);
  online(true);
  mono_.advance(11s);
  ASSERT_TRUE(calls.wait_for(1, 1s));  // the same step as at the start
  EXPECT_FALSE(calls.wait_for(2, 600ms));
}

TEST_F(DriftTimer, WithoutDriftOnlyFilesWake) {
  put("config.json", R"({"accent_gradient_speed": 1000, "theme_drift": false})");
  Calls calls;
  ConfigWatcher w = spawn(calls);
  std::this_thread::sleep_for(100ms);
  wall_s_ += 100;
  EXPECT_FALSE(calls.wait_for(1, 1s));
}

TEST(DriftTimeout, FromTheSettingsAndTheRecording) {
  struct Case {
    std::uint32_t hours;
    const char* accent;
    std::uint32_t speed;
    double recording;  // the clock's velocidad while recording; 0: not recording
    double seconds;
  };
  const Case cases[] = {
      {24, "default", 100, 0, 60},
      {1, "default", 100, 0, 2},
      {0, "default", 100, 0, 2},
      {5, "default", 100, 0, 12},
      {24, "gradient", 100, 0, 1.5},
      {24, "gradient", 50, 0, 1.5},
      {24, "gradient", 300, 0, 0.5},
      {24, "gradient", 1000, 0, 0.25},
      {24, "gradient", 5000, 0, 0.25},
      {24, "gradient", 100, 3, 0.5},
      {24, "gradient", 300, 1, 0.5},
      {24, "gradient", 100, 100, 0.25},
      {24, "gradient", 100, std::nan(""), 1.5},
  };
  for (const Case& c : cases) {
    VeskConfig config;
    config.theme_drift_hours = c.hours;
    config.accent = c.accent;
    config.accent_gradient_speed = c.speed;
    vesk_config::RelojDeGrabacion reloj;
    reloj.grabando = c.recording != 0;
    reloj.velocidad = c.recording;
    EXPECT_DOUBLE_EQ(vesk_config::drift_timeout(config, reloj).count(), c.seconds)
        << c.hours << " h, " << c.accent << " at " << c.speed << ", recording " << c.recording;
  }
}

}  // namespace
