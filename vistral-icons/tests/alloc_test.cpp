// The lookups a label or a painter runs on every frame allocate nothing.
#include <gtest/gtest.h>

#include "support/counting_new.hpp"
#include "vistral_icons/icon.hpp"

namespace vistral_icons {
namespace {

TEST(Allocations, NamesAndGlyphLookupsAllocateNothing) {
  std::size_t found = 0;
  const korin_test::Allocations a = korin_test::count_allocations([&found] {
    for (std::string_view text : {"\u2699\uFE0F", "  \u25B6\uFE0F  ", "x", "", "\xFF", "++"})
      found += Icon::from_glyph(text).has_value();
    for (std::size_t v = 0; v < Icon::kCount; ++v)
      found += Icon::from_value(v)->name().size();
  });
  EXPECT_GT(found, 2u);
  EXPECT_EQ(a.news, 0u);
}

}  // namespace
}  // namespace vistral_icons
