// The state behind a Localizer and the warnings its operations raise.
#pragma once

#include <map>
#include <memory>
#include <shared_mutex>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "loqen_localize/localize.hpp"
#include "plat/fluent/bundle.hpp"

namespace loqen_localize::detail {

inline constexpr std::string_view log_target = "loqen-localize";

// A warning for the logging facade: its text and its one field.
struct Warning {
  std::string text;
  std::string field;
  std::string value;
};

// Logs each warning; called with no lock held.
void emit(const std::vector<Warning>& warnings);

// "[first, second]": the form in which error lists reach the warnings' fields.
template <class Errors>
std::string list_text(const Errors& errors) {
  std::string out = "[";
  for (const auto& e : errors) {
    if (out.size() > 1) out += ", ";
    out += e.to_string();
  }
  return out + "]";
}

// The part of a tag before the first of `separators` (all of it when it has none).
inline std::string_view language_part(std::string_view tag, std::string_view separators) {
  return tag.substr(0, tag.find_first_of(separators));
}

}  // namespace loqen_localize::detail
