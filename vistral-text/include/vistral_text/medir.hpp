// Answering a text-measuring request: width, full width and height of the laid-out text.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "vistral_text/typesetter.hpp"

namespace vistral_text::medir {

// One styled range of a request.
struct RangoWire {
  std::optional<std::string> family;
  std::optional<float> size;
  std::optional<float> weight;
  std::optional<bool> italic;
  std::optional<bool> underline;
  std::optional<bool> strikethrough;
  std::uint32_t start = 0;
  std::uint32_t end = 0;
};

// A text-measuring request: what a text node asks of the engine.
struct PeticionWire {
  std::string features;
  std::string variations;
  std::vector<RangoWire> spans;
  std::optional<std::string> family;
  std::optional<std::uint32_t> max_lines;
  float size = 16.f;
  float line_height = 1.2f;
  float weight = 400.f;
  float letter_spacing = 0.f;
  float word_spacing = 0.f;
  float font_width = 100.f;
  bool italic = false;
  bool ellipsis = false;
  bool underline = false;
  bool strikethrough = false;
  bool overflow_anywhere = false;
  TextAlign align = TextAlign::Start;
};

struct Measurement {
  float width = 0.f;       // widest line without trailing white space
  float full_width = 0.f;  // with it
  float height = 0.f;
  bool operator==(const Measurement&) const = default;
};

// With spans: a rich layout of the spans (no clamping, spacing, overflow-anywhere, feature,
// variation or width settings). Without: a clamped plain layout with every setting.
Measurement medir_peticion(TypesetterProsa& engine, std::string_view text,
                           const PeticionWire& request, std::optional<float> max_width);

}  // namespace vistral_text::medir
