#include "plat/unicode.hpp"

#include <gtest/gtest.h>

#include <string>

namespace {

using plat::unicode::is_valid_utf8;
using plat::unicode::utf8_lossy;

const std::string R = "\xEF\xBF\xBD";  // U+FFFD

TEST(Utf8, WellFormedInputIsValidAndUnchanged) {
  const std::string cases[] = {
      "",
      "korin",
      "canción · melancólica",
      "\xE2\x82\xAC",          // U+20AC, 3 bytes
      "\xF0\x9F\x8E\xB5",      // U+1F3B5, 4 bytes
      "\xF4\x8F\xBF\xBF",      // U+10FFFF, the last code point
      std::string("a\0b", 3),  // NUL is a character
      "\xEF\xBF\xBF",          // U+FFFF, a noncharacter but well-formed
      R,                       // a replacement character in the input stays one
  };
  for (const std::string& s : cases) {
    EXPECT_TRUE(is_valid_utf8(s)) << s;
    EXPECT_EQ(utf8_lossy(s), s);
  }
}

TEST(Utf8, EachMaximalSubpartBecomesOneReplacement) {
  struct Case {
    const char* name;
    std::string in;
    std::string out;
  };
  const Case cases[] = {
      {"lone continuation", "\x80", R},
      {"byte never used",
       "a\xFF"
       "b",
       "a" + R + "b"},
      {"overlong NUL", "\xC0\x80", R + R},
      {"overlong 3-byte", "\xE0\x80\xAF", R + R + R},
      {"surrogate", "\xED\xA0\x80", R + R + R},
      {"past U+10FFFF", "\xF4\x90\x80\x80", R + R + R + R},
      {"truncated 3-byte", "\xE2\x82", R},
      {"truncated 4-byte then ASCII",
       "\xF0\x9F\x98"
       "A",
       R + "A"},
      {"truncated at end", "ok\xF0\x9F", "ok" + R},
      // The example of the Unicode Standard, chapter 3, U+FFFD substitution.
      {"standard example", "\x61\xF1\x80\x80\xE1\x80\xC2\x62\x80\x63\x80\xBF\x64",
       "a" + R + R + R + "b" + R + "c" + R + R + "d"},
  };
  for (const Case& c : cases) {
    EXPECT_FALSE(is_valid_utf8(c.in)) << c.name;
    EXPECT_EQ(utf8_lossy(c.in), c.out) << c.name;
    EXPECT_TRUE(is_valid_utf8(utf8_lossy(c.in))) << c.name;
  }
}

}  // namespace
