/*
 * Checks which MIME types an entry says it handles: a pattern matches a type equal to it, or, when
 * it ends in '/', a type that begins with it.
 */
#include "app_bus/entry.hpp"

#include <gtest/gtest.h>

namespace {

using app_bus::entry::AppEntry;

TEST(HandlesMime, PatternsAndPrefixes) {
  struct Row {
    std::vector<std::string> handles;
    std::string_view mime;
    bool handled;
  };
  // The slash belongs to the prefix, so "image/" takes "image/png" but not "imagex/png". Case
  // counts, and an empty pattern matches just the empty type.
  const Row rows[] = {
      {{"image/"}, "image/png", true},
      {{"image/"}, "image/", true},
      {{"image"}, "image/png", false},
      {{"image/png"}, "image/", false},
      {{"IMAGE/PNG"}, "image/png", false},
      {{"image/png"}, "image/png", true},
      {{}, "image/png", false},
      {{}, "", false},
      {{""}, "", true},
      {{""}, "text/plain", false},
      {{"text/plain", "image/"}, "image/svg+xml", true},
      {{"/"}, "/x", true},
      {{"image/"}, "imagex/png", false},
  };
  for (const auto& r : rows) {
    AppEntry e{.id = "a", .label = "A", .handles = r.handles};
    EXPECT_EQ(e.handles_mime(r.mime), r.handled)
        << (r.handles.empty() ? "(none)" : r.handles[0]) << " vs " << r.mime;
  }
}

}  // namespace
