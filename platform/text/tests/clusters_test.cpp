/*
 * Checks where char_clusters cuts a text and which emoji presentation each piece gets. The first
 * test feeds strings that must each come back as one cluster over all their bytes; the second
 * checks that the clusters of a mixed string join without gaps or overlaps.
 */
#include "plat/text/clusters.hpp"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

namespace plat::text {
namespace {

TEST(CharClusters, EmojiPresentationOfEachCluster) {
  using E = EmojiPresentation;
  struct Case {
    const char* name;
    std::string text;
    E want;
  };
  const Case cases[] = {
      {"letter", "a", E::None},
      {"digit has the Emoji property", "1", E::Default},
      {"grinning face", "\U0001F600", E::Default},
      {"copyright", "\u00A9", E::Default},
      {"copyright + VS16", "\u00A9\uFE0F", E::Color},
      {"smiley + VS15", "\u263A\uFE0E", E::Text},
      {"keycap", "1\uFE0F\u20E3", E::Color},
      {"flag", "\U0001F1F5\U0001F1EA", E::Color},
      {"single regional indicator", "\U0001F1F5", E::Default},
      {"skin tone", "\U0001F44D\U0001F3FD", E::Color},
      {"ZWJ family", "\U0001F468\u200D\U0001F469\u200D\U0001F467", E::Color},
      {"tag sequence", "\U0001F3F4\U000E0067\U000E0062\U000E0065\U000E006E\U000E0067\U000E007F",
       E::Color},
      {"newer than this Unicode data (harp, 16.0)", "\U0001FA89", E::Default},
      {"e with acute as two characters", "e\u0301", E::None},
  };
  for (const Case& c : cases) {
    const auto clusters = char_clusters(c.text);
    // Stops the test on a wrong count, since clusters[0] is read next.
    ASSERT_EQ(clusters.size(), 1u) << c.name;
    EXPECT_EQ(clusters[0], (CharCluster{0, c.text.size(), c.want})) << c.name;
  }
}

TEST(CharClusters, CoverTheTextInOrder) {
  const std::string text = "a\U0001F600\u00A9\uFE0F b\xFF";
  const auto clusters = char_clusters(text);
  ASSERT_EQ(clusters.size(), 6u);
  std::size_t at = 0;
  for (const auto& c : clusters) {
    EXPECT_EQ(c.start, at);
    at = c.end;
  }
  EXPECT_EQ(at, text.size());
  EXPECT_EQ(clusters[5].start, text.size() - 1);  // the stray byte alone
  EXPECT_TRUE(char_clusters("").empty());
}

}  // namespace
}  // namespace plat::text
