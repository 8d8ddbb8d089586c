// Any text in any language colours into the form the editor relies on: one entry per line, spans
// in order covering each line exactly, and the same per line of the editor's buffer
// (tests/support/span_lines.hpp). Rust and Python texts are then edited, and each colouring
// parsed against the edited tree must equal a fresh parse of the same text.
//
// Input: the first byte picks the language (its value modulo the number of languages), the rest
// is the text, bytes that are not UTF-8 included. For Rust and Python, the text ends at the last
// zero byte when there is one, and the bytes after it are edits, each
//   position (two bytes, little-endian, modulo the text's length + 1), removed byte count (modulo
//   32, cut at the text's end), inserted byte count n (modulo 16), then n bytes to insert;
// a colouring follows every second edit and the last one. The edits are made as an editor makes
// them: on the text with ill-formed bytes read as U+FFFD, at character boundaries (a position
// inside a character moves to its end), inserting well-formed text.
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
#include "support/text_edits.hpp"

using text_editor_core::highlight::Highlighter;
using text_editor_core::highlight::InputEdit;
using text_editor_core::highlight::Language;
using text_editor_core::highlight::LineSpans;
using text_editor_core::highlight::SyntaxTree;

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

// Replays the edits of `script` on `text` as an editor makes them (whole characters, UTF-8
// throughout), colouring against the edited tree as it goes.
void replay_edits(Language language, std::string text, std::string_view script) {
  const Highlighter highlighter{language};
  SyntaxTree tree;
  highlighter.highlight(text, tree);
  std::vector<InputEdit> pending;
  while (script.size() >= 4) {
    const auto byte = [&](std::size_t i) { return static_cast<std::uint8_t>(script[i]); };
    const std::size_t start =
        boundary(text, (byte(0) | std::size_t{byte(1)} << 8) % (text.size() + 1));
    const std::size_t end = boundary(text, std::min(text.size(), start + byte(2) % 32));
    const std::size_t count = std::min<std::size_t>(byte(3) % 16, script.size() - 4);
    pending.push_back(
        korin_test::replace_bytes(text, start, end - start, well_formed(script.substr(4, count))));
    script.remove_prefix(4 + count);
    if (pending.size() < 2 && script.size() >= 4) continue;
    text_editor_core::highlight::apply_pending_edits(tree, pending);
    pending.clear();
    const LineSpans incremental = highlighter.highlight(text, tree);
    check_form(language, text, incremental);
    if (incremental != highlighter.highlight(text))
      fail(language, "the colouring parsed against the edited tree differs from a fresh parse");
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
