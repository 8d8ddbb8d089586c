// Style properties a paragraph builder sets on the whole text or on byte ranges, and the
// parsers of CSS font feature and variation settings.
#pragma once

#include <cstdint>
#include <optional>
#include <string_view>
#include <variant>
#include <vector>

#include "plat/text/font.hpp"

namespace plat::text {

// An OpenType tag (four ASCII bytes, big-endian) with its value.
struct FontSetting {
  std::uint32_t tag = 0;
  float value = 0.f;
  bool operator==(const FontSetting&) const = default;
};

// CSS font-feature-settings: `"liga" 0, "kern", 'ss01' on` (tags quoted or not; values an
// integer, "on" or "off", 1 when left out). Malformed entries are skipped.
std::vector<FontSetting> parse_feature_settings(std::string_view text);
// CSS font-variation-settings: `"wght" 650, "wdth" 80.5`. Malformed entries are skipped.
std::vector<FontSetting> parse_variation_settings(std::string_view text);

// Start and End follow the paragraph's base direction.
enum class Alignment : std::uint8_t { Start, Center, End, Justify };

enum class OverflowWrap : std::uint8_t { Normal, Anywhere };

// Where a decoration line sits (offset above the baseline, negative below) and how thick it is.
struct Decoration {
  float offset = 0.f;
  float size = 0.f;
  bool operator==(const Decoration&) const = default;
};

namespace prop {
struct FontStack {
  text::FontStack families;
};
struct FontSize {
  float value = 16.f;
};
// A factor of the font size.
struct LineHeight {
  float factor = 1.2f;
};
struct FontWeight {
  float value = 400.f;
};
struct FontItalic {
  bool italic = false;
};
// A ratio: 1 is normal width.
struct FontWidth {
  float ratio = 1.f;
};
struct Underline {
  bool on = false;
};
struct Strikethrough {
  bool on = false;
};
// Explicit decoration metrics; none takes the font's.
struct UnderlineMetrics {
  std::optional<Decoration> metrics;
};
struct StrikethroughMetrics {
  std::optional<Decoration> metrics;
};
struct LetterSpacing {
  float value = 0.f;
};
struct WordSpacing {
  float value = 0.f;
};
struct Wrap {
  OverflowWrap mode = OverflowWrap::Normal;
};
struct FontFeatures {
  std::vector<FontSetting> settings;
};
struct FontVariations {
  std::vector<FontSetting> settings;
};
}  // namespace prop

using StyleProperty =
    std::variant<prop::FontStack, prop::FontSize, prop::LineHeight, prop::FontWeight,
                 prop::FontItalic, prop::FontWidth, prop::Underline, prop::Strikethrough,
                 prop::UnderlineMetrics, prop::StrikethroughMetrics, prop::LetterSpacing,
                 prop::WordSpacing, prop::Wrap, prop::FontFeatures, prop::FontVariations>;

// Every property resolved for one stretch of text. `brush` indexes the layout's brushes.
struct Style {
  text::FontStack families{GenericFamily::SansSerif};
  float size = 16.f;
  float line_height = 1.2f;
  FaceAttrs attrs;
  bool underline = false;
  bool strikethrough = false;
  std::optional<Decoration> underline_metrics;
  std::optional<Decoration> strikethrough_metrics;
  float letter_spacing = 0.f;
  float word_spacing = 0.f;
  OverflowWrap wrap = OverflowWrap::Normal;
  std::vector<FontSetting> features;
  std::vector<FontSetting> variations;
  std::uint32_t brush = 0;

  bool operator==(const Style&) const = default;
};

// The style with one property set; an empty font stack stands for sans-serif.
void apply(Style& style, const StyleProperty& property);

}  // namespace plat::text
