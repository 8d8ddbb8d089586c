/*
 * Measures requests with the embedded fonts alone and checks the reported width, full width and
 * height. Expected values come from the 16 px default size with a 1.2 line height, or from
 * measuring a simpler request, so no glyph width is written down.
 */
#include "vistral_text/medir.hpp"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "support.hpp"
#include "vistral_text/draw.hpp"

namespace vistral_text::medir {
namespace {

using vistral_test::engine;

const std::string kText = "una frase bastante larga para tres líneas";

TEST(MedirPeticion, ReportsWidthFullWidthAndHeight) {
  auto ts = engine();
  const Measurement m = medir_peticion(ts, "a ", PeticionWire{}, std::nullopt);
  EXPECT_EQ(m.width, text_width_with(ts, "a", 16.f));
  EXPECT_GT(m.full_width, m.width) << "the blank counts in the full width";
  EXPECT_FLOAT_EQ(m.height, 16.f * 1.2f);
}

TEST(MedirPeticion, PlainRequestsClampAndSpace) {
  auto ts = engine();
  PeticionWire r;
  const Measurement free = medir_peticion(ts, kText, r, 100.f);
  // Two lines are 2 × 19.2 = 38.4 px, so a greater height means at least three lines. Without this
  // the one-line result below could not be credited to the clamp.
  EXPECT_GT(free.height, 2 * 16.f * 1.2f);
  r.max_lines = 1;
  r.ellipsis = true;
  EXPECT_FLOAT_EQ(medir_peticion(ts, kText, r, 100.f).height, 16.f * 1.2f);
  PeticionWire spaced;
  spaced.letter_spacing = 1.f;
  // Three letters at 1 px add 3 px, not 2: the space after the last letter counts too.
  EXPECT_NEAR(medir_peticion(ts, "abc", spaced, std::nullopt).width,
              medir_peticion(ts, "abc", PeticionWire{}, std::nullopt).width + 3.f, 1e-3);
}

TEST(MedirPeticion, SpansIgnoreClampingAndSpacing) {
  auto ts = engine();
  PeticionWire r;
  r.max_lines = 1;
  r.ellipsis = true;
  r.letter_spacing = 5.f;
  // The span repeats the default size, so a difference could only come from the clamp or the
  // spacing.
  r.spans = {RangoWire{.size = 16.f, .start = 0, .end = 3}};
  const Measurement spanned = medir_peticion(ts, kText, r, 100.f);
  EXPECT_EQ(spanned, medir_peticion(ts, kText, PeticionWire{}, 100.f));
  r.spans = {RangoWire{.size = 32.f, .weight = 700.f, .start = 0, .end = 3}};
  const Measurement big = medir_peticion(ts, "una", r, std::nullopt);
  // The span covers the whole text, so the line is 32 × 1.2 = 38.4 px high.
  EXPECT_FLOAT_EQ(big.height, 32.f * 1.2f);
  // A range past the text is skipped.
  r.spans = {RangoWire{.size = 32.f, .start = 0, .end = 99}};
  EXPECT_FLOAT_EQ(medir_peticion(ts, "una", r, std::nullopt).height, 16.f * 1.2f);
}

}  // namespace
}  // namespace vistral_text::medir
