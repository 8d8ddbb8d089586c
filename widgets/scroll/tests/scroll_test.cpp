/*
 * Checks the offset arithmetic first on its own and then through the handler that wraps it. The
 * clamp and step tables compare exactly, as their inputs give results a float holds without
 * rounding. The handler tests call the returned lambda directly with dx and dy, then look at the
 * message and the two remainders.
 */
#include "scroll/scroll.hpp"

#include <gtest/gtest.h>

#include <limits>
#include <optional>
#include <string>
#include <vector>

namespace scroll {
namespace {

constexpr float kNaN = std::numeric_limits<float>::quiet_NaN();

TEST(ClampOffset, KeepsTheOffsetBetweenTheTopAndTheLastFullView) {
  struct Case {
    float offset, content, viewport, expected;
  };
  // Content of 300 in a viewport of 500 has a largest offset of 0, so each offset in the first row
  // comes back as 0. Content of 1000 over 400 allows 0..600.
  const Case cases[] = {
      {-20, 300, 500, 0},   {250, 300, 500, 0},    {900, 300, 500, 0},  // everything visible
      {-20, 1000, 400, 0},  {250, 1000, 400, 250}, {900, 1000, 400, 600},
      {kNaN, 1000, 400, 0}, {250, kNaN, 400, 0},  // a NaN never reaches the caller's state
  };
  for (const Case& c : cases)
    EXPECT_EQ(clamp_offset(c.offset, c.content, c.viewport), c.expected)
        << c.offset << " in " << c.content << " over " << c.viewport;
}

TEST(ScrollStep, MovesByWholeStepsAndHandsOnWhatDoesNotFit) {
  struct Case {
    std::string what;
    float offset, delta, px_per_step;
    ScrollStep expected;
  };
  // 1,000 px of rows in a 400 px pane: offsets 0..600.
  const std::vector<Case> cases = {
      {"inside the range the pane takes everything", 100, 2, 40, {180, 0}},
      {"upwards too", 100, -2, 40, {20, 0}},
      {"near the end it takes what fits", 590, 1, 40, {600, 0.75f}},
      {"at the end it hands on the whole step", 600, 1, 40, {600, 1}},
      {"at the top, upwards, the same", 0, -3, 40, {0, -3}},
      {"a pane past its end (its content shrank) comes back, handing on no more than the delta",
       700,
       1,
       40,
       {600, 1}},
      {"no pixels a step: nothing moves", 100, 2, 0, {100, 2}},
  };
  // Near the end, 590 + 40 = 630 is cut to 600, and the 30 px left over are 0.75 of a step. From
  // 700 the step asks for 740 and gets 600; the 140 px difference would be 3.5 steps, so the rest
  // is cut to the delta of 1.
  for (const Case& c : cases) {
    const ScrollStep s = scroll_step(c.offset, c.delta, c.px_per_step, 1000, 400);
    EXPECT_EQ(s.offset, c.expected.offset) << c.what;
    EXPECT_EQ(s.rest, c.expected.rest) << c.what;
  }
}

// The equality operator lets an optional message be compared directly with a plain Scrolled.
struct Scrolled {
  float offset = 0;
  bool operator==(const Scrolled&) const = default;
};

TEST(ConsumeVertical, YieldsTheNewOffsetAndPassesTheRestOutwards) {
  const auto handler =
      consume_vertical(590, 1000, 400, 40, [](float offset) { return Scrolled{offset}; });
  const auto [moved, rx, ry] = handler(3, 1);
  EXPECT_EQ(moved, Scrolled{600});
  EXPECT_EQ(rx, 3.f) << "a vertical pane leaves dx to the areas around it";
  EXPECT_EQ(ry, 0.75f);

  const auto at_end =
      consume_vertical(600, 1000, 400, 40, [](float offset) { return Scrolled{offset}; });
  // The offset is already 600, so both steps come back as the rest and the message stays empty.
  const auto [none, rx2, ry2] = at_end(0, 2);
  EXPECT_FALSE(none) << "an offset that stays sends nothing";
  EXPECT_EQ(ry2, 2.f);

  // A message constructor that may decline is kept as it is, not wrapped twice.
  const auto declining = consume_vertical(0, 1000, 400, 40, [](float offset) {
    return offset > 100 ? std::optional(Scrolled{offset}) : std::nullopt;
  });
  // std::get on a temporary tuple yields an rvalue reference, hence the && in the expected type.
  static_assert(std::is_same_v<decltype(std::get<0>(declining(0, 1))), std::optional<Scrolled>&&>);
  // One step moves the offset to 40, which the callback declines; four steps reach 160, which it
  // accepts.
  EXPECT_FALSE(std::get<0>(declining(0, 1)));
  EXPECT_EQ(std::get<0>(declining(0, 4)), Scrolled{160});
}

}  // namespace
}  // namespace scroll
