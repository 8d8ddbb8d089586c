/*
 * Keeps the text in a rope and passes most reads and edits straight to it. Offsets count
 * characters, and the char_to_byte and line_to_byte calls are the bridge to bytes. What it adds is
 * line lengths without their line feed or CRLF, read for one line or for all in one walk, and a
 * visit of every line's text that copies a line only when it is split across rope chunks.
 */
#include "text_editor_core/nucleo.hpp"

#include <fmt/format.h>

#include <algorithm>
#include <cstdlib>

#include "plat/sys/diag.hpp"

namespace text_editor_core {

namespace {

// The rope checks its own bounds; this one is the line length's, which reads one line further.
void need_line(std::uint64_t line, std::uint64_t len_lines) {
  if (line < len_lines) return;
  plat::sys::write_line(plat::sys::Stream::Err,
                        fmt::format("text_editor_core: la línea {} está fuera del texto (0..={})",
                                    line, len_lines - 1));
  std::abort();
}

// Characters of a line's break that its length leaves out.
std::uint64_t left_out(plat::rope::Break end) {
  switch (end) {
    case plat::rope::Break::LineFeed:
      return 1;
    case plat::rope::Break::CrLf:
      return 2;
    default:
      return 0;
  }
}

}  // namespace

Nucleo Nucleo::from_str(std::string_view text) {
  Nucleo n;
  n.rope_ = plat::rope::Rope::from_str(text);
  return n;
}

std::string Nucleo::text() const {
  return rope_.text();
}

std::string Nucleo::slice(std::uint64_t start, std::uint64_t end) const {
  return rope_.slice(start, end);
}

void Nucleo::insert(std::uint64_t offset, std::string_view text) {
  rope_.insert(offset, text);
}

void Nucleo::remove(std::uint64_t start, std::uint64_t end) {
  rope_.remove(start, end);
}

char32_t Nucleo::char_at(std::uint64_t offset) const {
  return rope_.char_at(offset);
}

std::uint64_t Nucleo::char_to_byte(std::uint64_t offset) const {
  return rope_.char_to_byte(offset);
}

std::uint64_t Nucleo::char_to_line(std::uint64_t offset) const {
  return rope_.char_to_line(offset);
}

std::uint64_t Nucleo::line_to_char(std::uint64_t line) const {
  return rope_.line_to_char(line);
}

std::uint64_t Nucleo::line_to_byte(std::uint64_t line) const {
  return rope_.line_to_byte(line);
}

std::uint64_t Nucleo::line_len_chars(std::uint64_t line) const {
  need_line(line, rope_.len_lines());
  const std::uint64_t start = rope_.line_to_char(line);
  // For the last line, line + 1 equals len_lines(), one more than need_line accepts for the line
  // itself.
  const std::uint64_t end = rope_.line_to_char(line + 1);
  // An empty line has no last character to look at; in an empty document end - 1 would wrap
  // around.
  if (end == start || rope_.char_at(end - 1) != U'\n') return end - start;
  // Two characters must exist before end - 2 is read. For "ab\r\n" the span is 4 and the result 2;
  // a lone carriage return stays counted.
  return end - start - (end - start >= 2 && rope_.char_at(end - 2) == U'\r' ? 2 : 1);
}

std::string Nucleo::line_string(std::uint64_t line) const {
  return rope_.line(line);
}

std::vector<std::uint64_t> Nucleo::line_lens() const {
  std::vector<std::uint64_t> lens;
  lens.reserve(rope_.len_lines());
  plat::rope::Lines walk = rope_.lines();
  for (plat::rope::Line line; walk.next(line);)
    lens.push_back(line.chars - left_out(line.end));
  return lens;
}

void Nucleo::for_each_line(
    const std::function<void(std::uint64_t line, std::string_view text)>& visit) const {
  plat::rope::Lines lines = rope_.lines();
  const plat::rope::Chunks chunks = rope_.chunks();
  auto chunk = chunks.begin();
  std::string_view rest;  // what is left of the current chunk
  std::string gathered;
  plat::rope::Line line;
  for (std::uint64_t i = 0; lines.next(line); ++i) {
    std::uint64_t need = line.bytes;
    // Fetching the next chunk here lets a line that starts on a chunk boundary be passed without
    // copying.
    if (rest.empty() && need > 0 && chunk != chunks.end()) {
      rest = *chunk;
      ++chunk;
    }
    if (rest.size() >= need) {
      visit(i, rest.substr(0, need));
      rest.remove_prefix(need);
      continue;
    }
    // The line crosses chunks. With "ab" left, "cd\nef" next and 5 bytes needed, it takes 2, then
    // 3, and leaves "ef". The visitor's view is overwritten by the next such line, so it must copy
    // what it keeps.
    gathered.clear();
    while (need > 0) {
      if (rest.empty()) {
        if (chunk == chunks.end()) break;
        rest = *chunk;
        ++chunk;
        continue;
      }
      const std::size_t take = std::min<std::uint64_t>(need, rest.size());
      gathered.append(rest.substr(0, take));
      rest.remove_prefix(take);
      need -= take;
    }
    visit(i, gathered);
  }
}

}  // namespace text_editor_core
