// Layouts compared with the boxes headless Chromium computed for the same trees
// (tests/fixtures/layout: the pages, the script that made the expectations, and them).
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <map>
#include <optional>
#include <sstream>
#include <string>
#include <system_error>
#include <vector>

#include "grid_css.hpp"
#include "plat/layout/engine.hpp"

namespace plat::layout {
namespace {

namespace fs = std::filesystem;
// Rebuilds trees from fixture files in the engine and compares the computed boxes with the
// browser's. Each data line describes one element, parents before children, with nesting given by
// a depth number; read_rows parses the lines and build turns them into nodes, using parse_style
// for their styles. Rows with a measure field get an InlineBoxes that answers the engine's measure
// calls. Each tree is computed twice, first unrounded and compared within a tolerance, then
// rounded and compared exactly.
constexpr float kTolerance = 0.05f;

// One element of a fixture. Both arrays hold x, y, width and height in that order, with x and y
// absolute; an absent rounded entry is not compared.
struct Row {
  int depth = 0;
  std::string css;
  std::string measure;
  std::array<float, 4> browser{};
  std::array<std::optional<float>, 4> rounded{};
};

std::string trim(std::string s) {
  const auto b = s.find_first_not_of(" \t");
  const auto e = s.find_last_not_of(" \t");
  // Testing the first position is enough: if one character is not blank, the search from the end
  // finds one too. For " ab " the positions are 1 and 2, which gives a length of 2.
  return b == std::string::npos ? std::string{} : s.substr(b, e - b + 1);
}

std::vector<std::string> split(const std::string& s, char sep) {
  std::vector<std::string> out;
  std::string cur;
  std::istringstream in(s);
  // An empty piece between two separators is kept, but one after the last separator is not: "a;;b"
  // gives three pieces, "a;b;" two and an empty string none.
  while (std::getline(in, cur, sep))
    out.push_back(cur);
  return out;
}

LengthOrAuto dimension(const std::string& v) {
  if (v == "auto") return LengthOrAuto::auto_();
  // Percentages are stored as fractions, 50% as 0.5, because resolving multiplies the basis by the
  // value directly.
  if (v.ends_with("%")) return LengthOrAuto::percent(std::stof(v) / 100.0f);
  return LengthOrAuto::length(std::stof(v));  // "12px" or "0"
}

Length length_percentage(const std::string& v) {
  const LengthOrAuto d = dimension(v);
  return d.unit == Unit::Percent ? Length::percent(d.value) : Length::length(d.value);
}

// CSS's one-to-four value shorthand for the four sides.
template <class T, class U, class F>
void four(const std::string& v, Sides<T, U>& out, F parse) {
  std::vector<std::string> p;
  for (const std::string& s : split(v, ' ')) {
    // Repeated spaces produce empty pieces, which must not count as sides.
    if (!s.empty()) p.push_back(s);
  }
  if (p.size() == 1) p = {p[0], p[0], p[0], p[0]};
  // "10px 20px" puts 10 on top and bottom and 20 on right and left. Each expansion leaves four
  // entries, so no later case matches again.
  if (p.size() == 2) p = {p[0], p[1], p[0], p[1]};
  // With three values the left side repeats the right one.
  if (p.size() == 3) p = {p[0], p[1], p[2], p[1]};
  out = {.top = parse(p[0]), .right = parse(p[1]), .bottom = parse(p[2]), .left = parse(p[3])};
}

AlignItems align_items(const std::string& v) {
  static const std::map<std::string, AlignItems> m{
      {"start", AlignItems::Start},          {"end", AlignItems::End},
      {"flex-start", AlignItems::FlexStart}, {"flex-end", AlignItems::FlexEnd},
      {"center", AlignItems::Center},        {"baseline", AlignItems::Baseline},
      {"stretch", AlignItems::Stretch}};
  // at throws on an unknown keyword, so a misspelt or unsupported value fails the test instead of
  // quietly becoming a default.
  return m.at(v);
}

// Also parses justify-content, whose style field takes the same type.
AlignContent align_content(const std::string& v) {
  static const std::map<std::string, AlignContent> m{{"start", AlignContent::Start},
                                                     {"end", AlignContent::End},
                                                     {"flex-start", AlignContent::FlexStart},
                                                     {"flex-end", AlignContent::FlexEnd},
                                                     {"center", AlignContent::Center},
                                                     {"stretch", AlignContent::Stretch},
                                                     {"space-between", AlignContent::SpaceBetween},
                                                     {"space-evenly", AlignContent::SpaceEvenly},
                                                     {"space-around", AlignContent::SpaceAround}};
  return m.at(v);
}

Overflow overflow(const std::string& v) {
  static const std::map<std::string, Overflow> m{{"visible", Overflow::Visible},
                                                 {"clip", Overflow::Clip},
                                                 {"hidden", Overflow::Hidden},
                                                 {"scroll", Overflow::Scroll}};
  return m.at(v);
}

// The inline style of a fixture element, over the engine's defaults (which the pages' reset
// gives every element).
Style parse_style(const std::string& css) {
  // Declarations are applied in order over the defaults, so a later one wins: margin-left after
  // margin changes one side, while margin after margin-left replaces it.
  Style s;
  for (const std::string& decl : split(css, ';')) {
    const auto colon = decl.find(':');
    // Skips pieces that hold no declaration, such as the blank left after a final semicolon.
    if (colon == std::string::npos) continue;
    const std::string k = trim(decl.substr(0, colon));
    const std::string v = trim(decl.substr(colon + 1));
    auto lp = [](const std::string& x) { return length_percentage(x); };
    if (k == "display") {
      // Any other keyword, flex included, becomes Flex.
      s.display = v == "block"  ? Display::Block
                  : v == "grid" ? Display::Grid
                  : v == "none" ? Display::None
                                : Display::Flex;
    } else if (k == "box-sizing") {
      s.box_sizing = v == "content-box" ? BoxSizing::ContentBox : BoxSizing::BorderBox;
    } else if (k == "position") {
      s.position = v == "absolute" ? Position::Absolute : Position::Relative;
    } else if (k == "overflow") {
      // The single keyword sets both axes.
      s.overflow = {overflow(v), overflow(v)};
    } else if (k == "width") {
      s.size.width = dimension(v);
    } else if (k == "height") {
      s.size.height = dimension(v);
    } else if (k == "min-width") {
      s.min_size.width = dimension(v);
    } else if (k == "min-height") {
      s.min_size.height = dimension(v);
    } else if (k == "max-width") {
      s.max_size.width = dimension(v);
    } else if (k == "max-height") {
      s.max_size.height = dimension(v);
    } else if (k == "aspect-ratio") {
      // "16/9" becomes about 1.78, and a single number is taken as the ratio itself. Spaces around
      // the slash do no harm, since stof skips leading ones and stops at trailing ones.
      const auto parts = split(v, '/');
      s.aspect_ratio =
          parts.size() == 2 ? std::stof(parts[0]) / std::stof(parts[1]) : std::stof(parts[0]);
    } else if (k == "margin") {
      four(v, s.margin, dimension);
    } else if (k == "margin-left") {
      s.margin.left = dimension(v);
    } else if (k == "margin-right") {
      s.margin.right = dimension(v);
    } else if (k == "margin-top") {
      s.margin.top = dimension(v);
    } else if (k == "margin-bottom") {
      s.margin.bottom = dimension(v);
    } else if (k == "padding") {
      four(v, s.padding, lp);
    } else if (k == "padding-left") {
      s.padding.left = lp(v);
    } else if (k == "padding-right") {
      s.padding.right = lp(v);
    } else if (k == "padding-top") {
      s.padding.top = lp(v);
    } else if (k == "padding-bottom") {
      s.padding.bottom = lp(v);
    } else if (k == "border-width") {
      four(v, s.border, lp);
    } else if (k == "left") {
      s.inset.left = dimension(v);
    } else if (k == "right") {
      s.inset.right = dimension(v);
    } else if (k == "top") {
      s.inset.top = dimension(v);
    } else if (k == "bottom") {
      s.inset.bottom = dimension(v);
    } else if (k == "gap") {
      const auto p = split(v, ' ');
      // CSS names the row gap first while the size holds the column gap first, as its width: "10px
      // 20px" gives width 20 and height 10. One value serves both.
      s.gap = {lp(p.size() > 1 ? p[1] : p[0]), lp(p[0])};
    } else if (k == "row-gap") {
      s.gap.height = lp(v);
    } else if (k == "column-gap") {
      s.gap.width = lp(v);
    } else if (k == "align-items") {
      // normal undoes the pages' reset: the engine's unset value.
      if (v != "normal") s.align_items = align_items(v);
    } else if (k == "align-self") {
      s.align_self = align_items(v);
    } else if (k == "justify-items") {
      s.justify_items = align_items(v);
    } else if (k == "justify-self") {
      s.justify_self = align_items(v);
    } else if (k == "align-content") {
      s.align_content = align_content(v);
    } else if (k == "justify-content") {
      s.justify_content = align_content(v);
    } else if (k == "flex-direction") {
      s.flex_direction = v == "column"           ? FlexDirection::Column
                         : v == "row-reverse"    ? FlexDirection::RowReverse
                         : v == "column-reverse" ? FlexDirection::ColumnReverse
                                                 : FlexDirection::Row;
    } else if (k == "flex-wrap") {
      s.flex_wrap = v == "wrap"           ? FlexWrap::Wrap
                    : v == "wrap-reverse" ? FlexWrap::WrapReverse
                                          : FlexWrap::NoWrap;
    } else if (k == "flex-basis") {
      s.flex_basis = dimension(v);
    } else if (k == "flex-grow") {
      s.flex_grow = std::stof(v);
    } else if (k == "flex-shrink") {
      s.flex_shrink = std::stof(v);
    } else if (!grid_css::apply(k, v, s)) {
      // A property that was merely skipped would leave the engine laying out a different page from
      // the browser's. The failure is not fatal, so the remaining declarations are still parsed.
      ADD_FAILURE() << "property the fixture parser does not know: " << k;
    }
  }
  return s;
}

std::vector<Row> read_rows(const fs::path& file) {
  std::ifstream in(file);
  std::vector<Row> rows;
  std::string line;
  while (std::getline(in, line)) {
    if (line.empty() || line[0] == '#') continue;
    // The fields are depth, css, measure, the browser's box and the rounded box. at throws on a
    // line with too few of them, and the css itself cannot contain the separator.
    const auto f = split(line, '|');
    Row r;
    r.depth = std::stoi(f.at(0));
    r.css = f.at(1);
    r.measure = f.at(2);
    const auto b = split(f.at(3), ' ');
    const auto q = split(f.at(4), ' ');
    for (std::size_t i = 0; i < 4; ++i) {
      r.browser[i] = std::stof(b.at(i));
      // A question mark leaves the entry absent, and the rounded comparison then passes over that
      // value.
      if (q.at(i) != "?") r.rounded[i] = std::stof(q.at(i));
    }
    rows.push_back(r);
  }
  return rows;
}

// n inline boxes of w × h wrapped into lines the way the browser wraps them.
struct InlineBoxes {
  int n = 0;
  float w = 0;
  float h = 0;

