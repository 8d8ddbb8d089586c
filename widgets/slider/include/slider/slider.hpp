// slider: a row with a label, a track whose filled part shows the value, and the value as text.
// A drag on the track reports changes of value (signed amounts in value units, not new values)
// through the caller's callback, called at event time; the slider keeps no value and clamps
// nothing, the receiver does. The pure functions serve callers that drive a value themselves.
//
//   slider::slider_view<Msg>("vol", track.volume, 0.f, 1.5f, palette,
//                            [i](float delta) { return Msg::adjust_volume(i, delta); })
//   slider::format_value(0.8f)   // "+0.80"
//
// The node building is compiled once (`slider_core`); the templates only type it.
#pragma once

#include <array>
#include <optional>
#include <string>
#include <string_view>
#include <utility>

#include "vistral_compositor/view.hpp"

namespace slider {

using vistral_compositor::Color;

struct SliderPalette {
  Color track{0x24 / 255.f, 0x2a / 255.f, 0x38 / 255.f, 1.f};
  Color fill{0x6e / 255.f, 0x8c / 255.f, 0xdc / 255.f, 1.f};
  Color track_hover{0x36 / 255.f, 0x40 / 255.f, 0x56 / 255.f, 1.f};
  Color label{0x8c / 255.f, 0x98 / 255.f, 0xaa / 255.f, 1.f};
  Color value{0xd6 / 255.f, 0xde / 255.f, 0xe8 / 255.f, 1.f};
  double radius = 5.0;       // the bar and the filled part
  float height = 26.f;       // the whole row
  float label_width = 80.f;  // label column
  float value_width = 56.f;  // value column
  float track_width = 120.f;
  float track_height = 12.f;
  // When present the filled part shows this stretch of a four-colour gradient instead of `fill`.
  std::optional<std::array<Color, 4>> fill_gradient;
};

// The value under a pointer at x on a track `width` wide, the pointer clamped to the track.
float value_at_x(float x, float width, float min, float max);
// The value under the pointer of a drag pressed at x0 and moved by dx in all.
float valor_de_gesto(float x0, float dx, float width, float min, float max);
// value + step × steps, clamped between the ends in either order; NaN stays NaN.
float step_value(float value, float min, float max, float step, int steps);
// From 1000 on no decimals, from 10 on one, below that two with the sign always shown
// (thresholds on |v|): 1234.6 → "1235", 12.34 → "12.3", 0.8 → "+0.80".
std::string format_value(float v);
// The filled fraction: (value − min) / max(max − min, ε) clamped to 0..1.
float filled_fraction(float value, float min, float max);

// The filled part for fraction t.
vistral_compositor::ViewCore parte_rellena_core(float t, const SliderPalette& palette);

vistral_compositor::ViewCore slider_core(std::string_view label, float value, float min, float max,
                                         const SliderPalette& palette,
                                         vistral_compositor::MsgMaker<float> on_change);

template <class Msg>
vistral_compositor::View<Msg> parte_rellena(float t, const SliderPalette& palette) {
  return vistral_compositor::View<Msg>(parte_rellena_core(t, palette));
}

// on_change: float → Msg (or std::optional<Msg>).
template <class Msg, class F>
vistral_compositor::View<Msg> slider_view(std::string_view label, float value, float min, float max,
                                          const SliderPalette& palette, F on_change) {
  return vistral_compositor::View<Msg>(
      slider_core(label, value, min, max, palette,
                  vistral_compositor::msg_maker<Msg, float>(std::move(on_change))));
}

}  // namespace slider
