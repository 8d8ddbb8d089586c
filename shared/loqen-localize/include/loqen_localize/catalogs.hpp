// The built-in message catalogs, compiled into the program from catalogs/*.ftl.
#pragma once

#include <span>
#include <string_view>

namespace loqen_localize {

struct Catalog {
  std::string_view tag;  // "es-PE"
  std::string_view ftl;  // the whole FTL text, UTF-8
};

// es-PE, qu-PE and en-US, in this order: the order of available_locales and of the language
// fallback when negotiating or registering overrides.
std::span<const Catalog> builtin_catalogs();

}  // namespace loqen_localize
