// Keyword lists matched as plain substrings of lower-cased text, without word boundaries.
#pragma once

#include <initializer_list>
#include <string_view>

namespace korin_genesis::detail {

inline bool any_of(std::string_view lowered, std::initializer_list<std::string_view> keywords) {
  for (std::string_view k : keywords)
    if (lowered.find(k) != std::string_view::npos) return true;
  return false;
}

}  // namespace korin_genesis::detail
