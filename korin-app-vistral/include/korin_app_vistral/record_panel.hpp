// The recording panel, screen 2 while a computer-keyboard take runs: a header reporting the take
// with its backing, octave and stop buttons, over a keyboard of 26 semitones from the octave's C
// that lights the held notes and labels each key with the computer key that plays it.
//
//   MsgView content = record::body(model, theme);
//   record::paint_keyboard(scene, text, rect, 4, held, paint::color_bytes(theme.accent));
#pragma once

#include <array>
#include <cstdint>
#include <span>
#include <string_view>

#include "korin_app_vistral/record.hpp"
#include "korin_app_vistral/screens.hpp"

namespace korin_app_vistral::record {

// One header button: a fixed width × 28 box; active ones in the accent colour.
MsgView btn(std::string_view label, float width, bool active, const vistral_theme::Theme& theme,
            msg::Msg on_click);

// The keyboard inside 12 px margins: 15 white keys, the 11 black ones over them, held notes in
// the highlight colour, labels from `label_for_midi`. Nothing on a node at most 4 px either way.
void paint_keyboard(plat::vector::Scene& scene, vistral_text::TypesetterProsa& text,
                    vistral_compositor::PaintRect rect, std::int32_t octave,
                    std::span<const std::uint8_t> held, std::array<std::uint8_t, 3> highlight);

}  // namespace korin_app_vistral::record
