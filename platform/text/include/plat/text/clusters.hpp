// Character clusters (extended grapheme clusters) with the emoji presentation each asks for.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>
#include <vector>

namespace plat::text {

enum class EmojiPresentation : std::uint8_t {
  None,     // no emoji in the cluster
  Default,  // an emoji character shown as its default presentation says
  Text,     // forced to text presentation (U+FE0E)
  Color,    // forced to colour: U+FE0F, or a ZWJ, keycap, flag, modifier or tag sequence
};

struct CharCluster {
  std::size_t start = 0;  // byte range in the text
  std::size_t end = 0;
  EmojiPresentation emoji = EmojiPresentation::None;
  bool operator==(const CharCluster&) const = default;
};

// The text's clusters in order, covering it without gaps. Emoji characters are those with the
// Emoji property, plus unassigned pictographic code points (emoji newer than this system's
// Unicode data). Invalid UTF-8 bytes form clusters of their own.
std::vector<CharCluster> char_clusters(std::string_view text);

}  // namespace plat::text
