/*
 * Drives the layer probe with a clock moved by hand, a made-up environment, a temporary directory
 * and a writer that collects lines. The fixture's config wires these into each probe, so no test
 * waits or touches the real environment. The tests cover what switches the probe on, how long an
 * answer stands, and how reports are gathered into one line per second and copied to a file in the
 * runtime directory.
 */
#include "vistral_compositor/render/sonda.hpp"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <fstream>

#include "support/temp_dir.hpp"

namespace vistral_compositor::test {
namespace {

using plat::sys::Env;
using render::medicion::LayerProbe;
using render::medicion::LayerProbeConfig;
using render::medicion::RangeReport;
using namespace std::chrono_literals;

// A clock the test moves by hand, and the lines the probe writes.
class Sonda : public ::testing::Test {
 protected:
  // The writer captures this, so a probe must not outlive the fixture; the tests keep theirs as
  // locals. It also checks that each line goes to standard error.
  LayerProbeConfig config(Env env, std::optional<std::filesystem::path> dir) {
    return {.clock = manual.clock(),
            .env = std::move(env),
            .runtime_dir = std::move(dir),
            .write = [this](plat::sys::Stream s, std::string_view line) {
              EXPECT_EQ(s, plat::sys::Stream::Err);
              lines.emplace_back(line);
              return plat::sys::WriteStatus::Written;
            }};
  }
  // Gives an empty string if the file cannot be opened.
  static std::string read(const std::filesystem::path& p) {
    std::ifstream in(p);
    return {std::istreambuf_iterator<char>(in), {}};
  }

  plat::sys::ManualClock manual{std::chrono::steady_clock::time_point(std::chrono::hours(5))};
  std::vector<std::string> lines;
  korin_test::TempDir dir{"vistral-sonda"};
};

TEST_F(Sonda, MaxCapasIgnoresZero) {
  LayerProbe s(config(Env::of({}), std::nullopt));
  EXPECT_EQ(s.max_capas(), 4u);
  s.set_max_capas(0);
  EXPECT_EQ(s.max_capas(), 4u);
  s.set_max_capas(2);
  EXPECT_EQ(s.max_capas(), 2u);
}

TEST_F(Sonda, VariableSwitch) {
  struct Case {
    const char* what;
    std::map<std::string, std::string, std::less<>> env;
    bool on;
  };
  // The value is compared as text, not as a number: "0" is off but "00" is on. In the last case
  // the byte c3 opens a two-byte sequence that "(" cannot continue.
  const Case cases[] = {
      {"unset", {}, false},
      {"\"0\"", {{"VISTRAL_DEBUG_CAPAS", "0"}}, false},
      {"\"1\"", {{"VISTRAL_DEBUG_CAPAS", "1"}}, true},
      {"empty", {{"VISTRAL_DEBUG_CAPAS", ""}}, true},
      {"\"00\"", {{"VISTRAL_DEBUG_CAPAS", "00"}}, true},
      {"not UTF-8 counts as unset", {{"VISTRAL_DEBUG_CAPAS", "\xc3("}}, false},
  };
  for (const Case& c : cases) {
    LayerProbe s(config(Env::of(c.env), std::nullopt));
    EXPECT_EQ(s.active(), c.on) << c.what;
  }
}

TEST_F(Sonda, MarkerSeenAtTheFirstCheckASecondOrMoreLater) {
  LayerProbe s(config(Env::of({}), dir.path()));
  // This first check finds no marker and starts the one-second wait.
  EXPECT_FALSE(s.active());
  std::ofstream(dir / "vistral-capas").put('x');
  manual.advance(999ms);
  EXPECT_FALSE(s.active());  // the last answer still stands
  // Exactly 1000 ms after the first check the marker is looked up again. The call at 999 ms did
  // not restart the wait, or this one would still answer false.
  manual.advance(1ms);
  EXPECT_TRUE(s.active());
  std::filesystem::remove(dir / "vistral-capas");
  manual.advance(500ms);
  EXPECT_TRUE(s.active());
  // The last lookup was at 1000 ms, so the removal shows at 2000 ms and not at 1500 ms.
  manual.advance(500ms);
  EXPECT_FALSE(s.active());
}

TEST_F(Sonda, WithoutARuntimeDirectoryOnlyTheVariableCounts) {
  LayerProbe s(config(Env::of({}), std::nullopt));
  EXPECT_FALSE(s.active());
}

TEST_F(Sonda, OneLinePerSecondMostCalledFirst) {
  LayerProbe s(config(Env::of({}), dir.path()));
  // Neither the variable nor the marker is set here: report gathers and writes without them.
  s.report({.deepest = 3, .images_drawn = 2, .image_nodes = 4, .nodes = 120});
  manual.advance(400ms);
  s.report({.deepest = 1, .images_drawn = 0, .image_nodes = 1, .nodes = 35});
  EXPECT_TRUE(lines.empty());
  manual.advance(700ms);
  // At 1100 ms this report closes the second and is counted in it. Reports are grouped by node
  // count: the two with 120 add up to 2+1 images drawn of 4+4, with the greater depth, 5.
  s.report({.deepest = 5, .images_drawn = 1, .image_nodes = 4, .nodes = 120});
  const std::string want =
      "vistral-capas · en 1s por árbol: 120n×2 img 3/8 prof 5 | 35n×1 img 0/1 prof 1 · pico "
      "histórico 5";
  EXPECT_EQ(lines, (std::vector<std::string>{want}));
  EXPECT_EQ(read(dir / "vistral-capas.txt"), want + "\n");
  struct stat st {};
  ASSERT_EQ(::stat((dir / "vistral-capas.txt").c_str(), &st), 0);
  // The mask drops the file type bits; what remains is read and write for the owner alone.
  EXPECT_EQ(st.st_mode & 0777, 0600u);
  // The records were emptied; the peak stays.
  manual.advance(1001ms);
  // The new line holds only this report, with depth 2, while the peak of 5 comes from the earlier
  // second.
  s.report({.deepest = 2, .images_drawn = 0, .image_nodes = 0, .nodes = 7});
  EXPECT_EQ(lines.back(),
            "vistral-capas · en 1s por árbol: 7n×1 img 0/0 prof 2 · pico histórico 5");
}

TEST_F(Sonda, ALinkAtTheReportPathIsLeftAlone) {
  const auto victim = dir / "otro.txt";
  std::ofstream(victim) << "del usuario\n";
  std::filesystem::create_symlink(victim, dir / "vistral-capas.txt");
  LayerProbe s(config(Env::of({}), dir.path()));
  s.report({.nodes = 1});
  manual.advance(2s);
  s.report({.nodes = 1});
  EXPECT_EQ(lines.size(), 1u);  // still on standard error
  EXPECT_EQ(read(victim), "del usuario\n");
  // The link itself must survive too, so the report may not replace it with a regular file.
  EXPECT_TRUE(std::filesystem::is_symlink(dir / "vistral-capas.txt"));
}

TEST_F(Sonda, WithoutARuntimeDirectoryTheReportGoesToStandardErrorAlone) {
  // The fixture's directory exists but is not passed to the probe, so no report file may turn up
  // there.
  LayerProbe s(config(Env::of({{"VISTRAL_DEBUG_CAPAS", "1"}}), std::nullopt));
  s.report({.nodes = 1});
  manual.advance(2s);
  s.report({.nodes = 1});
  EXPECT_EQ(lines.size(), 1u);
  EXPECT_FALSE(std::filesystem::exists(dir / "vistral-capas.txt"));
}

}  // namespace
}  // namespace vistral_compositor::test
