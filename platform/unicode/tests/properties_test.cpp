// The character properties against Debian's unicode-data (the Unicode Character Database of the
// version ICU implements): every code point, not a sample, since the ASCII fast paths and ICU's
// tables must agree with the database everywhere.
#include <gtest/gtest.h>

#include <cstdint>
#include <fstream>
#include <string>
#include <vector>

#include "plat/unicode/text.hpp"

namespace {

constexpr const char* kDerivedCoreProperties = "/usr/share/unicode/DerivedCoreProperties.txt";
constexpr char32_t kCodePoints = 0x110000;

// The code points the database lists under `property` ("0041..005A ; Alphabetic # …").
std::vector<bool> listed_under(const std::string& property) {
  std::vector<bool> listed(kCodePoints, false);
  std::ifstream in(kDerivedCoreProperties);
  std::string line;
  while (std::getline(in, line)) {
    const std::size_t semi = line.find(';');
    if (line.empty() || line[0] == '#' || semi == std::string::npos) continue;
    const std::size_t name_at = line.find_first_not_of(' ', semi + 1);
    const std::size_t name_end = line.find_first_of(" #", name_at);
    if (line.substr(name_at, name_end - name_at) != property) continue;
    const std::size_t dots = line.find("..");
    const auto first = static_cast<char32_t>(std::stoul(line.substr(0, dots), nullptr, 16));
    const char32_t last =
        dots < semi ? static_cast<char32_t>(std::stoul(line.substr(dots + 2), nullptr, 16)) : first;
    for (char32_t c = first; c <= last; ++c)
      listed[c] = true;
  }
  return listed;
}

TEST(DerivedCoreProperties, AlphabeticAndUppercaseAgreeForEveryCodePoint) {
  ASSERT_TRUE(std::ifstream(kDerivedCoreProperties).good())
      << kDerivedCoreProperties << " is missing: scripts/deps installs unicode-data";
  struct Property {
    const char* name;
    bool (*has)(char32_t);
  };
  for (const Property& p : {Property{"Alphabetic", plat::unicode::is_alphabetic},
                            Property{"Uppercase", plat::unicode::is_uppercase}}) {
    const std::vector<bool> listed = listed_under(p.name);
    std::size_t members = 0, disagreements = 0;
    for (char32_t c = 0; c < kCodePoints; ++c) {
      members += listed[c];
      if (p.has(c) == listed[c]) continue;
      if (++disagreements <= 5)
        ADD_FAILURE() << p.name << " differs at U+" << std::hex << static_cast<std::uint32_t>(c);
    }
    // A parse that found nothing would agree only with a predicate that is always false.
    EXPECT_GT(members, 1000u) << p.name;
    EXPECT_EQ(disagreements, 0u) << p.name;
  }
}

}  // namespace
