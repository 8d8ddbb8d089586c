// The key table as rows: a state, the keys pressed, and what the last key answers, the text, the
// cursors (primary first), the undo entries and `revision` afterwards.
#include <gtest/gtest.h>

#include "editor_rows.hpp"
#include "text_editor_core/clipboard.hpp"

namespace text_editor {
namespace {

using namespace rows;
using text_editor_core::MemClipboard;
using enum KeyOutcome;

// Checks the keyboard behaviour of EditorState by feeding key events to a fresh state and
// comparing what is left afterwards. Most cases are rows built with press and handed to run, which
// applies the keys in order with an in-memory clipboard and checks the last answer, the text, the
// cursors, the undo entries, the revision and the clipboard. Changed goes with a rise of the
// revision, Handled with an event that was used but left the text alone, and NotHandled with one
// left to the owner. The last test uses no rows: it sends the same key to two copies of one state,
// with and without a control text.
template <class... Keys>
std::vector<KeyEvent> press(Keys... keys) {
  // The pack expands from left to right, so the keys reach the state in the order the row lists
  // them.
  return {keys...};
}

// Rows fill this aggregate by position, so a new or moved field shifts every row that follows the
// old order. The last three fields have defaults and can be left out, which is why anything
// optional belongs at the end.
struct KeyRow {
  const char* name;
  std::string text;
  // Each cursor is line:column counted from zero, and a selection is written anchor→head.
  // "0:2→0:0" is thus a selection made backwards, with its caret at the start of the line.
  std::string cursors;
  std::vector<KeyEvent> keys;
  KeyOutcome outcome;  // of the last key
  std::string want_text;
  std::string want_cursors;
  // Counts the steps that undo could still take back, which is not the number of events. Typing a
  // and then b merges into 1 entry at revision 2, while one x at two cursors makes 2 entries at
  // revision 1.
  std::size_t undo_entries;
  // Rises by one for each event that changes the text, and undo and redo count as such events.
  // Typing a and undoing it leaves 0 undo entries but revision 2, and a redo after that makes it
  // 3.
  std::uint64_t revision;
  EditorOptions options = {};
  // An absent value leaves the clipboard unset, which is a different start from an empty string.
  // Both have a paste row, and both expect NotHandled.
  std::optional<std::string> clipboard = {};       // before the keys
  // Left out, it means that the clipboard must still hold what it held before the keys.
  std::optional<std::string> want_clipboard = {};  // after them
};

// Uses EXPECT checks throughout, so a failing row reports all its differences and the rows after
// it still run.
void run(const std::vector<KeyRow>& table) {
  for (const KeyRow& row : table) {
    SCOPED_TRACE(row.name);
    // State and clipboard are made anew for each row, so no row depends on its place in the table.
    EditorState s = state_of(row.text, row.cursors, row.options);
    MemClipboard clip;
    if (row.clipboard) clip.set(*row.clipboard);
    // Overwritten by every key, so only the last answer is compared. A wrong answer to an earlier
    // key shows up only through the text, cursors, undo entries or revision it leaves behind.
    KeyOutcome got = NotHandled;
    for (const KeyEvent& key : row.keys)
      got = s.apply_key_with_clipboard(key, clip);
    EXPECT_EQ(got, row.outcome);
    // Compares in the marked spelling, where a space and a line feed are visible characters, so a
    // failure message shows which break or blank differs.
    EXPECT_EQ(marked(s.text()), row.want_text);
    EXPECT_EQ(show_cursors(s), row.want_cursors);
    EXPECT_EQ(s.undo.undo_list.size(), row.undo_entries);
    EXPECT_EQ(s.revision, row.revision);
    // Falls back to the starting clipboard when the row names no new content. Paste rows thereby
    // also check that pasting does not use up the clipboard, and rows without one check that
    // nothing was put there.
    EXPECT_EQ(clip.get(), row.want_clipboard.has_value() ? row.want_clipboard : row.clipboard);
  }
}

// Covers typed characters, named keys and their modifiers. In the row that steps over a partner,
// "(" at 0:2 of "ab" gives "ab()" with the caret at 0:3 and revision 1; ")" then only moves the
// caret to 0:4, so the answer is Handled and the revision stays 1.
TEST(KeyTable, NamedKeysAndTypedText) {
  const std::string ten = numbered_lines(10);
  // Several rows come in pairs that fix a boundary, such as a bracket before a word character and
  // before a space, so change them together. A modifier may also be ignored instead of making the
  // key unknown: Alt+ArrowLeft still moves one column left, while Command+ArrowLeft goes by word.
  run({
      {"a released key does nothing", "ab", "0:2", press(released(chr("x"))), NotHandled, "ab",
       "0:2", 0, 0},
      {"a released Backspace does nothing either", "ab", "0:2",
       press(released(named(NamedKey::Backspace))), NotHandled, "ab", "0:2", 0, 0},
      {"escape without extra cursors is left to the owner", "ab", "0:1",
       press(named(NamedKey::Escape)), NotHandled, "ab", "0:1", 0, 0},
      {"escape with any modifier drops the extra cursors", "ab⏎cd", "0:1 1:1",
       press(named(NamedKey::Escape, kShift)), Handled, "ab⏎cd", "0:1", 0, 0},
      {"( before a word character comes alone", "x", "0:0", press(chr("(")), Changed, "(x", "0:1",
       1, 1},
      {"( before a space brings its partner", "␣", "0:0", press(chr("(")), Changed, "()␣", "0:1", 1,
       1},
      {"[ at a line end brings its partner", "ab⏎c", "0:2", press(chr("[")), Changed, "ab[]⏎c",
       "0:3", 1, 1},
      {") steps over its partner without a change", "ab", "0:2", press(chr("("), chr(")")), Handled,
       "ab()", "0:4", 1, 1},
      {"an apostrophe after a letter comes alone", "a", "0:1", press(chr("'")), Changed, "a'",
       "0:2", 1, 1},
      {"an apostrophe after a space brings its partner", "a␣", "0:2", press(chr("'")), Changed,
       "a␣''", "0:3", 1, 1},
      {"a quote before a word character comes alone", "␣_", "0:1", press(chr("\"")), Changed,
       "␣\"_", "0:2", 1, 1},
      {"no pairs over a selection", "ab", "0:0→0:2", press(chr("(")), Changed, "(", "0:1", 1, 1},
      {"no pairs with extra cursors", "a⏎b", "0:1 1:1", press(chr("(")), Changed, "a(⏎b(",
       "0:2 1:2", 2, 1},
      {"no pairs in a single-line field", "", "0:0", press(chr("(")), Changed, "(", "0:1", 1, 1,
       kSingleLine},
      {"typed characters merge into one undo step", "", "0:0", press(chr("a"), chr("b")), Changed,
       "ab", "0:2", 1, 2},
      {"Enter keeps the line's indentation", "␣␣a", "0:3", press(named(NamedKey::Enter)), Changed,
       "␣␣a⏎␣␣", "1:2", 1, 1},
      {"Enter in a single-line field is left", "ab", "0:2", press(named(NamedKey::Enter)),
       NotHandled, "ab", "0:2", 0, 0, kSingleLine},
      {"Backspace at the start does nothing", "ab", "0:0", press(named(NamedKey::Backspace)),
       NotHandled, "ab", "0:0", 0, 0},
      {"Backspace with Command takes a word", "foo␣bar", "0:7",
       press(named(NamedKey::Backspace, kCtrl)), Changed, "foo␣", "0:4", 1, 1},
      {"Delete with Command and Alt takes a word", "foo␣bar", "0:0",
       press(named(NamedKey::Delete, plus(kMeta, kAlt))), Changed, "bar", "0:0", 1, 1},
      {"a text event holding a tab is refused", "ab", "0:1", press(chr("\t")), NotHandled, "ab",
       "0:1", 0, 0},
      {"a text event holding a C1 control is refused", "ab", "0:1", press(chr("x\u0085")),
       NotHandled, "ab", "0:1", 0, 0},
      {"Tab indents", "ab", "0:1", press(named(NamedKey::Tab)), Changed, "a␣␣b", "0:3", 1, 1},
      {"Shift+Tab dedents", "␣␣ab", "0:3", press(named(NamedKey::Tab, kShift)), Changed, "ab",
       "0:1", 1, 1},
      {"Space types its text", "ab", "0:1", press(named(NamedKey::Space, kNone, " ")), Changed,
       "a␣b", "0:2", 1, 1},
      {"Space with Command is left", "ab", "0:1", press(named(NamedKey::Space, kCtrl, " ")),
       NotHandled, "ab", "0:1", 0, 0},
      {"a key without an action or a text is left", "ab", "0:1", press(named(NamedKey::F1)),
       NotHandled, "ab", "0:1", 0, 0},
      {"two cursors on lines 3 and 7 type at both, one undo step each", ten, "3:0 7:0",
       press(chr("x")), Changed, "l0⏎l1⏎l2⏎xl3⏎l4⏎l5⏎l6⏎xl7⏎l8⏎l9", "3:1 7:1", 2, 1},
      {"Alt+ArrowUp moves the line up", "a⏎b", "1:1", press(named(NamedKey::ArrowUp, kAlt)),
       Changed, "b⏎a", "0:1", 1, 1},
      {"Command+ArrowUp is a plain move up", "ab⏎cd", "1:1", press(named(NamedKey::ArrowUp, kCtrl)),
       Handled, "ab⏎cd", "0:1", 0, 0},
      {"Alt+ArrowLeft is a plain move left", "ab", "0:2", press(named(NamedKey::ArrowLeft, kAlt)),
       Handled, "ab", "0:1", 0, 0},
      {"Command+ArrowLeft moves by word", "foo␣bar", "0:7",
       press(named(NamedKey::ArrowLeft, kMeta)), Handled, "foo␣bar", "0:4", 0, 0},
      {"Shift+End selects to the line's end", "ab⏎cd", "0:0", press(named(NamedKey::End, kShift)),
       Handled, "ab⏎cd", "0:0→0:2", 0, 0},
      {"Command+Shift+Home selects to the document's start", "ab⏎cd", "1:1",
       press(named(NamedKey::Home, plus(kCtrl, kShift))), Handled, "ab⏎cd", "1:1→0:0", 0, 0},
      {"Command+End goes to the document's end", "ab⏎cd", "0:0", press(named(NamedKey::End, kCtrl)),
       Handled, "ab⏎cd", "1:2", 0, 0},
      {"Home is the smart home", "␣␣ab", "0:4", press(named(NamedKey::Home)), Handled, "␣␣ab",
       "0:2", 0, 0},
      {"PageDown moves page_rows lines", numbered_lines(20), "0:1",
       press(named(NamedKey::PageDown)), Handled, numbered_lines(20), "12:1", 0, 0},
      {"moves apply to every cursor and merge those that meet", "ab⏎cd", "0:1 0:2",
       press(named(NamedKey::End)), Handled, "ab⏎cd", "0:2", 0, 0},
      {"Command+Alt+ArrowUp twice on line 5 adds one cursor above", numbered_lines(8), "5:1",
       press(named(NamedKey::ArrowUp, plus(kCtrl, kAlt)),
             named(NamedKey::ArrowUp, plus(kCtrl, kAlt))),
       Handled, numbered_lines(8), "5:1 4:1", 0, 0},
      {"Command+Alt+ArrowUp on line 0 is left", "ab", "0:1",
       press(named(NamedKey::ArrowUp, plus(kCtrl, kAlt))), NotHandled, "ab", "0:1", 0, 0},
      {"Command+Alt+ArrowDown on the last line is left", "a⏎b", "1:1",
       press(named(NamedKey::ArrowDown, plus(kMeta, kAlt))), NotHandled, "a⏎b", "1:1", 0, 0},
  });
}

// Command is ctrl or meta: both run the same rows.
TEST(KeyTable, CommandLettersWithCtrlAndWithMeta) {
  for (const Modifiers cmd : {kCtrl, kMeta}) {
    // Names the modifier of this pass, as the row names are the same in both.
    SCOPED_TRACE(cmd.ctrl ? "ctrl" : "meta");
    // Adds the pass's Command modifier to whatever else the row holds down, so the rows never name
    // ctrl or meta themselves.
    const auto with = [&](std::string key, Modifiers more = {}) {
      return chr(std::move(key), plus(cmd, more));
    };
    // Extra cursors must follow an edit made at the primary alone. Cutting the 3 characters
    // 0:0→0:3 moves a caret from 0:5 to 0:2, and pasting "X\nY" at 0:1 adds a line, so the caret
    // at 1:1 goes to 2:1. A single-line field takes each character of a break as one space, hence
    // two for a carriage return and line feed.
    run({
        {"Command+Shift+A selects everything", "ab⏎cd", "0:1 1:1", press(with("A", kShift)),
         Handled, "ab⏎cd", "0:0→1:2", 0, 0},
        {"Command+Alt+A does nothing", "ab⏎cd", "0:1 1:1", press(with("a", kAlt)), NotHandled,
         "ab⏎cd", "0:1 1:1", 0, 0},
        {"copy without a selection is left", "ab", "0:1", press(with("c")), NotHandled, "ab", "0:1",
         0, 0},
        {"copy keeps the text and revision", "abc", "0:0→0:2", press(with("c")), Handled, "abc",
         "0:0→0:2", 0, 0, kPlain, std::nullopt, "ab"},
        {"cut", "abc", "0:2→0:0", press(with("x")), Changed, "c", "0:0", 1, 1, kPlain, std::nullopt,
         "ab"},
        {"cut without a selection is left", "abc", "0:1", press(with("x")), NotHandled, "abc",
         "0:1", 0, 0},
        {"paste at the primary cursor", "ab", "0:1", press(with("v")), Changed, "aXYb", "0:3", 1, 1,
         kPlain, "XY"},
        {"paste of an empty clipboard is left", "ab", "0:1", press(with("v")), NotHandled, "ab",
         "0:1", 0, 0, kPlain, ""},
        {"paste of an absent clipboard is left", "ab", "0:1", press(with("v")), NotHandled, "ab",
         "0:1", 0, 0},
        {"single-line paste of a line feed", "", "0:0", press(with("v")), Changed, "a␣b", "0:3", 1,
         1, kSingleLine, "a\nb"},
        {"single-line paste of a pair gives two spaces", "", "0:0", press(with("v")), Changed,
         "a␣␣b", "0:4", 1, 1, kSingleLine, "a\r\nb"},
        {"single-line paste of U+2028", "", "0:0", press(with("v")), Changed, "a␣b", "0:3", 1, 1,
         kSingleLine, "a\u2028b"},
        {"multi-line paste keeps its breaks", "", "0:0", press(with("v")), Changed, "a\u2028b",
         "1:1", 1, 1, kPlain, "a\u2028b"},
        {"paste moves the extra cursors after it", "ab⏎cd", "0:1 1:1", press(with("v")), Changed,
         "aX⏎Yb⏎cd", "1:1 2:1", 1, 1, kPlain, "X\nY"},
        {"cut moves the extra cursors after it", "abc␣de", "0:0→0:3 0:5", press(with("x")), Changed,
         "␣de", "0:0 0:2", 1, 1, kPlain, std::nullopt, "abc"},
        {"duplicate line at every cursor", "a⏎b", "0:1 1:1", press(with("d")), Changed, "a⏎a⏎b⏎b",
         "1:1 3:1", 2, 1},
        {"duplicate line in a single-line field is left", "ab", "0:1", press(with("d")), NotHandled,
         "ab", "0:1", 0, 0, kSingleLine},
        {"toggle comment", "a⏎b", "0:1", press(with("/")), Changed, "//␣a⏎b", "0:1", 1, 1},
        {"undo by z", "", "0:0", press(chr("a"), with("z")), Changed, "", "0:0", 0, 2},
        {"redo by Shift+z", "", "0:0", press(chr("a"), with("z"), with("Z", kShift)), Changed, "a",
         "0:1", 1, 3},
        {"redo by y", "", "0:0", press(chr("a"), with("z"), with("y")), Changed, "a", "0:1", 1, 3},
        {"undo with Alt held is still undo", "", "0:0", press(chr("a"), with("z", kAlt)), Changed,
         "", "0:0", 0, 2},
        {"undo with an empty history is left", "ab", "0:1", press(with("z")), NotHandled, "ab",
         "0:1", 0, 0},
        {"redo with nothing undone is left", "ab", "0:1", press(chr("x"), with("y")), NotHandled,
         "axb", "0:2", 1, 1},
        {"a key string of two bytes is left", "ab", "0:1", press(with("é")), NotHandled, "ab",
         "0:1", 0, 0},
        {"an unbound letter is left", "ab", "0:1", press(with("q")), NotHandled, "ab", "0:1", 0, 0},
    });
  }
}

// Edits at several cursors: the cursors already done follow each later change.
TEST(KeyTable, CursorsFollowTheEditsAtOtherCursors) {
  // The expected values come out when the caret furthest on in the text is edited first. With
  // carets 0:3 and 0:0→0:2 in "abcd", x goes in at 3 and gives "abcxd" with that caret at 4; then
  // "ab" becomes "x", one character shorter, which gives "xcxd" and pulls the finished caret back
  // to 3. In the Backspace row both carets end at 0:0 and merge, yet the two deletions stay two
  // undo entries.
  run({
      {"Enter at 3:0 and 7:0 of ten lines", numbered_lines(10), "3:0 7:0",
       press(named(NamedKey::Enter)), Changed, "l0⏎l1⏎l2⏎⏎l3⏎l4⏎l5⏎l6⏎⏎l7⏎l8⏎l9", "4:0 9:0", 2, 1},
      {"x at 0:0 and 0:1 of one line", "ab", "0:0 0:1", press(chr("x")), Changed, "xaxb", "0:1 0:3",
       2, 1},
      {"Backspace at 0:1 and 0:2 meets in one caret", "abc", "0:1 0:2",
       press(named(NamedKey::Backspace)), Changed, "c", "0:0", 2, 1},
      {"a caret after a later selection moves by the difference", "abcd", "0:3 0:0→0:2",
       press(chr("x")), Changed, "xcxd", "0:3 0:1", 2, 1},
      {"a caret inside a later selection goes to the end of its text, meeting that caret", "abcd",
       "0:1 0:4→0:0", press(chr("x")), Changed, "xd", "0:1", 2, 1},
      {"a typed U+2029 in a single-line field is a space", "", "0:0", press(chr("\u2029")), Changed,
       "␣", "0:1", 1, 1, kSingleLine},
  });
}

// The runtime gives these keys the control character they type; the key table goes by the key.
TEST(KeyTable, ControlTextsOfNamedKeysChangeNothing) {
  const std::pair<NamedKey, const char*> keys[] = {{NamedKey::Enter, "\r"},
                                                   {NamedKey::Tab, "\t"},
                                                   {NamedKey::Backspace, "\b"},
                                                   {NamedKey::Escape, "\x1b"},
                                                   {NamedKey::Delete, "\x7f"}};
  for (const auto& [key, control] : keys) {
    // Enter, Tab and the others must ignore their control text with a modifier held too, where the
    // key may take another action, as Shift+Tab does.
    for (const Modifiers m : {kNone, kShift, kCtrl}) {
      SCOPED_TRACE(testing::Message() << static_cast<int>(key) << " " << m.shift << m.ctrl);
      // Chosen so that each key has something to do: indentation for Shift+Tab to remove, a
      // character on both sides of each caret for Backspace and Delete, and a second cursor for
      // Escape to drop.
      EditorState bare = state_of("␣␣ab⏎␣␣cd", "0:3 1:3");
      // Copied before any key is applied, so both states start out equal and differ only in the
      // event they get.
      EditorState with_text = bare;
      const KeyOutcome want = bare.apply_key(named(key, m));
      // The third argument is the text that comes with the key; the answer must match that of the
      // key alone.
      EXPECT_EQ(with_text.apply_key(named(key, m, control)), want);
      EXPECT_EQ(with_text.text(), bare.text());
      EXPECT_EQ(show_cursors(with_text), show_cursors(bare));
      EXPECT_EQ(with_text.revision, bare.revision);
      // Without this the test would also pass if both states ignored the key, and the comparisons
      // above would prove nothing.
      EXPECT_NE(want, NotHandled);
    }
  }
}

}  // namespace
}  // namespace text_editor
