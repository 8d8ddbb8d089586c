#include "korin_app/gm.hpp"

#include <gtest/gtest.h>

#include <cstdint>
#include <string_view>

namespace {

using korin_app::gm::gm_program_for_track_name;
using korin_app::gm::gm_program_name;

TEST(GmProgramName, FamilyOfEveryEightProgramsAndUnknownBeyond) {
  struct Case {
    std::uint8_t program;
    std::string_view name;
  };
  const Case cases[] = {
      {0, "Piano"}, {7, "Piano"},      {8, "Chromatic Perc."},
      {33, "Bass"}, {95, "Synth Pad"}, {127, "Sound Effects"},
      {128, "?"},   {200, "?"},        {255, "?"},
  };
  for (const Case& c : cases)
    EXPECT_EQ(gm_program_name(c.program), c.name) << int(c.program);
}

TEST(GmProgramForTrackName, FirstMatchingKeywordAnywhereInTheLowerCasedName) {
  struct Case {
    std::string_view name;
    std::uint8_t program;
  };
  const Case cases[] = {
      {"bass guitar", 32},  // the bass rule is tried before the guitar rule
      {"organ pad", 19},    // organ before pad
      {"Cuerdas", 48},      // capital first letter, plural
      {"ÓRGANO", 19},       // full Unicode lower-casing reaches the accented keyword
      {"Órgano de iglesia", 19},
      {"ORGANO", 19},
      {"BAJO eléctrico", 32},
      {"Guitarra", 24},
      {"strings", 48},
      {"Flauta dulce", 73},
      {"trompeta", 56},
      {"warm PAD", 88},
      {"melodía", 0},
      {"Tambor", 0},
      {"", 0},
      {"\xff\xfe bajo", 32},  // ill-formed bytes do not hide a keyword
  };
  for (const Case& c : cases)
    EXPECT_EQ(gm_program_for_track_name(c.name), c.program) << c.name;
}

}  // namespace
