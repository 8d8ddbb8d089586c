/*
 * Checks how sembrar turns the two wheel words in config.json into the process-wide PoliticaRueda.
 * A test writes the file with escribir, calls sembrar on the fixture's platform and compares
 * politica_rueda() with the flags it expects. Both the policy and the environment behind the
 * switches are global, so SetUp resets them before a test and TearDown leaves an empty environment
 * behind.
 */
#include "vistral_ui/rueda.hpp"

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <thread>

#include "plat/sys/env.hpp"
#include "support/temp_dir.hpp"
#include "vistral_ui/switches.hpp"

namespace vistral_ui::rueda {
namespace {

using namespace std::chrono_literals;
using vistral_entrada::PoliticaRueda;

// A configuration home of its own, and the session named by XDG_CURRENT_DESKTOP.
class Rueda : public ::testing::Test {
 protected:
  void SetUp() override {
    platform_.config_dir = [d = dir()] { return std::optional(d); };
    platform_.state_dir = [d = tmp_ / "state"] { return std::optional(d); };
    platform_.power_supply_root = tmp_ / "power";
    sesion(std::nullopt);
    vistral_entrada::fijar_politica_rueda(false, false);
  }
  void TearDown() override { switches::usar_entorno(plat::sys::Env::of({})); }

  std::filesystem::path dir() const { return tmp_ / "vesk"; }
  void sesion(std::optional<std::string> desktop) {
    std::map<std::string, std::string, std::less<>> env;
    if (desktop) env.emplace("XDG_CURRENT_DESKTOP", *desktop);
    switches::usar_entorno(plat::sys::Env::of(std::move(env)));
  }
  // The words go into the JSON without escaping, so they must hold no quotes or backslashes. The
  // temporary stream closes at the end of the statement, so the file is complete on return.
  void escribir(std::string_view raton, std::string_view touchpad) {
    std::filesystem::create_directories(dir());
    std::ofstream(dir() / "config.json") << R"({"entrada": {"rueda_raton": ")" << raton
                                         << R"(", "rueda_touchpad": ")" << touchpad << R"("}})";
  }

  korin_test::TempDir tmp_{"vistral-rueda"};
  vesk_config::Platform platform_;
};

TEST_F(Rueda, TheConfigurationSetsEachFlag) {
  struct Caso {
    const char* raton;
    const char* touchpad;
    PoliticaRueda want;
  };
  const Caso casos[] = {
      {"natural", "", {true, false}},
      {"", " natural ", {false, true}},        // trimmed
      {"Natural", "NATURAL", {false, false}},  // case kept
      {"clasico", "natural", {false, true}},
      {"reverso", "", {false, false}},  // only the word "natural" counts here
  };
  for (const Caso& c : casos) {
    escribir(c.raton, c.touchpad);
    auto watcher = sembrar(platform_);
    EXPECT_TRUE(watcher.has_value());
    EXPECT_EQ(vistral_entrada::politica_rueda(), c.want) << c.raton << "|" << c.touchpad;
  }
}

TEST_F(Rueda, ASessionThatAppliesTheDirectionReadsNothingAndWatchesNothing) {
  escribir("natural", "natural");
  // Starting from true, the final false flags can only come from sembrar, not from SetUp.
  vistral_entrada::fijar_politica_rueda(true, true);
  sesion("GNOME: Velmaro");
  auto watcher = sembrar(platform_);
  EXPECT_FALSE(watcher.has_value());
  EXPECT_EQ(vistral_entrada::politica_rueda(), (PoliticaRueda{false, false}));
}

TEST_F(Rueda, RewritingTheFileReappliesTheFlags) {
  escribir("clasico", "clasico");
  auto watcher = sembrar(platform_);
  ASSERT_TRUE(watcher.has_value());
  EXPECT_EQ(vistral_entrada::politica_rueda(), (PoliticaRueda{false, false}));
  escribir("natural", " natural");
  // The change arrives asynchronously, so this polls for up to 500 × 10 ms = 5 s and stops as soon
  // as both flags are set.
  for (int i = 0; i < 500 && vistral_entrada::politica_rueda() != PoliticaRueda{true, true}; ++i)
    std::this_thread::sleep_for(10ms);
  EXPECT_EQ(vistral_entrada::politica_rueda(), (PoliticaRueda{true, true}));
}

TEST_F(Rueda, AMissingConfigurationLeavesBothFlagsClassic) {
  // Set first, so that leaving the policy untouched would fail the test.
  vistral_entrada::fijar_politica_rueda(true, true);
  auto watcher = sembrar(platform_);
  EXPECT_EQ(vistral_entrada::politica_rueda(), (PoliticaRueda{false, false}));
}

}  // namespace
}  // namespace vistral_ui::rueda
