// Text operations on ICU for keyword readers and labels: full lower- and upper-casing, character
// classes and trimming.
// Ill-formed UTF-8 in any input is read as U+FFFD, one per maximal ill-formed subpart.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace plat::unicode {

// Full lower-casing with the root locale's rules (no language tailoring): 'Ñ' → 'ñ',
// 'İ' → "i̇", a final 'Σ' → 'ς'. The result may differ in length from the input.
std::string to_lower(std::string_view text);

// Full upper-casing with the root locale's rules, as to_lower: 'ß' → "SS", 'ŉ' → "ʼN", 'ñ' → 'Ñ'.
std::string to_upper(std::string_view text);

// to_lower's result with, for each of its characters, the index of the input character (scalar
// value, counted as to_utf32 counts) it came from. Every character of a lengthened mapping points
// at its one source: lowering "xİy" gives "xi̇y" with sources 0, 1, 1, 2.
//   LoweredText l = to_lower_mapped("İab");
//   l.text;          // "i̇ab"
//   l.source_of(2);  // 1, the 'a'
class LoweredText {
 public:
  std::string text;
  std::uint64_t size() const { return out_chars_; }  // characters of `text`
  // The input character of output character i (< size()).
  std::uint64_t source_of(std::uint64_t i) const;

 private:
  friend LoweredText to_lower_mapped(std::string_view text);
  // Stretches where output and input advance together, and lengthened or shortened mappings,
  // each from its first output character; a lookup is a binary search over them.
  struct Run {
    std::uint64_t out_start = 0;
    std::uint64_t in_start = 0;
    std::uint64_t in_len = 0;  // 0 for a stretch that advances together
  };
  std::vector<Run> runs_;
  std::uint64_t out_chars_ = 0;
};
LoweredText to_lower_mapped(std::string_view text);

// The Alphabetic property: letters, letter numbers and the marks that belong to letters ('ñ',
// 'Ⅻ', U+0345); not digits, not '_', not combining accents such as U+0301.
bool is_alphabetic(char32_t c);

// The Uppercase property: upper-case letters and the other upper-case forms ('É', 'Ⅻ', '🄰');
// not 'ß', nor title-case letters such as 'ǅ'.
bool is_uppercase(char32_t c);

// Alphabetic property, or general category Nd, Nl or No ("letter or digit" in the wide sense:
// '½' and 'Ⅻ' count, combining accents that are not Alphabetic do not).
bool is_alphanumeric(char32_t c);

// The White_Space property (tab, line feed, space, NBSP, U+2028, U+3000 and the others).
bool is_white_space(char32_t c);

// The text without its leading and trailing White_Space characters.
std::string_view trim_white_space(std::string_view text);

// The pieces of the text between runs of White_Space characters, none empty.
std::vector<std::string_view> split_white_space(std::string_view text);

// The first scalar value of the text and its length in bytes, read strictly: none for an empty
// text or one that starts with an ill-formed sequence. Allocates nothing.
struct Scalar {
  char32_t value = 0;
  std::size_t length = 0;
  bool operator==(const Scalar&) const = default;
};
std::optional<Scalar> first_scalar(std::string_view text);

// The first scalar value of the text and its length in bytes, read as to_utf32 reads it: an
// ill-formed sequence is U+FFFD with the length of its maximal ill-formed subpart. Stepping by
// the lengths visits the characters of to_utf32; an empty text gives length 0.
Scalar next_scalar(std::string_view text);

// The scalar values of the text, in order.
std::u32string to_utf32(std::string_view text);

// UTF-8 of the scalar values; surrogates and values past U+10FFFF become U+FFFD.
std::string to_utf8(std::u32string_view text);
void append_utf8(std::string& out, char32_t c);

}  // namespace plat::unicode
