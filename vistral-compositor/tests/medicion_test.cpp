/*
 * Checks the sizes that leaves report to the layout, from the inside out: first the rule for
 * images with a natural size, then the one for text, then `LeafMeasure`, which chooses between
 * them for a mounted node, and finally a whole layout that uses the results. Expected text widths
 * come from `text_width_with` on the same engine, so they do not depend on a particular font's
 * numbers. Line counts are read from the height.
 */
#include "vistral_compositor/render/medicion.hpp"

#include <gtest/gtest.h>

#include "mensajes.hpp"
#include "support/floats.hpp"
#include "support/text_engine.hpp"
#include "vistral_text/draw.hpp"

namespace vistral_compositor::test {
namespace {

namespace lay = plat::layout;

using plat::layout::AvailableSpace;
using render::medicion::Available;
using render::medicion::ContentSize;
using render::medicion::Known;
using render::medicion::measure_intrinsic;
using render::medicion::measure_text_node;

constexpr AvailableSpace kMin = AvailableSpace::min_content();
constexpr AvailableSpace kMax = AvailableSpace::max_content();
constexpr AvailableSpace definite(float v) {
  return AvailableSpace::definite(v);
}

TEST(MeasureIntrinsic, ShrinksToTheAvailableWidthKeepingItsAspect) {
  struct Case {
    const char* what;
    IntrinsicSize size;
    Known known;
    AvailableSpace width;
    float w, h;
  };
  // Available width only shrinks: 400 × 200 in 100 gives 100 × 50, but in 1000 it stays as it is.
  // A known width of 80 wins over what is available and sets the height to 80 × 200 / 400 = 40. A
  // known height is taken as given, so 100 × 10 gives up the aspect. With a natural width of 0
  // there is no ratio to apply and the height of 30 stays.
  const Case cases[] = {
      {"definite 100", {400, 200}, {}, definite(100), 100, 50},
      {"definite wider than natural", {400, 200}, {}, definite(1000), 400, 200},
      {"max-content", {400, 200}, {}, kMax, 400, 200},
      {"min-content: zero width, zero height", {400, 200}, {}, kMin, 0, 0},
      {"known width", {400, 200}, {80.f, std::nullopt}, definite(1000), 80, 40},
      {"known width under min-content", {400, 200}, {80.f, std::nullopt}, kMin, 80, 40},
      {"known height", {400, 200}, {std::nullopt, 10.f}, definite(100), 100, 10},
      {"no width", {0, 30}, {}, definite(100), 0, 30},
      {"no width, max-content", {0, 30}, {}, kMax, 0, 30},
      {"negative sides count as 0", {-5, 30}, {}, kMax, 0, 30},
      {"a NaN side counts as 0", {korin_test::kNaN, 30}, {}, kMax, 0, 30},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const ContentSize s = measure_intrinsic(c.size, c.known, {c.width, kMax});
    EXPECT_EQ(s.width, c.w);
    EXPECT_EQ(s.height, c.h);
  }
}

class MeasureTextNode : public ::testing::Test {
 protected:
  vistral_text::TypesetterProsa engine = vistral_test::engine();

