/*
 * Checks how a tween turns elapsed time into eased progress, first with instants passed in
 * directly, then through a clock moved by hand. No test waits for real time, and the values are
 * picked so that exact float comparison holds.
 */
#include "vistral_motion/tween.hpp"

#include <gtest/gtest.h>

namespace vistral_motion {
namespace {

using namespace std::chrono_literals;
using plat::sys::ManualClock;
using TimePoint = plat::sys::MonotonicClock::time_point;

// Ignores its input, so a result of 1 shows that the easing was not called.
float seven(float) {
  return 7.f;
}
// Gives 0.25 at 0 and 0.75 at 1, so a clamped input can be told apart from a result forced to 0 or
// 1.
float affine(float t) {
  return t * 0.5f + 0.25f;
}

TEST(Tween, ProgressIsTheEasedShareOfTheDurationThatHasPassed) {
  const TimePoint start(10s);
  struct Case {
    const char* what;
    std::chrono::nanoseconds duration;
    Easing easing;
    std::chrono::nanoseconds elapsed;
    float want;
  };
  // Half way, the cubic gives 1 − 0.5³ = 0.875. The 1500 ms case needs both parts of the seconds
  // conversion: 0.75 / 1.5 = 0.5.
  const Case cases[] = {
      {"the menu tween half way", 80ms, vistral_theme::motion::ease_out_cubic, 40ms, 0.875f},
      {"at the start", 80ms, vistral_theme::motion::ease_out_cubic, 0ms, 0.f},
      {"seconds and nanoseconds", 1500ms, vistral_theme::motion::linear, 750ms, 0.5f},
      {"once over, the easing at 1", 80ms, affine, 80ms, 0.75f},
      {"long after, still the easing at 1", 80ms, affine, 1h, 0.75f},
      {"zero duration: exactly 1, the easing not asked", 0ms, seven, 0ms, 1.f},
      {"zero duration later on", 0ms, seven, 5s, 1.f},
      {"a negative duration is over", -80ms, seven, 0ms, 1.f},
      {"an instant before the start counts as the start", 80ms, affine, -20ms, 0.25f},
  };
  for (const Case& c : cases) {
    const Tween tween{
        .start = start, .duration = c.duration, .easing = c.easing, .from = 0.f, .to = 1.f};
    EXPECT_EQ(tween.progress_at(start + c.elapsed), c.want) << c.what;
  }
}

TEST(Tween, ProgressNowReadsTheClock) {
  ManualClock manual(TimePoint(3s));
  // This clock follows `manual`, so each advance below shows in the next reading.
  const plat::sys::MonotonicClock clock = manual.clock();
  const Tween tween{.start = clock.now(),
                    .duration = 80ms,
                    .easing = vistral_theme::motion::ease_out_cubic,
                    .from = 2.f,
                    .to = 4.f};
  EXPECT_EQ(tween.progress(clock), 0.f);
  manual.advance(40ms);
  EXPECT_EQ(tween.progress(clock), 0.875f);
  // 2 + (4 − 2) × 0.875 = 3.75; progress itself does not depend on `from` and `to`.
  EXPECT_EQ(tween.from + (tween.to - tween.from) * tween.progress(clock), 3.75f);
  manual.advance(1s);
  EXPECT_EQ(tween.progress(clock), 1.f);
}

// With the default easing, the result is the clamped share of time itself: 250 ms of 1 s is 0.25,
// and 5 s is held at 1.
TEST(Tween, IsLinearUnlessToldOtherwise) {
  const Tween tween{.start = TimePoint(0s), .duration = 1s};
  EXPECT_EQ(tween.progress_at(TimePoint(250ms)), 0.25f);
  EXPECT_EQ(tween.progress_at(TimePoint(5s)), 1.f);
}

}  // namespace
}  // namespace vistral_motion
