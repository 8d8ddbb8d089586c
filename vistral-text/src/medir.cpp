/*
 * Measures a text under the settings of a request and returns its width, full width and height.
 * Settings for the whole text form one style, which then goes either to the span layout or to the
 * clamped plain layout, depending on whether the request has spans.
 */
#include "vistral_text/medir.hpp"

namespace vistral_text::medir {

Measurement medir_peticion(TypesetterProsa& engine, std::string_view text, const PeticionWire& r,
                           std::optional<float> max_width) {
  const TextStyle style{.size = r.size,
                        .max_width = max_width,
                        .align = r.align,
                        .line_height = r.line_height,
                        .italic = r.italic,
                        .family = r.family,
                        .weight = r.weight,
                        .underline = r.underline,
                        .strikethrough = r.strikethrough};
  // Spans take precedence: on this path the line limit, ellipsis, spacing, features, variations
  // and font width are not consulted.
  if (!r.spans.empty()) {
    std::vector<TextSpan> spans;
    spans.reserve(r.spans.size());
    // The initialisers follow the field order of TextSpan; the empty one is the colour, which has
    // no bearing on size.
    for (const RangoWire& w : r.spans)
      spans.push_back({w.family,
                       w.size,
                       w.weight,
                       std::nullopt,
                       w.italic,
                       w.underline,
                       w.strikethrough,
                       {w.start, w.end}});
    const RichLayout layout = engine.layout_spans(text, spans, style);
    return {layout.width(), layout.full_width(), layout.height()};
  }
  // Left empty when the request sets no limit; the engine treats a limit of 0 the same way.
  std::optional<std::size_t> max_lines;
  if (r.max_lines) max_lines = *r.max_lines;
  const PlainLayout layout =
      engine.layout_clamped(text, style, {.max_lines = max_lines, .ellipsis = r.ellipsis},
                            {.letter_spacing = r.letter_spacing,
                             .word_spacing = r.word_spacing,
                             .overflow_anywhere = r.overflow_anywhere,
                             .features = r.features,
                             .variations = r.variations,
                             .font_width = r.font_width});
  return {layout.width(), layout.full_width(), layout.height()};
}

}  // namespace vistral_text::medir
