// Guard lines: which lines they are, and how keys, carets and the snap itself move carets off
// them.
#include <gtest/gtest.h>

#include "editor_rows.hpp"

namespace text_editor {
namespace {

using namespace rows;

// The list comes out ordered and free of repeats whatever order the caller used; 6 asks beyond its
// last entry.
TEST(GuardLines, StoredSortedWithoutDuplicates) {
  EditorState s;
  s.set_guard_lines({5, 1, 5, 3});
  EXPECT_EQ(s.guard_lines, (std::vector<std::uint64_t>{1, 3, 5}));
  EXPECT_TRUE(s.is_guard_line(3));
  EXPECT_FALSE(s.is_guard_line(2));
  EXPECT_FALSE(s.is_guard_line(6));
}

// The cast is needed because putting an int parameter inside the braces would be a narrowing
// conversion, which does not compile.
template <class... Lines>
std::vector<std::uint64_t> lines(Lines... l) {
  return {static_cast<std::uint64_t>(l)...};
}

// The search for a free line first follows the way the caret moved and turns back only when that
// side has none. With guards 2 and 3 in four lines, PageDown lands on 3, finds nothing below and
// goes up to 1. End and typed text do not move up or down, and their rows go down.
TEST(GuardLines, KeysMoveEveryCaretOffInThePrimarysDirection) {
  struct Row {
    const char* name;
    std::string text;
    std::vector<std::uint64_t> guards;
    std::string cursors;
    KeyEvent key;
    std::string want;
  };
  const std::string six = numbered_lines(6);
  for (const Row& row : std::vector<Row>{
           {"[2, 3]: moved down onto 2, the caret goes to 4", six, lines(2, 3), "1:1",
            named(NamedKey::ArrowDown), "4:1"},
           {"[2, 3]: moved up onto 3, the caret goes to 1", six, lines(2, 3), "4:1",
            named(NamedKey::ArrowUp), "1:1"},
           {"[2, 3] of four lines: moved down onto 3, no free line below, so 1", numbered_lines(4),
            lines(2, 3), "0:1", named(NamedKey::PageDown), "1:1"},
           {"every line a guard: the caret stays", numbered_lines(3), lines(0, 1, 2), "0:1",
            named(NamedKey::ArrowDown), "1:1"},
           {"the goal column survives the snap", "abcdef⏎ab⏎x⏎abcdef", lines(1, 2), "0:5",
            named(NamedKey::ArrowDown), "3:5"},
           {"a selection may cover guard lines", six, lines(2, 3), "1:1",
            named(NamedKey::ArrowDown, kShift), "1:1→2:1"},
           {"extra cursors move off too", numbered_lines(8), lines(2, 5), "1:0 4:0",
            named(NamedKey::ArrowDown), "3:0 6:0"},
           {"a caret typed on a guard line moves down off it", six, {1}, "1:0", chr("x"), "2:1"},
           {"carets that snap onto one place become one", six, lines(2), "3:0 2:0",
            named(NamedKey::End), "3:2"},
           {"an ignored key moves nothing", six, {1}, "1:0", named(NamedKey::F2), "1:0"},
       }) {
    SCOPED_TRACE(row.name);
    EditorState s = state_of(row.text, row.cursors);
    s.set_guard_lines(row.guards);
    s.apply_key(row.key);
    EXPECT_EQ(show_cursors(s), row.want);
  }
}

TEST(GuardLines, PlacedCaretsLookDownFirst) {
  EditorState s = state_of(numbered_lines(4), "0:0");
  s.set_guard_lines({2, 3});
  s.set_caret_at(2, 1);
  EXPECT_EQ(show_cursors(s), "1:1");  // nothing free below 2, so up
  s.set_guard_lines({1});
  s.set_caret_at(1, 1);
  EXPECT_EQ(show_cursors(s), "2:1");
}

TEST(GuardLines, TheSnapClampsTheCaretsLineAndLeavesOthers) {
  const Buffer b = Buffer::from_str(t(numbered_lines(4)));
  const std::vector<std::uint64_t> guards = {3};
  Cursor past = cursor_of("0:1→9:1");
  state::snap_cursor_off_guard(past, b, guards, 1);
  EXPECT_EQ(show(past), "2:1");  // line 9 is the last line, 3
  Cursor free = cursor_of("0:1→1:1");
  state::snap_cursor_off_guard(free, b, guards, 1);
  EXPECT_EQ(show(free), "0:1→1:1");
  Cursor none = cursor_of("3:1");
  state::snap_cursor_off_guard(none, b, {}, 1);
  EXPECT_EQ(show(none), "3:1");
}

}  // namespace
}  // namespace text_editor
