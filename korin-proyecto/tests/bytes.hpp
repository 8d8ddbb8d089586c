// Encoded forms written by hand in the tests, put together from their parts.
#pragma once

#include <initializer_list>

#include "korin_proyecto/binario.hpp"

namespace proyecto_test {

inline korin_proyecto::Bytes cat(std::initializer_list<korin_proyecto::Bytes> parts) {
  korin_proyecto::Bytes out;
  for (const auto& p : parts)
    out.insert(out.end(), p.begin(), p.end());
  return out;
}

}  // namespace proyecto_test
