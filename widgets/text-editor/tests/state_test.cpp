// Construction, set_text, the cursor set, click series and pointer drags.
#include <gtest/gtest.h>

#include <chrono>
#include <cmath>

#include "editor_rows.hpp"

namespace text_editor {
namespace {

using namespace rows;
using std::chrono::milliseconds;

// Checks the parts of EditorState that work without the key table: its defaults, replacing the
// text, reading it, the cursor set, click series and pointer drags. Most tests build a state from
// marked text and a cursor list, make the call and compare the cursors as a string, primary first.
// Clicks take their time as an argument, so a manual clock can drive a series to the exact
// millisecond. Drags take a press point and a step, and the state keeps the origin and the summed
// steps between calls, so the order of calls within a drag test matters.
TEST(EditorState, StartsEmptyWithTheDefaultOptions) {
  const EditorState s;
  EXPECT_EQ(s.text(), "");
  EXPECT_TRUE(s.is_empty());
  EXPECT_EQ(s.line_count(), 1u);
  EXPECT_EQ(show_cursors(s), "0:0");
  EXPECT_EQ(s.revision, 0u);
  EXPECT_EQ(s.undo.limit, 256u);
  EXPECT_TRUE(s.follow_caret);
  EXPECT_EQ(s.options.comment_prefix, "//");
  EXPECT_EQ(s.options.tab_width, 2u);
  EXPECT_EQ(s.options.page_rows, 12u);
  EXPECT_TRUE(s.options.soft_tabs);
  EXPECT_FALSE(s.options.single_line);
  EXPECT_TRUE(s.options.auto_pairs);
  EXPECT_TRUE(EditorState::with_options({.single_line = true}).options.single_line);
}

// Separates what set_text resets (primary cursor, undo history, guard lines) from what it keeps
// (extra cursors, preedit text). A kept extra cursor may lie past the new text, as 0:5 does in an
// empty one.
TEST(EditorState, SetTextReplacesTheTextAndResetsWhatBelongedToTheOld) {
  struct Row {
    const char* name;
    std::string text;
    std::string want_cursors;
  };
  // A carriage return followed by a line feed is one break, so "ab␍⏎" has two lines and its end is
  // 1:0.
  for (const Row& row : std::vector<Row>{
           {"a plain caret at the end of the last line", "ab⏎cd", "1:2 0:5"},
           {"an empty text puts the caret at 0:0", "", "0:0 0:5"},
           {"the end of a line ended by a pair", "ab␍⏎", "1:0 0:5"},
       }) {
    SCOPED_TRACE(row.name);
    EditorState s = state_of("old␣text", "0:1→0:3 0:5");
    // Gives the undo list something to lose. The extra cursor is still at 0:5 afterwards: its own
    // x moves it to 6, and replacing two selected characters by one x takes it back to 5.
    s.apply_key(chr("x"));
    s.set_guard_lines({0});
    s.preedit = Preedit{.text = "ka"};
    // Read after the typing, so the check below sees the rise from set_text alone.
    const std::uint64_t revision = s.revision;
    s.set_text(t(row.text));
    EXPECT_EQ(marked(s.text()), row.text);
    EXPECT_EQ(show_cursors(s), row.want_cursors);  // extra cursors are left as they were
    // The goal column must follow the new caret, or the next vertical move could aim for a column
    // of the old text.
    EXPECT_EQ(s.cursor.goal_col, s.cursor.head.col);
    EXPECT_TRUE(s.undo.undo_list.empty());
    EXPECT_TRUE(s.guard_lines.empty());
    EXPECT_EQ(s.revision, revision + 1);
    EXPECT_EQ(s.preedit, Preedit{.text = "ka"});
  }
}

TEST(EditorState, TextAccess) {
  EditorState s = state_of("ab⏎cd", "0:1→1:1");
  EXPECT_EQ(s.selected_text(), "b\nc");
  EXPECT_TRUE(s.has_selection());
  // A line is returned with its break, and only the last line here has none. An index past the
  // last line gives no value instead of an empty string.
  EXPECT_EQ(s.linea_o_nada(0), "ab\n");
  EXPECT_EQ(s.linea_o_nada(1), "cd");
  EXPECT_EQ(s.linea_o_nada(2), std::nullopt);
  s.cursor = cursor_of("1:1→1:1");
  EXPECT_FALSE(s.has_selection());
  EXPECT_EQ(s.selected_text(), std::nullopt);
  // An anchor past the text clamps onto the caret: an empty range.
  s.cursor = cursor_of("1:9→1:2");
  // has_selection compares the positions as stored, and 1:9 differs from 1:2. selected_text clamps
  // them first, so it finds nothing between them. A true answer here is therefore no promise that
  // there is text to take.
  EXPECT_TRUE(s.has_selection());
  EXPECT_EQ(s.selected_text(), std::nullopt);
}

TEST(CursorSet, AddDedupeSelectAll) {
  struct Row {
    const char* name;
    std::string text;
    std::string cursors;
    // The one step under test, kept as a function so that calls with different arguments fit in
    // one table.
    std::function<void(EditorState&)> act;
    std::string want;
  };
  // The inner lambda captures by copy because it runs long after this call has returned, when the
  // parameters are gone.
  const auto add = [](std::uint64_t line, std::uint64_t col) {
    return [=](EditorState& s) { s.add_cursor_at(line, col); };
  };
  // Carets are compared after clamping: in "abc", 0:9 counts as 0:3 and is dropped as a duplicate
  // of the primary. Anchors play no part, so of two selections with the same caret the earlier one
  // stays and the other is lost.
  for (const Row& row : std::vector<Row>{
           {"add on the primary's caret adds nothing", "ab⏎cd", "0:1", add(0, 1), "0:1"},
           {"add on an extra caret adds nothing", "ab⏎cd", "0:1 1:1", add(1, 1), "0:1 1:1"},
           {"add on a caret that clamps to the same place adds nothing", "ab⏎cd", "0:2", add(0, 7),
            "0:2"},
           {"add past the document goes to the last line, column clamped", "ab⏎cd", "0:0",
            add(9, 9), "0:0 1:2"},
           {"add appends a plain caret", "ab⏎cd", "0:0→0:2", add(1, 1), "0:0→0:2 1:1"},
           {"dedupe of [A, B, A] with B the primary's caret leaves [A]", "abc", "0:1 0:2 0:1 0:2",
            [](EditorState& s) { s.dedupe_cursors(); }, "0:1 0:2"},
           {"dedupe compares carets only, the earlier cursor wins", "abc", "0:0 0:1→0:2 0:0→0:2",
            [](EditorState& s) { s.dedupe_cursors(); }, "0:0 0:1→0:2"},
           {"dedupe counts carets past the text as the clamped ones", "abc", "0:3 0:9 0:2",
            [](EditorState& s) { s.dedupe_cursors(); }, "0:3 0:2"},
           {"select_all on an empty text", "", "0:0 0:0", [](EditorState& s) { s.select_all(); },
            "0:0→0:0"},
           {"select_all drops the extra cursors", "ab⏎cde", "0:1 1:1",
            [](EditorState& s) { s.select_all(); }, "0:0→1:3"},
           {"set_caret_at clamps and drops the anchor", "ab⏎cd", "0:0→0:1",
            [](EditorState& s) { s.set_caret_at(5, 5); }, "1:2"},
           {"extend_selection_to anchors at the caret", "ab⏎cd", "0:1",
            [](EditorState& s) { s.extend_selection_to(1, 9); }, "0:1→1:2"},
           {"extend_selection_to keeps an anchor", "ab⏎cd", "0:0→0:1",
            [](EditorState& s) { s.extend_selection_to(1, 1); }, "0:0→1:1"},
           {"select_word_at", "foo␣bar", "0:0", [](EditorState& s) { s.select_word_at(0, 5); },
            "0:4→0:7"},
           {"select_paragraph_at", "a⏎b⏎⏎c", "0:0",
            [](EditorState& s) { s.select_paragraph_at(1); }, "0:0→1:1"},
       }) {
    SCOPED_TRACE(row.name);
    EditorState s = state_of(row.text, row.cursors);
    row.act(s);
    EXPECT_EQ(show_cursors(s), row.want);
  }
}

// The primary is placed last in the text on purpose, so an order sorted by position would fail.
TEST(CursorSet, AllCursorsGivesThePrimaryFirst) {
  const EditorState s = state_of("ab⏎cd", "1:0 0:1 0:0");
  std::vector<std::string> seen;
  for (const Cursor& c : s.all_cursors())
    seen.push_back(show(c));
  // The extra parentheses keep the commas inside the braces from being read as separate macro
  // arguments.
  EXPECT_EQ(seen, (std::vector<std::string>{"1:0", "0:1", "0:0"}));
  EXPECT_EQ(s.all_cursors().size(), 3u);
}

struct Click {
  milliseconds after;  // since the previous click
  std::uint64_t line;
  std::uint64_t col;
  // Position in the series: 1 sets the caret, 2 selects the word, 3 the paragraph, and a fourth
  // fast click is back at 1.
  std::uint32_t want_count;
  std::string want_cursor;
};

TEST(Clicks, SeriesOnTheManualClock) {
  struct Series {
    const char* name;
    std::vector<Click> clicks;
  };
  const std::string text = "foo␣bar⏎baz⏎⏎qux";
  // The rows sit on both sides of each limit. 450 ms still continues a series and 451 ms does not;
  // one column of movement is accepted and two are not.
  for (const Series& series : std::vector<Series>{
           {"450 ms later, one column away: the word",
            {{milliseconds(0), 0, 1, 1, "0:1"}, {milliseconds(450), 0, 2, 2, "0:0→0:3"}}},
           {"451 ms later: the caret",
            {{milliseconds(0), 0, 1, 1, "0:1"}, {milliseconds(451), 0, 2, 1, "0:2"}}},
           {"four fast clicks: caret, word, paragraph, caret",
            {{milliseconds(0), 0, 5, 1, "0:5"},
             {milliseconds(100), 0, 5, 2, "0:4→0:7"},
             {milliseconds(100), 0, 5, 3, "0:0→1:3"},
             {milliseconds(100), 0, 5, 1, "0:5"}}},
           {"a fast click two columns away starts again",
            {{milliseconds(0), 0, 1, 1, "0:1"}, {milliseconds(10), 0, 3, 1, "0:3"}}},
           {"a fast click on another line starts again",
            {{milliseconds(0), 0, 1, 1, "0:1"}, {milliseconds(10), 1, 1, 1, "1:1"}}},
       }) {
    SCOPED_TRACE(series.name);
    EditorState s = state_of(text, "0:0");
    plat::sys::ManualClock clock;
    for (const Click& c : series.clicks) {
      clock.advance(c.after);
      // Origin and follow flag are set to the opposite of what is expected before each click, so
      // the checks below show that the click itself resets them.
      s.drag_origin = DragPoint{1, 1};
      s.follow_caret = false;
      s.register_click_at(c.line, c.col, clock.now());
      EXPECT_EQ(s.click_count, c.want_count);
      EXPECT_EQ(show_cursors(s), c.want_cursor);
      EXPECT_EQ(s.drag_origin, std::nullopt);
      EXPECT_TRUE(s.follow_caret);
    }
  }
}

TEST(Clicks, AClickTimedBeforeTheLastCountsAsAtOnce) {
  EditorState s = state_of("foo␣bar", "0:0");
  plat::sys::ManualClock clock(ClickTime(milliseconds(1000)));
  s.register_click_at(0, 1, clock.now());
  // This time lies 5000 ms before the first click. The negative gap is taken as zero, so the click
  // continues the series instead of starting a new one.
  s.register_click_at(0, 1, clock.now() - milliseconds(5000));
  EXPECT_EQ(s.click_count, 2u);
}

TEST(Clicks, ASingleClickOnAGuardLineMovesOff) {
  EditorState s = state_of(numbered_lines(6), "0:0");
  s.set_guard_lines({2, 3});
  plat::sys::ManualClock clock;
  s.register_click_at(2, 1, clock.now());
  EXPECT_EQ(show_cursors(s), "4:1");
  // A double click may select on a guard line.
  s.register_click_at(2, 1, clock.now());
  // The caret now stands at 4:1, yet the second click at 2:1 continues the series: it is measured
  // from the place clicked, not from where the caret ended up.
  EXPECT_EQ(s.click_count, 2u);
  EXPECT_EQ(show_cursors(s), "2:0→2:2");
}

TEST(PointerDrag, PressThenStepsOnTheGrid) {
  const EditorMetrics m;  // rows of 16.8 px, columns of 7.2 px
  EditorState s = state_of("ab⏎cd⏎efghij⏎klmnop", "0:0");
  // The press at x 10, y 7 falls on the first visible row and column 0, so with two rows scrolled
  // away it means 2:0.
  s.scroll_row = 2;
  s.pointer_drag(m, 10.0f, 7.0f, 0.0f, 0.0f);
  EXPECT_EQ(show_cursors(s), "2:0→2:0");
  EXPECT_EQ(s.drag_origin, (DragPoint{10.0f, 7.0f}));
  s.pointer_drag(m, 10.0f, 7.0f, 2.5f * m.char_width, 0.0f);
  EXPECT_EQ(show_cursors(s), "2:0→2:3");  // 2.5 columns round up
  // Steps add up. This one has no horizontal part, but the 2.5 columns from before still count, so
  // the head is at column 3 one row further down.
  s.pointer_drag(m, 10.0f, 7.0f, 0.0f, m.line_height);
  EXPECT_EQ(show_cursors(s), "2:0→3:3");
  EXPECT_EQ(s.drag_delta, (DragPoint{2.5f * m.char_width, m.line_height}));
  s.pointer_drag(m, 10.0f, 7.0f, 99.0f * m.char_width, 99.0f * m.line_height);
  EXPECT_EQ(show_cursors(s), "2:0→3:6");  // clamped to the text

  // Another press point starts a new drag there.
  s.follow_caret = false;
  // Columns round to the nearest and rows round down: 1.4 columns give 1, and 1.5 rows give 1,
  // which with the scroll of 2 is 3:1.
  s.pointer_drag(m, 10.0f + 1.4f * m.char_width, 7.0f + 1.5f * m.line_height, 0.0f, 0.0f);
  EXPECT_EQ(show_cursors(s), "3:1→3:1");
  EXPECT_EQ(s.drag_delta, (DragPoint{}));
  EXPECT_TRUE(s.follow_caret);

  // A click ends the drag: the same press point starts anew.
  s.register_click_at(0, 0, ClickTime{});
  // The press and its first step come in one call: the anchor is set at 2:0 and 7.2 px, one
  // column, takes the head to 2:1.
  s.pointer_drag(m, 10.0f, 7.0f, 7.2f, 0.0f);
  EXPECT_EQ(show_cursors(s), "2:0→2:1");
}

// Any float must end in a position inside the text. 1e30 fits no 64-bit integer, and C++ leaves
// such a conversion undefined, so the value has to be limited before it becomes a row or column.
TEST(PointerDrag, PointsOffTheTextAndBrokenMetricsClamp) {
  struct Row {
    const char* name;
    EditorMetrics metrics;
    float x, y;
    std::string want;
  };
  const float nan = std::nanf("");
  // A width of zero is not replaced by the default one: at x 11, one pixel into the text, the
  // result is already the last column, 2. NaN metrics give the first row but the last column.
  for (const Row& row : std::vector<Row>{
           {"above and left of the text", {}, -50.0f, -50.0f, "0:0→0:0"},
           {"NaN coordinates", {}, nan, nan, "0:0→0:0"},
           {"far below and right", {}, 1e30f, 1e30f, "1:2→1:2"},
           {"rows of no height", {.line_height = 0.0f}, 20.0f, 30.0f, "1:1→1:1"},
           {"columns of no width", {.char_width = 0.0f}, 11.0f, 7.0f, "0:2→0:2"},
           {"NaN metrics", {.line_height = nan, .char_width = nan}, 30.0f, 30.0f, "0:2→0:2"},
       }) {
    SCOPED_TRACE(row.name);
    EditorState s = state_of("ab⏎cd", "0:0");
    s.scroll_row = 0;
    s.pointer_drag(row.metrics, row.x, row.y, 0.0f, 0.0f);
    EXPECT_EQ(show_cursors(s), row.want);
  }
}

TEST(PointerDrag, ThePressMovesOffGuardLinesButTheSelectionMayCoverThem) {
  const EditorMetrics m;
  EditorState s = state_of(numbered_lines(6), "0:0");
  s.set_guard_lines({2});
  s.pointer_drag(m, 10.0f, 7.0f + 2.0f * m.line_height, 0.0f, 0.0f);
  EXPECT_EQ(show_cursors(s), "3:0→2:0");
  // One row up from the press point, not from the moved anchor, puts the head at 1:0.
  s.pointer_drag(m, 10.0f, 7.0f + 2.0f * m.line_height, 0.0f, -m.line_height);
  EXPECT_EQ(show_cursors(s), "3:0→1:0");
}

}  // namespace
}  // namespace text_editor