  ContentSize measure(const TextSpec& t, Known known, AvailableSpace width) {
    // The available height is left unbounded, so a measured height depends on the text and its
    // width alone.
    return measure_text_node(engine, t, known, Available{width, kMax});
  }
  static TextSpec text(std::string s) {
    TextSpec t;
    t.text = std::move(s);
    t.size = 16.f;
    return t;
  }
  // The height of one line at the size `text` sets, 19.2; a height of `2 * line()` therefore means
  // the text wrapped once.
  float line() const { return 16.f * 1.2f; }
};

TEST_F(MeasureTextNode, AKnownWidthGetsOnePixelOfSlack) {
  const TextSpec t = text("una frase corta");
  const float natural = measure(t, {}, kMax).width;
  // Half a pixel short of its width: laid out at that width it would wrap, with the slack it
  // stays on one line.
  const ContentSize fits = measure(t, {natural - 0.5f, std::nullopt}, kMax);
  EXPECT_EQ(fits.height, line());
  // The same width given as available space, not as known, gets no slack, and the text wraps to a
  // second line.
  EXPECT_EQ(measure(t, {}, definite(natural - 0.5f)).height, 2 * line());
}

TEST_F(MeasureTextNode, NoWrapIgnoresTheWidthAndCountsTrailingSpace) {
  TextSpec t = text("dos palabras   ");
  t.no_wrap = true;
  // Both the known and the available width are 50, so neither of them may cause a wrap.
  const ContentSize s = measure(t, {50.f, std::nullopt}, definite(50));
  EXPECT_EQ(s.height, line());
  EXPECT_GT(s.width, vistral_text::text_width_with(engine, "dos palabras", 16.f))
      << "the trailing blanks count";
}

TEST_F(MeasureTextNode, MinContentIsTheWidestWord) {
  const TextSpec t = text("anchísima corta");
  const ContentSize s = measure(t, {}, kMin);
  // Each word gets its own line under min-content, so the longer of the two sets the width and the
  // height is two lines.
  EXPECT_EQ(s.width, vistral_text::text_width_with(engine, "anchísima", 16.f));
  EXPECT_EQ(s.height, 2 * line());
  const ContentSize free = measure(t, {}, kMax);
  EXPECT_EQ(free.height, line());
  EXPECT_EQ(free.width, vistral_text::text_width_with(engine, "anchísima corta", 16.f));
}

TEST_F(MeasureTextNode, EmptySpansStillClampNonEmptyOnesDoNot) {
  TextSpec t = text("una frase bastante larga para varias líneas");
  t.max_lines = 1;
  t.ellipsis = true;
  // Present but empty, this must act like no spans at all, so the limit of one line still holds.
  t.spans = std::vector<TextSpan>{};
  EXPECT_EQ(measure(t, {}, definite(80)).height, line());
  // With one real span the line limit is not applied when measuring, and the same text at width 80
  // takes more than two lines.
  t.spans = std::vector<TextSpan>{TextSpan{.size = 16.f, .range = {0, 3}}};
  EXPECT_GT(measure(t, {}, definite(80)).height, 2 * line());
}

TEST(LeafMeasure, TextFirstThenIntrinsicElseNothing) {
  auto engine = vistral_test::engine();
  LayoutTree tree = LayoutTree::make();
  const Mounted m = render::montaje::mount(
      tree, V().children(views(V().text("hola", 16, {}).intrinsic_size(400, 200),
                               V().intrinsic_size(400, 200), V())));
  render::medicion::LeafMeasure measure(m, engine);
  const Available avail{definite(100), kMax};
  // Node 0 is the root, so the three leaves are nodes 1 to 3. They are looked up by their layout
  // node, not by that index.
  const ContentSize text = measure({}, avail, m.nodes[1].layout_node);
  EXPECT_EQ(text.width, vistral_text::text_width_with(engine, "hola", 16.f));
  EXPECT_EQ(text.height, 16.f * 1.2f);
  const ContentSize image = measure({}, avail, m.nodes[2].layout_node);
  EXPECT_EQ(image.width, 100.f);
  EXPECT_EQ(image.height, 50.f);
  const ContentSize none = measure({}, avail, m.nodes[3].layout_node);
  EXPECT_EQ(none.width, 0.f);
  EXPECT_EQ(none.height, 0.f);
}

TEST(ComputeLayout, ImagesAndTextTakeTheirMeasuredSizes) {
  auto engine = vistral_test::engine();
  LayoutTree tree = LayoutTree::make();
  const Mounted m = render::montaje::mount(
      tree, V().flex_direction(lay::FlexDirection::Column)
                .align_items(lay::AlignItems::Start)
                .children(views(V().intrinsic_size(400, 200), V().text("hola", 16, {}))));
  const auto layout = render::medicion::compute_layout(tree, m, 300, 600, engine);
  ASSERT_TRUE(layout);
  // The 400 × 200 image shrinks to the 300 available, and 300 / 2 = 150 is also where the text
  // below must begin.
  EXPECT_EQ(layout->get(m.nodes[1].layout_node), (Rect{0, 0, 300, 150}));
  const Rect text = *layout->get(m.nodes[2].layout_node);
  EXPECT_EQ(text.y, 150.f);
  EXPECT_GT(text.w, 0.f);
  // The measured 19.2 comes out of the layout as 19, since the final rectangles are rounded to
  // whole pixels.
  EXPECT_EQ(text.h, std::round(16.f * 1.2f));
}

}  // namespace
}  // namespace vistral_compositor::test
