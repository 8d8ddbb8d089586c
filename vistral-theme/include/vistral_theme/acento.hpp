// Two process-wide settings that let widgets paint with one shared accent gradient (the easing
// curves that come with them are in curvas.hpp).
//
// - The accent gradient: five colour stops some part of the process may publish; widgets ask for
//   them, or for them softened with a base colour, to fill an active element.
// - The screen span: the stretch of screen the gradient runs over and the window's place in it,
//   so a gradient painted inside the window lines up with the same gradient elsewhere.
//
//   publicar_acento_gradiente(stops);                        // exactly five, or it switches off
//   if (auto fill = relleno_activo(base)) paint_with(*fill);
//   fijar_tramo_de_pantalla(ScreenSpan{100.f, 1920.f});
//   if (auto ends = puntas_en_superficie()) linear_gradient(ends->start, ends->end);
//
// Both settings start off and last until changed. They are lock-free cells any thread may read
// and write: the stops are written before the flag, the position and width before theirs, so a
// reader racing a publication may see a mix of old and new stops, never a half-written one.
#pragma once

#include <array>
#include <optional>
#include <span>

#include "plat/vector/brush.hpp"
#include "plat/vector/geometry.hpp"

namespace vistral_theme {

using Color = plat::vector::Color;

// Five colours; each channel read back is a multiple of 1/255.
using AccentGradient = std::array<Color, 5>;

// Publishes `stops` when there are exactly five, each channel stored as the nearest byte (halves
// up, out-of-range values saturating); any other count, none included, switches the gradient off
// and leaves the stored stops as they were.
void publicar_acento_gradiente(std::span<const Color> stops);
// The published stops, or none. Five word reads, no allocation: painters may ask every frame.
std::optional<AccentGradient> acento_gradiente_vigente();
// Each published stop averaged with `base` (red, green, blue), with `base`'s alpha; none when no
// gradient is published.
std::optional<AccentGradient> relleno_activo(const Color& base);

// Where the window sits (`position`, pixels) in a span `width` pixels wide.
struct ScreenSpan {
  float position = 0.f;
  float width = 0.f;
};
// Sets the span when its width is above 0; none, or a width of 0, negative or NaN, clears it.
void fijar_tramo_de_pantalla(std::optional<ScreenSpan> span);

// The span's ends in window-surface coordinates: (−position, 0) and (width − position, 0).
struct SpanEnds {
  plat::vector::Point start;
  plat::vector::Point end;
  bool operator==(const SpanEnds&) const = default;
};
// None while no span is set.
std::optional<SpanEnds> puntas_en_superficie();

}  // namespace vistral_theme
