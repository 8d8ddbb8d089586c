// The slider's pure value functions as tables, its row laid out through the view probe, its drag
// handler fired as the runtime fires it, and its filled part's painters.
#include "slider/slider.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>
#include <vector>

#include "support/scene_commands.hpp"
#include "support/view_probe.hpp"

namespace slider::test {
namespace {

namespace vc = vistral_compositor;
using vistral_test::Cmd;
using vistral_test::ViewProbe;

// Carries the callback's amount out of the type-erased message so the tests can read it.
struct Msg {
  std::string what;
  float delta = 0.f;
};

TEST(FormatValue, ChoosesDecimalsByMagnitude) {
  struct Row {
    float v;
    const char* text;
  };
  // Two rows sit just under a threshold. 999.96 still gets one decimal and rounds up to 1000.0,
  // and 9.999 still gets two decimals and a sign, giving +10.00.
  for (const Row& row : {Row{1234.6f, "1235"}, Row{-1500.f, "-1500"}, Row{999.96f, "1000.0"},
                         Row{12.34f, "12.3"}, Row{-12.34f, "-12.3"}, Row{9.999f, "+10.00"},
                         Row{0.8f, "+0.80"}, Row{0.f, "+0.00"}, Row{-0.25f, "-0.25"},
                         // The float's exact value, ties to even.
                         Row{0.125f, "+0.12"}, Row{1234.5f, "1234"}, Row{-0.001f, "-0.00"}})
    EXPECT_EQ(format_value(row.v), row.text) << row.v;
}

TEST(ValueAtX, ClampsThePointerToTheTrack) {
  struct Row {
    float x, width, min, max, want;
  };
  // With a width of 0 the pointer at 3 lands on the maximum and the pointer at 0 on the minimum.
  // The last row has a range on both sides of zero, whose middle is 0.
  for (const Row& row : {Row{60, 120, 0, 1.5f, 0.75f}, Row{-5, 120, 0, 1.5f, 0.f},
                         Row{500, 120, 0, 1.5f, 1.5f}, Row{3, 0, 0, 1.5f, 1.5f},
                         Row{0, 0, 0, 1.5f, 0.f}, Row{60, 120, -24, 24, 0.f}})
    EXPECT_FLOAT_EQ(value_at_x(row.x, row.width, row.min, row.max), row.want) << row.x;
}

TEST(ValorDeGesto, IsThePressPointPlusTheDisplacement) {
  struct Row {
    float x0, dx, width, min, max, want;
  };
  // 30 - 60 is left of the track and gives the minimum; 100 + 100 = 200 is past its 120 px and
  // gives the maximum.
  for (const Row& row : {Row{30, 30, 120, -24, 24, 0.f}, Row{30, -60, 120, -24, 24, -24.f},
                         Row{100, 100, 120, -24, 24, 24.f}, Row{0, 3, 0, 0, 1, 1.f},
                         Row{0, 0, 0, 0, 1, 0.f}})
    EXPECT_FLOAT_EQ(valor_de_gesto(row.x0, row.dx, row.width, row.min, row.max), row.want)
        << row.x0 << " " << row.dx;
}

TEST(StepValue, ClampsBetweenEndsInEitherOrder) {
  struct Row {
    float value, min, max, step;
    int steps;
    float want;
  };
  // The second row has its ends reversed: 0.9 - 2 × 0.25 = 0.4 lies between them and must come
  // through unchanged. The third shows that zero steps leave 0.33 alone and do not snap it to a
  // multiple of the step.
  for (const Row& row : {Row{0.9f, 0, 1, 0.25f, 1, 1.f}, Row{0.9f, 1, 0, 0.25f, -2, 0.4f},
                         Row{0.33f, 0, 1, 0.25f, 0, 0.33f}, Row{0.1f, 0, 1, 0.25f, -3, 0.f}})
    EXPECT_FLOAT_EQ(step_value(row.value, row.min, row.max, row.step, row.steps), row.want);
  // A NaN is neither below the low end nor above the high one, so the clamp hands it back.
  EXPECT_TRUE(std::isnan(step_value(std::numeric_limits<float>::quiet_NaN(), 0, 1, 0.25f, 1)));
}

TEST(FilledFraction, ClampsAndSurvivesAnEmptyRange) {
  struct Row {
    float value, min, max, want;
  };
  // The last three rows have an empty range at 3. A value at or below it fills nothing, while 3.5
  // is divided by a tiny epsilon and fills everything.
  for (const Row& row : {Row{0.75f, 0, 1.5f, 0.5f}, Row{-1, 0, 1.5f, 0.f}, Row{2, 0, 1.5f, 1.f},
                         Row{3, 3, 3, 0.f}, Row{2, 3, 3, 0.f}, Row{3.5f, 3, 3, 1.f}})
    EXPECT_FLOAT_EQ(filled_fraction(row.value, row.min, row.max), row.want) << row.value;
}

// 400 px is wider than the columns need, so nothing has to shrink, and 26 px is the default row
// height.
ViewProbe probe(float value, float min, float max, const SliderPalette& pal = {}) {
  return ViewProbe(slider_view<Msg>("vol", value, min, max, pal,
                                    [](float d) { return Msg{"vol", d}; }),
                   400.f, 26.f);
}

// Row, label column, track column, bar, filled part, value column.
constexpr std::size_t kRow = 0, kLabel = 1, kBar = 3, kFill = 4, kValue = 5;

TEST(SliderView, DefaultRowIs272PxOfColumns) {
  ViewProbe p = probe(0.75f, 0.f, 1.5f);
  ASSERT_EQ(p.size(), 6u);
  EXPECT_EQ(p.rect(kLabel).w, 80.f);
  // 80 + 8 + 120 + 8 + 56 = 272, the three columns and the two gaps between them.
  EXPECT_EQ(p.rect(kValue).x + p.rect(kValue).w, 272.f);
  EXPECT_EQ(p.rect(kBar).w, 120.f);
  EXPECT_EQ(p.rect(kBar).h, 12.f);
  // The bar is 12 px high, which leaves (26 - 12) / 2 = 7 px above it.
  EXPECT_EQ(p.rect(kBar).y, 7.f) << "centred in the 26 px row";
  EXPECT_EQ(p.rect(kFill).w, 60.f) << "0.75 of 0..1.5 fills half";
  EXPECT_EQ(p.node(kRow).semantics->role, vc::SemanticRole::Slider);
  EXPECT_EQ(p.find_label("vol"), kRow);
  ASSERT_TRUE(p.node(kRow).semantics->value);
  // The semantics and the visible column must show the same text, since both come from one
  // formatted string.
  EXPECT_EQ(*p.node(kRow).semantics->value, "+0.75");
  EXPECT_EQ(p.node(kValue).text->text, "+0.75");
  EXPECT_EQ(p.node(kValue).text->align, vc::TextAlign::End);
  EXPECT_EQ(p.node(kLabel).text->align, vc::TextAlign::Start);
  // The bar answers to drags alone; a plain click on it has no handler.
  EXPECT_FALSE(p.node(kBar).on_click);
  EXPECT_EQ(p.node(kFill).fill, SliderPalette{}.fill);
}

TEST(SliderView, DragReportsChangesInValueUnits) {
  struct Row {
    float min, max;
    std::vector<std::pair<float, float>> steps;
    std::vector<float> want;
  };
  // 1.5 / 120 = 0.0125 a pixel turns 12 into 0.15 and -24 into -0.3; 48 / 120 = 0.4 turns 10 into
  // 4. The second step also has a dy of 5, which must make no difference.
  for (const Row& row : {Row{0.f, 1.5f, {{12.f, 0.f}, {-24.f, 5.f}}, {0.15f, -0.3f}},
                         Row{-24.f, 24.f, {{1.f, 0.f}, {10.f, 0.f}}, {0.4f, 4.f}}}) {
    ViewProbe p = probe(0.f, row.min, row.max);
    // The handler is taken from the bar's node and called directly, so no pointer events or hit
    // testing are involved.
    const auto& drag = p.node(kBar).raro().draggable;
    ASSERT_TRUE(drag);
    std::vector<float> got;
    // Each move is converted on its own and not added to the one before. If no message comes back,
    // -99 stands in and fails the comparison below.
    for (const auto& [dx, dy] : row.steps)
      got.push_back(
          drag(vc::DragPhase::Move, dx, dy).template take<Msg>().value_or(Msg{"none", -99.f}).delta);
    ASSERT_EQ(got.size(), row.want.size());
    for (std::size_t i = 0; i < got.size(); ++i) EXPECT_FLOAT_EQ(got[i], row.want[i]);
    EXPECT_FALSE(drag(vc::DragPhase::End, 0.f, 0.f).template take<Msg>()) << "the release";
  }
}

// Runs the gradient painter on a rectangle the test chooses, whatever the layout gave the node,
// and returns the recorded drawing commands. t and r should agree as they would on a 120 px track:
// 0.5 goes with 60 px.
std::vector<Cmd> paint_fill(float t, vc::PaintRect r) {
  SliderPalette pal;
  pal.fill_gradient = std::array<Color, 4>{Color{1, 0, 0, 1}, Color{0, 1, 0, 1},
                                           Color{0, 0, 1, 1}, Color{1, 1, 1, 1}};
  ViewProbe p(parte_rellena<Msg>(t, pal), 120.f, 12.f);
  EXPECT_FALSE(p.node(0).fill) << "a gradient fill has no background";
  plat::vector::Scene scene;
  p.node(0).paint_with(scene, p.text_engine(), r);
  return vistral_test::commands(scene);
}

TEST(ParteRellena, GradientStretchesOverTheWholeTrack) {
  // Nothing over a zero-width part (value at min).
  EXPECT_TRUE(paint_fill(0.f, {0.f, 0.f, 0.f, 12.f}).empty());
  // The gradient and then the gloss over the same rounded box.
  EXPECT_EQ(vistral_test::shape_of(paint_fill(0.0005f, {0.f, 0.f, 0.06f, 12.f})), "FF");
  // Half filled: the part's right end shows the middle of the track's gradient (between green
  // and blue), not its white end.
  const auto cmds = paint_fill(0.5f, {0.f, 0.f, 60.f, 12.f});
  ASSERT_EQ(cmds.size(), 2u);
  SliderPalette pal;
  pal.fill_gradient = std::array<Color, 4>{Color{1, 0, 0, 1}, Color{0, 1, 0, 1},
                                           Color{0, 0, 1, 1}, Color{1, 1, 1, 1}};
  ViewProbe p(parte_rellena<Msg>(0.5f, pal), 120.f, 12.f);
  plat::vector::Scene scene;
  p.node(0).paint_with(scene, p.text_engine(), {0.f, 0.f, 60.f, 12.f});
  // The number of commands says nothing about colour, so the scene is rendered and single pixels
  // are read. The canvas is 120 px wide on black, while the part covers only its left half.
  plat::vector::Rasterizer raster;
  const auto px = raster.render(scene, 120, 12, {0.f, 0.f, 0.f, 1.f});
  ASSERT_TRUE(px);
  // Row 8 lies below the gloss, which ends at half of the 12 px, so the pixel shows the gradient
  // alone. Column 58 is just inside the part's right edge, close to halfway along the track, where
  // green and blue are about equal and red has gone.
  const auto end = px->pixel(58, 8);
  EXPECT_LT(end[0], 40);
  EXPECT_GT(end[1], 80);
  EXPECT_GT(end[2], 80);
  // One pixel in from the left the colour is still nearly pure red.
  const auto start = px->pixel(1, 8);
  EXPECT_GT(start[0], 180) << "the left end is the first colour";
}

TEST(ParteRellena, PlainFillUsesTheGloss) {
  ViewProbe p(parte_rellena<Msg>(0.5f, SliderPalette{}), 120.f, 12.f);
  plat::vector::Scene scene;
  p.node(0).paint_with(scene, p.text_engine(), {0.f, 0.f, 60.f, 12.f});
  // The one fill is the gloss; the colour under it is the node's own fill, which this painter does
  // not draw.
  EXPECT_EQ(vistral_test::shape_of(vistral_test::commands(scene)), "F");
}

}  // namespace
}  // namespace slider::test
