// The seed list, kept beside the built-in table it names.
#pragma once

#include <span>
#include <string_view>

namespace app_bus::registry::detail {

// Identifiers of built-in rows whose application files seed_default_apps writes, in order.
std::span<const std::string_view> seed_ids();

}  // namespace app_bus::registry::detail
