// Korin's input hooks: dropped files and the wheel.
#include "korin_app_vistral/korin.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace {

using korin_app_vistral::drop_message;
using korin_app_vistral::wheel_message;
using korin_app_vistral::msg::Msg;
using vistral_ui::Modifiers;

static_assert(vistral_ui::App<korin_app_vistral::Korin>);

// The part after the last dot decides, whatever comes before it: ".wav" alone matches, while
// "a/b.wav/x" fails because its last dot sits in a directory name and leaves "wav/x".
TEST(Hooks, ADroppedFileImportsWhenTheTextAfterItsLastDotIsWav) {
  struct Row {
    const char* path;
    bool imports;
  };
  const Row rows[] = {
      {"take.wav", true},   {"take.WAV", true},      {"/home/a/Take.Wav", true},
      {".wav", true},       {"a/b.c/x.wav", true},   {"take.wave", false},
      {"take.mp3", false},  {"take", false},         {"take.wav.txt", false},
      {"a/b.wav/x", false}, {"take.", false},        {"wav", false},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(r.path);
    const std::optional<Msg> m = drop_message(r.path);
    ASSERT_EQ(m.has_value(), r.imports);
    if (m) {
      // The message keeps the path exactly as dropped; only the comparison ignores case.
      EXPECT_EQ(*m, Msg(Msg::ImportWav{.path = r.path}));
    }
  }
}

TEST(Hooks, TheWheelScrollsThePitchByRoundedLinesWithoutShiftControlOrAlt) {
  struct Row {
    float dy;
    Modifiers mods;
    std::optional<std::int32_t> lines;
  };
  // Halves round away from zero, so 2.5 gives 3 where rounding to even would give 2. A result of
  // zero lines, such as 0.4, sends nothing, and so does NaN. Values past the 32-bit range clamp to
  // its ends instead of overflowing, and meta alone does not block scrolling.
  const Row rows[] = {
      {0.4f, {}, std::nullopt},
      {0.5f, {}, 1},
      {-0.5f, {}, -1},
      {2.5f, {}, 3},
      {-0.4f, {}, std::nullopt},
      {std::numeric_limits<float>::quiet_NaN(), {}, std::nullopt},
      {1e12f, {}, 2147483647},
      {-1e12f, {}, std::numeric_limits<std::int32_t>::min()},
      {0.5f, {.shift = true}, std::nullopt},
      {0.5f, {.ctrl = true}, std::nullopt},
      {0.5f, {.alt = true}, std::nullopt},
      {0.5f, {.meta = true}, 1},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(testing::Message() << r.dy << " shift " << r.mods.shift << " ctrl "
                                    << r.mods.ctrl << " alt " << r.mods.alt << " meta "
                                    << r.mods.meta);
    const std::optional<Msg> m = wheel_message(r.dy, r.mods);
    // Checked first, so that dereferencing r.lines below is valid.
    ASSERT_EQ(m.has_value(), r.lines.has_value());
    if (m) {
      EXPECT_EQ(*m, Msg(Msg::PitchScroll{.lines = *r.lines}));
    }
  }
}

}  // namespace
