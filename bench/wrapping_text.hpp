// The text the editor benchmarks wrap: lines of 0 to 159 characters in words of 1 to 9 letters,
// so that half of them wrap at 80 columns.
#pragma once

#include <cstdint>
#include <string>

namespace bench_text {

inline std::string wrapping_text(std::uint64_t lines) {
  std::string text;
  for (std::uint64_t i = 0; i < lines; ++i) {
    const std::uint64_t len = (i * 37) % 160;
    for (std::uint64_t c = 0; c < len; ++c)
      text += (c * 7 + i) % 10 == 0 ? ' ' : static_cast<char>('a' + (c + i) % 26);
    text += '\n';
  }
  return text;
}

}  // namespace bench_text
