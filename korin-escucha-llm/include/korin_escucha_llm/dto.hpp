// What the listening bridges read from a model's reply: the two reply records and the reader of
// the chord names a model writes.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <tuple>
#include <vector>

#include "korin_core/chord.hpp"
#include "plat/json.hpp"

namespace korin_escucha_llm::dto {

// Chord correction's reply: the name at position i corrects deduced chord i.
struct AcordesDto {
  std::vector<std::string> acordes;  // required
};

// A continuation plan: a scale degree per new bar (0 = I) and how full the new melody is.
struct PlanDto {
  std::optional<std::vector<std::int64_t>> grados;
  std::optional<float> densidad;  // 0..1 asked
};

// The chord a name gives: a letter A..G (either case), at most one accidental right after it
// ("#", "♯", "b", "♭"), then, trimmed of white space, one of the written forms of Major, Minor,
// Diminished, Augmented, Major7, Minor7 or Dominant7 ("", "m", "dim", "°", "+", "maj7", "Δ",
// "-7", "7", ...), compared case-sensitively. Anything else (another quality, a slash chord,
// "H", a blank text) gives none. Reads back every name Chord::name writes for those seven.
std::optional<korin_core::Chord> parse_chord(std::string_view name);

}  // namespace korin_escucha_llm::dto

template <>
struct plat::json::Record<korin_escucha_llm::dto::AcordesDto> {
  static constexpr std::string_view name = "AcordesDto";
  static constexpr bool keyed_only = true;
  static constexpr auto fields = std::tuple{
      field("acordes", &korin_escucha_llm::dto::AcordesDto::acordes),
  };
};

template <>
struct plat::json::Record<korin_escucha_llm::dto::PlanDto> {
  static constexpr std::string_view name = "PlanDto";
  static constexpr bool keyed_only = true;
  static constexpr auto fields = std::tuple{
      field("grados", &korin_escucha_llm::dto::PlanDto::grados),
      field("densidad", &korin_escucha_llm::dto::PlanDto::densidad),
  };
};
