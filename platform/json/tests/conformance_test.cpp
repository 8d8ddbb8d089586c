// The public JSONTestSuite parsing cases against the generic reader.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "plat/json.hpp"

namespace {

namespace fs = std::filesystem;
using plat::json::parse;
using plat::json::Value;

const fs::path kSuite = fs::path(KORIN_FIXTURES_DIR) / "plat_json" / "json-test-suite";

std::string slurp(const fs::path& p) {
  // Binary mode keeps the bytes as they are on disk, which matters for cases about line ends or
  // malformed encodings.
  std::ifstream in(p, std::ios::binary);
  std::ostringstream s;
  s << in.rdbuf();
  return s.str();
}

TEST(JsonTestSuite, AcceptsEveryYRefusesEveryNAndSurvivesEveryI) {
  // Counted by the file name's first letter, so that a missing or partial directory fails at the
  // end instead of passing with fewer cases.
  int y = 0, n = 0, i = 0;
  for (const auto& entry : fs::directory_iterator(kSuite)) {
    const std::string name = entry.path().filename().string();
    const std::string text = slurp(entry.path());
    // Parsed before the switch, so the 'i' files run through the reader too, though their result
    // is not checked.
    const auto result = parse(text);
    switch (name[0]) {
      case 'y':
        ++y;
        EXPECT_TRUE(result) << name << ": " << to_string(result.error());
        break;
      case 'n':
        ++n;
        EXPECT_FALSE(result) << name;
        break;
      case 'i':
        ++i;
        break;  // either answer; the sanitizers watch that it is a clean one
      default:
        break;
    }
  }
  // The data set is all there.
  EXPECT_EQ(y, 95);
  EXPECT_EQ(n, 188);
  EXPECT_EQ(i, 35);
}

TEST(JsonTestSuite, DuplicatedKeysKeepTheLaterValue) {
  const auto v = parse(slurp(kSuite / "y_object_duplicated_key.json"));
  ASSERT_TRUE(v);
  // One member is left, because the second "a" replaces the value of the first rather than adding
  // to the object.
  ASSERT_EQ(v->object()->size(), 1u);
  EXPECT_EQ(*v->object()->find("a"), Value("c"));
}

}  // namespace
