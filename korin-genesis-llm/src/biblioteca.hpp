// What both generation bridges share.
#pragma once

#include <initializer_list>
#include <span>
#include <string>
#include <string_view>

namespace korin_genesis_llm {

// The name the diagnostic lines start with.
inline constexpr std::string_view kBiblioteca = "korin-genesis-llm";

// Whether the lower-cased text holds any of the words.
inline bool contiene_alguna(const std::string& lower, std::span<const std::string_view> words) {
  for (std::string_view w : words)
    if (lower.find(w) != std::string::npos) return true;
  return false;
}
inline bool contiene_alguna(const std::string& lower,
                            std::initializer_list<std::string_view> words) {
  return contiene_alguna(lower, std::span(words.begin(), words.size()));
}

}  // namespace korin_genesis_llm
