// The document the text benchmarks are set for: 10 MB in 125,000 lines of 80 characters, line
// feed included. Deterministic.
#pragma once

#include <cstdint>
#include <string>

namespace bench_text {

constexpr std::uint64_t kLines = 125'000;
constexpr std::uint64_t kLineChars = 80;

// The first `lines` lines of that document.
inline std::string lines_of(std::uint64_t lines) {
  const std::string words = "la melodia sube por la escala de la menor y descansa en el quinto ";
  std::string t;
  t.reserve(lines * kLineChars);
  for (std::uint64_t l = 0; l < lines; ++l) {
    for (std::uint64_t c = 0; c + 1 < kLineChars; ++c)
      t += words[(l * 7 + c) % words.size()];
    t += '\n';
  }
  return t;
}

inline const std::string& document() {
  static const std::string text = lines_of(kLines);
  return text;
}

}  // namespace bench_text
