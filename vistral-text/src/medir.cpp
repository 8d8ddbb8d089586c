#include "vistral_text/medir.hpp"

namespace vistral_text::medir {

Medida medir_peticion(TypesetterProsa& engine, std::string_view text, const PeticionWire& r,
                      std::optional<float> max_width) {
  if (!r.spans.empty()) {
    std::vector<TextSpan> spans;
    spans.reserve(r.spans.size());
    for (const RangoWire& w : r.spans)
      spans.push_back({w.family,
                       w.size,
                       w.weight,
                       std::nullopt,
                       w.italic,
                       w.underline,
                       w.strikethrough,
                       {w.start, w.end}});
    const RichLayout layout = engine.layout_spans(
        text, r.size, plat::vector::Color{0.f, 0.f, 0.f, 1.f}, r.weight, r.line_height, r.italic,
        r.family, r.underline, r.strikethrough, spans, max_width, r.align);
    return {layout.width(), layout.full_width(), layout.height()};
  }
  std::optional<std::size_t> max_lines;
  if (r.max_lines) max_lines = *r.max_lines;
  const PlainLayout layout = engine.layout_clamped(
      text, r.size, max_width, r.align, r.line_height, r.italic, r.family, r.weight, max_lines,
      r.ellipsis, r.underline, r.strikethrough, r.letter_spacing, r.word_spacing,
      r.overflow_anywhere, r.features, r.variations, r.font_width);
  return {layout.width(), layout.full_width(), layout.height()};
}

}  // namespace vistral_text::medir
