// Prompt readers on arbitrary bytes: lower-casing, word splitting and keyword matching never
// crash, and their results stay inside their documented ranges.
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "korin_genesis/brief.hpp"
#include "korin_genesis/instrument.hpp"
#include "plat/unicode.hpp"
#include "plat/unicode/text.hpp"

namespace {

void check(bool ok) {
  if (!ok) std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view text(reinterpret_cast<const char*>(data), size);

  const std::string lower = plat::unicode::to_lower(text);
  // Lower-casing has to give well-formed UTF-8 even when the input bytes are not.
  check(plat::unicode::is_valid_utf8(lower));
  const std::string_view trimmed = plat::unicode::trim_white_space(text);
  // Pointers are compared, not contents: the trimmed text must be a view into the input's own
  // bytes.
  check(trimmed.data() >= text.data() && trimmed.data() + trimmed.size() <= text.data() + size);

  // The input's length serves as the seed, so a given input repeats exactly and the seed can be
  // checked below.
  const korin_genesis::Brief b = korin_genesis::Brief::from_prompt(text, size);
  check(b.root <= 11);
  check(b.bars == 8 && b.seed == size);
  check(b.parts.melody && b.parts.chords && b.parts.bass);
  // Only the Ambient style may leave the drums out; it may also keep them.
  check(b.parts.drums || b.style == korin_genesis::Style::Ambient);

  const korin_core::Patch p = korin_genesis::patch_from_prompt(text, size);
  // Sanitizing must change nothing, so the patch has to leave the reader already in sanitized
  // form.
  check(p == p.sanitized());
  return 0;
}
