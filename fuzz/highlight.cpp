// Any text in any language colours into the form the editor relies on: one entry per line, spans
// in order covering each line exactly (tests/support/span_lines.hpp).
//
// Input: the first byte picks the language (its value modulo the number of languages), the rest
// is the text, bytes that are not UTF-8 included.
#include "text_editor_core/highlight.hpp"

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>

#include "support/span_lines.hpp"

using text_editor_core::highlight::Highlighter;
using text_editor_core::highlight::Language;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size == 0 || size > (1u << 16)) return 0;
  const Language language = *Language::from_value(data[0] % Language::kCount);
  const std::string_view text(reinterpret_cast<const char*>(data + 1), size - 1);
  const std::string fault =
      korin_test::span_lines_fault(text, Highlighter{language}.highlight(text));
  if (!fault.empty()) {
    std::fprintf(stderr, "%.*s: %s\n", static_cast<int>(language.rotulo().size()),
                 language.rotulo().data(), fault.c_str());
    std::abort();
  }
  return 0;
}
