// bracket: the partner of the bracket next to the caret. Only ( ), [ ] and { } count, each pair
// on its own: other brackets, quotes and comments are not looked at. The scan walks the text a
// chunk at a time from the caret, without a limit.
//
//   Buffer b = Buffer::from_str("(a[b]c)");
//   Cursor c;                            // caret at 0
//   bracket::find_bracket_pair(b, c);    // {(0, 0), (0, 6)}
#pragma once

#include <optional>
#include <utility>

#include "text_editor_core/buffer.hpp"
#include "text_editor_core/cursor.hpp"

namespace text_editor_core::bracket {

// The bracket after the caret first, else the one before it: its position, then its partner's.
// None when neither has a partner.
std::optional<std::pair<Pos, Pos>> find_bracket_pair(const Buffer& b, const Cursor& cursor);

}  // namespace text_editor_core::bracket
