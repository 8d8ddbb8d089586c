// The window's frame end to end: a click on a menubar title as a person makes it, and the titles
// drawn in the frame kept after it.
#include "guion_run.hpp"

#ifdef KORIN_GUION
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <map>
#include <sstream>
#include <string>
#include <tuple>
#include <vector>

#include "test_platform.hpp"
#include "window_probe.hpp"

namespace {

TEST(WindowGuion, AClickOnArchivoOpensMenuZeroAndTheTitlesAreDrawn) {
  const korin_test::GuionRun r = korin_test::run_guion({.script = "menu-archivo"});
  ASSERT_EQ(r.exit_code, 0) << r.out << r.err;
  EXPECT_NE(r.out.find("\napplied 23 MenuOpen 0\n"), std::string::npos) << r.out;
  ASSERT_EQ(r.frames.size(), 1u);
  const korin_test::KeptFrame& f = r.frames[0];

  // The titles' boxes, from the same tree laid out at the window's size.
  korin_test::TestPlatform p;
  korin_test::Window w(p.start());
  std::vector<vistral_layout::Rect> boxes;
  for (const char* title : {"Archivo", "Editar", "Reproducción", "Ver", "Ayuda"}) {
    const std::optional<std::size_t> text = w.main().find_text(title);
    ASSERT_TRUE(text) << title;
    boxes.push_back(w.main().rect(w.main().clickable_around(*text).value_or(*text)));
  }
  const vistral_layout::Rect& last = boxes.back();
  const int right_of_last = static_cast<int>(last.x + last.w) + 40;
  ASSERT_LT(right_of_last, 1200);
  const auto bar = f.at(right_of_last, 15);

  // In each title's box: pixels unlike the bar, and pixels unlike the box's own fill (its most
  // common colour), which only glyphs make.
  for (std::size_t i = 0; i < boxes.size(); ++i) {
    SCOPED_TRACE(i);
    const vistral_layout::Rect& b = boxes[i];
    std::map<std::array<std::uint8_t, 3>, int> colours;
    for (int y = static_cast<int>(b.y); y < static_cast<int>(b.y + b.h); ++y)
      for (int x = static_cast<int>(b.x); x < static_cast<int>(b.x + b.w); ++x)
        ++colours[f.at(x, y)];
    const auto fill = std::max_element(colours.begin(), colours.end(), [](auto& a, auto& c) {
                        return a.second < c.second;
                      })->first;
    const auto far = [](const std::array<std::uint8_t, 3>& p,
                        const std::array<std::uint8_t, 3>& q) {
      int d = 0;
      for (std::size_t c = 0; c < 3; ++c)
        d = std::max(d, std::abs(int(p[c]) - int(q[c])));
      return d > 40;
    };
    int unlike_bar = 0, ink = 0;
    for (const auto& [colour, n] : colours) {
      if (colour != bar) unlike_bar += n;
      if (far(colour, fill)) ink += n;
    }
    EXPECT_GT(unlike_bar, 20);
    EXPECT_GT(ink, 10) << "glyphs drawn in the title's box";
  }
}

// The steps that find a node in the frame on screen: by text, as the n-th child or inside
// another node, by a predicate, at an offset; then the box a step reports, read in the kept frame.
TEST(WindowGuion, StepsFindNodesInTheFrameOnScreen) {
  const korin_test::GuionRun r = korin_test::run_guion({.script = "nodos"});
  ASSERT_EQ(r.exit_code, 0) << r.out << r.err;
  std::vector<std::string> opened;
  std::istringstream lines(r.out);
  float x = -1.f, y = -1.f, w = 0.f, h = 0.f;
  for (std::string line; std::getline(lines, line);) {
    // A title clicked while another's dropdown shows may first close it through the dropdown's
    // backdrop; the menus opened are what the clicks asked for.
    if (line.starts_with("applied 23 MenuOpen ") && line != "applied 23 MenuOpen none")
      opened.push_back(line.substr(20));
    if (line.starts_with("box \"Archivo\" "))
      std::istringstream(line.substr(14)) >> x >> y >> w >> h;
  }
  EXPECT_EQ(opened, (std::vector<std::string>{"4", "3", "1", "2"})) << r.out;
  ASSERT_EQ(r.frames.size(), 1u);

  // The reported box is the title's, as the window's own layout has it, and the kept frame shows
  // the title's fill inside it.
  korin_test::TestPlatform p;
  korin_test::Window win(p.start());
  const std::size_t title = win.main().find_text("Archivo").value();
  const auto box = win.main().rect(title);
  EXPECT_EQ(std::tuple(x, y, w, h), std::tuple(box.x, box.y, box.w, box.h));
  const auto fill = win.main().node(title).fill.value();
  const auto px = r.frames[0].at(static_cast<int>(x) + 3, static_cast<int>(y + h / 2.f));
  const float want[3] = {fill.r, fill.g, fill.b};
  for (std::size_t c = 0; c < 3; ++c)
    EXPECT_NEAR(px[c], want[c] * 255.f, 2.5f) << "channel " << c;
}

TEST(WindowGuion, AWaitForANodeNoFrameShowsEndsWithTwo) {
  const korin_test::GuionRun r = korin_test::run_guion({.script = "espera-nodo"});
  EXPECT_EQ(r.exit_code, 2);
  EXPECT_NE(r.out.find("ran out of ticks: wait for label \"nada de esto\""), std::string::npos)
      << r.out;
}

}  // namespace

#endif
