/*
 * Runs caret moves and selections over small texts and compares where the caret ends up with a
 * short written form. Each row holds a name, a text, a starting cursor, an action, the text
 * expected afterwards and the cursor expected afterwards. The text is the same before and after,
 * since these actions only read the buffer. A cursor is written as line:column, then g and the
 * goal column; with a selection, the anchor and an arrow come first, as in 0:2→1:3 g3. Lines and
 * columns count from 0, and ⏎ and ␣ make line feeds and spaces visible. The last test calls the
 * cursor directly and compares offsets instead.
 */
#include "text_editor_core/cursor.hpp"

#include <gtest/gtest.h>

#include "rows.hpp"

namespace text_editor_core {
namespace {

using rows::caret;
using rows::move;
using rows::selection;

// Line lengths 6, 2 and 6: a caret at column 5 has to be cut to 2 on the middle line and can come
// back to 5 on the last.
const char* const kGoal = "abcdef⏎ab⏎abcdef";
const char* const kTen = "0⏎1⏎2⏎3⏎4⏎5555⏎6⏎7⏎88⏎9";

// The rows fix how column and goal relate. A sideways move, home, end or a jump sets the goal to
// the column reached, even if the caret could not move: at 1:2 with goal 0, a move right stays at
// 1:2 but gives g2. Up, down and page moves keep the goal and cut only the column to the line's
// length. A stale caret is clamped before it moves: 9:9 in "ab" counts as 0:2, so one step left
// gives 0:1.
TEST(CursorRows, MovesAndTheirGoalColumn) {
  rows::run({
      {"right at a line's end goes to the next line", "abc⏎de", caret(0, 3),
       move([](Cursor& c, const Buffer& b) { c.move_right(b, false); }), "abc⏎de", "1:0 g0"},
      {"left at column 0 goes to the previous line's end", "abc⏎de", caret(1, 0),
       move([](Cursor& c, const Buffer& b) { c.move_left(b, false); }), "abc⏎de", "0:3 g3"},
      {"right at the document's end stays and sets the goal",
       "abc⏎de",
       {.head = {1, 2}, .goal_col = 0},
       move([](Cursor& c, const Buffer& b) { c.move_right(b, false); }),
       "abc⏎de",
       "1:2 g2"},
      {"left at the document's start stays", "abc⏎de", caret(0, 0),
       move([](Cursor& c, const Buffer& b) { c.move_left(b, false); }), "abc⏎de", "0:0 g0"},
      {"a caret left past the document is clamped first", "ab", caret(9, 9),
       move([](Cursor& c, const Buffer& b) { c.move_left(b, false); }), "ab", "0:1 g1"},
      {"down to a shorter line keeps the goal", kGoal, caret(0, 5),
       move([](Cursor& c, const Buffer& b) { c.move_down(b, false); }), kGoal, "1:2 g5"},
      {"down twice returns to the goal column", kGoal, caret(0, 5),
       move([](Cursor& c, const Buffer& b) {
         // Two moves in one action, because the goal shows its use only on the second: the first
         // stops at 1:2 with goal 5, the second reaches 2:5. Had the goal followed the column, the
         // caret would end at 2:2.
         c.move_down(b, false);
         c.move_down(b, false);
       }),
       kGoal, "2:5 g5"},
      {"up on line 0 goes to column 0, goal kept", kGoal, caret(0, 4),
       move([](Cursor& c, const Buffer& b) { c.move_up(b, false); }), kGoal, "0:0 g4"},
      {"down on the last line goes to its end, goal kept", kGoal, caret(2, 1),
       move([](Cursor& c, const Buffer& b) { c.move_down(b, false); }), kGoal, "2:6 g1"},
      {"page up past line 0 stops there", kTen, caret(5, 3),
       move([](Cursor& c, const Buffer& b) { c.move_page_up(b, 12, false); }), kTen, "0:1 g3"},
      {"page down past the last line stops there", kTen, caret(5, 3),
       move([](Cursor& c, const Buffer& b) { c.move_page_down(b, 12, false); }), kTen, "9:1 g3"},
      {"page down by a huge count does not wrap", kTen, caret(5, 3),
       move([](Cursor& c, const Buffer& b) { c.move_page_down(b, UINT64_MAX, false); }), kTen,
       "9:1 g3"},
      {"page down by 3 lands at the goal column", kTen, caret(5, 3),
       move([](Cursor& c, const Buffer& b) { c.move_page_down(b, 3, false); }), kTen, "8:2 g3"},
      {"home from inside the text goes to the first non-blank", "␣␣␣␣foo", caret(0, 6),
       move([](Cursor& c, const Buffer& b) { c.move_home(b, false); }), "␣␣␣␣foo", "0:4 g4"},
      {"home at the first non-blank goes to column 0", "␣␣␣␣foo", caret(0, 4),
       move([](Cursor& c, const Buffer& b) { c.move_home(b, false); }), "␣␣␣␣foo", "0:0 g0"},
      {"home at column 0 goes to the first non-blank", "␣␣␣␣foo", caret(0, 0),
       move([](Cursor& c, const Buffer& b) { c.move_home(b, false); }), "␣␣␣␣foo", "0:4 g4"},
      {"home on a line of spaces goes to its end", "␣␣␣␣", caret(0, 0),
       move([](Cursor& c, const Buffer& b) { c.move_home(b, false); }), "␣␣␣␣", "0:4 g4"},
      {"home counts only the caret's line", "␣⏎␣␣x", caret(0, 0),
       move([](Cursor& c, const Buffer& b) { c.move_home(b, false); }), "␣⏎␣␣x", "0:1 g1"},
      {"end and document end", "ab⏎cde", caret(0, 0), move([](Cursor& c, const Buffer& b) {
         // The first move does not extend and leaves a plain caret at 0:2. The second extends,
         // finds no anchor and sets one there, so the selection begins at 0:2 and not at the row's
         // starting caret.
         c.move_end(b, false);
         c.move_doc_end(b, true);
       }),
       "ab⏎cde", "0:2→1:3 g3"},
      {"document start extends from the caret", "ab⏎cde", caret(1, 2),
       move([](Cursor& c, const Buffer& b) { c.move_doc_start(b, true); }), "ab⏎cde", "1:2→0:0 g0"},
      {"extend without an anchor anchors at the old caret", "abc", caret(0, 1),
       move([](Cursor& c, const Buffer& b) { c.move_right(b, true); }), "abc", "0:1→0:2 g2"},
      {"extend keeps a present anchor", "abc", selection({0, 0}, {0, 1}),
       move([](Cursor& c, const Buffer& b) { c.move_right(b, true); }), "abc", "0:0→0:2 g2"},
      {"a move without extend drops the selection", "abc", selection({0, 0}, {0, 2}),
       move([](Cursor& c, const Buffer& b) { c.move_left(b, false); }), "abc", "0:1 g1"},
      {"set_caret clamps and drops the anchor", "ab⏎c", selection({0, 0}, {0, 1}),
       move([](Cursor& c, const Buffer& b) { c.set_caret(b, 5, 5); }), "ab⏎c", "1:1 g1"},
  });
}

// Word moves stay within a line: right from 0:2 in "ab⏎cd" and left from 1:0 both stay put. Going
// right skips the rest of the word and the blanks or punctuation behind it, so "foo.bar" goes from
// 0 to 4. In "año␣ß9" the answer is also 4, because columns count characters, not the two bytes
// that ñ takes in UTF-8.
TEST(CursorRows, WordMoves) {
  const auto right = move([](Cursor& c, const Buffer& b) { c.move_word_right(b, false); });
  const auto left = move([](Cursor& c, const Buffer& b) { c.move_word_left(b, false); });
  rows::run({
      {"right to the next word's start", "foo␣bar", caret(0, 0), right, "foo␣bar", "0:4 g4"},
      {"right from a word's start to the line's end", "foo␣bar", caret(0, 4), right, "foo␣bar",
       "0:7 g7"},
      {"right at the end stays", "foo␣bar", caret(0, 7), right, "foo␣bar", "0:7 g7"},
      {"right over punctuation", "foo.bar", caret(0, 0), right, "foo.bar", "0:4 g4"},
      {"left to the word's start", "foo␣bar", caret(0, 7), left, "foo␣bar", "0:4 g4"},
      {"left to the previous word's start", "foo␣bar", caret(0, 4), left, "foo␣bar", "0:0 g0"},
      {"right stops before a line feed", "ab⏎cd", caret(0, 2), right, "ab⏎cd", "0:2 g2"},
      {"left stops after a line feed", "ab⏎cd", caret(1, 0), left, "ab⏎cd", "1:0 g0"},
      {"letters beyond ASCII are word characters", "año␣ß9", caret(0, 0), right, "año␣ß9",
       "0:4 g4"},
  });
}

TEST(CursorRows, WordAndParagraphSelections) {
  // Builds an action that replaces the whole cursor, which is why these rows start from an empty
  // one. The position is captured by value, since the action runs after this lambda has returned.
  const auto word = [](std::uint64_t line, std::uint64_t col) {
    return move([=](Cursor& c, const Buffer& b) { c = Cursor::select_word(b, line, col); });
  };
  const auto paragraph = [](std::uint64_t line) {
    return move([=](Cursor& c, const Buffer& b) { c = Cursor::select_paragraph(b, line); });
  };
  rows::run({
      {"word under the caret", "foo␣bar", {}, word(0, 5), "foo␣bar", "0:4→0:7 g7"},
      {"the word just before the caret", "foo␣bar", {}, word(0, 3), "foo␣bar", "0:0→0:3 g3"},
      {"the word at the caret wins", "foo␣bar", {}, word(0, 4), "foo␣bar", "0:4→0:7 g7"},
      {"one punctuation run", "a␣␣+␣␣b", {}, word(0, 3), "a␣␣+␣␣b", "0:3→0:4 g4"},
      {"a run of spaces", "a␣␣+␣␣b", {}, word(0, 2), "a␣␣+␣␣b", "0:1→0:3 g3"},
      {"spaces after a word select the word", "a␣␣+␣␣b", {}, word(0, 1), "a␣␣+␣␣b", "0:0→0:1 g1"},
      {"the word before a line feed", "ab⏎", {}, word(0, 2), "ab⏎", "0:0→0:2 g2"},
      {"a line feed is never selected", "ab␣⏎c", {}, word(0, 3), "ab␣⏎c", "0:3 g3"},
      {"at the document's end the run before it", "ab␣", {}, word(0, 3), "ab␣", "0:2→0:3 g3"},
      {"the empty document gives a caret", "", {}, word(4, 4), "", "0:0 g0"},
      {"the paragraph around a line", "a⏎b⏎c⏎⏎d", {}, paragraph(2), "a⏎b⏎c⏎⏎d", "0:0→2:1 g1"},
      {"a blank line alone", "a⏎b⏎c⏎⏎d", {}, paragraph(3), "a⏎b⏎c⏎⏎d", "3:0→3:0 g0"},
      {"a line past the end is clamped", "a⏎⏎b⏎c", {}, paragraph(9), "a⏎⏎b⏎c", "2:0→3:1 g1"},
  });
}

using Range = std::pair<std::uint64_t, std::uint64_t>;

TEST(CursorRows, SelectionRangeOrdersItsEnds) {
  const Buffer b = Buffer::from_str("abcdef");
  // The anchor is at 5 and the head at 2, yet the range is (2, 5): callers get the lower offset
  // first whichever way the selection was made.
  const Cursor backwards = selection({0, 5}, {0, 2});
  EXPECT_EQ(backwards.selection_range(b), Range(2, 5));
  EXPECT_TRUE(backwards.has_selection());
  // An anchor equal to the head still gives a range, (3, 3), but does not count as a selection, so
  // the two calls have to be checked separately.
  const Cursor empty = selection({0, 3}, {0, 3});
  EXPECT_EQ(empty.selection_range(b), Range(3, 3));
  EXPECT_FALSE(empty.has_selection());
  // An anchor at 7:7 lies past the only line and is clamped to the end, offset 6. With the head at
  // 1 the range is (1, 6), which stays inside the text.
  const Cursor past = selection({7, 7}, {0, 1});
  EXPECT_EQ(past.selection_range(b), Range(1, 6));
}

}  // namespace
}  // namespace text_editor_core
