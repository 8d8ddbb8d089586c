// Emoji routing: which byte ranges of a text must be set in a colour emoji font.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <string_view>
#include <utility>
#include <vector>

#include "plat/text/layout.hpp"
#include "plat/text/style.hpp"
#include "vistral_text/records.hpp"

namespace vistral_text {

namespace emoji {

// Emoji_Presentation=Yes as of Unicode 16.0: sorted, maximal, inclusive ranges.
std::span<const std::pair<std::uint32_t, std::uint32_t>> presentation_table();

// True when the code point has Emoji_Presentation=Yes (Unicode 16.0); found by bisection.
bool presentacion_emoji(std::uint32_t code_point);

}  // namespace emoji

// The ranges to set in an emoji font, in text order, not overlapping: clusters forced to
// colour presentation, and default-presentation clusters holding an Emoji_Presentation code
// point; ranges that touch are merged.
std::vector<ByteRange> rangos_emoji(std::string_view text);

// Sets the emoji generic family on each range of rangos_emoji.
template <class B>
void empujar_familia_emoji(plat::text::RangedBuilder<B>& builder, std::string_view text) {
  for (const ByteRange& r : rangos_emoji(text))
    builder.push(plat::text::prop::FontStack{{plat::text::GenericFamily::Emoji}}, r.start, r.end);
}

}  // namespace vistral_text
