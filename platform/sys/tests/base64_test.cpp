/*
 * Checks Base64 in both directions: known vectors, round trips over every byte value, and strict
 * refusal of malformed or non-canonical text. Decoding returns an optional, so a refusal differs
 * from the valid empty result.
 */
#include "plat/sys/base64.hpp"

#include <gtest/gtest.h>

namespace {

using plat::sys::decode_base64;
using plat::sys::encode_base64;

// RFC 4648, section 10.
TEST(Base64, TheRfcVectorsBothWays) {
  // Lengths 0 to 6 cover each remainder modulo 3, and so no, one and two padding signs.
  const std::pair<std::string_view, std::string_view> vectors[] = {
      {"", ""},
      {"f", "Zg=="},
      {"fo", "Zm8="},
      {"foo", "Zm9v"},
      {"foob", "Zm9vYg=="},
      {"fooba", "Zm9vYmE="},
      {"foobar", "Zm9vYmFy"},
  };
  for (const auto& [bytes, text] : vectors) {
    EXPECT_EQ(encode_base64(bytes), text);
    EXPECT_EQ(decode_base64(text), bytes) << text;
  }
}

TEST(Base64, EveryByteValueSurvivesTheRoundTrip) {
  std::string all;
  for (int b = 0; b < 256; ++b)
    all.push_back(static_cast<char>(b));
  // Dropping 0 to 3 leading bytes leaves 256, 255, 254 and 253, so the last group varies and the
  // bytes shift within their groups.
  for (std::size_t n = 0; n <= 3; ++n) {
    const std::string bytes = all.substr(n);
    EXPECT_EQ(decode_base64(encode_base64(bytes)), bytes) << n;
  }
  // Digits 62, 63, 62, 63 cover the two symbols that the URL-safe alphabet replaces.
  EXPECT_EQ(decode_base64("+/+/"), "\xFB\xFF\xBF");
}

TEST(Base64, RefusesEveryTextTheEncoderWouldNotWrite) {
  // In "Zh==" the digit h is 33, binary 100001; one byte uses just its top two bits, so the low
  // four must be zero, as in "Zg==".
  const std::pair<const char*, std::string_view> refused[] = {
      {"stray bits after one byte", "Zh=="},
      {"stray bits after two bytes", "Zm9="},
      {"padding short of a group", "Zg="},
      {"one = too many", "Zg==="},
      {"no padding", "Zg"},
      {"a lone digit", "Z==="},
      {"padding only", "===="},
      {"padding inside", "Zg==Zm9v"},
      {"a space", "Zm9v YmFy"},
      {"a line feed", "Zm9v\nYmFy"},
      {"a trailing line feed", "Zm9v\n"},
      {"URL-safe minus", "-_8="},
      {"URL-safe underscore", "Zm9_"},
      {"a byte outside ASCII", "Zm9\xC3"},
      {"a NUL", std::string_view("Zm9\0", 4)},
  };
  for (const auto& [what, text] : refused)
    EXPECT_EQ(decode_base64(text), std::nullopt) << what;
}

}  // namespace
