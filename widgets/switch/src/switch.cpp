/*
 * Builds the switch as two nested views, a track that takes the click and a knob placed inside it,
 * with a translucent white highlight painted on each. One clamped slide value sets the knob's
 * inset, the track's blended colour and the pressed state, so the three agree in every frame. The
 * painters are stateless function objects that work only from the rectangle they are given.
 */
#include "switch_/switch.hpp"

#include <algorithm>
#include <cmath>

#include "plat/vector/brush.hpp"
#include "plat/vector/geometry.hpp"

namespace switch_ {

namespace {

namespace vc = vistral_compositor;
namespace pv = plat::vector;
using vc::px;

// NaN would reach the layout as an inset; it counts as off.
float clamp01(float t) {
  // std::clamp would hand NaN back, because both of its comparisons are false, so NaN is tested
  // first.
  return std::isnan(t) ? 0.f : std::clamp(t, 0.f, 1.f);
}

// A white dot in the knob's upper part.
struct KnobHighlight {
  void operator()(pv::Scene& scene, vistral_text::TypesetterProsa&, PaintRect r) const {
    // Written as negated comparisons so that a NaN size returns here too.
    if (!(r.w > 0.f) || !(r.h > 0.f)) return;
    const double radius = std::max(0.18 * double{r.w}, 1.0);
    const pv::Ellipse dot{{double{r.x} + 0.5 * double{r.w}, double{r.y} + 0.32 * double{r.h}},
                          {radius, radius}};
    scene.fill(pv::FillRule::NonZero, pv::Affine{}, Color{1.f, 1.f, 1.f, 70.f / 255.f},
               std::nullopt, dot.to_path());
  }
};

struct TrackGloss {
  void operator()(pv::Scene& scene, vistral_text::TypesetterProsa&, PaintRect r) const {
    paint_gloss(scene, r, 11.0, 28.f / 255.f);
  }
};

}  // namespace

void paint_gloss(pv::Scene& scene, PaintRect rect, double radius, float top_alpha) {
  if (!(rect.w > 0.f) || !(rect.h > 0.f)) return;
  const double x = rect.x, y = rect.y, w = rect.w, h = rect.h;
  const pv::Rect box{std::min(x, x + w), std::min(y, y + h), std::max(x, x + w),
                     std::max(y, y + h)};
  // The absolute value accepts a negative radius. For the 40 by 22 track the limit is 11, which
  // makes the ends full half circles.
  const double r = std::min(std::abs(radius), std::min(box.x1 - box.x0, box.y1 - box.y0) / 2.0);
  // Pad carries the transparent last stop on below mid-height, so one fill of the whole box leaves
  // its lower half unchanged.
  pv::Gradient g{.kind = pv::LinearGradient{{x, y}, {x, y + h / 2.0}},
                 .extend = pv::Extend::Pad,
                 .stops = {{0.f, {1.f, 1.f, 1.f, top_alpha}}, {1.f, {1.f, 1.f, 1.f, 0.f}}}};
  scene.fill(pv::FillRule::NonZero, pv::Affine{}, g, std::nullopt,
             pv::RoundedRect::make(box, r).to_path());
}

// At t = 1 the inset is 20, which leaves 40 - 20 - 18 = 2 to the right of the knob, the same
// margin as on the left at t = 0.
float knob_left(float t) {
  return 2.f + 18.f * clamp01(t);
}

vc::ViewCore switch_core(float t, vc::MsgBox on_toggle, const SwitchPalette& palette) {
  const float k = clamp01(t);
  const auto mix = [k](float a, float b) { return a + k * (b - a); };
  const Color track{mix(palette.off.r, palette.on.r), mix(palette.off.g, palette.on.g),
                    mix(palette.off.b, palette.on.b), mix(palette.off.a, palette.on.a)};
  vc::ViewCore knob = vc::ViewCore()
                          .size({px(18.f), px(18.f)})
                          .position(plat::layout::Position::Absolute)
                          .inset({.top = px(2.f), .left = px(knob_left(k))})
                          .fill(palette.knob)
                          .radius(9.0)
                          .paint_with(KnobHighlight{});
  return vc::ViewCore()
      .size({px(40.f), px(22.f)})
      .radius(11.0)
      .fill(track)
      .paint_with(TrackGloss{})
      .role(vc::SemanticRole::Button)
      .aria_pressed(k >= 0.5f)
      .on_click(std::move(on_toggle))
      .child(std::move(knob));
}

}  // namespace switch_
