// Helpers the cursor moves, the edit operations and the editor state share: clamping positions,
// placing a caret from an offset, and counting characters.
#pragma once

#include <cstdint>
#include <string_view>

#include "text_editor_core/buffer.hpp"

namespace text_editor_core::scan {

// Line clamped to the last line, column to that line's length.
Pos clamp(const Buffer& b, Pos p);

// The clamped offset of a position.
inline std::uint64_t offset_of(const Buffer& b, Pos p) {
  return b.pos_to_offset(p.line, p.col);
}

// Whether the offset stands between a carriage return and its line feed.
bool inside_pair(const Buffer& b, std::uint64_t offset);

// The caret position of an offset. An edit can bring a carriage return and a line feed together
// around it; the caret then goes past the pair, as it does after typing a break.
Pos settle(const Buffer& b, std::uint64_t offset);

std::uint64_t char_count(std::string_view utf8);

}  // namespace text_editor_core::scan
