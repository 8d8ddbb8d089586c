// Seeded random editing of an editor state as a person does it: moving the caret, typing letters
// inside words (which keeps valid code valid for long stretches), typing and committing bits of the
// language's syntax and line breaks of every kind, deleting, selecting, adding and dropping extra
// cursors, undoing and redoing. Every event goes through the state's own key and input-method
// handling, so the parser edits are the ones the editor records.
#pragma once

#include <cstdint>
#include <random>
#include <span>
#include <string>
#include <string_view>

#include "editor_rows.hpp"
#include "plat/unicode/text.hpp"

namespace text_editor::typist {

inline constexpr std::string_view kRustPieces[] = {
    "fn ", "(",  ")", "{",  "}",         "\"", "'",   "/*",  "*/",   "//",  "\f", "\u2028",  ";",
    "é",   "::", "x", "'a", "#[test]\n", "=>", "1.5", "\\n", "r#\"", "\"#", "\v", "let mut "};
inline constexpr std::string_view kPythonPieces[] = {
    "def ", ":",  "\n    ", "'''", "\"",         "'",       "#",        "f'{", "}",
    "\\",   "\f", "(",      ")",   "é",          "@d",      "lambda: ", "1e3", "not ",
    "[",    "]",  "\u2028", "\t",  "class C:\n", "return ", "\u0085"};

class Typist {
 public:
  Typist(std::uint64_t seed, std::span<const std::string_view> pieces)
      : rng_(seed), pieces_(pieces) {}

  // One event on `s`; true when it changed the text.
  bool step(EditorState& s) {
    using rows::chr;
    using rows::named;
    using rows::NamedKey;
    const std::uint64_t roll = pick(19);
    KeyOutcome outcome = KeyOutcome::NotHandled;
    if (roll <= 5) {
      if (pick(3) == 0) place_in_word(s);
      outcome = s.apply_key(chr(std::string(1, "abkxyz_0"[pick(7)])));
    } else if (roll == 6) {
      place_caret(s);
    } else if (roll == 7) {
      outcome = s.apply_key(named(pick(1) == 0 ? NamedKey::Backspace : NamedKey::Delete));
    } else if (roll == 8 || roll == 9) {
      outcome = s.apply_ime_event(
          {ImeEvent::Commit{.text = std::string(pieces_[pick(pieces_.size() - 1)])}});
    } else if (roll == 10) {
      outcome = s.apply_key(named(NamedKey::Enter));
    } else if (roll == 11) {
      outcome = s.apply_key(chr("(", {}));  // brings its partner at a single caret
    } else if (roll == 12 || roll == 13) {
      outcome = s.apply_key(chr("z", rows::kCtrl));
    } else if (roll == 14) {
      outcome = s.apply_key(chr("z", rows::plus(rows::kCtrl, rows::kShift)));
    } else if (roll == 15) {
      const std::uint64_t line = pick(s.line_count() - 1);
      s.add_cursor_at(line, pick(s.buffer.line_len_chars(line)));
    } else if (roll == 16) {
      s.apply_key(named(NamedKey::Escape));  // drops the extra cursors
    } else if (roll == 17) {
      outcome = s.apply_key(named(NamedKey::ArrowRight, rows::kShift));
    } else {
      outcome = s.apply_key(named(NamedKey::Tab));
    }
    return outcome == KeyOutcome::Changed;
  }

 private:
  std::uint64_t pick(std::uint64_t hi) {
    return std::uniform_int_distribution<std::uint64_t>(0, hi)(rng_);
  }
  void place_caret(EditorState& s) {
    const std::uint64_t line = pick(s.line_count() - 1);
    s.set_caret_at(line, pick(s.buffer.line_len_chars(line)));
  }

  // A caret right after a letter, digit or underscore, where one is found soon.
  void place_in_word(EditorState& s) {
    for (int attempt = 0; attempt < 20; ++attempt) {
      const std::uint64_t line = pick(s.line_count() - 1);
      const std::u32string chars = plat::unicode::to_utf32(*s.linea_o_nada(line));
      if (chars.size() < 2) continue;
      const std::uint64_t col = 1 + pick(chars.size() - 2);
      const char32_t c = chars[col - 1];
      if ((c >= U'a' && c <= U'z') || (c >= U'A' && c <= U'Z') || (c >= U'0' && c <= U'9') ||
          c == U'_') {
        s.set_caret_at(line, col);
        return;
      }
    }
  }

  std::mt19937_64 rng_;
  std::span<const std::string_view> pieces_;
};

}  // namespace text_editor::typist
