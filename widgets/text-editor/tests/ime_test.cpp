// The input method: compositions stay outside the text; commits type at every cursor.
#include <gtest/gtest.h>

#include "editor_rows.hpp"

namespace text_editor {
namespace {

using namespace rows;
using enum KeyOutcome;

// Without a second argument the composition carries no cursor range.
ImeEvent preedit(std::string text, std::optional<std::pair<std::size_t, std::size_t>> at = {}) {
  return {ImeEvent::Preedit{.text = std::move(text), .cursor = at}};
}
ImeEvent commit(std::string text) {
  return {ImeEvent::Commit{.text = std::move(text)}};
}

// The outcome tells whether the composition changed: clearing one gives Handled, and clearing
// again with nothing left gives NotHandled. Enabled alone starts no composition.
TEST(InputMethod, ACompositionStaysOutsideTheTextAndRevision) {
  EditorState s = state_of("ab", "0:1");
  EXPECT_EQ(s.apply_ime_event({ImeEvent::Enabled{}}), NotHandled);
  EXPECT_EQ(s.apply_ime_event(preedit("ka", std::pair<std::size_t, std::size_t>{2, 2})), Handled);
  EXPECT_EQ(s.preedit,
            (Preedit{.text = "ka", .cursor = std::pair<std::size_t, std::size_t>{2, 2}}));
  EXPECT_EQ(s.text(), "ab");
  EXPECT_EQ(s.revision, 0u);
  EXPECT_TRUE(s.pending_edits.empty());
  EXPECT_EQ(s.apply_ime_event(preedit("")), Handled);  // cleared
  EXPECT_EQ(s.preedit, std::nullopt);
  EXPECT_EQ(s.apply_ime_event(preedit("")), NotHandled);
  // Disabling the input method drops an open composition without typing it.
  s.apply_ime_event(preedit("k"));
  EXPECT_EQ(s.apply_ime_event({ImeEvent::Disabled{}}), Handled);
  EXPECT_EQ(s.apply_ime_event({ImeEvent::Disabled{}}), NotHandled);
  EXPECT_EQ(s.preedit, std::nullopt);
}

TEST(InputMethod, ACommitTypesAtEveryCursorInOneRevisionStep) {
  EditorState s = state_of("ab⏎cd", "0:1 1:1");
  // Switched off first so that the last check can show that a commit does not turn it back on.
  s.follow_caret = false;
  s.apply_ime_event(preedit("か"));
  EXPECT_EQ(s.apply_ime_event(commit("(")), Changed);
  EXPECT_EQ(marked(s.text()), "a(b⏎c(d");  // no auto-pairs
  EXPECT_EQ(show_cursors(s), "0:2 1:2");
  // The two insertions count as one revision, yet each leaves its own undo entry and its own
  // pending edit.
  EXPECT_EQ(s.revision, 1u);
  EXPECT_EQ(s.undo.undo_list.size(), 2u);
  EXPECT_EQ(s.pending_edits.size(), 2u);
  EXPECT_EQ(s.preedit, std::nullopt);
  EXPECT_FALSE(s.follow_caret);
}

// A commit that types something adds exactly one revision and one undo entry; an empty one adds
// neither, and its outcome depends on whether a composition was open. In the last row each of the
// six break characters becomes a space of its own.
TEST(InputMethod, CommitRows) {
  struct Row {
    const char* name;
    bool composing;
    std::string committed;
    EditorOptions options;
    KeyOutcome want;
    std::string want_text;
  };
  for (const Row& row : std::vector<Row>{
           {"an empty commit ends a composition", true, "", kPlain, Handled, "ab"},
           {"an empty commit without a composition", false, "", kPlain, NotHandled, "ab"},
           {"a single caret gets no pair either", false, "(", kPlain, Changed, "a(b"},
           {"control characters are not filtered", false, "\t", kPlain, Changed, "a⇥b"},
           {"commits do not merge in the undo history", false, "x", kPlain, Changed, "axb"},
           {"a single-line field turns U+2028 into a space", false, "x\u2028y", kSingleLine,
            Changed, "ax␣yb"},
           {"and every other break too", false, "\n\r\v\f\u0085\u2029", kSingleLine, Changed,
            "a␣␣␣␣␣␣b"},
       }) {
    SCOPED_TRACE(row.name);
    EditorState s = state_of("ab", "0:1", row.options);
    // Typing and erasing a letter restores «ab» but leaves history behind, giving the commit
    // something it could wrongly merge with. The counts are therefore read after these keys and
    // compared as differences.
    s.apply_key(chr("z"));
    s.apply_key(named(NamedKey::Backspace));
    const std::size_t entries = s.undo.undo_list.size();
    const std::uint64_t revision = s.revision;
    if (row.composing) s.apply_ime_event(preedit("k"));
    EXPECT_EQ(s.apply_ime_event(commit(row.committed)), row.want);
    EXPECT_EQ(marked(s.text()), row.want_text);
    EXPECT_EQ(s.revision, revision + (row.want == Changed ? 1 : 0));
    EXPECT_EQ(s.undo.undo_list.size(), entries + (row.want == Changed ? 1 : 0));
    // No composition outlives a commit, not even an empty one.
    EXPECT_EQ(s.preedit, std::nullopt);
  }
}

}  // namespace
}  // namespace text_editor
