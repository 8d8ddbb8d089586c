/*
 * Checks the text functions against small tables: lowercasing, character classes, trimming,
 * splitting, and conversion between UTF-8 and code points. The table tests walk their rows with
 * EXPECT checks, so one failing row does not hide the later ones. Ill-formed UTF-8 is covered in
 * two ways: first_scalar must refuse it, while next_scalar must turn it into U+FFFD and still
 * advance. The last test ties next_scalar to to_utf32 by stepping through a mixed text.
 */
#include "plat/unicode/text.hpp"

#include <gtest/gtest.h>

#include <string>

namespace {

using namespace plat::unicode;

// Lowercasing cannot go one character at a time: the sigma ending ΟΔΟΣ becomes U+03C2, while the
// one starting ΣΑ becomes U+03C3.
TEST(ToLower, FullMappingInTheRootLocale) {
  struct Case {
    const char* name;
    std::string in;
    std::string out;
  };
  const Case cases[] = {
      {"empty", "", ""},
      {"ascii", "Do# MAYOR", "do# mayor"},
      {"spanish letters", "CANCIÓN ÑANDÚ ÉPICO", "canción ñandú épico"},
      // The root locale keeps the dot of 'İ' as U+0307; Turkish rules would drop it.
      {"dotted capital I grows", "İ", "i\xCC\x87"},
      {"plain I is not Turkish", "I", "i"},
      {"final sigma", "ΟΔΟΣ", "\u03BF\u03B4\u03BF\u03C2"},
      {"sigma inside a word", "ΣΑ", "\u03C3\u03B1"},
      {"already lower", "sueño", "sueño"},
      {"ill-formed byte becomes U+FFFD", "A\xFF", "a\xEF\xBF\xBD"},
  };
  for (const Case& c : cases)
    EXPECT_EQ(to_lower(c.in), c.out) << c.name;
}

// Each İ takes two bytes and its lower case three, so 2000 bytes of input give 3000 of output, and
// a buffer sized by the input is too small.
TEST(ToLower, LongTextGrowsPastTheFirstBuffer) {
  std::string in, out;
  for (int i = 0; i < 1000; ++i) {
    in += "İ";
    out += "i\xCC\x87";
  }
  EXPECT_EQ(to_lower(in), out);
}

TEST(CharacterClasses, AlphanumericIsAlphabeticOrNumeric) {
  struct Case {
    char32_t c;
    bool alnum;
  };
  const Case cases[] = {
      {U'a', true},       {U'Z', true},  {U'ñ', true},       {U'é', true},
      {U'7', true},       {U'٣', true},  // Arabic-Indic three, Nd
      {U'Ⅻ', true},                      // Roman numeral twelve, Nl
      {U'½', true},       {U'²', true},  // No: u_isalnum says no to these
      {U'ª', true},                      // Lo
      {U'\u0345', true},                 // combining ypogegrammeni: Mn but Alphabetic
      {U'\u0301', false},                // combining acute: Mn, not Alphabetic
      {U'#', false},      {U'_', false}, {U' ', false},      {U'-', false},
      {U'·', false},      {U'¿', false}, {U'\uFFFD', false},
  };
  // The cast makes a failure print the code point as a decimal number, 241 for ñ; C++20 deletes
  // streaming a char32_t to a narrow stream.
  for (const Case& c : cases)
    EXPECT_EQ(is_alphanumeric(c.c), c.alnum) << static_cast<unsigned>(c.c);
}

// U+0008 and U+000E sit just outside the run U+0009 to U+000D, so a range check that is off by one
// fails here.
TEST(CharacterClasses, WhiteSpaceProperty) {
  for (char32_t c : {U' ', U'\t', U'\n', U'\r', U'\v', U'\f', U'\u0085', U'\u00A0', U'\u1680',
                     U'\u2003', U'\u2028', U'\u2029', U'\u202F', U'\u3000'})
    EXPECT_TRUE(is_white_space(c)) << static_cast<unsigned>(c);
  // Zero-width space and the byte-order mark are not White_Space.
  for (char32_t c :
       {U'a', U'\u200B', U'\uFEFF', U'_', U'\0', U'\x08', U'\x0E', U'\x1C', U'\x1F', U'\x7F'})
    EXPECT_FALSE(is_white_space(c)) << static_cast<unsigned>(c);
}

TEST(Trim, RemovesWhiteSpaceAtBothEndsOnly) {
  struct Case {
    std::string in;
    std::string out;
  };
  const Case cases[] = {
      {"", ""},
      {"   ", ""},
      {"a", "a"},
      {"  do  mayor \t\n", "do  mayor"},
      {"\u3000canción\u00A0", "canción"},
      {"\u2028x\u2029", "x"},
      {"\u200Bx\u200B", "\u200Bx\u200B"},  // zero-width space stays
      {"\xFF ", "\xFF"},                   // an ill-formed byte is not space and stays as it was
  };
  for (const Case& c : cases)
    EXPECT_EQ(trim_white_space(c.in), c.out) << c.in;
}

// Leading, trailing and repeated white space must yield no empty words, so an empty text and an
// all-space text both give an empty list.
TEST(Split, WordsBetweenRunsOfWhiteSpace) {
  struct Case {
    std::string in;
    std::vector<std::string_view> words;
  };
  const Case cases[] = {
      {"", {}},
      {" \t ", {}},
      {"env LANG=C  visor %U", {"env", "LANG=C", "visor", "%U"}},
      {"  'mi visor'\u3000x\u00A0", {"'mi", "visor'", "x"}},  // quotes are ordinary characters
      {"a\u200Bb c", {"a\u200Bb", "c"}},
      {"\xFF\xFE z", {"\xFF\xFE", "z"}},  // ill-formed bytes stay, as they were
  };
  for (const Case& c : cases)
    EXPECT_EQ(split_white_space(c.in), c.words) << c.in;
}

TEST(CodePoints, RoundTripAndReplacement) {
  const std::string text = "sol# ñ \xF0\x9F\x8E\xB5";
  const std::u32string cps = to_utf32(text);
  EXPECT_EQ(cps, U"sol# ñ \U0001F3B5");
  EXPECT_EQ(to_utf8(cps), text);
  // C0 can never start a sequence and the 80 after it is then a stray continuation byte, hence two
  // replacements.
  EXPECT_EQ(to_utf32("a\xC0\x80"), U"a\uFFFD\uFFFD");
  // The round trip holds only for scalar values: a surrogate and a number past U+10FFFF each come
  // out as the three bytes of U+FFFD.
  EXPECT_EQ(to_utf8(std::u32string{U'a', char32_t{0xD800}, char32_t{0x110000}}),
            "a\xEF\xBF\xBD\xEF\xBF\xBD");
}

// The length counts bytes of the first character only, whatever follows it. ED A0 80 would decode
// to U+D800 and F4 90 80 80 to 0x110000, so both are refused despite their regular bit patterns.
TEST(CodePoints, FirstScalarIsReadStrictly) {
  struct Case {
    const char* what;
    std::string_view text;
    std::optional<Scalar> want;
  };
  const Case cases[] = {
      {"ASCII", "+x", Scalar{U'+', 1}},
      {"two bytes", "ñ", Scalar{U'ñ', 2}},
      {"three bytes, then more", "\xE2\x96\xB6\xEF\xB8\x8F", Scalar{0x25B6, 3}},
      {"four bytes", "\xF0\x9F\x8E\xB5", Scalar{0x1F3B5, 4}},
      {"empty", "", std::nullopt},
      {"a lone continuation byte", "\x80", std::nullopt},
      {"an overlong form", "\xC0\x80", std::nullopt},
      {"a surrogate", "\xED\xA0\x80", std::nullopt},
      {"past U+10FFFF", "\xF4\x90\x80\x80", std::nullopt},
      {"cut short", "\xF0\x9F\x8E", std::nullopt},
  };
  for (const Case& c : cases)
    EXPECT_EQ(first_scalar(c.text), c.want) << c.what;
}

TEST(CodePoints, NextScalarStepsAsToUtf32Reads) {
  struct Case {
    const char* what;
    std::string_view text;
    // Length 0 is expected only for empty text. F0 9F 8E could begin a valid character, so it is
    // consumed whole as 3 bytes; A0 cannot follow ED, so only ED is consumed.
    Scalar want;
  };
  const Case cases[] = {
      {"ASCII", "+x", Scalar{U'+', 1}},
      {"three bytes", "\xE2\x80\xA8z", Scalar{0x2028, 3}},
      {"empty", "", Scalar{0, 0}},
      {"a lone continuation byte", "\x80\x80", Scalar{0xFFFD, 1}},
      {"an overlong form: one byte at a time", "\xC0\x80", Scalar{0xFFFD, 1}},
      {"cut short: the whole maximal subpart", "\xF0\x9F\x8Ez", Scalar{0xFFFD, 3}},
      {"a surrogate", "\xED\xA0\x80", Scalar{0xFFFD, 1}},
  };
  for (const Case& c : cases)
    EXPECT_EQ(next_scalar(c.text), c.want) << c.what;

  // Stepping through a mixed text meets exactly the characters to_utf32 gives.
  const std::string_view text = "a\xF0\x9F\x8E\xC3\xB1\xE0\x80\xFF\xF0\x9F\x8E\xB5\x80";
  // The 14 bytes step as a, U+FFFD (3 bytes), ñ, three single-byte U+FFFD for E0, 80 and FF,
  // U+1F3B5, and a last U+FFFD: eight characters.
  std::u32string stepped;
  for (std::string_view rest = text; !rest.empty();) {
    const Scalar s = next_scalar(rest);
    stepped.push_back(s.value);
    // The loop ends only because a non-empty rest gives a length of at least 1; a length beyond
    // the rest would be undefined behaviour here.
    rest.remove_prefix(s.length);
  }
  EXPECT_EQ(stepped, to_utf32(text));
}

}  // namespace
