/*
 * Tests measuring and drawing by laying out short texts and reading back what the scene recorded.
 * Recorded items are checked by position, which relies on the paint order within a run: glyphs,
 * then underline, then strikethrough. The measuring tests also watch whether an engine exists and
 * how its cache counters move.
 */
#include "vistral_text/draw.hpp"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <thread>

#include "support.hpp"
#include "vistral_text/medir.hpp"

namespace vistral_text {
namespace {

using plat::vector::Affine;
using plat::vector::Color;
using plat::vector::draw_tag::Glyphs;
using vistral_test::drawn;
using vistral_test::engine;

TEST(TextWidth, EachThreadMeasuresWithItsOwnEngine) {
  // A new thread is sure to start without an engine, whatever earlier tests measured on the main
  // thread.
  std::thread([] {
    EXPECT_FALSE(measuring_engine_exists());
    EXPECT_EQ(text_width("", 16.f), 0.f);
    EXPECT_FALSE(measuring_engine_exists()) << "an empty text makes no engine";
    const float a = text_width("a", 16.f);
    EXPECT_TRUE(measuring_engine_exists());
    EXPECT_GT(a, 0.f);
    EXPECT_EQ(text_width("a", 16.f), a);
    EXPECT_EQ(text_width("a ", 16.f), a) << "trailing white space does not count";
    // The width of a text with several lines is that of its widest line.
    EXPECT_EQ(text_width("a\nlonger line", 16.f), text_width("longer line", 16.f));
  }).join();
}

TEST(TextWidth, RepeatsComeFromTheCache) {
  auto ts = engine();
  const float first = text_width_with(ts, "Guardar", 14.f);
  const auto hits = ts.cache().hits;
  EXPECT_EQ(text_width_with(ts, "Guardar", 14.f), first);
  // The counter is compared with its earlier value, so the test shows that the repeat added
  // exactly one hit.
  EXPECT_EQ(ts.cache().hits, hits + 1);
  EXPECT_EQ(text_width_with(ts, "", 14.f), 0.f);
  // The empty text returned before reaching the cache, so the first call remains the only miss.
  EXPECT_EQ(ts.cache().misses, 1u);
}

TEST(TextBlock, WrapsOnlyWithAWidthLimit) {
  auto ts = engine();
  TextBlock block{.text = "una frase que no cabe en una sola línea", .x = 10.0, .y = 20.0};
  const Size one = measure(ts, block);
  block.max_width = 80.f;
  const Size wrapped = measure(ts, block);
  EXPECT_GT(wrapped.height, one.height);
  EXPECT_LT(wrapped.width, one.width);
  // One line at the default size of 16 and line height of 1.2 is 19.2 high.
  EXPECT_FLOAT_EQ(one.height, 16.f * 1.2f);

  plat::vector::Scene scene;
  draw_block(scene, ts, block);
  const auto& runs = scene.encoding().resources.glyph_runs;
  // The text has one font and one style, so each wrapped line yields a single glyph run.
  EXPECT_EQ(runs.size(), layout_block(ts, block).lines().size());
  // The block's position travels as the run's transform and is not added to the glyph positions.
  EXPECT_EQ(runs[0].transform, plat::vector::Transform::from(Affine::translate(10.0, 20.0)));
  EXPECT_EQ(drawn(scene)[0].color(), block.color);
}

TEST(Drawing, UnderlinesSpanEachRunsAdvance) {
  auto ts = engine();
  // U+2603 comes from the fallback font: three glyph runs on one line.
  const PlainLayout layout = ts.layout("ab\u2603cd", {.size = 20.f, .underline = true});
  const auto runs = layout.runs(layout.lines()[0]);
  ASSERT_EQ(runs.size(), 3u);
  plat::vector::Scene scene;
  const Color ink{0.2f, 0.3f, 0.4f, 1.f};
  draw_layout(scene, layout, ink, 0.0, 0.0);
  const auto items = drawn(scene);
  ASSERT_EQ(items.size(), 6u);  // per run: its glyphs, then its underline
  // Run i owns items 2i and 2i + 1, so the last run has items 4 and 5.
  for (std::size_t i = 0; i < 3; ++i) {
    EXPECT_EQ(items[2 * i].tag, Glyphs);
    const auto& line = items[2 * i + 1];
    EXPECT_EQ(line.color(), ink);
    const auto box = line.box();
    const auto& run = runs[i];
    EXPECT_NEAR(box.x0, run.offset, 1e-4);
    EXPECT_NEAR(box.x1, run.offset + run.advance, 1e-4);
    EXPECT_NEAR(box.y0, run.baseline - run.underline_metrics.offset, 1e-4);
    EXPECT_NEAR(box.height(), run.underline_metrics.size, 1e-4);
    // y grows downwards, so a larger value is lower on the page.
    EXPECT_GT(box.y0, run.baseline) << "below the baseline";
  }
}

TEST(Drawing, RunsDrawInTheirOwnColours) {
  auto ts = engine();
  const Color red{1.f, 0.f, 0.f, 1.f};
  const Color blue{0.f, 0.f, 1.f, 1.f};
  // Ranges are half-open byte offsets: "abc" is red and "def" blue.
  const std::vector<TextRun> colours = {{0, 3, red}, {3, 6, blue}};
  const RichLayout layout =
      ts.layout_runs("abcdef", colours, {.size = 18.f, .underline = true, .strikethrough = true});
  plat::vector::Scene scene;
  draw_layout_runs_xf(scene, layout, Affine::scale(2.0));
  const auto items = drawn(scene);
  ASSERT_EQ(items.size(), 6u);  // two runs: glyphs, underline, strikethrough
  // Each run takes three items, so 1 and 2 decorate the red run, 4 and 5 the blue one.
  EXPECT_EQ(items[1].color(), red);
  EXPECT_EQ(items[2].color(), red);
  EXPECT_EQ(items[4].color(), blue);
  EXPECT_EQ(items[5].color(), blue);
  // The lower edge of the strikethrough must lie above the upper edge of the underline.
  EXPECT_LT(items[2].box().y1, items[1].box().y0) << "strikethrough above the underline";
  EXPECT_EQ(scene.encoding().resources.glyph_runs[1].transform,
            plat::vector::Transform::from(Affine::scale(2.0)));
}

TEST(Drawing, DecorationsTakeTheGivenBrush) {
  auto ts = engine();
  const PlainLayout layout = ts.layout("grad", {.size = 20.f, .strikethrough = true});
  plat::vector::Gradient gradient{plat::vector::LinearGradient{{0, 0}, {50, 0}}};
  gradient.stops = {{0.f, Color{1, 0, 0, 1}}, {1.f, Color{0, 0, 1, 1}}};
  plat::vector::Scene scene;
  draw_layout_brush_xf(scene, layout, gradient, Affine{});
  const auto items = drawn(scene);
  ASSERT_EQ(items.size(), 2u);
  // A gradient tag on the second item shows that the line received the brush itself and not a flat
  // colour.
  EXPECT_EQ(items[1].tag, plat::vector::draw_tag::Linear);
}

TEST(Drawing, SyntheticBoldFillsGrownOutlines) {
  auto ts = engine();
  const PlainLayout bold = ts.layout("Hi", {.size = 24.f, .weight = 700.f});
  const PlainLayout regular = ts.layout("Hi", {.size = 24.f});
  // Synthetic bold widens each glyph by size / 24, which is 1 at size 24, so the two glyphs add 2.
  EXPECT_NEAR(bold.width(), regular.width() + 2 * 24.f / 24.f, 1e-3);
  plat::vector::Scene scene;
  draw_layout(scene, bold, Color{}, 0.0, 0.0);
  const auto items = drawn(scene);
  // Two glyphs give one item because their outlines are filled as a single path.
  ASSERT_EQ(items.size(), 1u);
  // A colour fill, not a glyph item, shows that the outline route was taken.
  EXPECT_EQ(items[0].tag, plat::vector::draw_tag::Color);
  const auto box = items[0].box();
  // "H" starts at its left bearing; the grown "i" ends past the regular advance.
  EXPECT_GT(box.x1, static_cast<double>(regular.width()) - 2.0);
  // The top of the "H" must be more than 15 above the baseline, which would fail if the outlines
  // were not flipped.
  EXPECT_LT(box.y0, static_cast<double>(bold.lines()[0].metrics.baseline) - 15.0);
}

TEST(Drawing, EmptyLayoutsDrawNothing) {
  auto ts = engine();
  plat::vector::Scene scene;
  // Decorations are switched on to show that an empty text gets no stray lines either.
  draw_layout(scene, ts.layout("", {.underline = true, .strikethrough = true}), Color{}, 0.0, 0.0);
  draw_layout(scene, PlainLayout{}, Color{}, 0.0, 0.0);
  EXPECT_TRUE(scene.encoding().draw_tags.empty());
}

}  // namespace
}  // namespace vistral_text
