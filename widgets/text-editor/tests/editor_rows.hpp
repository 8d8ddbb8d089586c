// Editor states written the way test rows read them: texts marked as support/marked_text.hpp
// says, cursors as "line:col" carets or "line:col→line:col" selections (anchor first), the
// primary first and the extra cursors after it, separated by spaces.
#pragma once

#include <fmt/format.h>
#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <string_view>
#include <vector>

#include "support/marked_text.hpp"
#include "text_editor/state.hpp"

namespace text_editor::rows {

using korin_test::marked;
using korin_test::t;
using vistral_entrada::Key;
using vistral_entrada::KeyState;
using vistral_entrada::Modifiers;
using vistral_entrada::NamedKey;

inline Pos pos_of(std::string_view s) {
  const std::size_t colon = s.find(':');
  return {.line = std::stoull(std::string(s.substr(0, colon))),
          .col = std::stoull(std::string(s.substr(colon + 1)))};
}

inline Cursor cursor_of(std::string_view s) {
  const std::size_t arrow = s.find("→");
  if (arrow == std::string_view::npos) {
    const Pos p = pos_of(s);
    return {.head = p, .goal_col = p.col};
  }
  const Pos head = pos_of(s.substr(arrow + std::string_view("→").size()));
  return {.anchor = pos_of(s.substr(0, arrow)), .head = head, .goal_col = head.col};
}

inline std::string show(const Pos& p) {
  return fmt::format("{}:{}", p.line, p.col);
}

inline std::string show(const Cursor& c) {
  return c.anchor ? show(*c.anchor) + "→" + show(c.head) : show(c.head);
}

inline std::string show_cursors(const EditorState& s) {
  std::string out;
  for (const Cursor& c : s.all_cursors())
    out += (out.empty() ? "" : " ") + show(c);
  return out;
}

// A state holding the marked text with the cursors given, `revision` 0 and no history.
inline EditorState state_of(std::string_view text, std::string_view cursors,
                            EditorOptions options = {}) {
  EditorState s = EditorState::with_options(std::move(options));
  s.buffer = Buffer::from_str(t(text));
  std::istringstream words{std::string(cursors)};
  bool first = true;
  for (std::string w; words >> w; first = false) {
    if (first) {
      s.cursor = cursor_of(w);
    } else {
      s.extra_cursors.push_back(cursor_of(w));
    }
  }
  return s;
}

inline const EditorOptions kPlain{};
inline const EditorOptions kSingleLine{.single_line = true};

// Lines "l0" to "l{n-1}", joined by line feeds, marked.
inline std::string numbered_lines(int n) {
  std::string out;
  for (int i = 0; i < n; ++i)
    out += fmt::format("{}l{}", i == 0 ? "" : "⏎", i);
  return out;
}

// Key events.
constexpr Modifiers kNone{};
constexpr Modifiers kShift{.shift = true};
constexpr Modifiers kAlt{.alt = true};
constexpr Modifiers kCtrl{.ctrl = true};
constexpr Modifiers kMeta{.meta = true};

inline Modifiers plus(Modifiers a, Modifiers b) {
  return {.shift = a.shift || b.shift,
          .ctrl = a.ctrl || b.ctrl,
          .alt = a.alt || b.alt,
          .meta = a.meta || b.meta};
}

inline KeyEvent named(NamedKey k, Modifiers m = {}, std::optional<std::string> text = {}) {
  return {.key = Key::named(k), .text = std::move(text), .modifiers = m};
}

// A character key typing its own text (none with Command, as the runtime gives it).
inline KeyEvent chr(std::string c, Modifiers m = {}) {
  const bool command = m.ctrl || m.meta;
  return {
      .key = Key::character(c), .text = command ? std::nullopt : std::optional(c), .modifiers = m};
}

inline KeyEvent released(KeyEvent e) {
  e.state = KeyState::Released;
  return e;
}

inline std::string_view name_of(KeyOutcome o) {
  switch (o) {
    case KeyOutcome::Changed:
      return "Changed";
    case KeyOutcome::Handled:
      return "Handled";
    case KeyOutcome::NotHandled:
      return "NotHandled";
  }
  return "?";
}

}  // namespace text_editor::rows

namespace text_editor {
inline void PrintTo(KeyOutcome o, std::ostream* os) {
  *os << rows::name_of(o);
}
}  // namespace text_editor
