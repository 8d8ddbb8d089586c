/*
 * Edits a buffer through a cursor and returns each change as a delta: the offset, the text removed
 * and inserted, and the cursor before and after, which is enough to replay it in either direction.
 * Edits at the caret or over a selection splice a range, while edits of whole lines gather them
 * into a Block, build the new text beside it and replace it in one go. Positions are read before
 * the buffer changes, and columns are limited to line lengths after it. An empty optional means
 * that neither buffer nor cursor was touched.
 */
#include "text_editor_core/ops.hpp"

#include <algorithm>

#include "plat/unicode.hpp"
#include "plat/unicode/text.hpp"
#include "text_editor_core/scan.hpp"

namespace text_editor_core {

// The buffer must be as it was just before the edit, since the offset has no meaning in any other
// state. The length to remove comes from counting the characters of the stored text: "é" is two
// bytes but one character.
void EditDelta::apply(Buffer& b, Cursor& cursor) const {
  b.remove(offset, offset + scan::char_count(removed));
  if (!inserted.empty()) b.insert(std::min(offset, b.len_chars()), inserted);
  cursor = cursor_after;
}

// Mirror of apply with the two texts exchanged. The buffer must be as the edit left it, so a
// series of deltas has to be undone newest first.
void EditDelta::undo(Buffer& b, Cursor& cursor) const {
  b.remove(offset, offset + scan::char_count(inserted));
  if (!removed.empty()) b.insert(std::min(offset, b.len_chars()), removed);
  cursor = cursor_before;
}

namespace ops {

namespace {

// Replaces start..end (offsets within the document) by the text.
void replace_range(Buffer& b, std::uint64_t start, std::uint64_t end, std::string_view text) {
  if (start < end) b.remove(start, end);
  if (!text.empty()) b.insert(start, text);
}

// The same, returning what was there.
std::string splice(Buffer& b, std::uint64_t start, std::uint64_t end, std::string_view text) {
  // The old text has to be copied out before the replacement, as the delta's way back depends on
  // it.
  std::string removed = b.slice(start, end);
  replace_range(b, start, end, text);
  return removed;
}

void place(Cursor& c, Pos p) {
  c.anchor.reset();
  c.head = p;
  // A goal column left from an earlier position must not outlive the move.
  c.goal_col = p.col;
}

// A removal of start..end with the caret at `caret` afterwards.
EditDelta remove_range(Buffer& b, Cursor& c, std::uint64_t start, std::uint64_t end,
                       std::uint64_t caret) {
  // place overwrites the cursor, so the delta's starting state is saved first.
  const Cursor before = c;
  std::string removed = splice(b, start, end, {});
  place(c, scan::settle(b, caret));
  return {
      .cursor_before = before, .cursor_after = c, .removed = std::move(removed), .offset = start};
}

// Whole lines first..last: from the start of the first to the start of the line after the last,
// or to the document's end.
struct Block {
  // Character offsets, with end exclusive; they hold until the buffer is next changed.
  std::uint64_t start = 0;
  std::uint64_t end = 0;
  std::uint64_t lines = 0;
  std::string text;
};

// Calls f with each line of the block, its break included.
template <class F>
void for_each_line(const Block& block, F f) {
  std::string_view rest = block.text;
  // Counting lines instead of stopping at empty text lets the document's empty last line be
  // visited too: "a\n" can be a block of two lines, the second empty.
  for (std::uint64_t i = 0; i < block.lines; ++i)
    f(Nucleo::take_line(rest));
}

Block block_of(const Buffer& b, std::uint64_t first, std::uint64_t last) {
  const Nucleo& n = b.nucleo();
  // Needs first <= last and last to be an existing line. When last is the document's last line,
  // last + 1 gives the document's end.
  Block block{
      .start = n.line_to_char(first), .end = n.line_to_char(last + 1), .lines = last - first + 1};
  block.text = n.slice(block.start, block.end);
  return block;
}

// Puts the block's new text in place with one edit of the rope.
void rewrite(Buffer& b, const Block& block, std::string_view text) {
  replace_range(b, block.start, block.end, text);
}

// The delta takes the block's old text over.
EditDelta block_delta(Block& block, std::string text, const Cursor& before, const Cursor& after) {
  // Moving the old text out leaves the block without it, so this must come after the last use of
  // block.text.
  return {.cursor_before = before,
          .cursor_after = after,
          .removed = std::move(block.text),
          .inserted = std::move(text),
          .offset = block.start};
}

// The result is in bytes, so it can cut the line directly; a result equal to the line's size means
// that it holds nothing but white space.
std::size_t leading_white_space(std::string_view s) {
  std::size_t i = 0;
  while (const auto c = plat::unicode::first_scalar(s.substr(i))) {
    if (!plat::unicode::is_white_space(c->value)) break;
    i += c->length;
  }
  return i;
}

// The bytes of the break that ends a line's text (the line is not the last one).
std::size_t break_bytes(std::string_view line) {
  if (line.ends_with("\r\n")) return 2;
  // Steps back over UTF-8 continuation bytes to the start of the last character. A line feed gives
  // 1, and U+2028, encoded as E2 80 A8, gives 3.
  std::size_t n = 1;
  while ((static_cast<unsigned char>(line[line.size() - n]) & 0xC0) == 0x80)
    ++n;
  return n;
}

// `upper` is the first of the two lines to exchange, and `caret_line` is where the caret's line
// ends up: the same index when moving up, the next one when moving down.
std::optional<EditDelta> swap_with_next(Buffer& b, Cursor& c, std::uint64_t upper,
                                        std::uint64_t caret_line) {
  std::optional<LineSwap> s = swap_lines_text(b, upper);
  if (!s) return std::nullopt;
  const Pos h = scan::clamp(b, c.head);
  const Cursor before = c;
  replace_range(b, s->start, s->start + scan::char_count(s->removed), s->inserted);
  // The column is limited by the line now at caret_line, so this has to follow the replacement.
  place(c, {.line = caret_line, .col = std::min(h.col, b.line_len_chars(caret_line))});
  return EditDelta{.cursor_before = before,
                   .cursor_after = c,
                   .removed = std::move(s->removed),
                   .inserted = std::move(s->inserted),
                   .offset = s->start};
}

}  // namespace

EditDelta replace_selection(Buffer& b, Cursor& c, std::string_view text) {
  // The same converted string is inserted, counted and stored in the delta. Using the raw argument
  // for any of these could make undo remove a different number of characters than went in.
  const std::string well_formed = plat::unicode::utf8_lossy(text);
  const Cursor before = c;
  const auto [start, end] = c.selection_range(b);
  std::string removed = splice(b, start, end, well_formed);
  // The caret goes after the new text: 2 characters put in at offset 4 leave it at 6. If the text
  // ended in a carriage return and a line feed follows, settle takes it past the pair.
  place(c, scan::settle(b, std::min(start + scan::char_count(well_formed), b.len_chars())));
  return {.cursor_before = before,
          .cursor_after = c,
          .removed = std::move(removed),
          .inserted = well_formed,
          .offset = start};
}

std::optional<EditDelta> delete_backward(Buffer& b, Cursor& c) {
  if (c.has_selection()) return replace_selection(b, c, {});
  const std::uint64_t p = scan::offset_of(b, c.head);
  if (p == 0) return std::nullopt;
  // A CRLF goes as one unit. In "a\r\nb" with the caret at 3, offset 2 lies inside the pair, so
  // 1..3 is removed; otherwise one character is.
  const std::uint64_t q = p >= 2 && scan::inside_pair(b, p - 1) ? p - 2 : p - 1;
  return remove_range(b, c, q, p, q);
}

std::optional<EditDelta> delete_forward(Buffer& b, Cursor& c) {
  if (c.has_selection()) return replace_selection(b, c, {});
  const std::uint64_t p = scan::offset_of(b, c.head);
  if (p >= b.len_chars()) return std::nullopt;
  // The same rule forwards: in "a\r\nb" from offset 1, offset 2 is inside the pair and the removal
  // runs to 3.
  const std::uint64_t q = scan::inside_pair(b, p + 1) ? p + 2 : p + 1;
  const Cursor before = c;
  // Uses splice and not remove_range, which would reset the goal column even though the caret does
  // not move.
  std::string removed = splice(b, p, q, {});
  // The cursor stays, unless the removal joined a lone carriage return before it to a line feed
  // after it: then it goes past the new pair.
  if (scan::inside_pair(b, p)) place(c, scan::settle(b, p));
  return EditDelta{
      .cursor_before = before, .cursor_after = c, .removed = std::move(removed), .offset = p};
}

std::optional<EditDelta> delete_word_backward(Buffer& b, Cursor& c) {
  if (c.has_selection()) return replace_selection(b, c, {});
  const std::uint64_t p = scan::offset_of(b, c.head);
  // The word's limit is found by moving a copy, so the real cursor is still unchanged if there
  // turns out to be nothing to remove.
  Cursor probe = c;
  probe.move_word_left(b, false);
  const std::uint64_t q = scan::offset_of(b, probe.head);
  if (q == p) return std::nullopt;
  return remove_range(b, c, q, p, q);
}

std::optional<EditDelta> delete_word_forward(Buffer& b, Cursor& c) {
  if (c.has_selection()) return replace_selection(b, c, {});
  const std::uint64_t p = scan::offset_of(b, c.head);
  Cursor probe = c;
  probe.move_word_right(b, false);
  const std::uint64_t q = scan::offset_of(b, probe.head);
  if (q == p) return std::nullopt;
  // The text goes from after the caret, so the caret's offset stays p, where the backward version
  // ends at q.
  return remove_range(b, c, p, q, p);
}

EditDelta insert_newline_auto_indent(Buffer& b, Cursor& c) {
  std::string text = "\n";
  // The head is not clamped here; on a line past the end no indentation is copied.
  if (c.head.line < b.len_lines()) {
    Nucleo::Chars it = b.nucleo().chars_at(b.nucleo().line_to_char(c.head.line));
    // Copies the line's leading spaces and tabs exactly, stopping at the first other character or
    // at the end of the text.
    for (auto ch = it.next(); ch == U' ' || ch == U'\t'; ch = it.next())
      text += static_cast<char>(*ch);
  }
  return replace_selection(b, c, text);
}

std::string indent_str(bool soft_tabs, std::uint64_t tab_width) {
  return soft_tabs ? std::string(static_cast<std::size_t>(tab_width), ' ') : std::string("\t");
}

EditDelta indent_or_insert_tab(Buffer& b, Cursor& c, bool soft_tabs, std::uint64_t tab_width) {
  const std::string unit = indent_str(soft_tabs, tab_width);
  const Pos h = scan::clamp(b, c.head);
  // Only a selection that spans lines indents them. Within one line, or without a selection, the
  // unit replaces the selection or goes in at the caret.
  if (!c.anchor || scan::clamp(b, *c.anchor).line == h.line) return replace_selection(b, c, unit);
  const Pos a = scan::clamp(b, *c.anchor);
  Block block = block_of(b, std::min(a.line, h.line), std::max(a.line, h.line));
  std::string text;
  text.reserve(block.text.size() + block.lines * unit.size());
  for_each_line(block, [&](std::string_view line) { text.append(unit).append(line); });
  rewrite(b, block, text);
  const Cursor before = c;
  // The unit is all ASCII, so its byte size is also its width in columns. With a unit of 4 spaces,
  // column 2 becomes 6, and the selection keeps covering the same text.
  c.anchor = Pos{.line = a.line, .col = a.col + unit.size()};
  c.head = {.line = h.line, .col = h.col + unit.size()};
  c.goal_col = c.head.col;
  return block_delta(block, std::move(text), before, c);
}

std::optional<EditDelta> dedent(Buffer& b, Cursor& c, bool soft_tabs, std::uint64_t tab_width) {
  const Pos h = scan::clamp(b, c.head);
  // Without a selection both ends are the caret, which makes a block of one line.
  const Pos a = c.anchor ? scan::clamp(b, *c.anchor) : h;
  const std::uint64_t first = std::min(a.line, h.line);
  const std::uint64_t last = std::max(a.line, h.line);
  Block block = block_of(b, first, last);
  std::string text;
  text.reserve(block.text.size());
  std::uint64_t total = 0;
  for_each_line(block, [&](std::string_view line) {
    std::size_t cut = 0;
    if (soft_tabs) {
      // Takes at most tab_width spaces and fewer where the line has fewer, so a line indented by 2
      // loses 2 with a width of 4.
      while (cut < tab_width && cut < line.size() && line[cut] == ' ')
        ++cut;
    } else if (line.starts_with('\t')) {
      cut = 1;
    }
    total += cut;
    text.append(line.substr(cut));
  });
  // Nothing has been written yet, so leaving here costs no edit and no delta.
  if (total == 0) return std::nullopt;

  const Cursor before = c;
  rewrite(b, block, text);
  // Uneven indentation moves the columns by the average amount removed per line.
  const std::uint64_t shift = total / (last - first + 1);
  // Stops at column 0 instead of wrapping, and reads line lengths from the buffer, so it must be
  // called after rewrite.
  const auto back = [&](Pos p) {
    return Pos{.line = p.line,
               .col = std::min(p.col > shift ? p.col - shift : 0, b.line_len_chars(p.line))};
  };
  c.head = back(h);
  c.goal_col = c.head.col;
  if (c.anchor) c.anchor = back(a);
  return block_delta(block, std::move(text), before, c);
}

std::optional<EditDelta> toggle_line_comment(Buffer& b, Cursor& c, std::string_view prefix_in) {
  if (prefix_in.empty()) return std::nullopt;
  const std::string prefix = plat::unicode::utf8_lossy(prefix_in);
  const auto [start, end] = c.selection_range(b);
  const std::uint64_t first = b.char_to_line(start);
  const std::uint64_t last = start < end ? b.char_to_line(end - 1) : first;
  Block block = block_of(b, first, last);

  // Commented when every line that is not blank starts with the prefix after its indentation.
  bool commented = true;
  for_each_line(block, [&](std::string_view line) {
    const std::size_t w = leading_white_space(line);
    if (w < line.size() && !line.substr(w).starts_with(prefix)) commented = false;
  });
  std::string text;
  text.reserve(block.text.size() + block.lines * (prefix.size() + 1));
  for_each_line(block, [&](std::string_view line) {
    const std::size_t w = leading_white_space(line);
    if (w == line.size()) {
      text.append(line);
    } else if (commented) {
      std::string_view rest = line.substr(w + prefix.size());
      // Drops the one space that commenting adds, so "  x" becomes "  // x" and then "  x" again;
      // further spaces are the line's own.
      if (rest.starts_with(' ')) rest.remove_prefix(1);
      text.append(line.substr(0, w)).append(rest);
    } else {
      text.append(line.substr(0, w)).append(prefix).append(" ").append(line.substr(w));
    }
  });
  // Blank lines are copied as they are, so a block of nothing but blank lines ends here.
  if (text == block.text) return std::nullopt;

  const Pos h = scan::clamp(b, c.head);
  const Cursor before = c;
  rewrite(b, block, text);
  const std::uint64_t line = std::min(h.line, b.len_lines() - 1);
  // The caret keeps its column, cut to the new line length, and any selection is dropped.
  place(c, {.line = line, .col = std::min(h.col, b.line_len_chars(line))});
  return block_delta(block, std::move(text), before, c);
}

std::optional<EditDelta> move_line_up(Buffer& b, Cursor& c) {
  const std::uint64_t line = scan::clamp(b, c.head).line;
  if (line == 0) return std::nullopt;
  return swap_with_next(b, c, line - 1, line - 1);
}

std::optional<EditDelta> move_line_down(Buffer& b, Cursor& c) {
  const std::uint64_t line = scan::clamp(b, c.head).line;
  // On the last line there is nothing below to swap with, and swap_lines_text returns empty.
  return swap_with_next(b, c, line, line + 1);
}

EditDelta duplicate_line(Buffer& b, Cursor& c) {
  const Pos h = scan::clamp(b, c.head);
  const Nucleo& n = b.nucleo();
  const std::string line = n.line_string(h.line);
  // Any line but the last is copied with its own break, whichever it is. The last has none, so
  // its copy brings a line feed before it; after an empty last line's lone carriage return that
  // line feed would only join it into a pair, so the copy brings a carriage return instead.
  const std::uint64_t at = n.line_to_char(h.line) + scan::char_count(line);
  std::string copy;
  if (h.line + 1 == n.len_lines()) {
    const bool after_lone_cr = line.empty() && at > 0 && n.char_at(at - 1) == U'\r';
    copy = after_lone_cr ? '\r' : '\n';
  }
  copy += line;
  const Cursor before = c;
  b.insert(at, copy);
  // The caret moves into the copy at its old column. For a last line "ab" the inserted text is
  // "\nab", which puts the copy on line h.line + 1 there too.
  place(c, {.line = h.line + 1, .col = std::min(h.col, b.line_len_chars(h.line + 1))});
  return {.cursor_before = before, .cursor_after = c, .inserted = std::move(copy), .offset = at};
}

std::optional<LineSwap> swap_lines_text(const Buffer& b, std::uint64_t i) {
  const Nucleo& n = b.nucleo();
  // The last line has no successor, so the highest index accepted is len_lines() - 2.
  if (i >= n.len_lines() - 1) return std::nullopt;
  const std::string upper = n.line_string(i);
  const std::string lower = n.line_string(i + 1);
  LineSwap s{.removed = upper + lower, .start = n.line_to_char(i)};
  if (i + 2 < n.len_lines()) {
    s.inserted = lower + upper;
  } else {
    // The lower line is the last and has no break: the upper one's break goes between them.
    const std::size_t brk = break_bytes(upper);
    s.inserted = lower;
    // The pieces are only reordered, so both texts have equal length: "a\r\n" and "b" become
    // "b\r\na", and the document still ends without a break.
    s.inserted.append(upper, upper.size() - brk, brk).append(upper, 0, upper.size() - brk);
  }
  return s;
}

}  // namespace ops
}  // namespace text_editor_core
