// Edits of a UTF-8 text together with the record the incremental parser needs for each, counted
// the parser's way (rows at line feeds only, columns in bytes), as an editor reports them.
#pragma once

#include <algorithm>
#include <cstddef>
#include <string>
#include <string_view>

#include "text_editor_core/highlight.hpp"

namespace korin_test {

// Where byte offset `byte` of `text` falls: the line feeds before it and the bytes since the last.
inline text_editor_core::highlight::BytePoint point_at(std::string_view text, std::size_t byte) {
  const std::string_view before = text.substr(0, byte);
  const std::size_t last_feed = before.rfind('\n');
  return {static_cast<std::uint64_t>(std::count(before.begin(), before.end(), '\n')),
          last_feed == std::string_view::npos ? byte : byte - last_feed - 1};
}

// Replaces the `removed` bytes of `text` at `start` with `inserted`, and returns the record of it.
inline text_editor_core::highlight::InputEdit replace_bytes(std::string& text, std::size_t start,
                                                            std::size_t removed,
                                                            std::string_view inserted) {
  text_editor_core::highlight::InputEdit edit;
  edit.start_byte = start;
  edit.old_end_byte = start + removed;
  edit.new_end_byte = start + inserted.size();
  edit.start_point = point_at(text, start);
  edit.old_end_point = point_at(text, start + removed);
  text.replace(start, removed, inserted);
  edit.new_end_point = point_at(text, start + inserted.size());
  return edit;
}

}  // namespace korin_test
