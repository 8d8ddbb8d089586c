#include "plat/window.hpp"

#include <SDL.h>
#include <gtest/gtest.h>

#include <cstdlib>

namespace {

using namespace plat::window;

// Tests run under SDL's dummy video driver (ctest sets SDL_VIDEODRIVER=dummy).
class SdlWindowTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ::setenv("SDL_VIDEODRIVER", "dummy", 0);
    auto v = Video::open();
    ASSERT_TRUE(v) << v.error();
    video = *v;
  }
  std::shared_ptr<Video> video;
};

TEST_F(SdlWindowTest, StartsHiddenAtItsLogicalSizeAndShows) {
  auto win = SdlWindow::create(video, {.title = "prueba", .logical_size = {320, 200}});
  ASSERT_TRUE(win) << win.error();
  SdlWindow& w = **win;
  EXPECT_EQ(video->driver(), "dummy");
  EXPECT_TRUE(w.hidden());
  EXPECT_FALSE(w.minimized());
  EXPECT_EQ(w.logical_size(), (Size{320, 200}));
  EXPECT_EQ(w.pixel_size(), (Size{320, 200}));
  w.show();
  EXPECT_FALSE(w.hidden());
  w.hide();
  EXPECT_TRUE(w.hidden());
  w.set_logical_size({64, 48});
  EXPECT_EQ(w.pixel_size(), (Size{64, 48}));
}

TEST_F(SdlWindowTest, TheDummyDriverHasNoNativeHandlesAndWrapsNone) {
  auto win = SdlWindow::create(video, {.title = "x"});
  ASSERT_TRUE(win);
  EXPECT_EQ((*win)->raw_window_handle(), std::nullopt);
  EXPECT_EQ((*win)->raw_display_handle(), std::nullopt);
  EXPECT_FALSE(SdlWindow::from_native(video, X11Window{1234}));
  const auto wayland = SdlWindow::from_native(video, WaylandWindow{});
  ASSERT_FALSE(wayland);
  EXPECT_EQ(wayland.error(), "only X11 windows can be wrapped");
}

TEST_F(SdlWindowTest, FramebufferTakesTheOverlapOfBgraRows) {
  auto win = SdlWindow::create(video, {.title = "fb", .logical_size = {4, 2}});
  ASSERT_TRUE(win);
  // Rows 6 wide and 3 high: only the 4 × 2 overlap reaches the window.
  std::vector<std::byte> px(6 * 3 * 4);
  for (std::size_t i = 0; i < px.size(); ++i)
    px[i] = static_cast<std::byte>(i);
  ASSERT_TRUE((*win)->update_framebuffer({px.data(), 6 * 4, {6, 3}}));
  SDL_Surface* fb = SDL_GetWindowSurface((*win)->sdl());
  ASSERT_NE(fb, nullptr);
  ASSERT_EQ(fb->format->format, SDL_PIXELFORMAT_RGB888);
  for (int y = 0; y < 2; ++y) {
    for (int x = 0; x < 4; ++x) {
      Uint8 r = 0, g = 0, b = 0;
      const auto* p = static_cast<const Uint32*>(fb->pixels) + y * fb->pitch / 4 + x;
      SDL_GetRGB(*p, fb->format, &r, &g, &b);
      const int i = (y * 6 + x) * 4;
      EXPECT_EQ(b, i);
      EXPECT_EQ(g, i + 1);
      EXPECT_EQ(r, i + 2);
    }
  }
}

TEST(ScriptedWindow, ReportsWhatTheTestSets) {
  ScriptedWindow a({0, 0});
  ScriptedWindow b({10, 20});
  EXPECT_NE(a.id(), b.id());
  EXPECT_EQ(b.pixel_size(), (Size{10, 20}));
  b.set_pixel_size({7, 8});
  b.set_minimized(true);
  b.set_hidden(true);
  EXPECT_EQ(b.pixel_size(), (Size{7, 8}));
  EXPECT_TRUE(b.minimized());
  EXPECT_TRUE(b.hidden());
  const auto handle = b.raw_window_handle();
  ASSERT_TRUE(handle && std::holds_alternative<FakeWindow>(*handle));
  EXPECT_EQ(std::get<FakeWindow>(*handle).id, b.id());
  EXPECT_EQ(kind_name(*handle), "Fake");
  EXPECT_EQ(kind_name(RawWindowHandle{Win32Window{}}), "Win32");
}

}  // namespace
