/*
 * Turns a label, a layout style and a palette into one button node. The shading is computed once
 * from the resting fill, then split between the node's border and the Sheen painter, which keeps
 * its own copy of the numbers and draws over whatever box it is given. Because hovering replaces
 * only the fill, the border and sheen stay those of the resting colour.
 */
#include "button/button.hpp"

#include <algorithm>
#include <cmath>
#include <string>

#include "plat/vector/brush.hpp"
#include "plat/vector/geometry.hpp"
#include "plat/vector/scene.hpp"

namespace button {

namespace {

namespace vc = vistral_compositor;
namespace pv = plat::vector;
using vc::pct;
using vc::px;

// The weights add up to 1, so black gives 0 and white gives 1. Alpha plays no part.
float luminance(const Color& c) {
  return 0.2126f * c.r + 0.7152f * c.g + 0.0722f * c.b;
}

// The sheen over the fill and the highlight line under the top edge.
struct Sheen {
  double radius = 0.0;
  float top_alpha = 0.f;
  float highlight_alpha = 0.f;

  void operator()(pv::Scene& scene, vistral_text::TypesetterProsa&, vc::PaintRect r) const {
    if (!(r.w > 0.f) || !(r.h > 0.f)) return;
    const double x = r.x, y = r.y, w = r.w, h = r.h;
    // A radius of 40 on a 100 × 30 box becomes 15, half the shorter side.
    const double rad = std::min(std::abs(radius), std::min(w, h) / 2.0);
    // White fades to clear at mid-height, then black grows to 26/255 at the bottom edge.
    pv::Gradient g{.kind = pv::LinearGradient{{x, y}, {x, y + h}},
                   .extend = pv::Extend::Pad,
                   .stops = {{0.f, {1.f, 1.f, 1.f, top_alpha}},
                             {0.5f, {1.f, 1.f, 1.f, 0.f}},
                             {1.f, {0.f, 0.f, 0.f, 26.f / 255.f}}}};
    scene.fill(pv::FillRule::NonZero, pv::Affine{}, g, std::nullopt,
               pv::RoundedRect::make(pv::Rect{x, y, x + w, y + h}, rad).to_path());

    // Insets the line by 0.5 px on a square button and by 1 px once the radius reaches 1.
    const double u = std::clamp(radius, 0.5, 1.0);
    const pv::Rect line{x + u, y + 0.6, x + w - u, y + 1.8};
    // In a box narrower than twice the inset, x1 falls left of x0; the absolute values keep the
    // corner radius from going negative. The usual line is 1.2 px high, so half is 0.6.
    const double half = std::min(std::abs(line.x1 - line.x0), std::abs(line.y1 - line.y0)) / 2.0;
    scene.fill(pv::FillRule::NonZero, pv::Affine{}, Color{1.f, 1.f, 1.f, highlight_alpha},
               std::nullopt,
               pv::RoundedRect::make(line, std::min(std::abs(radius / 2.0), half)).to_path());
  }
};

}  // namespace

// For a grey of 0.2, L is 0.2 and the fill counts as dark: the border becomes 0.2 + 0.8 × 0.16 =
// 0.328, the sheen alpha 0.196 and the highlight alpha 0.38.
ButtonShading button_shading(const Color& bg) {
  const float l = luminance(bg);
  const bool dark = l < 0.5f;
  const float target = dark ? 1.f : 0.f;
  const float step = dark ? 0.16f : 0.14f;
  const auto toward = [&](float c) { return c + (target - c) * step; };
  return {.border = {toward(bg.r), toward(bg.g), toward(bg.b), bg.a},
          .sheen_top_alpha = std::min(0.10f + 0.12f * (1.f - l), 0.22f),
          .highlight_alpha = std::min(0.22f + 0.2f * (1.f - l), 0.5f)};
}

vc::Style button_default_style() {
  vc::Style s;
  s.flex_direction = plat::layout::FlexDirection::Row;
  s.size = {pct(100.f), px(30.f)};
  s.padding = {.top = px(0.f), .right = px(10.f), .bottom = px(0.f), .left = px(10.f)};
  s.align_items = plat::layout::AlignItems::Center;
  s.justify_content = plat::layout::AlignContent::Center;
  return s;
}

// The label is copied for the text and again for the accessible name, so the caller's characters
// need to last only for this call.
vc::ViewCore button_styled_core(std::string_view label, vc::Style style, TextAlign align,
                                const ButtonPalette& palette, vc::MsgBox on_click) {
  const ButtonShading shade = button_shading(palette.bg);
  return vc::ViewCore()
      .style(std::move(style))
      .fill(palette.bg)
      .hover_fill(palette.bg_hover)
      .radius(palette.radius)
      .shadow({.color = {0.f, 0.f, 0.f, 38.f / 255.f},
               .blur = 5.0,
               .offset_x = 0.0,
               .offset_y = 1.5,
               .spread = -1.0})
      .border(1.0, shade.border)
      .paint_with(Sheen{palette.radius, shade.sheen_top_alpha, shade.highlight_alpha})
      .text_aligned(std::string(label), 13.f, palette.fg, align)
      .weight(400.f)
      .line_height(1.2f)
      .role(vc::SemanticRole::Button)
      .aria_label(std::string(label))
      .on_click(std::move(on_click))
      .cursor(vc::CursorKind::Pointer);
}

}  // namespace button
