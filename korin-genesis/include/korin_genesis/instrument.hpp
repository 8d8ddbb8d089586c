// Five ready-made oscillator instruments and the keyword reader that turns a short description
// ("pad cálido y oscuro", "bajo seco") into a patch.
#pragma once

#include <cstdint>
#include <string_view>

#include "korin_core/instrument.hpp"

namespace korin_genesis {

// "Pad cálido": slow saw with a little detune.
korin_core::Patch pad();
// "Bajo": square, short and full.
korin_core::Patch bass();
// "Teclas": triangle, the fallback of patch_from_prompt.
korin_core::Patch keys();
// "Lead": bright saw.
korin_core::Patch lead();
// "Pluck": short triangle.
korin_core::Patch pluck();

// A preset chosen by keywords of the lower-cased text, reshaped by wave, brightness, envelope
// and width keywords, then varied by the seed (cutoff ±10 %, detune −3..+3 cents: two draws)
// and sanitized. Never fails; the name is always the preset's.
korin_core::Patch patch_from_prompt(std::string_view text, std::uint64_t seed);

}  // namespace korin_genesis
