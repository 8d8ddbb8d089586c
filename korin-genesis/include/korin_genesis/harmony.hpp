// Chords on scale degrees and the style's candidate progressions.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <vector>

#include "korin_core/chord.hpp"
#include "korin_core/scale.hpp"
#include "korin_genesis/brief.hpp"
#include "korin_genesis/rng.hpp"

namespace korin_genesis {

// Four 0-based scale degrees (0 = I … 6 = VII).
using DegreeList = std::array<std::uint8_t, 4>;

// The style's three candidate progressions, in choice order.
const std::array<DegreeList, 3>& degree_lists(Style style);

// The triad (or, with sevenths on a scale of 7 or more tones, the seventh chord) stacked in
// thirds of the scale on the degree; every index wraps modulo the scale's size. A scale with no
// intervals gives the major triad on its root.
korin_core::Chord diatonic_chord(const korin_core::Scale& scale, std::size_t degree, bool sevenths);

// Four chords: one of the style's lists chosen by one draw, in the brief's scale, with sevenths
// for the Melancolico and Onirico moods.
std::vector<korin_core::Chord> base_progression(const Brief& brief, Rng& rng);

// One chord per bar for the brief's bars: a list chosen by one draw, repeated, with one more
// draw at the last chord of each repeat after the first, which becomes V on a coin.
std::vector<korin_core::Chord> progression(const Brief& brief, Rng& rng);

}  // namespace korin_genesis
