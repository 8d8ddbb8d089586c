// A monospace measurer for the field's tests: 10 px a character, trailing white space left out
// as the real engine leaves it out.
#pragma once

#include <string_view>

#include "plat/unicode/text.hpp"
#include "text_input/text_input.hpp"

namespace text_input::test {

inline constexpr float kChar = 10.f;

inline float mono_width(std::string_view s, const Metricas&) {
  std::u32string chars = plat::unicode::to_utf32(s);
  while (!chars.empty() && plat::unicode::is_white_space(chars.back()))
    chars.pop_back();
  return kChar * static_cast<float>(chars.size());
}

// For the length of a test: every measurement through the fake.
struct Mono : MedidorEnAlcance {
  Mono() : MedidorEnAlcance(mono_width) {}
};

}  // namespace text_input::test
