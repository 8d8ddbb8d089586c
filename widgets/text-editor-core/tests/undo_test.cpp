/*
 * Checks undo history by pushing edit records onto a stack and looking at the entries, or at the
 * buffer and caret after undo and redo. The merging table uses hand-made records and no buffer.
 * The other tests that change text get their records from replace_selection, which edits the
 * buffer and moves the caret first, so pushing comes after the edit. The clipboard test at the end
 * stands apart from the stack.
 */
#include "text_editor_core/undo.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "text_editor_core/clipboard.hpp"

namespace text_editor_core {
namespace {

struct Push {
  std::string removed;
  std::string inserted;
  std::uint64_t offset;
  bool coalesce = true;
};

struct CoalesceRow {
  const char* name;
  std::vector<Push> pushes;
  // Oldest entry first, the order of undo_list.
  std::vector<std::string> entries;  // each entry as "-removed+inserted"
};

// Merging needs more than adjacent offsets. "\n  " at 1 ends at 4, so "x" at 4 joins it; a lone
// "\n" at 1 ends at 2, yet "x" at 2 starts a new entry.
TEST(UndoCoalescing, WhatMergesIntoTheNewestEntry) {
  const std::vector<CoalesceRow> rows = {
      {"typing one after another is one step",
       {{"", "a", 0}, {"", "b", 1}, {"", "c", 2}},
       {"-+abc"}},
      {"a jump of the caret starts a new step", {{"", "a", 0}, {"", "b", 5}}, {"-+a", "-+b"}},
      {"a line feed starts a step and takes no more",
       {{"", "a", 0}, {"", "\n", 1}, {"", "x", 2}},
       {"-+a", "-+\n", "-+x"}},
      {"typing goes on after auto-indentation",
       {{"", "a", 0}, {"", "\n  ", 1}, {"", "x", 4}},
       {"-+a", "-+\n  x"}},
      {"text holding a line feed is never merged",
       {{"", "a", 0}, {"", "b\nc", 1}},
       {"-+a", "-+b\nc"}},
      {"typing after a deletion entry", {{"z", "", 0}, {"", "a", 0}}, {"-z+", "-+a"}},
      {"typing over a selection", {{"", "a", 0}, {"q", "b", 1}}, {"-+a", "-q+b"}},
      {"the flag false",
       {{"", "a", 0, false}, {"", "b", 1, false}, {"", "c", 2, false}},
       {"-+a", "-+b", "-+c"}},
      {"characters, not bytes, tell where typing ended", {{"", "ñ", 0}, {"", "x", 1}}, {"-+ñx"}},
  };
  for (const CoalesceRow& row : rows) {
    UndoStack s;
    for (const Push& p : row.pushes) {
      s.push_coalesce({.removed = p.removed, .inserted = p.inserted, .offset = p.offset},
                      p.coalesce);
    }
    std::vector<std::string> got;
    for (const EditDelta& d : s.undo_list)
      got.push_back("-" + d.removed + "+" + d.inserted);
    EXPECT_EQ(got, row.entries) << row.name;
  }
}

TEST(UndoStackTest, TypedWordIsUndoneAndRedoneAsOneStep) {
  Buffer b;
  Cursor c;
  UndoStack s;
  for (const char* ch : {"a", "b", "c"})
    s.push_coalesce(ops::replace_selection(b, c, ch), true);
  ASSERT_EQ(s.undo_list.size(), 1u);
  // The merged entry has to carry the caret after "c", not after "a", because redo puts the caret
  // there.
  EXPECT_EQ(s.undo_list[0].cursor_after, (Cursor{.head = {0, 3}, .goal_col = 3}));

  EXPECT_TRUE(s.undo(b, c));
  EXPECT_EQ(b.text(), "");
  EXPECT_EQ(c, Cursor{});
  EXPECT_TRUE(s.redo(b, c));
  EXPECT_EQ(b.text(), "abc");
  EXPECT_EQ(c, (Cursor{.head = {0, 3}, .goal_col = 3}));
  EXPECT_FALSE(s.redo(b, c));

  EXPECT_TRUE(s.undo(b, c));
  // A push after an undo discards what could be redone; replaying "abc" over "z" would no longer
  // fit the text.
  s.push(ops::replace_selection(b, c, "z"));
  EXPECT_FALSE(s.redo(b, c));
  EXPECT_EQ(b.text(), "z");
}

TEST(UndoStackTest, EmptyStackChangesNothing) {
  Buffer b = Buffer::from_str("ab");
  // A caret away from the origin, so that a stray reset to the default would show.
  Cursor c{.head = {0, 1}, .goal_col = 1};
  UndoStack s;
  EXPECT_FALSE(s.undo(b, c));
  EXPECT_FALSE(s.redo(b, c));
  EXPECT_EQ(b.text(), "ab");
  EXPECT_EQ(c, (Cursor{.head = {0, 1}, .goal_col = 1}));
}

TEST(UndoStackTest, KeepsTheNewestEntriesUpToTheLimit) {
  UndoStack s;
  EXPECT_EQ(s.limit, 256u);
  EXPECT_GE(s.undo_list.capacity(), 64u);
  // One push more than the limit: offset 0 is dropped, leaving 1 to 256.
  for (std::uint64_t i = 0; i < 257; ++i)
    s.push({.inserted = "x", .offset = i});
  ASSERT_EQ(s.undo_list.size(), 256u);
  EXPECT_EQ(s.undo_list.front().offset, 1u);
  EXPECT_EQ(s.undo_list.back().offset, 256u);

  UndoStack none = UndoStack::with_capacity(0);
  EXPECT_EQ(none.limit, 0u);
  EXPECT_EQ(none.undo_list.capacity(), 0u);
  // The space reserved up front stops at 64 entries, however large the limit.
  EXPECT_EQ(UndoStack::with_capacity(1000).undo_list.capacity(), 64u);
  Buffer b;
  Cursor c;
  // With a limit of 0 the edits still reach the buffer, but no entry is kept.
  none.push(ops::replace_selection(b, c, "x"));
  none.push_coalesce(ops::replace_selection(b, c, "y"), true);
  EXPECT_TRUE(none.undo_list.empty());
  EXPECT_FALSE(none.undo(b, c));
  EXPECT_EQ(b.text(), "xy");

  UndoStack three = UndoStack::with_capacity(3);
  for (std::uint64_t i = 0; i < 5; ++i)
    three.push({.inserted = "x", .offset = i});
  EXPECT_EQ(three.undo_list.size(), 3u);
  three.undo(b, c);
  three.clear();
  EXPECT_TRUE(three.undo_list.empty());
  EXPECT_TRUE(three.redo_list.empty());
  EXPECT_EQ(three.limit, 3u);
}

TEST(ClipboardTest, MemoryKeepsTheLastTextAndNullKeepsNothing) {
  MemClipboard mem;
  Clipboard& clip = mem;
  EXPECT_EQ(clip.get(), std::nullopt);
  clip.set("");
  // An empty string counts as stored text, distinct from nothing stored.
  EXPECT_EQ(clip.get(), "");
  clip.set("x");
  EXPECT_EQ(clip.get(), "x");
  // Reading does not use up the text.
  EXPECT_EQ(clip.get(), "x");

  NullClipboard null;
  Clipboard& nothing = null;
  nothing.set("x");
  EXPECT_EQ(nothing.get(), std::nullopt);
}

}  // namespace
}  // namespace text_editor_core
