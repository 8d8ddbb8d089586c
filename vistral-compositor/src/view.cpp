#include "vistral_compositor/view.hpp"

#include <algorithm>
#include <cmath>
#include <cstdlib>

#include "plat/sys/diag.hpp"
#include "vistral_compositor/view_access.hpp"

namespace vistral_compositor {

void halt(std::string_view what) {
  plat::sys::write_line(plat::sys::Stream::Err, "vistral-compositor: " + std::string(what));
  std::abort();
}

ViewRare& ViewData::raro() {
  if (!rare) rare = std::make_unique<ViewRare>();
  return *rare;
}

Style& ViewData::style_for_change() {
  if (!style) style = std::make_unique<Style>();
  return *style;
}

const Style& style_of(const ViewCore& view) {
  static const Style defaults{};
  const ViewData& d = ViewAccess::data(view);
  return d.style ? *d.style : defaults;
}

SemanticsSpec& ViewData::semantics_for_change() {
  if (!semantics) semantics = std::make_unique<SemanticsSpec>();
  return *semantics;
}

void ViewData::set_text(std::string t, float size, Color color, TextAlign align) {
  auto spec = std::make_shared<TextSpec>();
  spec->text = std::move(t);
  spec->size = size;
  spec->color = color;
  spec->align = align;
  text = std::move(spec);
}

void ViewData::set_ellipsis(std::size_t lines) {
  if (!text) return;
  text->max_lines = std::max<std::size_t>(lines, 1);
  text->ellipsis = true;
}

void ViewData::set_alpha(float a) {
  // A NaN would have painted as fully opaque; say so rather than keep a NaN around.
  alpha = std::isnan(a) ? 1.f : std::clamp(a, 0.f, 1.f);
}

void ViewData::set_backdrop_blur(float sigma) {
  raro().backdrop_blur = sigma > 0.f ? sigma : 0.f;
}

void ViewData::set_aria_focused(bool focused) {
  if (focused) semantics_for_change().focused = true;
}

void ViewData::set_animated(std::uint64_t key, Duration duration, bool exit) {
  AnimSpec spec;
  spec.duration = duration;
  spec.curve = anim::ease_out_cubic;
  spec.key = key;
  spec.enter = true;
  spec.exit = exit;
  spec.fade = true;
  raro().animation = spec;
}

void censo_rec(const ViewCore& view, Census& counters) {
  const ViewData& d = ViewAccess::data(view);
  ++counters.nodes;
  if (d.rare) ++counters.rare_records;
  for (const ViewCore& child : d.children)
    censo_rec(child, counters);
}

}  // namespace vistral_compositor
