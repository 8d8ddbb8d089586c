// Keys end to end: real key events pushed into SDL's queue reach korin through the window's key
// path, on the overview and from the home cards.
#include "guion_run.hpp"

#ifdef KORIN_GUION
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

namespace {

// Restarting one character past the last match lets matches overlap. Patterns here begin and end
// with a newline, so two equal consecutive lines share one, and a search that jumped past the
// whole match would count "\nA\nA\n" once instead of twice.
std::size_t occurrences(const std::string& text, std::string_view what) {
  std::size_t n = 0;
  for (std::size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + 1))
    ++n;
  return n;
}

TEST(KeysGuion, OnTheOverviewSpacePlaysAndSpaceStops) {
  const korin_test::GuionRun r = korin_test::run_guion({.script = "teclas-reproduce"});
  ASSERT_EQ(r.exit_code, 0) << r.out << r.err;
  // The newlines on both sides tie the match to a whole output line.
  EXPECT_EQ(occurrences(r.out, "\napplied 33 ShowOverview\n"), 1u) << r.out;
  EXPECT_EQ(occurrences(r.out, "\napplied 2 PlayToggle\n"), 2u) << r.out;
  EXPECT_TRUE(r.out.contains("step 6 end")) << r.out;
}

TEST(KeysGuion, EscapeShowsTheOverviewFromTheCardsAndQuitsFromItWritingTheProject) {
  const korin_test::GuionRun r =
      korin_test::run_guion({.script = "teclas-salida", .projects = "proyectos"});
  ASSERT_EQ(r.exit_code, 0) << r.out << r.err;
  // Offsets in the output stand in for time: the smaller one was printed first.
  const std::size_t overview = r.out.find("\napplied 33 ShowOverview\n");
  const std::size_t quit = r.out.find("\napplied 129 Quit\n");
  ASSERT_NE(overview, std::string::npos) << r.out;
  ASSERT_NE(quit, std::string::npos) << r.out;
  EXPECT_LT(overview, quit);
  // Without the newlines this also counts a quit printed inside a longer line.
  EXPECT_EQ(occurrences(r.out, "applied 129 Quit"), 1u);
  EXPECT_FALSE(r.out.contains("step 4 ")) << "ended by the key, before the script's wait ran out";
  EXPECT_TRUE(std::filesystem::exists(r.dir->path() / "proyectos" / "demo_built_in.korinproj"));
}

}  // namespace

#endif
