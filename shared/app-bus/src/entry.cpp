/*
 * Matches a MIME type against an entry's patterns: "text/" takes "text/plain", while "text" takes
 * only "text".
 */
#include "app_bus/entry.hpp"

#include <algorithm>

namespace app_bus::entry {

bool AppEntry::handles_mime(std::string_view mime) const {
  return std::ranges::any_of(handles, [&](std::string_view pattern) {
    return pattern == mime || (pattern.ends_with('/') && mime.starts_with(pattern));
  });
}

}  // namespace app_bus::entry
