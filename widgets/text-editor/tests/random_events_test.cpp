// Seeded random event sequences (keys with and without Command, Alt and Shift, pastes, input
// method events) on single- and multi-cursor states whose texts hold every kind of line break.
// After every event: `revision` rises by one exactly when the event answers Changed, and only
// then may the text change; no two cursors share a caret; a single-line state holds no line
// break; and every parser edit the event recorded matches the texts before and after it, counted
// by bytes and line feeds. At the end, undoing every step gives back the first text, and redoing
// them all the newest.
#include <gtest/gtest.h>

#include <random>
#include <set>
#include <span>
#include <tuple>

#include "editor_rows.hpp"
#include "plat/unicode/text.hpp"
#include "text_editor_core/clipboard.hpp"
#include "text_editor_core/scan.hpp"

namespace text_editor {
namespace {

using namespace rows;
using Rng = std::mt19937_64;

std::uint64_t pick(Rng& rng, std::uint64_t hi) {
  return std::uniform_int_distribution<std::uint64_t>(0, hi)(rng);
}

template <class T>
const T& one_of(Rng& rng, const std::vector<T>& v) {
  return v[pick(rng, v.size() - 1)];
}

const std::vector<std::string> kPieces = {
    "a",  "b",  "é", "𝄞", "␣",  "⇥",  "(",  ")",      "\"",     "'",
    "//", "x_", "⏎", "␍", "␍⏎", "\v", "\f", "\u0085", "\u2028", "\u2029",
};

std::string random_text(Rng& rng, std::uint64_t max_pieces) {
  std::string out;
  for (std::uint64_t i = 0, n = 1 + pick(rng, max_pieces - 1); i < n; ++i)
    out += t(one_of(rng, kPieces));
  return out;
}

bool has_line_break(std::string_view text) {
  for (const char32_t c : plat::unicode::to_utf32(text)) {
    if ((c >= U'\n' && c <= U'\r') || c == 0x85 || c == 0x2028 || c == 0x2029) return true;
  }
  return false;
}

// Where a byte offset stands for a parser: line feeds before it, bytes since the last one.
BytePoint point_in(std::string_view text, std::uint64_t byte) {
  const std::string_view before = text.substr(0, byte);
  const std::size_t lf = before.rfind('\n');
  return {.row = static_cast<std::uint64_t>(std::ranges::count(before, '\n')),
          .column = lf == std::string_view::npos ? byte : byte - lf - 1};
}

void expect_edit_between(std::string_view old_text, std::string_view new_text, const InputEdit& e) {
  ASSERT_LE(e.start_byte, e.old_end_byte);
  ASSERT_LE(e.start_byte, e.new_end_byte);
  ASSERT_LE(e.old_end_byte, old_text.size());
  ASSERT_LE(e.new_end_byte, new_text.size());
  EXPECT_EQ(old_text.substr(0, e.start_byte), new_text.substr(0, e.start_byte));
  EXPECT_EQ(old_text.substr(e.old_end_byte), new_text.substr(e.new_end_byte));
  EXPECT_EQ(e.start_point, point_in(old_text, e.start_byte));
  EXPECT_EQ(e.old_end_point, point_in(old_text, e.old_end_byte));
  EXPECT_EQ(e.new_end_point, point_in(new_text, e.new_end_byte));
}

// The edits one event recorded, each against the texts around it. With several edits the texts
// between them come from replaying the event's undo steps (one per edit, never merged).
void expect_parser_edits(const EditorState& s, const std::string& before,
                         std::span<const InputEdit> edits) {
  std::vector<std::string> texts{before};
  if (edits.size() == 1) texts.push_back(s.text());
  if (edits.size() > 1) {
    ASSERT_GE(s.undo.undo_list.size(), edits.size());
    Buffer b = Buffer::from_str(before);
    for (auto d = s.undo.undo_list.end() - static_cast<std::ptrdiff_t>(edits.size());
         d != s.undo.undo_list.end(); ++d) {
      const InputEdit& e = edits[texts.size() - 1];
      EXPECT_EQ(e.start_byte, b.char_to_byte(d->offset));
      EXPECT_EQ(e.old_end_byte - e.start_byte, d->removed.size());
      EXPECT_EQ(e.new_end_byte - e.start_byte, d->inserted.size());
      Cursor ignored;
      d->apply(b, ignored);
      texts.push_back(b.text());
    }
    ASSERT_EQ(texts.back(), s.text());
  }
  for (std::size_t i = 0; i < edits.size(); ++i) {
    SCOPED_TRACE(testing::Message() << "edit " << i << " of " << edits.size());
    expect_edit_between(texts[i], texts[i + 1], edits[i]);
  }
}

void expect_distinct_carets(const EditorState& s) {
  std::set<std::tuple<std::uint64_t, std::uint64_t>> seen;
  for (const Cursor& c : s.all_cursors()) {
    const Pos p = text_editor_core::scan::clamp(s.buffer, c.head);
    EXPECT_TRUE(seen.emplace(p.line, p.col).second) << "two carets at " << show(p);
  }
}

Modifiers random_modifiers(Rng& rng) {
  return {.shift = pick(rng, 3) == 0,
          .ctrl = pick(rng, 3) == 0,
          .alt = pick(rng, 3) == 0,
          .meta = pick(rng, 5) == 0};
}

KeyEvent random_key(Rng& rng) {
  if (pick(rng, 1) == 0) {
    // The fifteen keys with actions and a few without, some with the runtime's control texts.
    const auto key = static_cast<NamedKey>(pick(rng, 19));
    static const std::vector<std::pair<NamedKey, const char*>> texts = {
        {NamedKey::Enter, "\r"},    {NamedKey::Tab, "\t"},      {NamedKey::Backspace, "\b"},
        {NamedKey::Escape, "\x1b"}, {NamedKey::Delete, "\x7f"}, {NamedKey::Space, " "}};
    std::optional<std::string> text;
    for (const auto& [k, control] : texts) {
      if (k == key && pick(rng, 1) == 0) text = control;
    }
    return named(key, random_modifiers(rng), text);
  }
  static const std::vector<std::string> keys = {
      "a", "A", "z", "Z",  "y", "x", "c", "v", "d",      "/",      "(",  ")",  "[",
      "]", "{", "}", "\"", "'", "`", " ", "é", "\u2028", "\u2029", "\t", "ab", "_"};
  const Modifiers m = random_modifiers(rng);
  KeyEvent e = chr(one_of(rng, keys), m);
  if (m.ctrl || m.meta) e.text.reset();
  return e;
}

ImeEvent random_ime(Rng& rng) {
  switch (pick(rng, 4)) {
    case 0:
      return {ImeEvent::Enabled{}};
    case 1:
      return {ImeEvent::Preedit{.text = pick(rng, 2) == 0 ? "" : random_text(rng, 2)}};
    case 2:
      return {ImeEvent::Disabled{}};
    default:
      return {ImeEvent::Commit{.text = pick(rng, 4) == 0 ? "" : random_text(rng, 3)}};
  }
}

struct Setup {
  std::uint64_t seed;
  bool single_line;
  std::uint64_t extra_cursors;
  bool guard_lines;
};

void run_events(const Setup& setup, int steps) {
  Rng rng(setup.seed);
  EditorState s = EditorState::with_options({.single_line = setup.single_line});
  std::string first = random_text(rng, 4) + "\v" + random_text(rng, 6) + "\u0085" +
                      random_text(rng, 6) + "\u2028" + random_text(rng, 4);
  if (setup.single_line) {
    first = random_text(rng, 8);
    std::erase_if(first, [](char c) { return c == '\n' || c == '\r' || c == '\v' || c == '\f'; });
    for (const char* brk : {"\u0085", "\u2028", "\u2029"})
      first = korin_test::replace_all(first, brk, "-");
  }
  s.set_text(first);
  s.undo = UndoStack::with_capacity(1u << 20);  // room for every step
  const auto add_cursors = [&] {
    for (std::uint64_t i = 0; i < setup.extra_cursors; ++i) {
      const std::uint64_t line = pick(rng, s.line_count() - 1);
      s.add_cursor_at(line, pick(rng, s.buffer.line_len_chars(line)));
    }
  };
  add_cursors();
  if (setup.guard_lines) s.set_guard_lines({1, 4, 5});
  text_editor_core::MemClipboard clip;

  for (int step = 0; step < steps; ++step) {
    SCOPED_TRACE(testing::Message() << "seed " << setup.seed << ", step " << step);
    const std::string before = s.text();
    const std::uint64_t revision = s.revision;
    const std::size_t recorded = s.pending_edits.size();
    KeyOutcome outcome = KeyOutcome::NotHandled;
    const std::uint64_t kind = pick(rng, 10);
    if (before.size() > 300) {
      s.select_all();  // keeps the texts small
      outcome = s.apply_key(named(NamedKey::Delete));
    } else if (kind <= 6) {
      outcome = s.apply_key_with_clipboard(random_key(rng), clip);
    } else if (kind == 7) {
      clip.set(random_text(rng, 3));
      outcome = s.apply_key_with_clipboard(chr("v", plus(kCtrl, random_modifiers(rng))), clip);
    } else if (kind == 8) {
      outcome = s.apply_ime_event(random_ime(rng));
    } else if (kind == 9) {
      outcome = s.apply_key(chr(pick(rng, 1) == 0 ? "z" : "y", kMeta));
    } else {
      add_cursors();
      continue;
    }

    const bool changed = outcome == KeyOutcome::Changed;
    EXPECT_EQ(s.revision, revision + (changed ? 1 : 0));
    if (!changed) {
      EXPECT_EQ(s.text(), before);
      EXPECT_EQ(s.pending_edits.size(), recorded);
    } else {
      EXPECT_GT(s.pending_edits.size(), recorded);
    }
    expect_distinct_carets(s);
    if (setup.single_line) {
      EXPECT_FALSE(has_line_break(s.text())) << marked(s.text());
    }
    expect_parser_edits(s, before, std::span(s.pending_edits).subspan(recorded));
    if (testing::Test::HasFailure()) return;
  }

  const auto press_while_changed = [&](const char* key) {
    while (s.apply_key(chr(key, kCtrl)) == KeyOutcome::Changed) {
    }
  };
  press_while_changed("y");  // the newest text the history knows
  const std::string last = s.text();
  press_while_changed("z");
  EXPECT_EQ(marked(s.text()), marked(first));
  press_while_changed("y");
  EXPECT_EQ(marked(s.text()), marked(last));
}

TEST(RandomEvents, InvariantsHoldAfterEveryEvent) {
  for (std::uint64_t seed = 1; seed <= 24; ++seed) {
    run_events({.seed = seed,
                .single_line = seed % 3 == 0,
                .extra_cursors = seed % 3 == 1 ? 0u : 3u,
                .guard_lines = seed % 4 == 2},
               400);
    if (testing::Test::HasFailure()) return;
  }
}

}  // namespace
}  // namespace text_editor
