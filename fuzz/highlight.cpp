// Any text in any language colours into the form the editor relies on: one entry per line, spans
// in order covering each line exactly, and the same per line of the editor's buffer
// (tests/support/span_lines.hpp). Rust and Python texts are then edited in an editor state, and
// each colouring the editor gives, parsed against its edited tree, must equal a fresh parse of the
// same text.
//
// Input: the first byte picks the language (its value modulo the number of languages), the rest
// is the text, bytes that are not UTF-8 included. For Rust and Python, the text ends at the last
// zero byte when there is one, and the bytes after it are edits, each
//   position (two bytes, little-endian, modulo the text's length + 1), a byte whose low five bits
//   are the removed byte count (cut at the text's end) and whose top three bits make the edit an
//   undo (6) or a redo (7), a byte whose low four bits are the inserted byte count n and whose
//   next bit adds an extra caret as far from the end as the position is from the start, then n
//   bytes to insert;
// a colouring follows every second edit and the last one. The editor holds the text with
// ill-formed bytes read as U+FFFD; an edit selects from the position to the removed bytes' end
// (both moved to the end of the character they fall in) and commits the inserted text, well-formed,
// through the input method, or deletes the selection when nothing is inserted.
#include "text_editor_core/highlight.hpp"

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>
#include <vector>

#include "plat/unicode/text.hpp"
#include "support/span_lines.hpp"
#include "text_editor/state.hpp"
#include "text_editor_core/scan.hpp"

using text_editor_core::highlight::Highlighter;
using text_editor_core::highlight::Language;
using text_editor_core::highlight::LineSpans;

namespace {

[[noreturn]] void fail(Language language, const std::string& what) {
  std::fprintf(stderr, "%.*s: %s\n", static_cast<int>(language.rotulo().size()),
               language.rotulo().data(), what.c_str());
  std::abort();
}

void check_form(Language language, std::string_view text, const LineSpans& lines) {
  std::string fault = korin_test::span_lines_fault(text, lines);
  if (!fault.empty()) fail(language, fault);
  fault = korin_test::buffer_span_lines_fault(
      text, text_editor_core::highlight::spans_by_buffer_line(text, lines));
  if (!fault.empty()) fail(language, "by buffer line, " + fault);
}

// An editor's text is always UTF-8: ill-formed bytes become U+FFFD.
std::string well_formed(std::string_view bytes) {
  return plat::unicode::to_utf8(plat::unicode::to_utf32(bytes));
}

// The character boundary at or after `at`, in well-formed text.
std::size_t boundary(std::string_view text, std::size_t at) {
  while (at < text.size() && (static_cast<unsigned char>(text[at]) & 0xC0) == 0x80)
    ++at;
  return at;
}

// The buffer position of a byte offset of the editor's text, which stands at a character
// boundary.
text_editor::Pos position_of(const text_editor::EditorState& s, std::string_view text,
                             std::size_t byte) {
  std::uint64_t chars = 0;
  for (std::size_t i = 0; i < byte; ++i)
    chars += (static_cast<unsigned char>(text[i]) & 0xC0) != 0x80 ? 1 : 0;
  return text_editor_core::scan::settle(s.buffer, chars);
}

// Replays the edits of `script` on an editor holding `text`, through its own key and input-method
// handling, colouring through the editor as it goes.
void replay_edits(Language language, std::string_view text, std::string_view script) {
  using vistral_entrada::Key;
  using vistral_entrada::KeyEvent;
  using vistral_entrada::Modifiers;
  using vistral_entrada::NamedKey;
  text_editor::EditorState s;
  s.set_text(text);
  s.highlighted_spans(language);
  unsigned edits = 0;
  while (script.size() >= 4) {
    const auto byte = [&](std::size_t i) { return static_cast<std::uint8_t>(script[i]); };
    const std::string now = s.text();
    const std::size_t start =
        boundary(now, (byte(0) | std::size_t{byte(1)} << 8) % (now.size() + 1));
    const std::size_t end = boundary(now, std::min(now.size(), start + byte(2) % 32));
    const std::size_t count = std::min<std::size_t>(byte(3) % 16, script.size() - 4);
    const std::string inserted = well_formed(script.substr(4, count));
    const unsigned action = byte(2) >> 5;
    const bool extra_caret = (byte(3) & 0x10) != 0;
    script.remove_prefix(4 + count);

    if (action >= 6) {
      s.apply_key(KeyEvent{.key = Key::character("z"),
                           .modifiers = Modifiers{.shift = action == 7, .ctrl = true}});
    } else {
      s.extra_cursors.clear();
      const text_editor::Pos from = position_of(s, now, start);
      const text_editor::Pos to = position_of(s, now, end);
      s.set_caret_at(from.line, from.col);
      s.extend_selection_to(to.line, to.col);
      if (extra_caret) {
        const text_editor::Pos mirror = position_of(s, now, boundary(now, now.size() - start));
        s.add_cursor_at(mirror.line, mirror.col);
      }
      if (!inserted.empty()) {
        s.apply_ime_event({vistral_entrada::ImeEvent::Commit{.text = inserted}});
      } else {
        s.apply_key(KeyEvent{.key = Key::named(NamedKey::Backspace)});
      }
    }
    if (++edits % 2 == 1 && script.size() >= 4) continue;
    const std::string edited = s.text();
    const LineSpans through_editor = s.highlighted_spans(language);
    const std::string fault = korin_test::buffer_span_lines_fault(edited, through_editor);
    if (!fault.empty()) fail(language, "through the editor, " + fault);
    if (through_editor != text_editor_core::highlight::spans_by_buffer_line(
                              edited, Highlighter{language}.highlight(edited)))
      fail(language,
           "the editor's colouring, parsed against its edited tree, differs from a "
           "fresh parse");
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size == 0 || size > (1u << 16)) return 0;
  const Language language = *Language::from_value(data[0] % Language::kCount);
  std::string_view text(reinterpret_cast<const char*>(data + 1), size - 1);
  std::string_view script;
  const bool parsed = language == Language::Rust || language == Language::Python;
  if (parsed && text.rfind('\0') != std::string_view::npos) {
    const std::size_t zero = text.rfind('\0');
    script = text.substr(zero + 1);
    text = text.substr(0, zero);
  }
  check_form(language, text, Highlighter{language}.highlight(text));
  if (!script.empty()) replay_edits(language, well_formed(text), script);
  return 0;
}
