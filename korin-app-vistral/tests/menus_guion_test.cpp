// The menubar end to end: "Archivo" opened with a click as a person makes it, then its
// "Guardar" row clicked; the save runs in a later update, after the dropdown has closed.
#include "guion_run.hpp"

#ifdef KORIN_GUION
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

#include "korin_app/io.hpp"

namespace {

TEST(MenusGuion, ArchivoThenGuardarSavesTheScoreInTheDataFolderAndClosesTheDropdown) {
  const korin_test::GuionRun r = korin_test::run_guion({.script = "menu-guardar"});
  ASSERT_EQ(r.exit_code, 0) << r.out << r.err;

  // The click opened menu 0; the row's command came back through the handle as Save.
  const std::size_t opened = r.out.find("\napplied 23 MenuOpen 0\n");
  const std::size_t command = r.out.find("\napplied 24 MenuCommand\n");
  const std::size_t save = r.out.find("\napplied 16 Save\n");
  ASSERT_NE(opened, std::string::npos) << r.out;
  ASSERT_NE(command, std::string::npos) << r.out;
  ASSERT_NE(save, std::string::npos) << r.out;
  EXPECT_LT(opened, command);
  EXPECT_LT(command, save);

  const std::filesystem::path folder = r.dir->path() / "data" / "korin";
  const std::regex line("korin · saved → (.*/korin_[0-9]+\\.korin\\.json)");
  std::smatch m;
  ASSERT_TRUE(std::regex_search(r.err, m, line)) << r.err;
  const std::filesystem::path file = m[1].str();
  EXPECT_EQ(file.parent_path(), folder);
  ASSERT_TRUE(std::filesystem::exists(file));
  EXPECT_TRUE(korin_app::io::load_score(file).has_value());

  // The kept frame, after the first click: the "Guardar" row's box holds glyphs, pixels far from
  // the row's own fill.
  float x = -1.f, y = -1.f, w = 0.f, h = 0.f;
  std::istringstream lines(r.out);
  for (std::string l; std::getline(lines, l);)
    if (l.starts_with("box \"Guardar\" ")) std::istringstream(l.substr(14)) >> x >> y >> w >> h;
  ASSERT_GT(w, 0.f) << r.out;
  ASSERT_EQ(r.frames.size(), 1u);
  const korin_test::KeptFrame& f = r.frames[0];
  std::map<std::array<std::uint8_t, 3>, int> colours;
  for (int py = static_cast<int>(y); py < static_cast<int>(y + h); ++py)
    for (int px = static_cast<int>(x); px < static_cast<int>(x + w); ++px)
      ++colours[f.at(px, py)];
  const auto fill = std::max_element(colours.begin(), colours.end(), [](auto& a, auto& b) {
                      return a.second < b.second;
                    })->first;
  int ink = 0;
  for (const auto& [colour, n] : colours) {
    int d = 0;
    for (std::size_t c = 0; c < 3; ++c)
      d = std::max(d, std::abs(int(colour[c]) - int(fill[c])));
    if (d > 40) ink += n;
  }
  EXPECT_GT(ink, 10) << "the row's label drawn in the kept frame";
}

}  // namespace

#endif
