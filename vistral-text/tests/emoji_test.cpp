/*
 * Tests the emoji table and the range finder built on it. The table is checked for its shape and
 * then, for each code point, against the Unicode data of the installed ICU. The finder is run on
 * short texts whose expected results are byte offsets in UTF-8.
 */
#include "vistral_text/emoji.hpp"

#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <unicode/uchar.h>

#include <set>

namespace vistral_text {
namespace {

using ::testing::ElementsAre;

TEST(EmojiTable, IsUnicode16EmojiPresentationAsMaximalRanges) {
  const auto table = emoji::presentation_table();
  ASSERT_EQ(table.size(), 80u);
  using R = std::pair<std::uint32_t, std::uint32_t>;
  EXPECT_THAT(std::vector<R>(table.begin(), table.begin() + 5),
              ElementsAre(R{0x231A, 0x231B}, R{0x23E9, 0x23EC}, R{0x23F0, 0x23F0},
                          R{0x23F3, 0x23F3}, R{0x25FD, 0x25FE}));
  EXPECT_THAT(std::vector<R>(table.end() - 4, table.end()),
              ElementsAre(R{0x1FA8F, 0x1FAC6}, R{0x1FACE, 0x1FADC}, R{0x1FADF, 0x1FAE9},
                          R{0x1FAF0, 0x1FAF8}));
  EXPECT_NE(std::find(table.begin(), table.end(), R{0x1F5FB, 0x1F64F}), table.end());
  // Starts at 1 because each row is compared with the one before; row 0 is pinned by the exact
  // match above.
  for (std::size_t i = 1; i < table.size(); ++i) {
    EXPECT_LE(table[i].first, table[i].second);
    // The + 1 rejects touching ranges as well as overlapping or unsorted ones: {5, 6} followed by
    // {7, 8} fails, since 7 is not greater than 7.
    EXPECT_GT(table[i].first, table[i - 1].second + 1) << "not maximal at row " << i;
  }
  // Every code point agrees with this system's Unicode data, but for the 16.0 additions.
  const std::set<std::uint32_t> added{0x1FA89, 0x1FA8F, 0x1FABE, 0x1FAC6,
                                      0x1FADC, 0x1FADF, 0x1FAE9};
  for (std::uint32_t c = 0; c <= 0x10FFFF; ++c) {
    const bool icu = u_hasBinaryProperty(static_cast<UChar32>(c), UCHAR_EMOJI_PRESENTATION);
    // The additions are joined with "or", so the check holds whether or not the installed ICU
    // already knows them. ASSERT stops at the first mismatch instead of reporting thousands.
    ASSERT_EQ(emoji::presentacion_emoji(c), icu || added.contains(c)) << std::hex << c;
  }
}

TEST(RangosEmoji, Cases) {
  struct Case {
    const char* name;
    std::string text;
    std::vector<ByteRange> want;
  };
  // Expected ends add up UTF-8 lengths. In the ZWJ case "x" takes 1 byte, the two people 4 each
  // and the joiner 3, giving {1, 12}; the keycap is 1 + 3 + 3 = 7.
  const Case cases[] = {
      {"U+1F600 alone", "\U0001F600", {{0, 4}}},
      {"U+00A9 alone", "\u00A9", {}},
      {"U+00A9 + VS16", "\u00A9\uFE0F", {{0, 5}}},
      {"U+263A + VS15", "\u263A\uFE0E", {}},
      {"U+263A alone: text by default", "\u263A", {}},
      {"first table row", "\u231A", {{0, 3}}},
      {"last table row's end", "\U0001FAF8", {{0, 4}}},
      {"after the last row", "\U0001FAF9", {}},
      {"two adjacent clusters merge", "\U0001F600\U0001F601", {{0, 8}}},
      {"a letter between keeps two", "\U0001F600a\U0001F601", {{0, 4}, {5, 9}}},
      {"ZWJ sequence", "x\U0001F468\u200D\U0001F469", {{1, 12}}},
      {"flag", "\U0001F1F5\U0001F1EA!", {{0, 8}}},
      {"keycap", "1\uFE0F\u20E3", {{0, 7}}},
      {"digit alone", "1", {}},
      {"no emoji", "hola", {}},
      {"empty", "", {}},
  };
  for (const Case& c : cases)
    EXPECT_EQ(rangos_emoji(c.text), c.want) << c.name;
  // The seven code points Emoji 16.0 adds.
  for (const std::uint32_t c : {0x1FA89, 0x1FA8F, 0x1FABE, 0x1FAC6, 0x1FADC, 0x1FADF, 0x1FAE9}) {
    // Encodes the code point as four UTF-8 bytes by hand. The fixed lead byte F0 fits these
    // values: 0x1FA89 becomes F0 9F AA 89.
    std::string text = "a";
    text += static_cast<char>(0xF0);
    text += static_cast<char>(0x80 | ((c >> 12) & 0x3F));
    text += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
    text += static_cast<char>(0x80 | (c & 0x3F));
    // The leading "a" shifts the four-byte emoji to {1, 5}, so a range wrongly counted from 0
    // would show.
    EXPECT_THAT(rangos_emoji(text), ElementsAre(ByteRange{1, 5})) << std::hex << +c;
  }
}

}  // namespace
}  // namespace vistral_text
