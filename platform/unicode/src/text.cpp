#include "plat/unicode/text.hpp"

#include <unicode/casemap.h>
#include <unicode/edits.h>
#include <unicode/uchar.h>
#include <unicode/ustring.h>
#include <unicode/utf16.h>
#include <unicode/utf8.h>

#include <algorithm>
#include <cstdint>

namespace plat::unicode {

namespace {

constexpr UChar32 kReplacement = 0xFFFD;

// ASCII is answered here in the predicates below: the syntax colouring asks for every character
// of a text, and ICU's property lookup costs a call each time.
bool is_ascii_letter(char32_t c) {
  return (c >= U'a' && c <= U'z') || (c >= U'A' && c <= U'Z');
}

// Decodes the code point at `i` and moves past it; an ill-formed subpart gives U+FFFD.
UChar32 next_code_point(std::string_view text, std::int64_t& i) {
  const auto* s = reinterpret_cast<const std::uint8_t*>(text.data());
  const auto n = static_cast<std::int64_t>(text.size());
  UChar32 c;
  U8_NEXT(s, i, n, c);
  return c < 0 ? kReplacement : c;
}

std::u16string to_utf16(std::string_view text) {
  std::u16string out;
  out.reserve(text.size());
  std::int64_t i = 0;
  while (i < static_cast<std::int64_t>(text.size())) {
    const UChar32 c = next_code_point(text, i);
    if (U_IS_BMP(c)) {
      out.push_back(static_cast<char16_t>(c));
    } else {
      out.push_back(static_cast<char16_t>(U16_LEAD(c)));
      out.push_back(static_cast<char16_t>(U16_TRAIL(c)));
    }
  }
  return out;
}

using CaseMapFn = std::int32_t (*)(UChar* dest, std::int32_t capacity, const UChar* src,
                                   std::int32_t length, const char* locale, UErrorCode* err);

// The text mapped by ICU's full case mapping in the root locale.
std::string full_case_map(std::string_view text, CaseMapFn map) {
  const std::u16string src = to_utf16(text);
  if (src.empty()) return {};
  // Case mapping can lengthen the text ('İ' lowers, 'ß' uppers to two characters); retry at the
  // size ICU asks.
  std::u16string dst(src.size(), u'\0');
  for (int attempt = 0; attempt < 2; ++attempt) {
    UErrorCode err = U_ZERO_ERROR;
    const std::int32_t len =
        map(reinterpret_cast<UChar*>(dst.data()), static_cast<std::int32_t>(dst.size()),
            reinterpret_cast<const UChar*>(src.data()), static_cast<std::int32_t>(src.size()), "",
            &err);
    if (err == U_BUFFER_OVERFLOW_ERROR) {
      dst.assign(static_cast<std::size_t>(len), u'\0');
      continue;
    }
    if (U_FAILURE(err)) break;
    dst.resize(static_cast<std::size_t>(len));
    std::string out;
    out.reserve(text.size());
    for (std::size_t i = 0; i < dst.size();) {
      UChar32 c;
      U16_NEXT(dst.data(), i, dst.size(), c);
      append_utf8(out, static_cast<char32_t>(c));
    }
    return out;
  }
  // Only a text longer than ICU's 32-bit lengths gets here: leave it as it was read.
  std::string out;
  for (std::size_t i = 0; i < src.size();) {
    UChar32 c;
    U16_NEXT(src.data(), i, src.size(), c);
    append_utf8(out, static_cast<char32_t>(c));
  }
  return out;
}

}  // namespace

std::string to_lower(std::string_view text) {
  return full_case_map(text, u_strToLower);
}

std::string to_upper(std::string_view text) {
  return full_case_map(text, u_strToUpper);
}

std::uint64_t LoweredText::source_of(std::uint64_t i) const {
  const auto after = std::upper_bound(
      runs_.begin(), runs_.end(), i, [](std::uint64_t v, const Run& r) { return v < r.out_start; });
  if (after == runs_.begin()) return i;
  const Run& r = *std::prev(after);
  const std::uint64_t step = i - r.out_start;
  return r.in_len == 0 ? r.in_start + step : r.in_start + std::min(step, r.in_len - 1);
}

LoweredText to_lower_mapped(std::string_view text) {
  LoweredText out;
  // ASCII lowers byte for byte, one character to one: no runs needed.
  if (std::all_of(text.begin(), text.end(), [](char c) { return (c & 0x80) == 0; })) {
    out.text.assign(text);
    for (char& c : out.text)
      if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    out.out_chars_ = text.size();
    return out;
  }
  // Without a capital sigma no context matters: in the root locale every code point then lowers
  // by its simple mapping, except 'İ', which alone has a longer full mapping.
  if (text.find("\xCE\xA3") == std::string_view::npos) {
    out.text.reserve(text.size());
    bool in_step = true;
    std::uint64_t in_chars = 0;
    for (std::size_t i = 0; i < text.size();) {
      const auto c = static_cast<unsigned char>(text[i]);
      if (c < 0x80) {
        out.text.push_back(c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a')
                                                : static_cast<char>(c));
        ++i;
      } else {
        const Scalar sc = next_scalar(text.substr(i));
        i += sc.length;
        if (sc.value == U'\u0130') {
          out.runs_.push_back({out.out_chars_, in_chars, 1});
          out.text += "i\xCC\x87";
          out.out_chars_ += 2;
          ++in_chars;
          in_step = false;
          continue;
        }
        append_utf8(out.text, static_cast<char32_t>(u_tolower(static_cast<UChar32>(sc.value))));
      }
      if (!in_step) out.runs_.push_back({out.out_chars_, in_chars, 0});
      in_step = true;
      ++in_chars;
      ++out.out_chars_;
    }
    return out;
  }
  const std::u16string src = to_utf16(text);
  std::u16string dst(src.size() + src.size() / 2 + 16, u'\0');
  icu::Edits edits;
  std::int32_t len = 0;
  for (int attempt = 0; attempt < 2; ++attempt) {
    UErrorCode err = U_ZERO_ERROR;
    edits.reset();
    len = icu::CaseMap::toLower("", 0, src.data(), static_cast<std::int32_t>(src.size()),
                                dst.data(), static_cast<std::int32_t>(dst.size()), &edits, err);
    if (err == U_BUFFER_OVERFLOW_ERROR) {
      dst.assign(static_cast<std::size_t>(len), u'\0');
      continue;
    }
    if (U_FAILURE(err)) len = -1;
    break;
  }
  if (len < 0 || src.size() > static_cast<std::size_t>(INT32_MAX)) {
    // As to_lower: a text past ICU's 32-bit lengths stays as it was read.
    out.text = to_utf8(to_utf32(text));
    out.out_chars_ = to_utf32(text).size();
    return out;
  }
  dst.resize(static_cast<std::size_t>(len));
  out.text.reserve(text.size());
  const auto code_points = [](const char16_t* s, std::int32_t n) {
    std::uint64_t count = 0;
    for (std::int32_t i = 0; i < n; ++i)
      count += !U16_IS_TRAIL(s[i]);
    return count;
  };
  std::uint64_t in_chars = 0;
  bool in_step = false;  // the last run advances together
  UErrorCode err = U_ZERO_ERROR;
  for (icu::Edits::Iterator it = edits.getFineIterator(); it.next(err);) {
    const std::uint64_t old_cps = code_points(src.data() + it.sourceIndex(), it.oldLength());
    const std::uint64_t new_cps = code_points(dst.data() + it.destinationIndex(), it.newLength());
    if (!it.hasChange() || old_cps == new_cps) {
      if (!in_step && (!out.runs_.empty() || in_chars != out.out_chars_))
        out.runs_.push_back({out.out_chars_, in_chars, 0});
      in_step = true;
    } else {
      out.runs_.push_back({out.out_chars_, in_chars, old_cps});
      in_step = false;
    }
    in_chars += old_cps;
    out.out_chars_ += new_cps;
  }
  for (std::size_t i = 0; i < dst.size();) {
    UChar32 c;
    U16_NEXT(dst.data(), i, dst.size(), c);
    append_utf8(out.text, static_cast<char32_t>(c));
  }
  return out;
}

bool is_alphabetic(char32_t c) {
  if (c < 0x80) return is_ascii_letter(c);
  return u_hasBinaryProperty(static_cast<UChar32>(c), UCHAR_ALPHABETIC);
}

bool is_uppercase(char32_t c) {
  if (c < 0x80) return c >= U'A' && c <= U'Z';
  return u_hasBinaryProperty(static_cast<UChar32>(c), UCHAR_UPPERCASE);
}

bool is_alphanumeric(char32_t c) {
  if (c < 0x80) return is_ascii_letter(c) || (c >= U'0' && c <= U'9');
  const auto cp = static_cast<UChar32>(c);
  if (u_hasBinaryProperty(cp, UCHAR_ALPHABETIC)) return true;
  const auto mask = U_GET_GC_MASK(cp);
  return (mask & (U_GC_ND_MASK | U_GC_NL_MASK | U_GC_NO_MASK)) != 0;
}

bool is_white_space(char32_t c) {
  // ASCII answered here: line-by-line readers ask for every character. U+001C..U+001F are not
  // White_Space.
  if (c < 0x80) return c == U' ' || (c >= U'\t' && c <= U'\r');
  return u_hasBinaryProperty(static_cast<UChar32>(c), UCHAR_WHITE_SPACE);
}

std::string_view trim_white_space(std::string_view text) {
  // Leading side: decode forward until the first non-space.
  std::int64_t begin = 0;
  const auto n = static_cast<std::int64_t>(text.size());
  while (begin < n) {
    std::int64_t next = begin;
    if (!is_white_space(static_cast<char32_t>(next_code_point(text, next)))) break;
    begin = next;
  }
  // Trailing side: the end of the last non-space character seen going forward.
  std::int64_t end = begin;
  for (std::int64_t i = begin; i < n;) {
    const UChar32 c = next_code_point(text, i);
    if (!is_white_space(static_cast<char32_t>(c))) end = i;
  }
  return text.substr(static_cast<std::size_t>(begin), static_cast<std::size_t>(end - begin));
}

std::vector<std::string_view> split_white_space(std::string_view text) {
  std::vector<std::string_view> words;
  std::int64_t start = -1;  // where the current word began, -1 between words
  for (std::int64_t i = 0; i < static_cast<std::int64_t>(text.size());) {
    const std::int64_t at = i;
    const bool space = is_white_space(static_cast<char32_t>(next_code_point(text, i)));
    if (space && start >= 0) {
      words.push_back(
          text.substr(static_cast<std::size_t>(start), static_cast<std::size_t>(at - start)));
      start = -1;
    } else if (!space && start < 0) {
      start = at;
    }
  }
  if (start >= 0) words.push_back(text.substr(static_cast<std::size_t>(start)));
  return words;
}

std::optional<Scalar> first_scalar(std::string_view text) {
  if (text.empty()) return std::nullopt;
  std::int64_t i = 0;
  const auto* s = reinterpret_cast<const std::uint8_t*>(text.data());
  UChar32 c;
  U8_NEXT(s, i, static_cast<std::int64_t>(text.size()), c);
  if (c < 0) return std::nullopt;
  return Scalar{static_cast<char32_t>(c), static_cast<std::size_t>(i)};
}

Scalar next_scalar(std::string_view text) {
  std::int64_t i = 0;
  if (text.empty()) return {};
  const UChar32 c = next_code_point(text, i);
  return Scalar{static_cast<char32_t>(c), static_cast<std::size_t>(i)};
}

std::u32string to_utf32(std::string_view text) {
  std::u32string out;
  out.reserve(text.size());
  std::int64_t i = 0;
  while (i < static_cast<std::int64_t>(text.size()))
    out.push_back(static_cast<char32_t>(next_code_point(text, i)));
  return out;
}

void append_utf8(std::string& out, char32_t c) {
  UChar32 v = c > 0x10FFFF ? kReplacement : static_cast<UChar32>(c);
  if (U_IS_SURROGATE(v)) v = kReplacement;
  char buf[U8_MAX_LENGTH];
  std::int32_t len = 0;
  U8_APPEND_UNSAFE(buf, len, v);  // v is a scalar value and buf holds any of them
  out.append(buf, static_cast<std::size_t>(len));
}

std::string to_utf8(std::u32string_view text) {
  std::string out;
  out.reserve(text.size());
  for (char32_t c : text)
    append_utf8(out, c);
  return out;
}

}  // namespace plat::unicode
