// What a hostile or broken configuration folder can hold at a layer file's name: a FIFO, a link
// to a device, a number beyond any range. Every reader answers at once, and the merged and the
// single-file reads agree.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>

#include "config_dir.hpp"
#include "plat/sys/log.hpp"
#include "vesk_config/config.hpp"

namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;
using vesk_config::ConfigLayer;
using vesk_config::VeskConfig;
using Clock = std::chrono::steady_clock;

class LayerBounds : public vesk_config_test::ConfigDirTest {};

TEST_F(LayerBounds, AFifoOrADeviceAtALayersNameIsAnUnreadableLayerAtOnce) {
  using Plant = void (*)(const fs::path&);
  const Plant fifo = [](const fs::path& p) { ASSERT_EQ(::mkfifo(p.c_str(), 0600), 0); };
  const Plant zero = [](const fs::path& p) { fs::create_symlink("/dev/zero", p); };
  for (const char* name : {"config.json", "credenciales.json", "context.json"}) {
    for (const Plant plant : {fifo, zero}) {
      SCOPED_TRACE(name);
      fs::remove_all(dir_);
      fs::create_directories(dir_);
      put("context.json", R"({"lang": "en-US"})");
      fs::remove(dir_ / name);
      plant(dir_ / name);
      const auto started = Clock::now();
      plat::sys::CapturedEvents events;
      const VeskConfig loaded = VeskConfig::load(platform_);
      // The other layers still apply; the planted one is skipped with a warning naming why.
      EXPECT_EQ(loaded.lang, std::string_view(name) == "context.json" ? "es-PE" : "en-US");
      ASSERT_EQ(events.events().size(), 1u);
      EXPECT_EQ(events.events()[0].text, "vesk-config: read failed");
      if (std::string_view(name) != "credenciales.json") {
        const ConfigLayer layer =
            std::string_view(name) == "config.json" ? ConfigLayer::User : ConfigLayer::Context;
        EXPECT_EQ(VeskConfig::load_layer(layer, platform_), std::nullopt);
      }
      // A save refuses to replace what it could not read.
      const auto saved = VeskConfig::save(VeskConfig{}, platform_);
      ASSERT_FALSE(saved);
      EXPECT_EQ(to_string(saved.error()),
                "io: " + (dir_ / name).string() + ": no es un archivo regular");
      EXPECT_LT(Clock::now() - started, 1s);
    }
  }
  // The home's own file alone: the defaults.
  fs::create_directories(root_ / "home/.config/vesk");
  ASSERT_EQ(::mkfifo((root_ / "home/.config/vesk/config.json").c_str(), 0600), 0);
  EXPECT_EQ(VeskConfig::de_casa(root_ / "home"), VeskConfig{});
}

TEST_F(LayerBounds, ALayerPastItsLimitIsUnreadable) {
  put("config.json", R"({"lang": "en-US"})");
  fs::resize_file(dir_ / "config.json", vesk_config::kMaxLayerBytes + 1);
  plat::sys::CapturedEvents events;
  EXPECT_EQ(VeskConfig::load(platform_), VeskConfig{});
  ASSERT_EQ(events.events().size(), 1u);
  EXPECT_EQ(events.events()[0].text, "vesk-config: read failed");
  EXPECT_EQ(VeskConfig::de_casa(root_), VeskConfig{});
}

// A number beyond the double range under a key the record does not know: the merged read and the
// file read alone agree (both refuse the file, which a single rule for numbers decides).
TEST_F(LayerBounds, ANumberBeyondAnyRangeReadsAlikeMergedOrAlone) {
  put("config.json", R"({"lang": "en-US", "": 4e407})");
  plat::sys::CapturedEvents events;
  const VeskConfig merged = VeskConfig::load(platform_);
  const auto alone = VeskConfig::load_layer(ConfigLayer::User, platform_);
  EXPECT_EQ(merged, VeskConfig{});
  EXPECT_EQ(alone, std::nullopt);
  ASSERT_EQ(events.events().size(), 2u);
  EXPECT_EQ(events.events()[0].text, "vesk-config: parse failed");
  EXPECT_EQ(events.events()[1].text, "vesk-config: parse failed");
}

}  // namespace
