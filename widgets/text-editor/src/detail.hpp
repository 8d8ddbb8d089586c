// What the editor's sources share and nobody outside needs.
#pragma once

#include <cstdint>
#include <string_view>

namespace text_editor::detail {

// Where the text starts inside an editor box, in px.
inline constexpr float kTextLeft = 10.0f;
inline constexpr float kTextTop = 7.0f;

// Row and column sums stop at the largest value instead of wrapping.
inline std::uint64_t saturating_add(std::uint64_t a, std::uint64_t b) {
  return b > UINT64_MAX - a ? UINT64_MAX : a + b;
}

inline float non_negative(float v) {
  return v > 0.0f ? v : 0.0f;  // NaN gives 0
}

// The line without its trailing carriage returns and line feeds.
inline std::string_view without_breaks(std::string_view line) {
  while (!line.empty() && (line.back() == '\n' || line.back() == '\r'))
    line.remove_suffix(1);
  return line;
}

}  // namespace text_editor::detail