  Size<float> measure(Size<std::optional<float>> known, Size<AvailableSpace> available) const {
    // Room for all boxes on one line, which stays in force when neither a known width nor the
    // available space narrows it.
    float room = static_cast<float>(n) * w;
    if (known.width) {
      room = *known.width;
    } else if (available.width.kind == AvailableKind::MinContent) {
      // The narrowest content width is that of a single box, since a box cannot be broken.
      room = w;
    } else if (available.width.is_definite()) {
      room = available.width.value;
    }
    // Five boxes of width 30 in a room of 100 go 3 to a line. The small addend keeps a room of
    // 89.9999, short of 90 only by float error, from losing its third box. n must be at least 1
    // for the clamp's bounds to be in order.
    const int per_line = std::clamp(static_cast<int>(std::floor(room / w + 1e-4f)), 1, n);
    // Integer division rounded up: 5 boxes at 3 per line give (5 + 2) / 3 = 2 lines.
    const int lines = (n + per_line - 1) / per_line;
    // A block's fit-content width: the room, between its min- and max-content widths.
    const float fit = std::clamp(room, w, static_cast<float>(n) * w);
    // A known side is returned as given. A known width still decides the wrapping above, so the
    // height matches it: 2 lines of boxes 10 high give 20.
    return {known.width.value_or(fit), known.height.value_or(static_cast<float>(lines) * h)};
  }
};

// ids is indexed by row and written by position, so it needs its full length before build runs.
// measured has entries only for rows with a measure field.
struct Built {
  Engine engine;
  std::vector<NodeId> ids;  // by row
  std::map<NodeId, InlineBoxes> measured;
};

// Builds the subtree that starts at row next and leaves next just past it; the recursion shares
// this one cursor.
NodeId build(Built& b, const std::vector<Row>& rows, std::size_t& next) {
  const std::size_t me = next++;
  std::vector<NodeId> kids;
  // A recursive call consumes the child's whole subtree, so each turn starts at a direct child.
  // For depths 0, 1, 2, 1 the root builds row 1, which takes row 2 with it, and then row 3.
  while (next < rows.size() && rows[next].depth > rows[me].depth)
    kids.push_back(build(b, rows, next));
  Style style = parse_style(rows[me].css);
  // parse_style leaves Flex where the css names no display. A measured row stands for a block of
  // wrapped inline boxes, so it becomes a block.
  if (!rows[me].measure.empty() && style.display == Display::Flex) style.display = Display::Block;
  // The node is created from its children's ids, which is why the deeper rows are built first.
  const NodeId id = *b.engine.new_with_children(style, kids);
  b.ids[me] = id;
  if (!rows[me].measure.empty()) {
    // The field holds the count, width and height separated by spaces: "5 30 10" is five boxes of
    // 30 by 10.
    std::istringstream in(rows[me].measure);
    InlineBoxes boxes;
    in >> boxes.n >> boxes.w >> boxes.h;
    b.measured[id] = boxes;
  }
  return id;
}

// None where the folder is missing: the count check below fails then, rather than the listing
// throwing before any test runs.
std::vector<std::string> fixture_names() {
  std::vector<std::string> names;
  std::error_code missing;
  for (const auto& e : fs::directory_iterator(fs::path(KORIN_FIXTURES_DIR) / "layout", missing)) {
    if (e.path().extension() == ".expected") names.push_back(e.path().stem().string());
  }
  // Directory order is unspecified; sorting keeps the order of the test cases stable.
  std::sort(names.begin(), names.end());
  return names;
}

// The fixture set is all there: with none found, the cases below would pass by never running.
TEST(BrowserFixtures, AreAllThere) {
  // A lower bound, so adding fixtures does not break it, but removing some can.
  EXPECT_GE(fixture_names().size(), 86u) << "in " << KORIN_FIXTURES_DIR << "/layout";
}

// The parameter is a fixture's file name without its extension.
class BrowserFixture : public testing::TestWithParam<std::string> {};

TEST_P(BrowserFixture, MatchesChromium) {
  const std::vector<Row> rows =
      read_rows(fs::path(KORIN_FIXTURES_DIR) / "layout" / (GetParam() + ".expected"));
  // Has to stop the test here, because build reads the first row without checking that it exists.
  ASSERT_FALSE(rows.empty());
  Built b;
  b.ids.resize(rows.size());
  std::size_t next = 0;
  const NodeId root = build(b, rows, next);
  auto measure = [&](Size<std::optional<float>> known, Size<AvailableSpace> available, NodeId id) {
    const auto it = b.measured.find(id);
    // A node without inline boxes measures as zero by zero.
    return it == b.measured.end() ? Size<float>{} : it->second.measure(known, available);
  };
  const MeasureFn fn(measure);
  const Size<AvailableSpace> viewport{AvailableSpace::definite(800), AvailableSpace::definite(600)};

  // Both passes use the same engine and tree, and the rounding mode is set before each
  // computation.
  for (const bool rounding : {false, true}) {
    b.engine.set_rounding(rounding);
    ASSERT_TRUE(b.engine.compute_layout(root, viewport, fn));
    // Absolute positions, by summing relative locations down the tree.
    std::vector<std::array<float, 2>> abs(rows.size());
    std::vector<std::size_t> parent_stack;
    for (std::size_t i = 0; i < rows.size(); ++i) {
      // Dropping rows at the same depth or deeper leaves the current row's parent on top. For
      // depths 0, 1, 2, 1 the last row drops rows 2 and 1 and finds row 0.
      while (!parent_stack.empty() && rows[parent_stack.back()].depth >= rows[i].depth) {
        parent_stack.pop_back();
      }
      const Layout& l = b.engine.layout(b.ids[i]);
      const std::array<float, 2> base =
          parent_stack.empty() ? std::array<float, 2>{0, 0} : abs[parent_stack.back()];
      // A parent's row comes before its children's, so its absolute position is already filled in
      // when they need it.
      abs[i] = {base[0] + l.location.x, base[1] + l.location.y};
      parent_stack.push_back(i);
      // The order must match that of the rows' arrays and of the names in kField.
      const std::array<float, 4> got{abs[i][0], abs[i][1], l.size.width, l.size.height};
      static constexpr const char* kField[] = {"x", "y", "w", "h"};
      for (std::size_t f = 0; f < 4; ++f) {
        if (rounding) {
          if (rows[i].rounded[f]) {
            // Compared exactly, without the tolerance used for unrounded boxes.
            EXPECT_EQ(got[f], *rows[i].rounded[f])
                << "rounded " << kField[f] << " of row " << i << " (" << rows[i].css << ")";
          }
        } else {
          EXPECT_NEAR(got[f], rows[i].browser[f], kTolerance)
              << kField[f] << " of row " << i << " (" << rows[i].css << ")";
        }
      }
    }
  }
}

// The names are gathered while tests are being registered, before any of them runs. Each case is
// named after its fixture, so file names must be unique and use only letters, digits and
// underscores, as GoogleTest requires.
INSTANTIATE_TEST_SUITE_P(Layout, BrowserFixture, testing::ValuesIn(fixture_names()),
                         [](const testing::TestParamInfo<std::string>& p) { return p.param; });

}  // namespace
}  // namespace plat::layout
