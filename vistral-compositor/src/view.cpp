#include "vistral_compositor/view.hpp"

#include <algorithm>
#include <cmath>
#include <cstdlib>

#include "plat/sys/diag.hpp"

namespace vistral_compositor {

void detener(std::string_view what) {
  plat::sys::write_line(plat::sys::Stream::Err, "vistral-compositor: " + std::string(what));
  std::abort();
}

namespace anim {
float ease_out_cubic(float t) {
  const float c = std::clamp(t, 0.f, 1.f);
  const float u = 1.f - c;
  return 1.f - u * u * u;
}
}  // namespace anim

ViewRare& ViewCore::raro() {
  if (!rare) rare = std::make_unique<ViewRare>();
  return *rare;
}

Style& ViewCore::estilo() {
  if (!style) style = std::make_unique<Style>();
  return *style;
}

const Style& style_of(const ViewCore& view) {
  static const Style defaults{};
  return view.style ? *view.style : defaults;
}

SemanticsSpec& ViewCore::semantica() {
  if (!semantics) semantics = std::make_unique<SemanticsSpec>();
  return *semantics;
}

void ViewCore::set_text(std::string t, float size, Color color, TextAlign align) {
  auto spec = std::make_shared<TextSpec>();
  spec->text = std::move(t);
  spec->size = size;
  spec->color = color;
  spec->align = align;
  text = std::move(spec);
}

void ViewCore::set_ellipsis(std::size_t lines) {
  if (!text) return;
  text->max_lines = std::max<std::size_t>(lines, 1);
  text->ellipsis = true;
}

void ViewCore::set_alpha(float a) {
  // A NaN would have painted as fully opaque; say so rather than keep a NaN around.
  alpha = std::isnan(a) ? 1.f : std::clamp(a, 0.f, 1.f);
}

void ViewCore::set_backdrop_blur(float sigma) {
  raro().backdrop_blur = sigma > 0.f ? sigma : 0.f;
}

void ViewCore::set_aria_focused(bool focused) {
  if (focused) semantica().focused = true;
}

void ViewCore::set_animated(std::uint64_t key, Duration duration, bool exit) {
  AnimSpec spec;
  spec.duration = duration;
  spec.curve = anim::ease_out_cubic;
  spec.key = key;
  spec.enter = true;
  spec.exit = exit;
  spec.fade = true;
  raro().animation = spec;
}

void censo_rec(const ViewCore& view, Censo& counters) {
  ++counters.nodes;
  if (view.rare) ++counters.rares;
  for (const ViewCore& child : view.children)
    censo_rec(child, counters);
}

}  // namespace vistral_compositor
