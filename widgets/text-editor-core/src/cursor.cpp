/*
 * Moves and extends the editor's caret and builds word and paragraph selections. The movement
 * methods call begin first, which drops or plants the anchor, then fit the old head to the buffer
 * where they start from it, and write the new one. Horizontal moves go through place, which also
 * renews the remembered column; vertical ones leave that column alone. Word moves walk a character
 * reader and turn its final offset back into a position.
 */
#include "text_editor_core/cursor.hpp"

#include <algorithm>

#include "plat/unicode/text.hpp"
#include "text_editor_core/scan.hpp"

namespace text_editor_core {

namespace {

using Chars = Nucleo::Chars;

enum class CharClass { Word, Space, LineFeed, Other };

CharClass class_of(char32_t c) {
  // Tested first because a line feed is also white space; classed as Space, it would let a
  // selected run of blanks cross lines.
  if (c == U'\n') return CharClass::LineFeed;
  if (is_word_char(c)) return CharClass::Word;
  if (plat::unicode::is_white_space(c)) return CharClass::Space;
  return CharClass::Other;
}

// Whether `c`, just read by `after`, is the carriage return of a pair (`after` stands past it).
bool starts_pair(char32_t c, Chars after) {
  return c == U'\r' && after.next() == U'\n';
}

// Moves the reader forward while the next character passes `keep`, never into a pair.
template <class Keep>
void run_forward(Chars& it, Keep keep) {
  for (;;) {
    // Reads ahead on a copy and keeps it once the character is accepted, so the reader stops
    // before the first refused one.
    Chars probe = it;
    const auto c = probe.next();
    if (!c || !keep(*c) || starts_pair(*c, probe)) return;
    it = probe;
  }
}

// Moves the reader back while the previous character passes `keep`. Going back, a pair is met at
// its line feed, which no run takes.
template <class Keep>
void run_back(Chars& it, Keep keep) {
  for (;;) {
    Chars probe = it;
    const auto c = probe.prev();
    if (!c || !keep(*c)) return;
    it = probe;
  }
}

// Must run before head changes: a new anchor takes the old head. An anchor already set is kept
// when extending, so repeated moves grow one selection from a fixed end.
void begin(Cursor& c, bool extend) {
  if (!extend) {
    c.anchor.reset();
  } else if (!c.anchor) {
    c.anchor = c.head;
  }
}

void place(Cursor& c, Pos p) {
  c.head = p;
  c.goal_col = p.col;
}

// A vertical move: the line at the remembered column; goal_col stays.
void to_line(Cursor& c, const Buffer& b, std::uint64_t line) {
  // With goal_col 10, a line of 4 characters gives column 4 and a following line of 20 gives 10
  // again.
  c.head = {.line = line, .col = std::min(c.goal_col, b.line_len_chars(line))};
}

bool is_blank(const Buffer& b, std::uint64_t line) {
  if (line >= b.len_lines()) return true;
  const Nucleo& n = b.nucleo();
  Chars it = n.chars_at(n.line_to_char(line));
  for (const std::uint64_t end = n.line_to_char(line + 1); it.offset() < end;) {
    if (!plat::unicode::is_white_space(*it.next())) return false;
  }
  return true;
}

}  // namespace

void Cursor::move_left(const Buffer& b, bool extend) {
  begin(*this, extend);
  Pos h = scan::clamp(b, head);
  if (h.col > 0) {
    --h.col;
  } else if (h.line > 0) {
    h = {.line = h.line - 1, .col = b.line_len_chars(h.line - 1)};
  }
  place(*this, h);
}

void Cursor::move_right(const Buffer& b, bool extend) {
  begin(*this, extend);
  Pos h = scan::clamp(b, head);
  if (h.col < b.line_len_chars(h.line)) {
    ++h.col;
  } else if (h.line + 1 < b.len_lines()) {
    h = {.line = h.line + 1, .col = 0};
  }
  place(*this, h);
}

void Cursor::move_up(const Buffer& b, bool extend) {
  begin(*this, extend);
  const Pos h = scan::clamp(b, head);
  if (h.line == 0) {
    // Writes head directly, so goal_col survives: with a goal of 5, moving up from the first line
    // goes to column 0, and moving down then returns to column 5 if the next line is that long.
    head = {.line = 0, .col = 0};
  } else {
    to_line(*this, b, h.line - 1);
  }
}

void Cursor::move_down(const Buffer& b, bool extend) {
  begin(*this, extend);
  const Pos h = scan::clamp(b, head);
  if (h.line + 1 == b.len_lines()) {
    head = {.line = h.line, .col = b.line_len_chars(h.line)};
  } else {
    to_line(*this, b, h.line + 1);
  }
}

void Cursor::move_page_up(const Buffer& b, std::uint64_t rows, bool extend) {
  begin(*this, extend);
  const Pos h = scan::clamp(b, head);
  to_line(*this, b, rows >= h.line ? 0 : h.line - rows);
}

void Cursor::move_page_down(const Buffer& b, std::uint64_t rows, bool extend) {
  begin(*this, extend);
  const Pos h = scan::clamp(b, head);
  const std::uint64_t last = b.len_lines() - 1;
  // Compares with the lines left rather than adding first, since h.line + rows could overflow for
  // a huge rows.
  to_line(*this, b, rows >= last - h.line ? last : h.line + rows);
}

void Cursor::move_home(const Buffer& b, bool extend) {
  begin(*this, extend);
  const Pos h = scan::clamp(b, head);
  const std::uint64_t len = b.line_len_chars(h.line);
  // Leading white space other than line feeds, within the line's length.
  Chars it = b.nucleo().chars_at(b.nucleo().line_to_char(h.line));
  std::uint64_t first = 0;
  while (first < len) {
    const char32_t c = *it.next();
    if (c == U'\n' || !plat::unicode::is_white_space(c)) break;
    ++first;
  }
  // Toggles: with four leading blanks, column 6 goes to 4, 4 goes to 0 and 0 goes to 4.
  place(*this, {.line = h.line, .col = h.col == first ? 0 : first});
}

void Cursor::move_end(const Buffer& b, bool extend) {
  begin(*this, extend);
  const Pos h = scan::clamp(b, head);
  place(*this, {.line = h.line, .col = b.line_len_chars(h.line)});
}

void Cursor::move_doc_start(const Buffer&, bool extend) {
  begin(*this, extend);
  place(*this, {.line = 0, .col = 0});
}

void Cursor::move_doc_end(const Buffer& b, bool extend) {
  begin(*this, extend);
  const std::uint64_t last = b.len_lines() - 1;
  place(*this, {.line = last, .col = b.line_len_chars(last)});
}

// Skips non-word characters and then the word: in "foo  bar" offset 5 goes to 0. Both runs refuse
// a line feed, so a caret just after one stays where it is.
void Cursor::move_word_left(const Buffer& b, bool extend) {
  begin(*this, extend);
  Chars it = b.nucleo().chars_at(scan::offset_of(b, head));
  run_back(it, [](char32_t c) { return c != U'\n' && !is_word_char(c); });
  run_back(it, is_word_char);
  place(*this, b.offset_to_pos(it.offset()));
}

void Cursor::move_word_right(const Buffer& b, bool extend) {
  begin(*this, extend);
  Chars it = b.nucleo().chars_at(scan::offset_of(b, head));
  // The order is the reverse of move_word_left: the rest of the word, then the gap, so in "foo
  // bar" offset 0 goes to 5.
  run_forward(it, is_word_char);
  run_forward(it, [](char32_t c) { return c != U'\n' && !is_word_char(c); });
  place(*this, b.offset_to_pos(it.offset()));
}

void Cursor::set_caret(const Buffer& b, std::uint64_t line, std::uint64_t col) {
  anchor.reset();
  place(*this, scan::clamp(b, {.line = line, .col = col}));
}

Cursor Cursor::select_word(const Buffer& b, std::uint64_t line, std::uint64_t col) {
  const Pos at = scan::clamp(b, {.line = line, .col = col});
  const Cursor caret{.head = at, .goal_col = at.col};
  const Chars it = b.nucleo().chars_at(scan::offset_of(b, at));
  Chars probe = it;
  const auto before = probe.prev();
  probe = it;
  const auto after = probe.next();

  CharClass kind;
  if (!after) {
    if (!before) return caret;  // the empty document
    kind = class_of(*before);
  } else {
    kind = class_of(*after);
    // A caret at the right edge of a word takes that word: in "foo bar" column 3 stands before the
    // space but selects "foo".
    if (kind != CharClass::Word && before && is_word_char(*before)) kind = CharClass::Word;
  }
  if (kind == CharClass::LineFeed) return caret;

  const auto same = [kind](char32_t c) { return class_of(c) == kind; };
  Chars start = it;
  run_back(start, same);
  Chars end = it;
  run_forward(end, same);
  const Pos head = b.offset_to_pos(end.offset());
  return {.anchor = b.offset_to_pos(start.offset()), .head = head, .goal_col = head.col};
}

Cursor Cursor::select_paragraph(const Buffer& b, std::uint64_t line) {
  std::uint64_t first = std::min(line, b.len_lines() - 1);
  std::uint64_t last = first;
  // A blank line is selected alone; otherwise the range grows both ways to the nearest blank
  // lines, which stay out of it.
  if (!is_blank(b, first)) {
    while (first > 0 && !is_blank(b, first - 1))
      --first;
    while (last + 1 < b.len_lines() && !is_blank(b, last + 1))
      ++last;
  }
  const Pos head{.line = last, .col = b.line_len_chars(last)};
  return {.anchor = Pos{.line = first, .col = 0}, .head = head, .goal_col = head.col};
}

std::pair<std::uint64_t, std::uint64_t> Cursor::selection_range(const Buffer& b) const {
  const std::uint64_t h = scan::offset_of(b, head);
  if (!anchor) return {h, h};
  const std::uint64_t a = scan::offset_of(b, *anchor);
  // The anchor may lie after the head when extending backwards, so the ends are sorted.
  return {std::min(a, h), std::max(a, h)};
}

}  // namespace text_editor_core
