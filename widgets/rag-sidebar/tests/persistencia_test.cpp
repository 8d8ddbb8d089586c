// The widths file: its text through the pure reader and rewriter, and the file itself in a
// temporary configuration folder handed over through Env::of.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <optional>
#include <string>
#include <vector>

#include "plat/sys/env.hpp"
#include "rag_sidebar/anchos_texto.hpp"
#include "rag_sidebar/persistencia.hpp"
#include "support/temp_dir.hpp"

namespace rag_sidebar::persistencia::test {
namespace {

namespace fs = std::filesystem;
using plat::sys::Env;

// Packs the awkward cases into four lines: spaces around the equals sign, a commented-out key, a
// value that is no number, and a repeated key whose line ends in a carriage return and line feed.
constexpr std::string_view kFixture = "izq = 300\n# der=200\nder=abc\nder=410\r\n";

// Binary mode keeps carriage returns as they are, so the tests can compare files byte for byte on
// any platform.
std::string slurp(const fs::path& p) {
  std::ifstream in(p, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), {}};
}

// Creates the folders on the way and replaces an existing file. The stream is a temporary, so the
// file is closed by the end of the statement and can be read straight away.
void spit(const fs::path& p, std::string_view text) {
  fs::create_directories(p.parent_path());
  std::ofstream(p, std::ios::binary) << text;
}

// The order of a directory listing is unspecified, so the names are sorted before they are
// compared. Listing the whole folder also reveals temporary files that a save left behind.
std::vector<std::string> names_in(const fs::path& dir) {
  std::vector<std::string> out;
  for (const auto& e : fs::directory_iterator(dir)) out.push_back(e.path().filename().string());
  std::sort(out.begin(), out.end());
  return out;
}

TEST(AnchosTexto, ReadsTheFixture) {
  EXPECT_EQ(leer_ancho(kFixture, "izq"), 300.f);
  EXPECT_EQ(leer_ancho(kFixture, "der"), 410.f);  // past the comment and the unparsable value
  // Keys are matched with their case, so "IZQ" does not find "izq".
  EXPECT_EQ(leer_ancho(kFixture, "IZQ"), std::nullopt);
  EXPECT_EQ(leer_ancho("", "izq"), std::nullopt);
}

TEST(AnchosTexto, Values) {
  struct Case {
    const char* value;
    std::optional<float> width;
  };
  // Finite numbers are clamped to 150..680: 1000 becomes 680 and -5 becomes 150. 1e-60 is too
  // small for a float but still a number, so it ends at 150, whereas 1e39 exceeds the float range
  // and is skipped. Blanks around the value are trimmed, the non-breaking space included, but one
  // inside it spoils it.
  const Case cases[] = {
      {"1000", 680.f},    {"-5", 150.f},     {"333.25", 333.25f}, {"+300", 300.f},
      {"3e2", 300.f},     {"1e-60", 150.f},  {" \t200\u00a0", 200.f},
      {"nan", {}},        {"inf", {}},       {"-inf", {}},        {"1e39", {}},
      {"0x10", {}},       {"3e", {}},        {"300px", {}},       {"+-3", {}},
      {"++3", {}},        {"", {}},          {"3 0", {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.value);
    // Each value is read twice, alone and with a valid line after it. A usable first value must
    // win over 222; a skipped one must give way to it.
    EXPECT_EQ(leer_ancho(std::string("izq=") + c.value, "izq"), c.width);
    // A skipped value lets a later line speak.
    EXPECT_EQ(leer_ancho(std::string("izq=") + c.value + "\nizq=222", "izq"),
              c.width.value_or(222.f));
  }
}

TEST(AnchosTexto, Rewrites) {
  struct Case {
    const char* name;
    std::string_view text;
    float width;
    std::string_view want;
  };
  // In the first case "der=abc" is replaced where it stands, although its value is no number, and
  // the later "der=410" goes. Widths are written as whole numbers, with 332.5 going to the even
  // 332. Kept lines lose the carriage return before a line feed but keep a lone one, and "der"
  // without an equals sign is not taken for the key.
  const Case cases[] = {
      {"first key line replaced, later dropped, others kept", kFixture, 333.4f,
       "izq = 300\n# der=200\nder=333\n"},
      {"empty text", "", 333.4f, "der=333\n"},
      {"appended after a last line without a line feed", "izq=300", 250.f,
       "izq=300\nder=250\n"},
      {"ties to even", "der=1\n", 332.5f, "der=332\n"},
      {"clamped", "der=1\n", 1000.f, "der=680\n"},
      {"other lines kept byte for byte, bare carriage return too",
       "  # c \n\nx\ry\r\n izq = 1 \r\nder = 9\nder\n", 160.f,
       "  # c \n\nx\ry\n izq = 1 \nder=160\nder\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(reescribir_ancho(c.text, "der", c.width), c.want);
  }
}

class WidthsFile : public ::testing::Test {
 protected:
  korin_test::TempDir tmp{"rag-sidebar"};
  // Has to be declared after tmp, because members are initialised in order and this one uses the
  // folder's path. gtest builds a new fixture for each test, so no test sees another's files.
  Env env = Env::of({{"XDG_CONFIG_HOME", (tmp / "cfg").string()}, {"HOME", (tmp / "home").string()}});
  fs::path folder() const { return tmp / "cfg" / "quarnell" / "korin"; }
  fs::path file() const { return folder() / "sidebar-anchos.conf"; }
};

TEST_F(WidthsFile, PathFollowsTheConfigurationBase) {
  EXPECT_EQ(ruta("korin", env), file());
  const fs::path under_home = tmp / "home" / ".config" / "quarnell" / "korin" / "sidebar-anchos.conf";
  struct Case {
    const char* name;
    std::map<std::string, std::string, std::less<>> vars;
    std::optional<fs::path> want;
  };
  // An empty or relative XDG_CONFIG_HOME is ignored in favour of .config under HOME. If HOME does
  // not help either there is no path at all.
  const Case cases[] = {
      {"empty XDG_CONFIG_HOME", {{"XDG_CONFIG_HOME", ""}, {"HOME", (tmp / "home").string()}},
       under_home},
      {"relative XDG_CONFIG_HOME", {{"XDG_CONFIG_HOME", "rel"}, {"HOME", (tmp / "home").string()}},
       under_home},
      {"neither variable", {}, std::nullopt},
      {"empty HOME", {{"HOME", ""}}, std::nullopt},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const Env e = Env::of(c.vars);
    EXPECT_EQ(ruta("korin", e), c.want);
    // Reading gives no width both when the path has no file and when there is no path.
    EXPECT_EQ(ancho("korin", "izq", e), std::nullopt);
  }
}

TEST_F(WidthsFile, WithoutABaseNothingIsTouched) {
  // A relative base would be resolved against the working directory, so that is where stray
  // folders would turn up.
  const fs::path cwd = fs::current_path();
  const Env none = Env::of({{"XDG_CONFIG_HOME", "rel"}, {"HOME", ""}});
  guardar_ancho("korin", "izq", 300.f, none);
  RagSidebarState s;
  update_persistente(s, msg::ResizeBy{10.f}, "korin", "izq", none,
                     plat::sys::ManualClock().clock());
  // The resize still takes effect in memory, 260 + 10 = 270, even though there is nowhere to save
  // it.
  EXPECT_EQ(s.width, 270.f);
  EXPECT_FALSE(fs::exists(cwd / "rel"));
  EXPECT_FALSE(fs::exists(cwd / "quarnell"));
}

TEST_F(WidthsFile, ReadsAndRewritesTheFixture) {
  spit(file(), kFixture);
  EXPECT_EQ(ancho("korin", "izq", env), 300.f);
  EXPECT_EQ(ancho("korin", "der", env), 410.f);
  guardar_ancho("korin", "der", 333.4f, env);
  EXPECT_EQ(slurp(file()), "izq = 300\n# der=200\nder=333\n");
  EXPECT_EQ(names_in(folder()), std::vector<std::string>{"sidebar-anchos.conf"});
}

TEST_F(WidthsFile, SavingCreatesMissingFolders) {
  // Makes sure the configuration base itself is missing too, so the save has to create the whole
  // chain of folders.
  ASSERT_FALSE(fs::exists(tmp / "cfg"));
  guardar_ancho("korin", "der", 1000.f, env);
  EXPECT_EQ(slurp(file()), "der=680\n");
  EXPECT_EQ(ancho("korin", "der", env), 680.f);
}

TEST_F(WidthsFile, UnreadableContentIsLeftAsItIs) {
  // The first line is a good one, yet the file counts as unreadable as a whole. The space after
  // \xfe matters: without it the "de" of "der" would be read as part of the hex escape.
  const std::string invalid = "izq=300\n\xff\xfe der=200\n";
  struct Case {
    const char* name;
    std::function<void()> plant;
    std::function<void()> check;
  };
  const Case cases[] = {
      {"invalid UTF-8", [&] { spit(file(), invalid); },
       [&] { EXPECT_EQ(slurp(file()), invalid); }},
      {"a folder in the file's place",
       [&] { fs::create_directories(file() / "inside"); },
       [&] { EXPECT_TRUE(fs::exists(file() / "inside")); }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Both cases run in one fixture, so what the previous case planted has to go first.
    fs::remove_all(tmp / "cfg");
    c.plant();
    EXPECT_EQ(ancho("korin", "izq", env), std::nullopt);
    // The save must give up here: rewriting content that could not be read would lose it.
    guardar_ancho("korin", "der", 250.f, env);
    RagSidebarState s;
    restaurar(s, "korin", "izq", env);
    // With nothing to restore, the state keeps its starting width of 260.
    EXPECT_EQ(s.width, 260.f);
    c.check();
    EXPECT_EQ(names_in(folder()), std::vector<std::string>{"sidebar-anchos.conf"});
  }
}

TEST_F(WidthsFile, AStaleTemporaryOfTheFixedNameIsLeftAlone) {
  spit(folder() / "sidebar-anchos.conf.tmp", "izq=999\n");
  // A leftover under this name must be neither read, overwritten nor removed by a save, so both
  // its content and its presence are checked afterwards.
  guardar_ancho("korin", "izq", 300.f, env);
  EXPECT_EQ(slurp(file()), "izq=300\n");
  EXPECT_EQ(slurp(folder() / "sidebar-anchos.conf.tmp"), "izq=999\n");
  EXPECT_EQ(names_in(folder()),
            (std::vector<std::string>{"sidebar-anchos.conf", "sidebar-anchos.conf.tmp"}));
}

TEST_F(WidthsFile, RestoreTakesTheSavedWidthOnly) {
  RagSidebarState s;
  // A width other than the starting 260, so that leaving it alone can be told from resetting it.
  s.width = 244.f;
  restaurar(s, "korin", "der", env);  // no file
  EXPECT_EQ(s.width, 244.f);
  spit(file(), "der=1000\n");
  restaurar(s, "korin", "der", env);
  EXPECT_EQ(s.width, 680.f);
}

TEST_F(WidthsFile, OnlyAChangedWidthIsWritten) {
  const auto clock = plat::sys::ManualClock().clock();
  RagSidebarState s;
  // This message changes the state but not the width, so not even an empty file may appear.
  update_persistente(s, msg::ToggleOptions{}, "korin", "der", env, clock);
  EXPECT_TRUE(s.options_open);
  EXPECT_FALSE(fs::exists(file()));

  update_persistente(s, msg::ResizeBy{1000.f}, "korin", "der", env, clock);
  EXPECT_EQ(slurp(file()), "der=680\n");
  // With the file gone, a needless write would show up as the file coming back.
  fs::remove(file());
  update_persistente(s, msg::ResizeBy{5.f}, "korin", "der", env, clock);  // still 680
  EXPECT_FALSE(fs::exists(file()));
  // 680 - 30.4 = 649.6, which is written as 650.
  update_persistente(s, msg::ResizeBy{-30.4f}, "korin", "der", env, clock);
  EXPECT_EQ(slurp(file()), "der=650\n");
}

}  // namespace
}  // namespace rag_sidebar::persistencia::test
