// Tables of edits written the way the rows are read (texts marked as support/marked_text.hpp
// says; positions line:col). Each row runs one call on a fresh buffer and cursor and shows
// the text, the cursor and the delta it gives; every delta must also undo to the row's start and
// replay to its result.
#pragma once

#include <fmt/format.h>
#include <gtest/gtest.h>

#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "support/marked_text.hpp"
#include "text_editor_core/ops.hpp"

namespace text_editor_core::rows {

using korin_test::marked;
using korin_test::t;

inline std::string show(Pos p) {
  return fmt::format("{}:{}", p.line, p.col);
}

// "0:1→0:3 g3" with a selection, "0:3 g3" for a plain caret.
inline std::string show(const Cursor& c) {
  const std::string head = fmt::format("{} g{}", show(c.head), c.goal_col);
  return c.anchor ? show(*c.anchor) + "→" + head : head;
}

// "@1 -«b» +«xy»", or "none".
inline std::string show(const std::optional<EditDelta>& d) {
  if (!d) return "none";
  return fmt::format("@{} -«{}» +«{}»", d->offset, marked(d->removed), marked(d->inserted));
}

inline Cursor caret(std::uint64_t line, std::uint64_t col) {
  return {.head = {line, col}, .goal_col = col};
}

inline Cursor selection(Pos anchor, Pos head) {
  return {.anchor = anchor, .head = head, .goal_col = head.col};
}

using Act = std::function<std::optional<EditDelta>(Buffer&, Cursor&)>;

// A move or a query as a row: it gives no delta.
template <class F>
Act move(F f) {
  return [f](Buffer& b, Cursor& c) -> std::optional<EditDelta> {
    f(c, b);
    return std::nullopt;
  };
}

// An edit operation as a row.
template <class Op>
Act edit(Op f) {
  return [f](Buffer& b, Cursor& c) -> std::optional<EditDelta> { return f(b, c); };
}

// Typing (or pasting) the marked text over the selection.
inline Act typed(std::string text) {
  return [text](Buffer& b, Cursor& c) -> std::optional<EditDelta> {
    return ops::replace_selection(b, c, t(text));
  };
}

struct Row {
  const char* name;
  std::string text;  // marked
  Cursor start;
  Act act;
  std::string want_text;  // marked
  std::string want_cursor;
  std::string want_delta = "none";
};

inline void run(const std::vector<Row>& table) {
  for (const Row& row : table) {
    SCOPED_TRACE(row.name);
    Buffer b = Buffer::from_str(t(row.text));
    Cursor c = row.start;
    const std::optional<EditDelta> d = row.act(b, c);
    EXPECT_EQ(marked(b.text()), row.want_text);
    EXPECT_EQ(show(c), row.want_cursor);
    EXPECT_EQ(show(d), row.want_delta);
    if (!d) continue;
    EXPECT_EQ(d->cursor_before, row.start);
    EXPECT_EQ(d->cursor_after, c);
    Buffer again = b;
    Cursor cursor = c;
    d->undo(again, cursor);
    EXPECT_EQ(marked(again.text()), row.text) << "undo";
    EXPECT_EQ(cursor, row.start) << "undo";
    d->apply(again, cursor);
    EXPECT_EQ(again.text(), b.text()) << "apply";
    EXPECT_EQ(cursor, c) << "apply";
  }
}

}  // namespace text_editor_core::rows
