/*
 * Paints a panel's rounded background as a vertical gradient from bg_top to bg_bot, then, when the
 * style asks for it and there is room, a thin highlight along the top edge.
 */
#include "panel/panel.hpp"

#include <algorithm>
#include <cmath>

#include "plat/vector/brush.hpp"
#include "plat/vector/geometry.hpp"

namespace panel {

namespace {

namespace pv = plat::vector;

// Clamps each channel by itself, so 0.98 raised by 0.05 stops at 1.
Color shifted(const Color& c, float by) {
  const auto ch = [by](float v) { return std::clamp(v + by, 0.f, 1.f); };
  return {ch(c.r), ch(c.g), ch(c.b), c.a};
}

}  // namespace

Color PanelStyle::bg_top() const {
  return shifted(bg, spread);
}

Color PanelStyle::bg_bot() const {
  return shifted(bg, -spread);
}

void PanelPainter::operator()(pv::Scene& scene, vistral_text::TypesetterProsa&,
                              vistral_compositor::PaintRect r) const {
  // Written as negations so that a NaN size is rejected too.
  if (!(r.w > 0.f) || !(r.h > 0.f)) return;
  const double x = r.x, y = r.y, w = r.w, h = r.h;
  // A 100 × 10 node with radius 12 gets 5, half its shorter side.
  const double rad = std::min(std::abs(style.radius), std::min(w, h) / 2.0);
  pv::Gradient g{.kind = pv::LinearGradient{{x, y}, {x, y + h}},
                 .extend = pv::Extend::Pad,
                 .stops = {{0.f, style.bg_top()}, {1.f, style.bg_bot()}}};
  scene.fill(pv::FillRule::NonZero, pv::Affine{}, g, std::nullopt,
             pv::RoundedRect::make(pv::Rect{x, y, x + w, y + h}, rad).to_path());
  // Leaves out a line of 4 px or less: radius 12 needs a width above 28.
  if (style.line_strength > 0.f && w > 2.0 * style.radius + 4.0) {
    const Color line{style.line.r, style.line.g, style.line.b, style.line.a * style.line_strength};
    scene.fill(pv::FillRule::NonZero, pv::Affine{}, line, std::nullopt,
               pv::rect_path(pv::Rect{x + style.radius, y, x + w - style.radius, y + 1.0}));
  }
}

PanelPainter panel_signature_painter(const PanelStyle& style) {
  return PanelPainter{style};
}

}  // namespace panel
