// switch_: the on/off switch (a pill track whose round knob slides from left to right) and the
// gloss painter it shares with the segmented control and the slider. The knob position t is the
// caller's: 0 is off, 1 is on, values between draw a frame of a slide. A click sends on_toggle
// whatever the state; the application decides what toggling means.
//
//   switch_::switch_view<Msg>(s.metronomo ? 1.f : 0.f, Msg::ToggleMetronome, palette)
//   View<Msg>().fill(c).radius(2.0).paint_with([](Scene& s, auto&, PaintRect r) {
//     switch_::paint_gloss(s, r, 2.0, 28.f / 255.f);
//   })
#pragma once

#include <utility>

#include "plat/vector/scene.hpp"
#include "vistral_compositor/view.hpp"

namespace switch_ {

using vistral_compositor::Color;
using vistral_compositor::PaintRect;

struct SwitchPalette {
  Color off;   // track at t = 0
  Color on;    // track at t = 1
  Color knob;
};

// A white wash fading from `top_alpha` at the top edge to nothing at mid-height, over the rounded
// rectangle (radius clamped to half the smaller side). Nothing for an empty box.
void paint_gloss(plat::vector::Scene& scene, PaintRect rect, double radius, float top_alpha);

// The knob's left inset for t: 2 + 18 t, t clamped to 0..1 (NaN counts as 0).
float knob_left(float t);

vistral_compositor::ViewCore switch_core(float t, vistral_compositor::MsgBox on_toggle,
                                         const SwitchPalette& palette);

template <class Msg>
vistral_compositor::View<Msg> switch_view(float t, Msg on_toggle, const SwitchPalette& palette) {
  return vistral_compositor::View<Msg>(
      switch_core(t, vistral_compositor::MsgBox::of(std::move(on_toggle)), palette));
}

}  // namespace switch_
