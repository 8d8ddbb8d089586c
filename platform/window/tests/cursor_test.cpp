/*
 * Checks that each cursor icon loads from the Adwaita theme, that icons map to CSS keywords, and
 * that theme name and size come from environment variables. The environment rows pass their own
 * map to Env::of, while the image tests need Adwaita's files to be found.
 */
#include "plat/window/cursor.hpp"

#include <gtest/gtest.h>

namespace plat_window_test {
namespace {

using namespace plat::window;

TEST(Cursor, EveryCssKeywordLoadsFromAdwaita) {
  // The cast relies on the icon values running from 0 to kCursorIconCount - 1 without gaps.
  for (int i = 0; i < kCursorIconCount; ++i) {
    const auto icon = static_cast<CursorIcon>(i);
    const auto image = load_cursor_image(icon, {.name = "Adwaita", .size = 24});
    ASSERT_TRUE(image) << css_keyword(icon);
    EXPECT_GT(image->width, 0u) << css_keyword(icon);
    EXPECT_EQ(image->pixels.size(), std::size_t{image->width} * image->height);
    EXPECT_LT(image->hot_x, image->width) << css_keyword(icon);
    EXPECT_LT(image->hot_y, image->height) << css_keyword(icon);
    // Alpha is the top byte, so 0xff000000 counts as opaque and 0x80ffffff does not.
    EXPECT_TRUE(std::any_of(image->pixels.begin(), image->pixels.end(),
                            [](std::uint32_t argb) { return (argb >> 24) == 0xff; }))
        << css_keyword(icon) << " has no opaque pixel";
  }
}

TEST(Cursor, KeywordsAreTheCssNames) {
  EXPECT_EQ(css_keyword(CursorIcon::Default), "default");
  EXPECT_EQ(css_keyword(CursorIcon::NotAllowed), "not-allowed");
  EXPECT_EQ(css_keyword(CursorIcon::NwseResize), "nwse-resize");
  EXPECT_EQ(css_keyword(CursorIcon::ZoomOut), "zoom-out");
}

TEST(Cursor, TheThemeComesFromTheEnvironment) {
  struct Row {
    const char* behaviour;
    std::map<std::string, std::string, std::less<>> vars;
    std::string name;
    int size;
  };
  // Rows with unusable values expect the same result as no variables at all. "32px" is refused
  // whole, not read as 32.
  const Row rows[] = {
      {"nothing set", {}, "default", 24},
      {"both set", {{"XCURSOR_THEME", "Adwaita"}, {"XCURSOR_SIZE", "48"}}, "Adwaita", 48},
      {"an empty theme is no theme", {{"XCURSOR_THEME", ""}}, "default", 24},
      {"a size that is not a whole number", {{"XCURSOR_SIZE", "32px"}}, "default", 24},
      {"a size of zero", {{"XCURSOR_SIZE", "0"}}, "default", 24},
      {"a size past any cursor", {{"XCURSOR_SIZE", "100000"}}, "default", 24},
  };
  for (const auto& r : rows) {
    const auto theme = cursor_theme(plat::sys::Env::of(r.vars));
    EXPECT_EQ(theme.name, r.name) << r.behaviour;
    EXPECT_EQ(theme.size, r.size) << r.behaviour;
  }
}

TEST(Cursor, AnUnknownThemeFallsBackToTheDefaultOne) {
  const auto image = load_cursor_image(CursorIcon::Text, {.name = "no-such-theme", .size = 24});
  const auto adwaita = load_cursor_image(CursorIcon::Text, {.name = "Adwaita", .size = 24});
  // Both images are dereferenced next, so a failed load has to stop the test here.
  ASSERT_TRUE(image && adwaita);
  EXPECT_EQ(image->pixels, adwaita->pixels);
}

}  // namespace
}  // namespace plat_window_test
