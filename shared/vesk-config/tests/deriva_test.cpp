// Colour drift: the step and rotation vectors, the step now, change detection, and the mains
// power probe with its cache, on fixtures laid out as the kernel's power-supply folder.
#include "vesk_config/deriva.hpp"

#include <gtest/gtest.h>

#include "config_dir.hpp"
#include "vesk_config/config.hpp"

namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;
using vesk_config::VeskConfig;

TEST(Deriva, PasoDeDeriva) {
  struct Case {
    std::uint64_t seconds;
    std::uint32_t hours;
    std::uint32_t step;
  };
  // The period is cut into 720 steps, so one step lasts 5 s per hour: 24 h gives 120 s, and 86399
  // / 120 gives 719 before the count wraps to 0. In the last row a step lasts 5 * 4294967295 s,
  // 858993459 whole steps have passed, and modulo 720 leaves 339. A period of 0 hours gives step 0
  // rather than a division by zero.
  const Case cases[] = {
      {0, 24, 0},     {119, 24, 0},
      {120, 24, 1},   {86399, 24, 719},
      {86400, 24, 0}, {7200, 0, 0},
      {7200, 1, 0},   {3599, 1, 719},
      {5, 1, 1},      {UINT64_MAX, UINT32_MAX, 339},  // no overflow at the extremes
  };
  for (const Case& c : cases)
    EXPECT_EQ(vesk_config::paso_de_deriva(c.seconds, c.hours), c.step)
        << c.seconds << " s, " << c.hours << " h";
}

TEST(Deriva, GiroDelGradiente) {
  // The expected values are whole or half numbers, which a float holds exactly, so plain equality
  // works here.
  EXPECT_EQ(vesk_config::giro_del_gradiente(0), 4.5f);
  EXPECT_EQ(vesk_config::giro_del_gradiente(100), 11.0f);
  EXPECT_EQ(vesk_config::giro_del_gradiente(1000), -14.0f);
  EXPECT_EQ(vesk_config::giro_del_gradiente(-1000), 5.0f);  // S = 5.0571: fractions keep the sign
  EXPECT_EQ(vesk_config::giro_del_gradiente(1e6), -19.0f);  // S = -19.1719
}

// Puts both platform clocks under the test's control. Wall time picks the drift step and the
// monotonic clock ages the kept mains answer, so either can move without the other.
class Drift : public vesk_config_test::ConfigDirTest {
 protected:
  // The base must run first: it sets root_ and power_supply_root, under which supply() makes its
  // folders. The wall clock lambda captures `this`, so a copy of the platform still follows this
  // fixture's wall_s_.
  void SetUp() override {
    ConfigDirTest::SetUp();
    platform_.wall_clock = [this] {
      return std::chrono::system_clock::time_point(std::chrono::seconds(wall_s_.load()));
    };
    platform_.monotonic_clock = mono_.clock();
  }
  // One folder per supply, as the kernel lays them out.
  void supply(const std::string& name, const char* type, const char* online = nullptr) const {
    // A second call for the same name overwrites the files, which is how a test takes `AC` from
    // online to offline. Without `online`, a file left by an earlier call stays.
    const fs::path dir = platform_.power_supply_root / name;
    fs::create_directories(dir);
    std::ofstream(dir / "type") << type;
    if (online) std::ofstream(dir / "online") << online;
  }

