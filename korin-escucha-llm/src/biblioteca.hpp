// What both listening bridges share.
#pragma once

#include <string_view>

#include "plat/num.hpp"

namespace korin_escucha_llm {

// The name the diagnostic lines start with.
inline constexpr std::string_view kBiblioteca = "korin-escucha-llm";

// A tempo as the model reads it: whole beats per minute, halves away from zero.
inline long long bpm_entero(float bpm) {
  return plat::num::saturating_round<long long>(bpm);
}

}  // namespace korin_escucha_llm
