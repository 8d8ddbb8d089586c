/*
 * Gives the layout engine the size of leaf nodes. LeafMeasure looks a node up among the mounted
 * texts, then among the intrinsic sizes, and passes on the known and available space;
 * compute_layout runs the tree with it. Text is measured with the style helpers from pintado.
 */
#include "vistral_compositor/render/medicion.hpp"

#include <cmath>

#include "vistral_compositor/render/pintado.hpp"
#include "vistral_text/typesetter.hpp"

namespace vistral_compositor::render::medicion {

using plat::layout::AvailableKind;

namespace {

// An empty result means no limit. A known width wins over the available space, and no_wrap wins
// over both.
std::optional<float> width_limit(const TextSpec& t, Known known, Available available) {
  if (t.no_wrap) return std::nullopt;
  // One pixel of slack, so that a width the text was measured at does not break it again.
  if (known.width) return *known.width + 1.f;
  switch (available.width.kind) {
    case AvailableKind::Definite:
      return available.width.value;
    case AvailableKind::MinContent:
      return 0.f;  // every break taken: the widest unbreakable piece
    case AvailableKind::MaxContent:
      break;
  }
  return std::nullopt;
}

}  // namespace

ContentSize measure_text_node(vistral_text::TypesetterProsa& engine, const TextSpec& t, Known known,
                              Available available) {
  const std::optional<float> limit = width_limit(t, known, available);
  const vistral_text::TextStyle style = pintado::text_style_of(t, limit);
  auto size_of = [&](const auto& layout) {
    return ContentSize{limit ? layout.width() : layout.full_width(), layout.height()};
  };
  // An empty span list counts as plain text. The black colour is only a filler, as just the width
  // and height are read.
  if (t.spans && !t.spans->empty())
    return size_of(engine.layout_spans(t.text, *t.spans, style, Color{0.f, 0.f, 0.f, 1.f}));
  // Only the sizes: the layout stays in the cache, uncopied.
  const vistral_text::TextExtent e =
      engine.measure_clamped(t.text, style, pintado::clamp_of(t), pintado::typography_of(t));
  return ContentSize{limit ? e.width : e.full_width, e.height};
}

// The width is settled first and the height follows from it by the aspect ratio: a 200 by 100
// image with 50 available becomes 50 by 25. Available space only shrinks the image, while a known
// width may enlarge it.
ContentSize measure_intrinsic(IntrinsicSize size, Known known, Available available) {
  // fmax: a NaN side counts as 0.
  const float iw = std::fmax(size.w, 0.f);
  const float ih = std::fmax(size.h, 0.f);
  // Stays 0 under min-content, so the image can shrink away; with both sides positive, the height
  // then becomes 0 too unless it is known.
  float width = 0.f;
  if (known.width) {
    width = *known.width;
  } else if (available.width.kind == AvailableKind::Definite) {
    width = std::fmax(std::fmin(available.width.value, iw), 0.f);
  } else if (available.width.kind == AvailableKind::MaxContent) {
    width = iw;
  }
  float height = ih;
  if (known.height) {
    height = *known.height;
  } else if (iw > 0.f && ih > 0.f) {
    height = width * ih / iw;
  }
  return {width, height};
}

ContentSize LeafMeasure::operator()(Known known, Available available, NodeId node) {
  if (const TextMeasure* t = mounted_.text_measures.find(node))
    return measure_text_node(engine_, **t, known, available);
  if (const IntrinsicSize* i = mounted_.intrinsic.find(node))
    return measure_intrinsic(*i, known, available);
  // A leaf with neither text nor an intrinsic size takes no room of its own.
  return {0.f, 0.f};
}

std::expected<ComputedLayout, vistral_layout::LayoutError> compute_layout(
    LayoutTree& tree, const Mounted& mounted, float width, float height,
    vistral_text::TypesetterProsa& engine, std::optional<ComputedLayout> previous) {
  LeafMeasure measure(mounted, engine);
  return tree.compute_with_measure_reciclando(mounted.root, width, height, measure,
                                              std::move(previous));
}

}  // namespace vistral_compositor::render::medicion
