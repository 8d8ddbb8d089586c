// Scans of one chunk of well-formed UTF-8. A carriage return + line feed pair never straddles two
// chunks, so these chunk-local answers add up to the rope's.
//
// A break is counted at its last byte: a carriage return counts only when no line feed follows it
// in the chunk, so a position between the two has not passed the break yet.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "plat/rope.hpp"

namespace plat::rope::chunk {

Counts count(std::string_view s);

// Byte index of the character with the given index (the size for the count of characters).
std::size_t byte_of_char(std::string_view s, std::uint64_t char_index);

// Breaks that end before the byte index.
std::uint64_t breaks_before(std::string_view s, std::size_t byte_index);

// Where the n-th break of the chunk (n >= 1) ends.
struct Position {
  std::size_t byte = 0;
  std::uint64_t chars = 0;
};
Position after_break(std::string_view s, std::uint64_t n);

char32_t decode(std::string_view s, std::size_t byte_index);

// The text cut into chunks of at most max_bytes, of near-equal sizes, never inside a character
// nor between a carriage return and its line feed.
std::vector<std::string> cut(std::string_view text, std::size_t max_bytes);
// The same for head + text + tail, where head and tail are small: a long text is cut without
// first being copied whole.
std::vector<std::string> cut_around(std::string_view head, std::string_view text,
                                    std::string_view tail, std::size_t max_bytes);

// Scans from the start of s to the end of the first line (its break included) or of s. Returns
// the counts taken and sets `end` to the break found (None when s ran out first).
Line scan_line(std::string_view s, Break& end);

}  // namespace plat::rope::chunk
