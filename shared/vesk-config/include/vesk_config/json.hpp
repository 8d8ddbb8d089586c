// How every record of the configuration meets JSON. Reading is tolerant of keys and strict about
// values: an unknown key is skipped, a known key given twice in one object of text is refused,
// null is refused unless the field is optional, and integers never come from floats. Writing
// gives a Value whose objects list their keys in byte order at every depth, the order the files
// keep.
//
//   auto entrada = vesk_config::from_text<EntradaConfig>(R"({"rueda_raton": "natural"})");
//   plat::json::Value v = vesk_config::to_value(*entrada);  // keys sorted
//
// Call them qualified: given a Value, argument lookup also finds plat::json's own from_value.
#pragma once

#include <expected>
#include <string_view>

#include "plat/json.hpp"

namespace vesk_config {

// One layer file's text read alone: exactly one JSON value, white space around it.
template <class T>
std::expected<T, plat::json::Error> from_text(std::string_view text) {
  return plat::json::from_text<T>(text);
}

// A value already parsed or merged; it holds one member per key, so no key repeats here.
template <class T>
std::expected<T, plat::json::Error> from_value(const plat::json::Value& value) {
  return plat::json::from_value<T>(value);
}

// Never fails.
template <class T>
plat::json::Value to_value(const T& record) {
  plat::json::Value value = plat::json::to_value(record);
  plat::json::sort_keys(value);
  return value;
}

}  // namespace vesk_config
