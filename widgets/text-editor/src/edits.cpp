// Edits at every cursor, the cursors that follow them, and the records each edit leaves: its
// undo step and its parser edit.
#include <algorithm>

#include "plat/unicode/text.hpp"
#include "text_editor/state.hpp"
#include "text_editor_core/scan.hpp"

namespace text_editor {

namespace scan = text_editor_core::scan;
namespace ops = text_editor_core::ops;

namespace {

// An edit in characters: `removed` characters at `offset` became `inserted` ones.
struct Change {
  std::uint64_t offset = 0;
  std::uint64_t removed = 0;
  std::uint64_t inserted = 0;
};

Change change_of(const EditDelta& d) {
  return {.offset = d.offset,
          .removed = scan::char_count(d.removed),
          .inserted = scan::char_count(d.inserted)};
}

// Where a position in the text before the change stands after it.
std::uint64_t after(const Change& ch, std::uint64_t p) {
  if (p >= ch.offset + ch.removed) return p - ch.removed + ch.inserted;
  if (p <= ch.offset) return p;
  return ch.offset + ch.inserted;  // inside the removed text
}

// A cursor whose ends are held as offsets while edits elsewhere change the text under it.
struct Follower {
  Cursor* cursor = nullptr;
  std::uint64_t head = 0;
  std::optional<std::uint64_t> anchor;
  bool moved = false;
};

Follower follower_of(Cursor& c, const Buffer& b) {
  Follower f{.cursor = &c, .head = scan::offset_of(b, c.head)};
  if (c.anchor) f.anchor = scan::offset_of(b, *c.anchor);
  return f;
}

void follow(Follower& f, const Change& ch) {
  const std::uint64_t head = after(ch, f.head);
  const std::optional<std::uint64_t> anchor =
      f.anchor ? std::optional(after(ch, *f.anchor)) : std::nullopt;
  f.moved = f.moved || head != f.head || anchor != f.anchor;
  f.head = head;
  f.anchor = anchor;
}

// Puts a moved follower's offsets back on its cursor, never between a carriage return and its
// line feed.
void settle(const Follower& f, const Buffer& b) {
  if (!f.moved) return;
  Cursor& c = *f.cursor;
  c.head = scan::settle(b, f.head);
  c.goal_col = c.head.col;
  if (f.anchor) c.anchor = scan::settle(b, *f.anchor);
}

// The end of a text put in at `start`.
BytePoint end_point(BytePoint start, std::string_view text) {
  const std::size_t last = text.rfind('\n');
  if (last == std::string_view::npos)
    return {.row = start.row, .column = start.column + text.size()};
  return {.row = start.row + static_cast<std::uint64_t>(std::ranges::count(text, '\n')),
          .column = text.size() - last - 1};
}

}  // namespace

namespace state {

InputEdit compute_input_edit(std::uint64_t start_byte, std::uint64_t start_row,
                             std::uint64_t start_column, const EditDelta& delta) {
  const BytePoint start{.row = start_row, .column = start_column};
  return {.start_byte = start_byte,
          .old_end_byte = start_byte + delta.removed.size(),
          .new_end_byte = start_byte + delta.inserted.size(),
          .start_point = start,
          .old_end_point = end_point(start, delta.removed),
          .new_end_point = end_point(start, delta.inserted)};
}

}  // namespace state

// Called after the edit: nothing before the delta's offset changed, so its byte and point are
// the same as before it.
void EditorState::record_parser_edit(const EditDelta& delta) const {
  const auto at = buffer.char_to_point(delta.offset);
  pending_edits.push_back(
      state::compute_input_edit(buffer.char_to_byte(delta.offset), at.row, at.column, delta));
}

void EditorState::registrar_edicion(EditDelta delta) {
  record_parser_edit(delta);
  undo.push(std::move(delta));
  ++revision;
}

void EditorState::insert_pair(char32_t open, char32_t close) {
  const std::uint64_t p = scan::offset_of(buffer, cursor.head);
  std::string both;
  plat::unicode::append_utf8(both, open);
  plat::unicode::append_utf8(both, close);
  const Cursor before = cursor;
  buffer.insert(p, both);
  const Pos between = scan::settle(buffer, p + 1);
  cursor = {.head = between, .goal_col = between.col};
  EditDelta delta{
      .cursor_before = before, .cursor_after = cursor, .inserted = std::move(both), .offset = p};
  record_parser_edit(delta);
  undo.push_coalesce(std::move(delta), false);
}

void EditorState::apply_move_all(const Move& move, bool extend) {
  move(cursor, buffer, extend);
  for (Cursor& c : extra_cursors)
    move(c, buffer, extend);
  dedupe_cursors();
}

// From the highest caret offset down (the primary first among equals), so an edit leaves the
// text before the cursors still to come as it was; the cursors already done follow each change.
bool EditorState::apply_edit_all(const Edit& edit, bool coalesce) {
  std::vector<std::pair<Cursor*, std::uint64_t>> order;
  order.reserve(1 + extra_cursors.size());
  order.emplace_back(&cursor, 0);
  for (Cursor& c : extra_cursors)
    order.emplace_back(&c, 0);
  if (order.size() > 1) {
    for (auto& [c, offset] : order)
      offset = scan::offset_of(buffer, c->head);
    std::stable_sort(order.begin(), order.end(),
                     [](const auto& a, const auto& b) { return a.second > b.second; });
  }

  std::vector<Follower> done;
  done.reserve(order.size());
  bool any = false;
  for (std::size_t i = 0; i < order.size(); ++i) {
    Cursor& c = *order[i].first;
    std::optional<EditDelta> delta = edit(buffer, c);
    if (delta) {
      any = true;
      record_parser_edit(*delta);
      const Change ch = change_of(*delta);
      for (Follower& f : done)
        follow(f, ch);
      undo.push_coalesce(std::move(*delta), coalesce);
    }
    if (i + 1 < order.size()) done.push_back(follower_of(c, buffer));
  }
  for (const Follower& f : done)
    settle(f, buffer);
  dedupe_cursors();
  return any;
}

bool EditorState::apply_edit_all_co(std::string_view text, bool coalesce) {
  return apply_edit_all([text](Buffer& b, Cursor& c) { return ops::replace_selection(b, c, text); },
                        coalesce);
}

void EditorState::edit_primary(std::string_view text) {
  std::vector<Follower> extras;
  extras.reserve(extra_cursors.size());
  for (Cursor& c : extra_cursors)
    extras.push_back(follower_of(c, buffer));
  EditDelta delta = ops::replace_selection(buffer, cursor, text);
  const Change ch = change_of(delta);
  for (Follower& f : extras) {
    follow(f, ch);
    settle(f, buffer);
  }
  registrar_edicion(std::move(delta));
  dedupe_cursors();
}

}  // namespace text_editor
