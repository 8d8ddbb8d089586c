// Colours as the painters' tables write them, so a test states what it expects in the same terms.
#pragma once

#include "plat/vector/scene.hpp"

namespace korin_test {

// 8-bit components and alpha, each ÷ 255.
inline plat::vector::Color rgba8(int r, int g, int b, int a) {
  return {static_cast<float>(r) / 255.f, static_cast<float>(g) / 255.f,
          static_cast<float>(b) / 255.f, static_cast<float>(a) / 255.f};
}

}  // namespace korin_test
