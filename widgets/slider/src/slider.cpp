/*
 * Turns pointer positions and values into each other and builds the slider's row of label, track
 * and value text. slider_core formats the value once for both the screen and the semantics, and
 * passes its filled fraction to parte_rellena_core, which sizes the inner part and picks a
 * painter. Drags go the other way: a horizontal move is scaled to value units and handed to
 * on_change. The value shown changes only when the row is built again with a new one.
 */
#include "slider/slider.hpp"

#include <algorithm>
#include <cmath>

#include "plat/num/fixed.hpp"
#include "plat/vector/brush.hpp"
#include "plat/vector/geometry.hpp"
#include "plat/vector/scene.hpp"
#include "switch_/switch.hpp"

namespace slider {

namespace {

namespace vc = vistral_compositor;
namespace pv = plat::vector;
using vc::pct;
using vc::px;

constexpr float kEpsilon = 1.1920929e-7f;

// The smallest divisor is kEpsilon, so a width of 0 acts as a switch: 0 gives 0, while 3 gives a
// huge quotient that is clamped to 1.
float fraction(float num, float width) {
  return std::clamp(num / std::max(width, kEpsilon), 0.f, 1.f);
}

struct FillGloss {
  double radius = 0.0;
  void operator()(pv::Scene& scene, vistral_text::TypesetterProsa&, vc::PaintRect r) const {
    switch_::paint_gloss(scene, r, radius, 40.f / 255.f);
  }
};

// The stretch of the whole track's gradient under the filled part, then a gloss.
struct GradientFill {
  std::array<Color, 4> colors;
  double radius = 0.0;
  float t = 0.f;
  void operator()(pv::Scene& scene, vistral_text::TypesetterProsa&, vc::PaintRect r) const {
    // A value at the minimum gives a part of no width; leaving here draws nothing. The test is
    // negated so that a NaN size leaves too.
    if (!(r.w > 0.f) || !(r.h > 0.f)) return;
    const double x = r.x, y = r.y, w = r.w, h = r.h;
    // The radius is held to half the shorter side, so a very narrow part still gets a valid
    // rounded box.
    const auto box = pv::RoundedRect::make(pv::Rect{x, y, x + w, y + h},
                                           std::min(std::abs(radius), std::min(w, h) / 2.0))
                         .to_path();
    // Dividing the part's width by its fraction recovers the whole track: 60 px at t = 0.5 gives
    // 120. The colours therefore stay in place as the part grows. The floor of 0.001 keeps the
    // division finite.
    const double span = w / double{std::max(t, 0.001f)};
    pv::Gradient g{.kind = pv::LinearGradient{{x, y}, {x + span, y + h}},
                   .extend = pv::Extend::Pad,
                   .stops = {{0.f, colors[0]},
                             {1.f / 3.f, colors[1]},
                             {2.f / 3.f, colors[2]},
                             {1.f, colors[3]}}};
    scene.fill(pv::FillRule::NonZero, pv::Affine{}, g, std::nullopt, box);
    // The gloss fades to clear at half the height, and Pad carries the clear stop on, so the lower
    // half is left untouched.
    pv::Gradient gloss{.kind = pv::LinearGradient{{x, y}, {x, y + h / 2.0}},
                       .extend = pv::Extend::Pad,
                       .stops = {{0.f, {1.f, 1.f, 1.f, 34.f / 255.f}}, {1.f, {1.f, 1.f, 1.f, 0.f}}}};
    scene.fill(pv::FillRule::NonZero, pv::Affine{}, gloss, std::nullopt, box);
  }
};

// Not shrinking keeps the label and value columns at their set width when the row gets tight.
vc::ViewCore column(float width) {
  return vc::ViewCore()
      .size({px(width), pct(100.f)})
      .flex_shrink(0.f)
      .align_items(plat::layout::AlignItems::Center);
}

}  // namespace

float value_at_x(float x, float width, float min, float max) {
  return min + fraction(x, width) * (max - min);
}

// The press point and the movement are added before clamping, so a pointer that overshoots an end
// stays there until it comes back over the track.
float valor_de_gesto(float x0, float dx, float width, float min, float max) {
  return min + fraction(x0 + dx, width) * (max - min);
}

float step_value(float value, float min, float max, float step, int steps) {
  // std::clamp needs its low bound first, so reversed ends are sorted here.
  const float lo = std::min(min, max), hi = std::max(min, max);
  return std::clamp(value + step * static_cast<float>(steps), lo, hi);
}

std::string format_value(float v) {
  const float a = std::abs(v);
  // The branch is chosen before rounding, so 999.96 keeps one decimal and reads "1000.0".
  if (a >= 1000.f) return plat::num::fixed(v, 0);
  if (a >= 10.f) return plat::num::fixed(v, 1);
  std::string s = plat::num::fixed(v, 2);
  // The sign is taken from the text and not from v: -0.001 prints as "-0.00" and must not get a
  // plus as well.
  return s.starts_with('-') ? s : "+" + s;
}

float filled_fraction(float value, float min, float max) {
  return fraction(value - min, max - min);
}

vc::ViewCore parte_rellena_core(float t, const SliderPalette& palette) {
  // The width is a percentage of the parent, which in slider_core is the bar.
  vc::ViewCore part =
      vc::ViewCore().size({pct(t * 100.f), pct(100.f)}).radius(palette.radius);
  if (palette.fill_gradient)
    return std::move(part).paint_with(GradientFill{*palette.fill_gradient, palette.radius, t});
  return std::move(part).fill(palette.fill).paint_with(FillGloss{palette.radius});
}

vc::ViewCore slider_core(std::string_view label, float value, float min, float max,
                         const SliderPalette& palette, vc::MsgMaker<float> on_change) {
  // At least 1 px, because the next line divides by it.
  const float track_w = std::max(palette.track_width, 1.f);
  // Value units per pixel: a range of 1.5 over 120 px is 0.0125, so a move of 12 px reports 0.15.
  const float per_px = (max - min) / track_w;
  std::string shown = format_value(value);
  vc::ViewCore bar =
      vc::ViewCore()
          .size({px(track_w), px(palette.track_height)})
          .flex_shrink(0.f)
          .fill(palette.track)
          .hover_fill(palette.track_hover)
          .radius(palette.radius)
          .draggable([on_change, per_px](vc::DragPhase phase, float dx, float) {
            // Phases other than Move return an empty box, so a release sends no message.
            return phase == vc::DragPhase::Move ? on_change(dx * per_px) : vc::MsgBox{};
          })
          .child(parte_rellena_core(filled_fraction(value, min, max), palette));
  // The order in this chain matters: aria_value copies the text before the value column moves it
  // away.
  return vc::ViewCore()
      .size({pct(100.f), px(palette.height)})
      .flex_direction(plat::layout::FlexDirection::Row)
      .gap({.width = px(8.f), .height = px(0.f)})
      .align_items(plat::layout::AlignItems::Center)
      .flex_shrink(1.f)
      .role(vc::SemanticRole::Slider)
      .aria_label(std::string(label))
      .aria_value(shown)
      .children(vc::views(
          column(palette.label_width)
              .text_aligned(std::string(label), 12.f, palette.label, vc::TextAlign::Start)
              .weight(400.f)
              .line_height(1.2f),
          vc::ViewCore()
              .size({px(track_w), pct(100.f)})
              .flex_shrink(0.f)
              .align_items(plat::layout::AlignItems::Center)
              .justify_content(plat::layout::AlignContent::Center)
              .child(std::move(bar)),
          column(palette.value_width)
              .text_aligned(std::move(shown), 12.f, palette.value, vc::TextAlign::End)
              .weight(400.f)
              .line_height(1.2f)));
}

}  // namespace slider