  // Seconds since the Unix epoch. The value is a multiple of 120, so with 24 drift hours it is the
  // first second of step 585.
  std::atomic<std::int64_t> wall_s_{1'709'667'000};
  plat::sys::ManualClock mono_;
};

TEST_F(Drift, MainsPowerFromTheSupplyFolder) {
  struct Supply {
    const char* name;
    const char* type;
    const char* online;  // null: no such file
  };
  struct Case {
    const char* what;
    bool folder;
    std::vector<Supply> supplies;
    bool on_mains;
  };
  // Power counts as mains unless a battery is found and no mains supply is online. The type is
  // compared with its case, so `battery` is no battery, but surrounding white space is dropped, as
  // `Battery\n` and ` 1 ` show.
  const Case cases[] = {
      {"no folder", false, {}, true},
      {"an empty folder", true, {}, true},
      {"battery and mains online",
       true,
       {{"BAT0", "Battery\n", nullptr}, {"AC", "Mains\n", "1\n"}},
       true},
      {"battery and mains offline",
       true,
       {{"BAT0", "Battery\n", nullptr}, {"AC", "Mains\n", "0\n"}},
       false},
      {"battery alone", true, {{"BAT0", "Battery", nullptr}}, false},
      {"mains alone, offline", true, {{"AC", "Mains", "0"}}, true},
      {"other kinds and cases are ignored",
       true,
       {{"BAT0", "battery", nullptr}, {"usb", "USB", "1"}},
       true},
      {"a second mains online",
       true,
       {{"BAT0", "Battery", nullptr}, {"AC0", "Mains", "0"}, {"AC1", "Mains", " 1 "}},
       true},
      {"a battery without a readable type", true, {{"BAT0", nullptr, nullptr}}, true},
  };
  for (const Case& c : cases) {
    // Rows share one root, so the supplies of the row before must go, or its battery would decide
    // this row too.
    fs::remove_all(platform_.power_supply_root);
    if (c.folder) fs::create_directories(platform_.power_supply_root);
    for (const Supply& s : c.supplies) {
      const fs::path dir = platform_.power_supply_root / s.name;
      fs::create_directories(dir);
      if (s.type) std::ofstream(dir / "type") << s.type;
      if (s.online) std::ofstream(dir / "online") << s.online;
    }
    // Asks the probe that keeps no answer: the monotonic clock stands still here, and en_corriente
    // would repeat the first row's result.
    EXPECT_EQ(vesk_config::en_corriente_ahora(platform_), c.on_mains) << c.what;
  }
}

TEST_F(Drift, MainsPowerIsKeptFor10Seconds) {
  supply("BAT0", "Battery");
  supply("AC", "Mains", "1");
  EXPECT_TRUE(vesk_config::en_corriente(platform_));
  supply("AC", "Mains", "0");
  // At 9999 ms the kept answer still hides that the mains went offline; at exactly 10000 ms the
  // folder is read again.
  mono_.advance(9999ms);
  EXPECT_TRUE(vesk_config::en_corriente(platform_));
  mono_.advance(1ms);
  EXPECT_FALSE(vesk_config::en_corriente(platform_));
}

TEST_F(Drift, PasoDeDerivaAhora) {
  VeskConfig config;
  config.accent = "default";
  EXPECT_EQ(vesk_config::paso_de_deriva_ahora(config, platform_),
            vesk_config::paso_de_deriva(1709667000, 24));
  config.accent = "gradient";
  config.palette = {{"accent", "#fff"}};  // an accent slot of its own: the cycle
  EXPECT_LT(*vesk_config::paso_de_deriva_ahora(config, platform_), 720u);
  config.accent = " gradient ";
  config.palette.clear();
  // Spaces around the accent name are ignored. The gradient's steps lie around 100000, clear of
  // the cycle's 0 to 719, so a step of one kind cannot equal a step of the other. Doubling the
  // rotation turns its halves into whole numbers.
  const auto step = vesk_config::paso_de_deriva_ahora(config, platform_);
  ASSERT_TRUE(step);
  EXPECT_GE(*step, 100000u - 71);
  EXPECT_LE(*step, 100000u + 71);
  EXPECT_EQ(*step, static_cast<std::uint32_t>(
                       100000 + 2 * vesk_config::giro_del_gradiente_con(config, platform_)));
  config.theme_drift = false;
  EXPECT_EQ(vesk_config::paso_de_deriva_ahora(config, platform_), std::nullopt);

  config.theme_drift = true;
  supply("BAT0", "Battery");
  // Ages a mains answer kept by the calls above past its 10 seconds, so that the battery just
  // added is seen.
  mono_.advance(10s);
  EXPECT_EQ(vesk_config::paso_de_deriva_ahora(config, platform_), std::nullopt);
  wall_s_ = -1;
  EXPECT_EQ(vesk_config::paso_de_deriva_ahora(config, platform_), std::nullopt);
}

TEST_F(Drift, DerivaPasoNuevoReportsAMoveOnce) {
  VeskConfig config;
  config.accent = "default";
  EXPECT_FALSE(vesk_config::deriva_paso_nuevo(config, platform_));  // the first is only noted
  wall_s_ += 1;
  EXPECT_FALSE(vesk_config::deriva_paso_nuevo(config, platform_));  // same step
  // 1709667121 s falls in step 586, one past the noted 585. Reporting the move also stores it, so
  // the next call with the same time returns false.
  wall_s_ += 120;
  EXPECT_TRUE(vesk_config::deriva_paso_nuevo(config, platform_));
  EXPECT_FALSE(vesk_config::deriva_paso_nuevo(config, platform_));
  config.theme_drift = false;  // none leaves the stored step alone
  EXPECT_FALSE(vesk_config::deriva_paso_nuevo(config, platform_));
  config.theme_drift = true;
  EXPECT_FALSE(vesk_config::deriva_paso_nuevo(config, platform_));
  // Another platform starts afresh.
  vesk_config::Platform other = platform_;
  // The last step is kept in `shared`. With a fresh one, the first call only notes the step, and
  // platform_ still has its own move to report afterwards.
  other.shared = vesk_config::new_shared_state();
  wall_s_ += 120;
  EXPECT_FALSE(vesk_config::deriva_paso_nuevo(config, other));
  EXPECT_TRUE(vesk_config::deriva_paso_nuevo(config, platform_));
}

}  // namespace
