// The chord screen's own widgets and number formats; `acordes::body` (screens.hpp) composes the
// screen from them and the dialog kit. Each widget is a pure function that returns one view whose
// click sends the message handed in.
//
//   MsgView b = acordes::boton_acorde(theme, "Am", "vi", {.diatonic = true}, msg);
//   MsgView n = acordes::nodo_circulo(theme, "G", {.angle = a, .radius = 87.f, .size = 30.f}, msg);
//   acordes::fmt_compases(3.5f) == "3.5";  acordes::fmt_compases(2.004f) == "2";
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

#include "korin_acordes/paleta.hpp"
#include "korin_app_vistral/msg.hpp"
#include "korin_app_vistral/screens.hpp"
#include "korin_core/chord.hpp"
#include "vistral_theme/theme.hpp"

namespace korin_app_vistral::acordes {

// How a chord button is drawn: `accent` when selected, else `bg_panel` when diatonic, else
// `bg_app`.
struct ChordButtonLook {
  bool diatonic = false;
  bool selected = false;
};

// A button that shares its row's width: the chord's name at 14 px over an optional 10 px
// subtitle, centred, radius 6.
MsgView boton_acorde(const vistral_theme::Theme& theme, std::string_view name,
                     std::optional<std::string_view> subtitle, ChordButtonLook look,
                     const msg::Msg& message);

// How a step cell is drawn: `accent` when active, else `bg_panel` on a downbeat, else `bg_app`.
struct StepCellLook {
  bool active = false;
  bool downbeat = false;
};

// One step of the pattern editor, sharing its row's width: the step's symbol at 13 px, radius 4.
MsgView celda_paso(const vistral_theme::Theme& theme, std::string_view symbol, StepCellLook look,
                   const msg::Msg& message);

// Where a circle node sits and how it is drawn: `accent` when selected, else `bg_selected` when
// near, else `bg_panel`.
struct CircleNode {
  float angle = 0.f;  // radians, clockwise from the left of the circle
  float radius = 0.f;
  float size = 0.f;
  bool selected = false;
  bool near = false;
};

// A disc of the node's size absolutely placed in the 208 × 208 circle box: its centre lies
// `radius` from the box's centre (104, 104) at `angle`, so angle 0 is on the left and the angles
// run clockwise through the top. The label is 11 px, centred.
MsgView nodo_circulo(const vistral_theme::Theme& theme, std::string_view label,
                     const CircleNode& node, const msg::Msg& message);

// A length in bars: the whole number when within 0.01 of it ("2"), otherwise one decimal
// ("3.5").
std::string fmt_compases(float x);

// The roman numeral of degree i of the palette, styled for that degree's chord ("ii", "vii°").
std::string grado_romano(const korin_acordes::Paleta& paleta, std::size_t i);

// The screen's short name of a quality: "may", "m", "dim", "aug", "maj7", "m7", "7", …
std::string_view etiqueta_cualidad(korin_core::ChordQuality q);

}  // namespace korin_app_vistral::acordes
