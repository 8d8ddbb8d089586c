/*
 * Splits UTF-8 text into grapheme clusters and tells for each whether it should be shown as emoji.
 * The text is indexed as UTF-16 for ICU, whose boundaries are mapped back to code points and then
 * to byte offsets. Empty text or an ICU failure gives an empty list.
 */
#include "plat/text/clusters.hpp"

#include <unicode/ubrk.h>
#include <unicode/uchar.h>

#include <memory>
#include <span>

#include "text_index.hpp"

namespace plat::text {

namespace {

bool is_emoji(char32_t c) {
  const auto u = static_cast<UChar32>(c);
  // Unassigned code points that Unicode reserves for pictographs count too, so newer emoji are
  // recognised by an older ICU.
  return u_hasBinaryProperty(u, UCHAR_EMOJI) ||
         (!u_isdefined(u) && u_hasBinaryProperty(u, UCHAR_EXTENDED_PICTOGRAPHIC));
}

// A text selector beats any colour sign, and a cluster without an emoji character is None whatever
// else it holds. The keycap 1, FE0F, 20E3 is Color, while a bare 1 is Default, since digits carry
// the emoji property.
EmojiPresentation classify(std::span<const char32_t> cps) {
  bool emoji = false;
  bool text = false;
  bool color = false;
  int regional = 0;
  for (std::size_t i = 0; i < cps.size(); ++i) {
    const char32_t c = cps[i];
    if (is_emoji(c)) {
      emoji = true;
    }
    if (c == 0xFE0E) text = true;
    if (c == 0xFE0F || c == 0x20E3 || (c >= 0xE0020 && c <= 0xE007F)) color = true;
    // Two regional indicators form a flag; a lone one stays Default.
    if (c >= 0x1F1E6 && c <= 0x1F1FF) ++regional;
    // A skin tone counts only as a modifier of something before it.
    if (c >= 0x1F3FB && c <= 0x1F3FF && i > 0) color = true;
    if (c == 0x200D) color = color || i > 0;
  }
  if (!emoji) return EmojiPresentation::None;
  if (text) return EmojiPresentation::Text;
  if (color || regional >= 2) return EmojiPresentation::Color;
  return EmojiPresentation::Default;
}

struct BreakIteratorCloser {
  void operator()(UBreakIterator* b) const { ubrk_close(b); }
};

}  // namespace

std::vector<CharCluster> char_clusters(std::string_view text) {
  std::vector<CharCluster> out;
  if (text.empty()) return out;
  detail::TextIndex ix;
  ix.assign(text);
  UErrorCode err = U_ZERO_ERROR;
  std::unique_ptr<UBreakIterator, BreakIteratorCloser> it(ubrk_open(
      UBRK_CHARACTER, "", ix.utf16.data(), static_cast<std::int32_t>(ix.utf16.size()), &err));
  if (U_FAILURE(err)) return out;
  std::int32_t at = 0;
  for (std::int32_t next = ubrk_following(it.get(), 0); next != UBRK_DONE;
       at = next, next = ubrk_following(it.get(), next)) {
    const std::size_t first = ix.utf16_cp[static_cast<std::size_t>(at)];
    const std::size_t last = next >= static_cast<std::int32_t>(ix.utf16.size())
                                 ? ix.size()
                                 : ix.utf16_cp[static_cast<std::size_t>(next)];
    out.push_back({ix.starts[first], ix.starts[last],
                   classify(std::span<const char32_t>(ix.cps.data() + first, last - first))});
  }
  return out;
}

}  // namespace plat::text
