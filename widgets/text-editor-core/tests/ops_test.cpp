/*
 * Checks the editing operations by tables: each row gives a text, a starting cursor and one
 * wrapped operation, and rows::run compares what comes out, then undoes and replays the delta.
 * Operations with settings go through small factories that bind them. Offsets in the expected
 * deltas count characters, not bytes. The last two tests call their functions directly, since
 * those return text instead of editing.
 */
#include "text_editor_core/ops.hpp"

#include <gtest/gtest.h>

#include "rows.hpp"

namespace text_editor_core {
namespace {

using rows::caret;
using rows::selection;

using rows::edit;
using rows::typed;

// These operations need only the buffer and the cursor, so one wrapped value serves several rows
// and keeps no state between them.
const auto kBackspace = edit(ops::delete_backward);
const auto kDelete = edit(ops::delete_forward);
const auto kWordBack = edit(ops::delete_word_backward);
const auto kWordForward = edit(ops::delete_word_forward);
const auto kEnter = edit(ops::insert_newline_auto_indent);
const auto kLineUp = edit(ops::move_line_up);
const auto kLineDown = edit(ops::move_line_down);
const auto kDuplicate = edit(ops::duplicate_line);

// Captures by value, because the Act runs inside rows::run, after `soft` and `width` have gone out
// of scope.
rows::Act indent(bool soft, std::uint64_t width) {
  return [=](Buffer& b, Cursor& c) -> std::optional<EditDelta> {
    return ops::indent_or_insert_tab(b, c, soft, width);
  };
}
rows::Act dedent(bool soft, std::uint64_t width) {
  return [=](Buffer& b, Cursor& c) { return ops::dedent(b, c, soft, width); };
}
// The prefix reaches the operation as written, without the decoding that rows::typed gives its
// text.
rows::Act comment(std::string prefix) {
  return [=](Buffer& b, Cursor& c) { return ops::toggle_line_comment(b, c, prefix); };
}

// A delete with nothing to take gives no delta, while typing an empty text gives one with both
// sides empty. Plain backspace crosses a line break; word backspace stops at the line's start.
// Enter copies the whole indentation wherever the caret is: in "⇥x" at 0:0 it inserts "⏎⇥" ahead
// of the old tab, so the second line gets two.
TEST(OpsRows, TypingAndDeleting) {
  rows::run({
      {"typing over a selection", "abc", selection({0, 1}, {0, 2}), typed("xy"), "axyc", "0:3 g3",
       "@1 -«b» +«xy»"},
      {"typing nothing at a caret still gives a delta", "abc", caret(0, 1), typed(""), "abc",
       "0:1 g1", "@1 -«» +«»"},
      {"ill-formed typed bytes enter as U+FFFD", "ab", caret(0, 1), typed("\xFF"), "a\uFFFDb",
       "0:2 g2", "@1 -«» +«\uFFFD»"},
      {"backspace at a line's start joins the lines", "ab⏎cd", caret(1, 0), kBackspace, "abcd",
       "0:2 g2", "@2 -«⏎» +«»"},
      {"backspace at the document's start", "ab⏎cd", caret(0, 0), kBackspace, "ab⏎cd", "0:0 g0"},
      {"backspace with an empty selection is a plain caret's", "abc", selection({0, 1}, {0, 1}),
       kBackspace, "bc", "0:0 g0", "@0 -«a» +«»"},
      {"backspace over a selection removes it", "abc", selection({0, 3}, {0, 1}), kBackspace, "a",
       "0:1 g1", "@1 -«bc» +«»"},
      {"delete at a line's end joins the lines, the cursor stays", "ab⏎cd", caret(0, 2), kDelete,
       "abcd", "0:2 g2", "@2 -«⏎» +«»"},
      {"delete at the document's end", "ab⏎cd", caret(1, 2), kDelete, "ab⏎cd", "1:2 g2"},
      {"word backspace removes the word", "foo␣bar", caret(0, 7), kWordBack, "foo␣", "0:4 g4",
       "@4 -«bar» +«»"},
      {"word backspace then takes word and space", "foo␣", caret(0, 4), kWordBack, "", "0:0 g0",
       "@0 -«foo␣» +«»"},
      {"word backspace at a line's start", "a⏎b", caret(1, 0), kWordBack, "a⏎b", "1:0 g0"},
      {"word delete takes word and space", "foo␣bar", caret(0, 0), kWordForward, "bar", "0:0 g0",
       "@0 -«foo␣» +«»"},
      {"word delete before a line feed", "ab⏎cd", caret(0, 2), kWordForward, "ab⏎cd", "0:2 g2"},
      {"enter keeps the line's spaces", "␣␣foo", caret(0, 5), kEnter, "␣␣foo⏎␣␣", "1:2 g2",
       "@5 -«» +«⏎␣␣»"},
      {"enter inside the indentation copies all of it", "⇥x", caret(0, 0), kEnter, "⏎⇥⇥x", "1:1 g1",
       "@0 -«» +«⏎⇥»"},
  });
}

// An uneven dedent shifts both ends by the characters removed divided by the lines: "␣␣a⏎b" loses
// 2 over 2 lines, so the anchor goes from column 1 to 0 and the head from 3 to 2, then to 1, the
// end of the shortened line. At width 0, Tab gives an empty delta but dedent gives none.
TEST(OpsRows, IndentAndDedent) {
  rows::run({
      {"tab at a caret inserts the unit", "ab", caret(0, 1), indent(true, 2), "a␣␣b", "0:3 g3",
       "@1 -«» +«␣␣»"},
      {"tab replaces a selection within one line", "abc", selection({0, 0}, {0, 2}),
       indent(false, 2), "⇥c", "0:1 g1", "@0 -«ab» +«⇥»"},
      {"tab of width 0 changes nothing", "ab", caret(0, 1), indent(true, 0), "ab", "0:1 g1",
       "@1 -«» +«»"},
      {"tab over lines indents each, empty ones too", "a⏎⏎c", selection({0, 1}, {2, 1}),
       indent(true, 2), "␣␣a⏎␣␣⏎␣␣c", "0:3→2:3 g3", "@0 -«a⏎⏎c» +«␣␣a⏎␣␣⏎␣␣c»"},
      {"hard tabs over lines", "a⏎⏎c", selection({2, 1}, {0, 1}), indent(false, 4), "⇥a⏎⇥⏎⇥c",
       "2:2→0:2 g2", "@0 -«a⏎⏎c» +«⇥a⏎⇥⏎⇥c»"},
      {"indent covers the last selected line's break", "a⏎b⏎c", selection({0, 0}, {1, 1}),
       indent(true, 1), "␣a⏎␣b⏎c", "0:1→1:2 g2", "@0 -«a⏎b⏎» +«␣a⏎␣b⏎»"},
      {"dedent removes up to the width in spaces", "␣␣␣x", caret(0, 3), dedent(true, 2), "␣x",
       "0:1 g1", "@0 -«␣␣␣x» +«␣x»"},
      {"soft dedent leaves tabs", "⇥x", caret(0, 1), dedent(true, 2), "⇥x", "0:1 g1"},
      {"hard dedent removes one tab", "⇥⇥x", caret(0, 2), dedent(false, 2), "⇥x", "0:1 g1",
       "@0 -«⇥⇥x» +«⇥x»"},
      {"dedent of width 0", "␣␣x", caret(0, 2), dedent(true, 0), "␣␣x", "0:2 g2"},
      {"uneven lines move the columns by the average", "␣␣a⏎b", selection({1, 1}, {0, 3}),
       dedent(true, 2), "a⏎b", "1:0→0:1 g1", "@0 -«␣␣a⏎b» +«a⏎b»"},
  });
}

// The selection collapses to its head, whose column is kept and only cut to the new line's length:
// column 5 in "//foo" becomes 3 in "foo", yet column 1 in "bar" stays 1 when the prefix goes in.
// When no line changes, the selection stays too.
TEST(OpsRows, LineComments) {
  rows::run({
      {"comments every non-blank line after its indentation", "␣␣foo⏎⏎bar",
       selection({0, 0}, {2, 1}), comment("//"), "␣␣//␣foo⏎⏎//␣bar", "2:1 g1",
       "@0 -«␣␣foo⏎⏎bar» +«␣␣//␣foo⏎⏎//␣bar»"},
      {"toggling again gives the text back", "␣␣//␣foo⏎⏎//␣bar", selection({0, 0}, {2, 1}),
       comment("//"), "␣␣foo⏎⏎bar", "2:1 g1", "@0 -«␣␣//␣foo⏎⏎//␣bar» +«␣␣foo⏎⏎bar»"},
      {"uncommenting without a space", "//foo", caret(0, 5), comment("//"), "foo", "0:3 g3",
       "@0 -«//foo» +«foo»"},
      {"uncommenting takes one space only", "//␣␣foo", caret(0, 0), comment("//"), "␣foo", "0:0 g0",
       "@0 -«//␣␣foo» +«␣foo»"},
      {"blank lines alone", "␣⏎⏎x", selection({0, 0}, {2, 0}), comment("//"), "␣⏎⏎x", "0:0→2:0 g0"},
      {"a selection ending at column 0 leaves that line", "a⏎b⏎c", selection({0, 0}, {2, 0}),
       comment("#"), "#␣a⏎#␣b⏎c", "2:0 g0", "@0 -«a⏎b⏎» +«#␣a⏎#␣b⏎»"},
      {"an empty prefix", "a", caret(0, 0), comment(""), "a", "0:0 g0"},
      {"every break ends a line", "a␍b\u2028c", selection({0, 0}, {2, 1}), comment("//"),
       "//␣a␍//␣b\u2028//␣c", "2:1 g1", "@0 -«a␍b\u2028c» +«//␣a␍//␣b\u2028//␣c»"},
  });
}

// Duplicating depends on the line's break: "ab" without one gets "⏎ab" at offset 2, its end, while
// "ab⏎c" gets "ab⏎" at offset 3, past the break. Either way the caret lands on the copy at its old
// column.
TEST(OpsRows, LineMovesAndDuplicates) {
  rows::run({
      {"line up", "a⏎bcde", caret(1, 3), kLineUp, "bcde⏎a", "0:3 g3", "@0 -«a⏎bcde» +«bcde⏎a»"},
      {"line down", "a⏎b", caret(0, 0), kLineDown, "b⏎a", "1:0 g0", "@0 -«a⏎b» +«b⏎a»"},
      {"line down, the column clamped", "abc⏎d⏎e", selection({0, 0}, {0, 3}), kLineDown, "d⏎abc⏎e",
       "1:3 g3", "@0 -«abc⏎d⏎» +«d⏎abc⏎»"},
      {"line up on line 0", "a⏎b", caret(0, 1), kLineUp, "a⏎b", "0:1 g1"},
      {"line down on the last line", "a⏎b", caret(1, 1), kLineDown, "a⏎b", "1:1 g1"},
      {"duplicating the last line", "ab", caret(0, 1), kDuplicate, "ab⏎ab", "1:1 g1",
       "@2 -«» +«⏎ab»"},
      {"duplicating a middle line", "ab⏎c", caret(0, 1), kDuplicate, "ab⏎ab⏎c", "1:1 g1",
       "@3 -«» +«ab⏎»"},
      {"a line ended by another break is copied with it", "a\u2028b", caret(0, 0), kDuplicate,
       "a\u2028a\u2028b", "1:0 g0", "@2 -«» +«a\u2028»"},
  });
}

TEST(OpsRows, SwapLinesTextComputesWithoutEditing) {
  const Buffer b = Buffer::from_str("a\nb");
  EXPECT_EQ(ops::swap_lines_text(b, 0),
            (ops::LineSwap{.removed = "a\nb", .start = 0, .inserted = "b\na"}));
  EXPECT_EQ(ops::swap_lines_text(b, 1), std::nullopt);
  // Adding one to this line number wraps to 0, so a plain `line + 1` bound check would let it
  // through.
  EXPECT_EQ(ops::swap_lines_text(b, UINT64_MAX), std::nullopt);
  EXPECT_EQ(b.text(), "a\nb");
  // The break stays between the lines while their texts trade sides; "x" and its line feed put the
  // start at 2.
  const Buffer three = Buffer::from_str("x\ny\u0085z");
  EXPECT_EQ(ops::swap_lines_text(three, 1),
            (ops::LineSwap{.removed = "y\u0085z", .start = 2, .inserted = "z\u0085y"}));
}

// The width counts spaces for soft tabs only; a hard tab is one character at width 4 too.
TEST(OpsRows, IndentStr) {
  EXPECT_EQ(ops::indent_str(true, 2), "  ");
  EXPECT_EQ(ops::indent_str(true, 0), "");
  EXPECT_EQ(ops::indent_str(false, 4), "\t");
}

}  // namespace
}  // namespace text_editor_core
