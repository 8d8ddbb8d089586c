// Case mapping against Debian's unicode-data: every code point lowers and uppers as the database
// says (SpecialCasing's unconditional mappings, else UnicodeData's lower- or upper-case field, else
// the character itself); lowering with its source map gives to_lower's text, and every output
// character points at the code point it came from.
#include <gtest/gtest.h>

#include <cstdint>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "plat/unicode/text.hpp"

namespace case_map_test {
namespace {

using namespace plat::unicode;

constexpr const char* kUnicodeData = "/usr/share/unicode/UnicodeData.txt";
constexpr const char* kSpecialCasing = "/usr/share/unicode/SpecialCasing.txt";
constexpr char32_t kCodePoints = 0x110000;

std::vector<std::string> fields(const std::string& line) {
  std::vector<std::string> out;
  std::stringstream in(line.substr(0, line.find('#')));
  for (std::string f; std::getline(in, f, ';');)
    out.push_back(f);
  return out;
}

std::u32string code_points(const std::string& field) {
  std::u32string out;
  std::stringstream in(field);
  for (std::string hex; in >> hex;)
    out.push_back(static_cast<char32_t>(std::stoul(hex, nullptr, 16)));
  return out;
}

// Where a case's mapping is: its field in UnicodeData and in SpecialCasing.
struct CaseFields {
  std::size_t data;
  std::size_t special;
};
constexpr CaseFields kLower{13, 1}, kUpper{12, 3};

// The mapping of every code point; ranges of UnicodeData ("First>", "Last>") have none.
std::vector<std::u32string> database_map(CaseFields at) {
  std::vector<std::u32string> mapped(kCodePoints);
  for (char32_t c = 0; c < kCodePoints; ++c)
    mapped[c] = std::u32string(1, c);
  std::ifstream data(kUnicodeData);
  for (std::string line; std::getline(data, line);) {
    const auto f = fields(line);
    if (f.size() > at.data && !f[at.data].empty())
      mapped[std::stoul(f[0], nullptr, 16)] = code_points(f[at.data]);
  }
  std::ifstream special(kSpecialCasing);
  for (std::string line; std::getline(special, line);) {
    const auto f = fields(line);
    // A fifth field holds a condition (final sigma, a language): not unconditional.
    if (f.size() < 4 || (f.size() > 4 && f[4].find_first_not_of(' ') != std::string::npos))
      continue;
    mapped[std::stoul(f[0], nullptr, 16)] = code_points(f[at.special]);
  }
  return mapped;
}

TEST(LowerMap, EveryCodePointAgreesWithTheDatabase) {
  ASSERT_TRUE(std::ifstream(kUnicodeData).good() && std::ifstream(kSpecialCasing).good())
      << "scripts/deps installs unicode-data";
  const std::vector<std::u32string> lower = database_map(kLower);
  std::size_t changed = 0, disagreements = 0;
  for (char32_t c = 0; c < kCodePoints; ++c) {
    if (c >= 0xD800 && c <= 0xDFFF) continue;  // not scalar values
    // Between two letters, so that the output's positions past the first are checked too.
    const std::string in = to_utf8(U"A" + std::u32string(1, c) + U"Z");
    const std::u32string want = U"a" + lower[c] + U"z";
    const LoweredText got = to_lower_mapped(in);
    changed += lower[c] != std::u32string(1, c);
    bool ok = got.text == to_utf8(want) && got.text == to_lower(in) && got.size() == want.size();
    for (std::uint64_t i = 0; ok && i < got.size(); ++i) {
      const std::uint64_t from = i == 0 ? 0 : i + 1 == want.size() ? 2 : 1;
      ok = got.source_of(i) == from;
    }
    if (!ok && ++disagreements <= 5)
      ADD_FAILURE() << "U+" << std::hex << static_cast<std::uint32_t>(c);
  }
  EXPECT_GT(changed, 1000u);  // the database was read
  EXPECT_EQ(disagreements, 0u);
}

TEST(UpperMap, EveryCodePointAgreesWithTheDatabase) {
  ASSERT_TRUE(std::ifstream(kUnicodeData).good() && std::ifstream(kSpecialCasing).good())
      << "scripts/deps installs unicode-data";
  const std::vector<std::u32string> upper = database_map(kUpper);
  std::size_t changed = 0, disagreements = 0;
  for (char32_t c = 0; c < kCodePoints; ++c) {
    if (c >= 0xD800 && c <= 0xDFFF) continue;  // not scalar values
    const std::string in = to_utf8(U"a" + std::u32string(1, c) + U"z");
    changed += upper[c] != std::u32string(1, c);
    if (to_upper(in) != to_utf8(U"A" + upper[c] + U"Z") && ++disagreements <= 5)
      ADD_FAILURE() << "U+" << std::hex << static_cast<std::uint32_t>(c);
  }
  EXPECT_GT(changed, 1000u);  // the database was read
  EXPECT_EQ(disagreements, 0u);
}

TEST(UpperMap, LengthChangesAndWholeTexts) {
  struct Case {
    std::string in, out;
  };
  for (const Case& c : {Case{"straße 1", "STRASSE 1"}, Case{"ñandú", "ÑANDÚ"}, Case{"ŉ", "ʼN"},
                        Case{"", ""}, Case{"ﬃ", "FFI"},
                        Case{"\xFF"
                             "a",
                             "\uFFFD"
                             "A"}})
    EXPECT_EQ(to_upper(c.in), c.out) << c.in;
}

TEST(LowerMap, SourcesAcrossLengthChanges) {
  struct Case {
    const char* name;
    std::string in;
    std::vector<std::uint64_t> sources;
  };
  const Case cases[] = {
      {"empty", "", {}},
      {"ascii keeps its places", "AbC", {0, 1, 2}},
      {"dotted capital I lengthens", "xİy", {0, 1, 1, 2}},
      {"two in a row", "İİa", {0, 0, 1, 1, 2}},
      {"final sigma keeps the length", "ΣΑΣ", {0, 1, 2}},
      {"non-ascii before ascii", "ÑİB", {0, 1, 1, 2}},
      {"ill-formed byte is one character", "\xFFİ", {0, 1, 1}},
  };
  for (const Case& c : cases) {
    const LoweredText l = to_lower_mapped(c.in);
    EXPECT_EQ(l.text, to_lower(c.in)) << c.name;
    std::vector<std::uint64_t> got;
    for (std::uint64_t i = 0; i < l.size(); ++i)
      got.push_back(l.source_of(i));
    EXPECT_EQ(got, c.sources) << c.name;
  }
}

// Mixed texts, with and without a capital sigma (which takes the context-aware road): the text is
// to_lower's, and each input character's outputs are its own lower case in order.
TEST(LowerMap, RandomTextsMapEveryCharacterToItsOwnLowerCase) {
  const std::vector<std::string> pieces = {"Σ",    "İ", "A",          "ß", "ǅ", "Ω", "x",     " ",
                                           "\xFF", "ẞ", "\U00010400", "ᾈ", "Ñ", "9", "\u0307"};
  std::uint64_t seed = 86;
  for (int round = 0; round < 2000; ++round) {
    std::string in;
    const std::size_t first = round % 2;  // odd rounds leave out the sigma
    for (int i = 0; i < 12; ++i) {
      seed = seed * 6364136223846793005u + 1442695040888963407u;
      in += pieces[first + (seed >> 33) % (pieces.size() - first)];
    }
    const LoweredText l = to_lower_mapped(in);
    ASSERT_EQ(l.text, to_lower(in)) << in;
    const std::u32string src = to_utf32(in);
    const std::u32string out = to_utf32(l.text);
    ASSERT_EQ(out.size(), l.size()) << in;
    std::vector<std::u32string> per_source(src.size());
    for (std::uint64_t i = 0; i < l.size(); ++i) {
      ASSERT_LT(l.source_of(i), src.size()) << in;
      if (i > 0) {
        ASSERT_LE(l.source_of(i - 1), l.source_of(i)) << in;
      }
      per_source[l.source_of(i)] += out[i];
    }
    for (std::size_t j = 0; j < src.size(); ++j) {
      if (src[j] == U'Σ') {
        EXPECT_TRUE(per_source[j] == U"σ" || per_source[j] == U"ς") << in;
      } else {
        EXPECT_EQ(per_source[j], to_utf32(to_lower(to_utf8(std::u32string(1, src[j]))))) << in;
      }
    }
  }
}

}  // namespace
}  // namespace case_map_test
