// What the generation bridges read from a model's reply. Every key may be missing or null.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <tuple>
#include <vector>

#include "plat/json.hpp"

namespace korin_genesis_llm::dto {

// A brief as the model writes it; each value is read leniently by apply_brief_dto.
struct BriefDto {
  std::optional<std::string> root;    // "C", "sol#", "Bb", ...
  std::optional<std::string> scale;   // "mayor" or "menor"
  std::optional<float> tempo_bpm;     // any JSON number
  std::optional<std::uint32_t> bars;  // a whole number 0..2^32-1, nothing else
  std::optional<std::string> mood;
  std::optional<std::string> style;
  std::optional<std::vector<std::string>> parts;
};

// An instrument patch as the model writes it; numbers are clamped only afterwards.
struct PatchDto {
  std::optional<std::string> name;
  std::optional<std::string> wave;  // sine, square, saw or triangle, in any words
  std::optional<float> attack;
  std::optional<float> decay;
  std::optional<float> sustain;
  std::optional<float> release;
  std::optional<float> cutoff_hz;
  std::optional<float> detune_cents;
  std::optional<float> gain;
};

}  // namespace korin_genesis_llm::dto

template <>
struct plat::json::Record<korin_genesis_llm::dto::BriefDto> {
  using T = korin_genesis_llm::dto::BriefDto;
  static constexpr std::string_view name = "BriefDto";
  static constexpr bool keyed_only = true;
  static constexpr auto fields = std::tuple{
      field("root", &T::root),   field("scale", &T::scale), field("tempo_bpm", &T::tempo_bpm),
      field("bars", &T::bars),   field("mood", &T::mood),   field("style", &T::style),
      field("parts", &T::parts),
  };
};

template <>
struct plat::json::Record<korin_genesis_llm::dto::PatchDto> {
  using T = korin_genesis_llm::dto::PatchDto;
  static constexpr std::string_view name = "PatchDto";
  static constexpr bool keyed_only = true;
  static constexpr auto fields = std::tuple{
      field("name", &T::name),           field("wave", &T::wave),
      field("attack", &T::attack),       field("decay", &T::decay),
      field("sustain", &T::sustain),     field("release", &T::release),
      field("cutoff_hz", &T::cutoff_hz), field("detune_cents", &T::detune_cents),
      field("gain", &T::gain),
  };
};
