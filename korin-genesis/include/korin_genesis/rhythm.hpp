// Euclidean patterns and the drum part: kick and hi-hat patterns per style, a backbeat snare,
// an optional crash and an optional fill. Draws come from the caller's generator in a fixed
// order: one per hit for its velocity, plus one coin per fill.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "korin_core/score.hpp"
#include "korin_genesis/brief.hpp"
#include "korin_genesis/rng.hpp"

namespace korin_genesis {

// n flags with min(k, n) pulses spread as evenly as possible, step 0 marked first; empty for
// n = 0, all false for k = 0.
std::vector<bool> euclid(std::size_t pulses, std::size_t steps);

// "Batería": bars of 16 sixteenths from start_bar in the brief's style (the only field read),
// velocities scaled by velocity_factor. even_steps keeps hi-hats on even sixteenths only;
// crash adds a crash at the start; fill replaces the last bar's groove with a fill.
korin_core::Track drum_section(const Brief& brief, std::size_t bars, std::size_t start_bar,
                               float velocity_factor, bool even_steps, bool crash, bool fill,
                               Rng& rng);

// drum_section over the brief's bars from bar 0, factor 1, every flag off.
korin_core::Track drum_track(const Brief& brief, Rng& rng);

}  // namespace korin_genesis
