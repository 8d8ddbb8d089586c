// The JSON form of Style: its variant name ("Electronica", never the label "Electrónica").
// The chord-sheet song file stores its style this way.
#pragma once

#include <array>
#include <string_view>

#include "korin_genesis/brief.hpp"
#include "plat/json.hpp"

template <>
struct plat::json::Enum<korin_genesis::Style> {
  using S = korin_genesis::Style;
  static constexpr std::string_view name = "Style";
  static constexpr std::string_view expecting = "enum Style";
  static constexpr std::array variants{
      named("Pop", S::Pop),         named("Rock", S::Rock),
      named("Folk", S::Folk),       named("Electronica", S::Electronica),
      named("Ambient", S::Ambient), named("Cinematica", S::Cinematica)};
};
