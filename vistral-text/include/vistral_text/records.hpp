// The text records that views, measuring and painting share, without the engine: alignment,
// byte ranges, styled spans and coloured runs.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>

#include "plat/vector/brush.hpp"

namespace vistral_text {

// Start and End follow the paragraph's base direction.
enum class TextAlign : std::uint8_t { Start = 0, Center = 1, End = 2, Justify = 3 };

// A byte range of a UTF-8 text.
struct ByteRange {
  std::size_t start = 0;
  std::size_t end = 0;
  bool operator==(const ByteRange&) const = default;
};

// A style override for a byte range of a rich text; unset fields keep the defaults.
struct TextSpan {
  std::optional<std::string> family;
  std::optional<float> size;
  std::optional<float> weight;
  std::optional<plat::vector::Color> color;
  std::optional<bool> italic;
  std::optional<bool> underline;
  std::optional<bool> strikethrough;
  ByteRange range;
  bool operator==(const TextSpan&) const = default;
};

// A coloured byte range of `layout_runs`.
struct TextRun {
  std::size_t start = 0;
  std::size_t end = 0;
  plat::vector::Color color;
  bool operator==(const TextRun&) const = default;
};

}  // namespace vistral_text
