#include "plat/unicode.hpp"

#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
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

// The JSONTestSuite cases whose point is ill-formed UTF-8. The suite's npm form holds decoded
// strings, so its copies under tests/fixtures carry U+FFFD where these bytes were; a file like
// these is refused by this check before any JSON reader sees it.
TEST(Utf8, JsonTestSuiteByteCasesAreRefused) {
  struct Case {
    const char* suite_name;
    std::string bytes;
  };
  const Case cases[] = {
      {"n_array_a_invalid_utf8.json", "[a\xE5]"},
      {"n_array_invalid_utf8.json", "[\xFF]"},
      {"n_number_invalid-utf-8-in-bigger-int.json", "[123\xE5]"},
      {"n_number_invalid-utf-8-in-exponent.json", "[1e1\xE5]"},
      {"n_number_invalid-utf-8-in-int.json", "[0\xE5]\n"},
      {"n_number_real_with_invalid_utf8_after_e.json", "[1e\xE5]"},
      {"n_object_lone_continuation_byte_in_key_and_trailing_comma.json", "{\"\xB9\":\"0\",}"},
      {"n_string_invalid-utf-8-in-escape.json", "[\"\\u\xE5\"]"},
      {"n_string_invalid_utf8_after_escape.json", "[\"\\\xE5\"]"},
      {"n_structure_incomplete_UTF8_BOM.json", "\xEF\xBB{}"},
      {"n_structure_lone-invalid-utf-8.json", "\xE5"},
      {"n_structure_single_eacute.json", "\xE9"},
      {"i_string_UTF-16LE_with_BOM.json", std::string("\xFF\xFE[\0\"\0\xE9\0\"\0]\0", 12)},
      {"i_string_UTF-8_invalid_sequence.json", "[\"\xE6\x97\xA5\xD1\x88\xFA\"]"},
      {"i_string_UTF8_surrogate_U+D800.json", "[\"\xED\xA0\x80\"]"},
      {"i_string_invalid_utf-8.json", "[\"\xFF\"]"},
      {"i_string_iso_latin_1.json", "[\"\xE9\"]"},
      {"i_string_lone_utf8_continuation_byte.json", "[\"\x81\"]"},
      {"i_string_not_in_unicode_range.json", "[\"\xF4\xBF\xBF\xBF\"]"},
      {"i_string_overlong_sequence_2_bytes.json", "[\"\xC0\xAF\"]"},
      {"i_string_overlong_sequence_6_bytes.json", "[\"\xFC\x83\xBF\xBF\xBF\xBF\"]"},
      {"i_string_overlong_sequence_6_bytes_null.json", "[\"\xFC\x80\x80\x80\x80\x80\"]"},
      {"i_string_truncated-utf-8.json", "[\"\xE0\xFF\"]"},
      {"i_string_utf16BE_no_BOM.json", std::string("\0[\0\"\0\xE9\0\"\0]", 10)},
      {"i_string_utf16LE_no_BOM.json", std::string("[\0\"\0\xE9\0\"\0]\0", 10)},
  };
  const std::string dir = std::string(KORIN_FIXTURES_DIR) + "/plat_json/json-test-suite/";
  for (const Case& c : cases) {
    EXPECT_FALSE(is_valid_utf8(c.bytes)) << c.suite_name;
    // Replacing each maximal ill-formed subpart gives exactly the suite's decoded copy, so these
    // are the bytes the suite meant.
    std::ifstream in(dir + c.suite_name, std::ios::binary);
    ASSERT_TRUE(in) << c.suite_name;
    const std::string decoded{std::istreambuf_iterator<char>(in), {}};
    EXPECT_EQ(utf8_lossy(c.bytes), decoded) << c.suite_name;
  }
}

TEST(PeerText, ControlsAreReplacedAndTheTextIsCutAtACharacter) {
  struct Case {
    const char* name;
    std::string in;
    std::size_t limit;
    std::string out;
  };
  const Case cases[] = {
      {"plain text passes", "HTTP error: quota", 1024, "HTTP error: quota"},
      {"white-space controls become spaces",
       "a\tb\r\nc\vd\fe\xC2\x85"
       "f",
       1024, "a b  c d e f"},
      {"an escape sequence loses its escape", "\x1B[2J\x1B]0;title\x07", 1024,
       R + "[2J" + R + "]0;title" + R},
      {"NUL, DEL and C1 controls", std::string("a\0b\x7F\xC2\x9B", 6), 1024, "a" + R + "b" + R + R},
      {"ill-formed bytes", "ok\xFF", 1024, "ok" + R},
      {"exactly the limit is not cut", "abcd", 4, "abcd"},
      {"one byte more is", "abcde", 4, "abcd…"},
      {"never inside a character", "abc\xC3\xB1", 4, "abc…"},
      {"a replacement counts its three bytes", "ab\x01", 4, "ab…"},
      {"nothing", "", 1024, ""},
  };
  for (const Case& c : cases)
    EXPECT_EQ(plat::unicode::peer_text(c.in, c.limit), c.out) << c.name;

  // A body of 50 MB gives 1 KiB and the mark.
  const std::string huge(50'000'000, 'x');
  EXPECT_EQ(plat::unicode::peer_text(huge), std::string(1024, 'x') + "…");
}

}  // namespace
