// Seeded random texts holding every break and random runs of moves and edits: every delta must
// describe its edit exactly and undo it, the history must undo back to the first text, and no
// caret or edit boundary may fall between a carriage return and its line feed.
#include <gtest/gtest.h>

#include <functional>
#include <random>
#include <string>
#include <vector>

#include "plat/unicode/text.hpp"
#include "text_editor_core/undo.hpp"

namespace text_editor_core {
namespace {

// The pieces are chosen to clash. Characters of one to four UTF-8 bytes make byte and character
// offsets differ; a lone \r followed by a lone \n forms a pair across two pieces; the no-break
// space is a blank that is not ASCII; "//" gives the comment toggle something to remove.
const std::vector<std::string> kBits = {
    "a", "b",  "_",  "é",    "€",  "𝄞",  " ",      "\t",     "  ",     "//",     "foo",
    "+", "\n", "\r", "\r\n", "\v", "\f", "\u0085", "\u2028", "\u2029", "\u00A0",
};

using Rng = std::mt19937_64;

// Both ends are included: pick(rng, 2) gives 0, 1 or 2. Callers that index a list therefore pass
// its size minus one, and the list must not be empty.
std::uint64_t pick(Rng& rng, std::uint64_t hi) {
  return std::uniform_int_distribution<std::uint64_t>(0, hi)(rng);
}

// Joins between 1 and `max_bits` pieces, so the result is never empty. `max_bits` has to be at
// least 1, because 0 minus 1 would wrap to a huge count.
std::string random_text(Rng& rng, std::uint64_t max_bits) {
  std::string t;
  for (std::uint64_t i = 0, n = 1 + pick(rng, max_bits - 1); i < n; ++i)
    t += kBits[pick(rng, kBits.size() - 1)];
  return t;
}

// The column may equal the line's length, so the caret can also stand after the last character.
Pos random_pos(Rng& rng, const Buffer& b) {
  const std::uint64_t line = pick(rng, b.len_lines() - 1);
  return {.line = line, .col = pick(rng, b.line_len_chars(line))};
}

// True when the offset separates \r from its \n. In "a\r\n" that is offset 2 alone; 1 and 3 lie on
// either side of the pair. The bounds come first so that neither index leaves the text.
bool inside_pair(const std::u32string& text, std::uint64_t offset) {
  return offset > 0 && offset < text.size() && text[offset - 1] == U'\r' && text[offset] == U'\n';
}

// A caret may be left past a line or past the document (it is clamped when used), but a
// position that names an offset must not name one between a carriage return and its line feed.
::testing::AssertionResult not_inside_pair(const Buffer& b, Pos p) {
  if (p.line >= b.len_lines()) return ::testing::AssertionSuccess();
  const std::uint64_t start = b.nucleo().line_to_char(p.line);
  // The start of the next line, so it lies behind this line's break. A column beyond it names no
  // offset in this line and passes.
  const std::uint64_t end = b.nucleo().line_to_char(p.line + 1);
  if (start + p.col > end || !inside_pair(plat::unicode::to_utf32(b.text()), start + p.col))
    return ::testing::AssertionSuccess();
  return ::testing::AssertionFailure() << p.line << ":" << p.col << " is inside a pair";
}

using Op = std::function<std::optional<EditDelta>(Buffer&, Cursor&, Rng&)>;

// The order matters: `run` uses index 0 to shorten long texts and lets the history merge entries 0
// and 1, the two insertions. An operation put before them would change both.
const std::vector<Op>& operations() {
  static const std::vector<Op> ops = {
      [](Buffer& b, Cursor& c, Rng& rng) {
        return ops::replace_selection(b, c, random_text(rng, 3));
      },
      [](Buffer& b, Cursor& c, Rng&) { return ops::replace_selection(b, c, "x"); },
      [](Buffer& b, Cursor& c, Rng&) { return ops::delete_backward(b, c); },
      [](Buffer& b, Cursor& c, Rng&) { return ops::delete_forward(b, c); },
      [](Buffer& b, Cursor& c, Rng&) { return ops::delete_word_backward(b, c); },
      [](Buffer& b, Cursor& c, Rng&) { return ops::delete_word_forward(b, c); },
      [](Buffer& b, Cursor& c, Rng&) { return ops::insert_newline_auto_indent(b, c); },
      [](Buffer& b, Cursor& c, Rng& rng) {
        return ops::indent_or_insert_tab(b, c, pick(rng, 1) == 0, pick(rng, 3));
      },
      [](Buffer& b, Cursor& c, Rng& rng) {
        return ops::dedent(b, c, pick(rng, 1) == 0, pick(rng, 3));
      },
      [](Buffer& b, Cursor& c, Rng& rng) {
        return ops::toggle_line_comment(b, c, pick(rng, 1) == 0 ? "//" : "#");
      },
      [](Buffer& b, Cursor& c, Rng&) { return ops::move_line_up(b, c); },
      [](Buffer& b, Cursor& c, Rng&) { return ops::move_line_down(b, c); },
      [](Buffer& b, Cursor& c, Rng&) { return ops::duplicate_line(b, c); },
  };
  return ops;
}

// One move in three extends the selection. Page counts start at 0, and the paragraph case may ask
// for the line just past the last, so the clamping is exercised too.
void random_move(Cursor& c, const Buffer& b, Rng& rng) {
  const bool extend = pick(rng, 2) == 0;
  switch (pick(rng, 12)) {
    case 0:
      c.move_left(b, extend);
      break;
    case 1:
      c.move_right(b, extend);
      break;
    case 2:
      c.move_up(b, extend);
      break;
    case 3:
      c.move_down(b, extend);
      break;
    case 4:
      c.move_page_up(b, pick(rng, 5), extend);
      break;
    case 5:
      c.move_page_down(b, pick(rng, 5), extend);
      break;
    case 6:
      c.move_home(b, extend);
      break;
    case 7:
      c.move_end(b, extend);
      break;
    case 8:
      c.move_word_left(b, extend);
      break;
    case 9:
      c.move_word_right(b, extend);
      break;
    case 10: {
      const Pos p = random_pos(rng, b);
      c = Cursor::select_word(b, p.line, p.col);
      break;
    }
    case 11:
      c = Cursor::select_paragraph(b, pick(rng, b.len_lines()));
      break;
    default: {
      const Pos p = random_pos(rng, b);
      c.set_caret(b, p.line, p.col);
      // Set after `set_caret`, which drops the anchor. Written directly, it may lie before or
      // after the head, giving selections in both directions.
      if (pick(rng, 1) == 0) c.anchor = random_pos(rng, b);
    }
  }
}

// Each step makes up to three moves and one edit, checks the edit's delta against the text before
// and after, undoes it on copies and adds it to the history. At the end the history is walked back
// to the first text and forward again.
void run(std::uint64_t seed, int steps) {
  Rng rng(seed);
  const std::string first = random_text(rng, 40);
  Buffer b = Buffer::from_str(first);
  Cursor c;
  // Walking back to the first text needs the oldest entry still present, so the capacity is set
  // far above the number of steps.
  UndoStack history = UndoStack::with_capacity(1'000'000);
  for (int step = 0; step < steps; ++step) {
    SCOPED_TRACE(testing::Message() << "seed " << seed << " step " << step);
    for (std::uint64_t m = pick(rng, 3); m > 0; --m)
      random_move(c, b, rng);
    ASSERT_TRUE(not_inside_pair(b, c.head));
    ASSERT_TRUE(!c.anchor || not_inside_pair(b, *c.anchor));

    const std::string before = b.text();
    // Long texts lose a selection now and then, so they stay short.
    const std::size_t which = before.size() > 160 && pick(rng, 1) == 0
                                  ? 0
                                  : static_cast<std::size_t>(pick(rng, operations().size() - 1));
    // Selects from the document's start to the caret, so operation 0 replaces all of that with at
    // most three pieces.
    if (which == 0 && before.size() > 160) c.anchor = Pos{};
    // Taken after the anchor may have changed and just before the operation, because this is the
    // cursor that the delta has to record and that undoing has to restore.
    const Cursor cursor_at_edit = c;
    const std::optional<EditDelta> d = operations()[which](b, c, rng);
    const std::string after = b.text();
    ASSERT_TRUE(not_inside_pair(b, c.head));
    ASSERT_TRUE(!c.anchor || not_inside_pair(b, *c.anchor));
    // No delta means that nothing happened: text and cursor are both untouched, and the history
    // gets no entry.
    if (!d) {
      ASSERT_EQ(after, before);
      ASSERT_EQ(c, cursor_at_edit);
      continue;
    }

    // Delta offsets count characters, while the strings are UTF-8. In UTF-32 one element is one
    // character, so offsets and lengths can index directly.
    const std::u32string old_text = plat::unicode::to_utf32(before);
    const std::u32string removed = plat::unicode::to_utf32(d->removed);
    const std::u32string inserted = plat::unicode::to_utf32(d->inserted);
    // Checked before the `substr` calls below, which throw when the offset lies past the end.
    ASSERT_LE(d->offset + removed.size(), old_text.size());
    ASSERT_EQ(old_text.substr(d->offset, removed.size()), removed);
    // Rebuilds the new text from the old one: with "abcd", offset 1, "bc" removed and "X"
    // inserted, the result has to be "aXd".
    ASSERT_EQ(
        old_text.substr(0, d->offset) + inserted + old_text.substr(d->offset + removed.size()),
        plat::unicode::to_utf32(after));
    ASSERT_FALSE(inside_pair(old_text, d->offset)) << "the edit starts inside a pair";
    ASSERT_FALSE(inside_pair(old_text, d->offset + removed.size())) << "it ends inside a pair";
    ASSERT_EQ(d->cursor_before, cursor_at_edit);
    ASSERT_EQ(d->cursor_after, c);

    // Undone on copies, so the run goes on from the edited text.
    Buffer undone = b;
    Cursor cursor = c;
    d->undo(undone, cursor);
    ASSERT_EQ(undone.text(), before);
    ASSERT_EQ(cursor, cursor_at_edit);
    // Only the two insertions may merge with the entry before them. The walk at the end thus
    // covers merged entries, which the single undo above does not.
    history.push_coalesce(*d, which <= 1);
  }

  const std::string last = b.text();
  Cursor cursor = c;
  // The call does the work and returns false once nothing is left, so the body is empty. The final
  // text was saved beforehand, as this changes `b` itself.
  while (history.undo(b, cursor)) {
  }
  EXPECT_EQ(b.text(), first);
  while (history.redo(b, cursor)) {
  }
  EXPECT_EQ(b.text(), last);
}

// Six fixed seeds of 2,500 steps make 15,000 edit attempts, the same in each run; a failure's
// trace names the seed and step to repeat.
TEST(DeltaModel, RandomEditsDescribeThemselvesAndUndoExactly) {
  for (std::uint64_t seed = 1; seed <= 6; ++seed)
    run(seed, 2'500);
}

}  // namespace
}  // namespace text_editor_core
