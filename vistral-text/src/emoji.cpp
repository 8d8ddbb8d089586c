/*
 * Finds the byte ranges of a UTF-8 text that count as emoji. The text is split into clusters; a
 * cluster's own presentation decides first, and only those left at the default are looked up, code
 * point by code point, in a sorted table of ranges. Neighbouring emoji clusters are joined, so the
 * result is a list of separate stretches.
 */
#include "vistral_text/emoji.hpp"

#include <algorithm>
#include <array>

#include "plat/text/clusters.hpp"
#include "plat/unicode/text.hpp"

namespace vistral_text {

namespace emoji {

namespace {

// Emoji_Presentation=Yes of Unicode 16.0, adjacent lines merged: Unicode 15.0's set (what ICU
// 72 reports) plus the seven code points Emoji 16.0 adds (U+1FA89, 1FA8F, 1FABE, 1FAC6, 1FADC,
// 1FADF, 1FAE9).
constexpr std::array<std::pair<std::uint32_t, std::uint32_t>, 80> kPresentation{{
    {0x231A, 0x231B},   {0x23E9, 0x23EC},   {0x23F0, 0x23F0},   {0x23F3, 0x23F3},
    {0x25FD, 0x25FE},   {0x2614, 0x2615},   {0x2648, 0x2653},   {0x267F, 0x267F},
    {0x2693, 0x2693},   {0x26A1, 0x26A1},   {0x26AA, 0x26AB},   {0x26BD, 0x26BE},
    {0x26C4, 0x26C5},   {0x26CE, 0x26CE},   {0x26D4, 0x26D4},   {0x26EA, 0x26EA},
    {0x26F2, 0x26F3},   {0x26F5, 0x26F5},   {0x26FA, 0x26FA},   {0x26FD, 0x26FD},
    {0x2705, 0x2705},   {0x270A, 0x270B},   {0x2728, 0x2728},   {0x274C, 0x274C},
    {0x274E, 0x274E},   {0x2753, 0x2755},   {0x2757, 0x2757},   {0x2795, 0x2797},
    {0x27B0, 0x27B0},   {0x27BF, 0x27BF},   {0x2B1B, 0x2B1C},   {0x2B50, 0x2B50},
    {0x2B55, 0x2B55},   {0x1F004, 0x1F004}, {0x1F0CF, 0x1F0CF}, {0x1F18E, 0x1F18E},
    {0x1F191, 0x1F19A}, {0x1F1E6, 0x1F1FF}, {0x1F201, 0x1F201}, {0x1F21A, 0x1F21A},
    {0x1F22F, 0x1F22F}, {0x1F232, 0x1F236}, {0x1F238, 0x1F23A}, {0x1F250, 0x1F251},
    {0x1F300, 0x1F320}, {0x1F32D, 0x1F335}, {0x1F337, 0x1F37C}, {0x1F37E, 0x1F393},
    {0x1F3A0, 0x1F3CA}, {0x1F3CF, 0x1F3D3}, {0x1F3E0, 0x1F3F0}, {0x1F3F4, 0x1F3F4},
    {0x1F3F8, 0x1F43E}, {0x1F440, 0x1F440}, {0x1F442, 0x1F4FC}, {0x1F4FF, 0x1F53D},
    {0x1F54B, 0x1F54E}, {0x1F550, 0x1F567}, {0x1F57A, 0x1F57A}, {0x1F595, 0x1F596},
    {0x1F5A4, 0x1F5A4}, {0x1F5FB, 0x1F64F}, {0x1F680, 0x1F6C5}, {0x1F6CC, 0x1F6CC},
    {0x1F6D0, 0x1F6D2}, {0x1F6D5, 0x1F6D7}, {0x1F6DC, 0x1F6DF}, {0x1F6EB, 0x1F6EC},
    {0x1F6F4, 0x1F6FC}, {0x1F7E0, 0x1F7EB}, {0x1F7F0, 0x1F7F0}, {0x1F90C, 0x1F93A},
    {0x1F93C, 0x1F945}, {0x1F947, 0x1F9FF}, {0x1FA70, 0x1FA7C}, {0x1FA80, 0x1FA89},
    {0x1FA8F, 0x1FAC6}, {0x1FACE, 0x1FADC}, {0x1FADF, 0x1FAE9}, {0x1FAF0, 0x1FAF8},
}};

}  // namespace

std::span<const std::pair<std::uint32_t, std::uint32_t>> presentation_table() {
  return kPresentation;
}

bool presentacion_emoji(std::uint32_t code_point) {
  // Finds the first range that starts after the code point, so the one before it is the only
  // candidate; this needs the table sorted and free of overlaps. For 0x231C the candidate is
  // {0x231A, 0x231B}, and the end check rejects it.
  auto it = std::upper_bound(kPresentation.begin(), kPresentation.end(), code_point,
                             [](std::uint32_t c, const auto& range) { return c < range.first; });
  // Below 0x231A there is no earlier range, and std::prev would step off the front of the table.
  return it != kPresentation.begin() && code_point <= std::prev(it)->second;
}

}  // namespace emoji

std::vector<ByteRange> rangos_emoji(std::string_view text) {
  std::vector<ByteRange> out;
  for (const plat::text::CharCluster& c : plat::text::char_clusters(text)) {
    // A presentation other than Color or Default leaves this false and skips the table.
    bool emoji = c.emoji == plat::text::EmojiPresentation::Color;
    if (c.emoji == plat::text::EmojiPresentation::Default) {
      // One listed code point is enough to make the entire cluster emoji.
      for (const char32_t cp : plat::unicode::to_utf32(text.substr(c.start, c.end - c.start)))
        emoji = emoji || emoji::presentacion_emoji(cp);
    }
    if (!emoji || !plat::text::is_char_range(text, c.start, c.end)) continue;
    // Two adjacent four-byte emoji, {0, 4} and {4, 8}, become {0, 8}; a letter between them gives
    // {0, 4} and {5, 9}.
    if (!out.empty() && out.back().end == c.start) {
      out.back().end = c.end;
    } else {
      out.push_back({c.start, c.end});
    }
  }
  return out;
}

}  // namespace vistral_text
