// Fake surfaces, SDL window surfaces under the dummy driver, raw handles, and the blitter.
#include <SDL.h>
#include <gtest/gtest.h>

#include <cstdlib>

#include "plat/window.hpp"
#include "soft_gpu.hpp"

namespace plat_gpu_test {
namespace {

using plat::window::ScriptedWindow;

// Checks surfaces made from scripted windows, SDL windows and raw handles, and then the texture
// blitter. FakeSetup ties a window to a script through the window's id; the surface takes its
// outcomes from that script and records what happened in it, so a test both steers and inspects
// through one shared object. A surface has to be configured with a device before current_texture
// gives a frame, which is then written and presented. The WindowSurface fixture does the same with
// a real SDL window that starts hidden. The blitter tests need no surface and compare the stored
// bytes of two textures.
struct FakeSetup {
  FakeSetup() {
    fakes->add(window->id(), script);
    instance = Instance::create({.fake_surfaces = fakes});
  }
  SurfaceConfiguration config(Extent size) const {
    // Fields left out keep their defaults. The tests use this as the configuration that the fake
    // surface accepts and change one field at a time.
    return {.format = TextureFormat::Bgra8Unorm,
            .width = size.width,
            .height = size.height,
            .alpha_mode = CompositeAlphaMode::Opaque};
  }

  std::shared_ptr<ScriptedWindow> window =
      std::make_shared<ScriptedWindow>(plat::window::Size{4, 3});
  std::shared_ptr<FakeSurfaceScript> script = std::make_shared<FakeSurfaceScript>();
  std::shared_ptr<FakeSurfaces> fakes = std::make_shared<FakeSurfaces>();
  // Starts as a default value; the constructor body replaces it once the script is registered.
  Instance instance;
  SoftGpu gpu;
};

TEST(FakeSurface, PlaysItsScriptAndKeepsWhatWasPresented) {
  FakeSetup f;
  // Taken in order, one for each acquire on a configured surface. Once they run out, the fourth
  // acquire below gives Success.
  f.script->acquire_outcomes = {SurfaceStatus::Timeout, SurfaceStatus::Outdated,
                                SurfaceStatus::Suboptimal};
  auto surface = f.instance.create_surface(f.window);
  ASSERT_TRUE(surface) << surface.error().message;
  EXPECT_EQ(f.script->surfaces_created, 1u);
  EXPECT_EQ(surface->capabilities({}), f.script->capabilities);
  EXPECT_EQ(surface->current_texture().status, SurfaceStatus::Validation);  // not configured
  surface->configure(f.gpu.device, f.config({4, 3}));
  ASSERT_EQ(f.script->configured.size(), 1u);
  for (SurfaceStatus expected : {SurfaceStatus::Timeout, SurfaceStatus::Outdated}) {
    const auto frame = surface->current_texture();
    EXPECT_EQ(frame.status, expected);
    EXPECT_FALSE(frame.texture);
  }
  // Suboptimal still comes with a usable texture, unlike the two statuses before it.
  auto frame = surface->current_texture();
  EXPECT_EQ(frame.status, SurfaceStatus::Suboptimal);
  ASSERT_TRUE(frame.texture.valid());
  EXPECT_EQ(frame.texture.size(), (Extent{4, 3}));
  EXPECT_EQ(frame.texture.format(), TextureFormat::Bgra8Unorm);
  frame.present();
  // This frame is dropped without being presented, so the script still holds one presented frame.
  EXPECT_EQ(surface->current_texture().status, SurfaceStatus::Success);
  ASSERT_EQ(f.script->presented.size(), 1u);
  EXPECT_EQ(f.script->presented[0].size, (Extent{4, 3}));
  // 4 × 3 texels of 4 bytes each.
  EXPECT_EQ(f.script->presented[0].texels.size(), 48u);
  EXPECT_EQ(f.script->acquires, 4u);  // the unconfigured ask reached no script
}

TEST(FakeSurface, AConfigurationItLacksIsAValidationErrorAndChangesNothing) {
  FakeSetup f;
  // Every configure takes the script's next outcome, also one that validation refuses anyway.
  f.script->configure_outcomes = {std::nullopt, std::nullopt, std::nullopt,
                                  std::nullopt, std::nullopt, "el compositor dijo que no"};
  auto surface = f.instance.create_surface(f.window);
  ASSERT_TRUE(surface);
  struct Case {
    SurfaceConfiguration config;
    const char* error;
  };
  // Each case changes one field of an accepted configuration, so the message can be about that
  // field alone.
  auto with = [&](auto change) {
    SurfaceConfiguration c = f.config({4, 3});
    change(c);
    return c;
  };
  // The first five cases use up the five empty outcomes and fail validation. The last
  // configuration is valid, so its error can only be the script's own text. In the zero-width
  // case, the height stays 3, hence 0x3.
  const Case cases[] = {
      {with([](auto& c) { c.format = TextureFormat::Rgba16Float; }),
       "configure: the surface does not offer the format Rgba16Float"},
      {with([](auto& c) { c.present_mode = PresentMode::Mailbox; }),
       "configure: the surface does not offer the present mode Mailbox"},
      {with([](auto& c) { c.alpha_mode = CompositeAlphaMode::PreMultiplied; }),
       "configure: the surface does not offer the alpha mode PreMultiplied"},
      {with([](auto& c) { c.width = 0; }), "configure: a surface of 0x3 is empty"},
      {with([](auto& c) { c.height = 20000; }),
       "configure: a surface of 4x20000 exceeds the 2-D limit 16384"},
      {f.config({4, 3}), "el compositor dijo que no"},
  };
  for (const Case& c : cases) {
    // configure reports through the device and not through a return value, so each case opens its
    // own scope to catch exactly one error.
    f.gpu.device.push_error_scope(ErrorFilter::Validation);
    surface->configure(f.gpu.device, c.config);
    const auto error = f.gpu.device.pop_error_scope();
    ASSERT_TRUE(error) << c.error;
    EXPECT_EQ(error->message, c.error);
  }
  EXPECT_TRUE(f.script->configured.empty());
  // With every configure refused, the surface still counts as unconfigured.
  EXPECT_EQ(surface->current_texture().status, SurfaceStatus::Validation);
}

TEST(FakeSurface, CreationFollowsTheScriptAndNeedsOne) {
  FakeSetup f;
  // The first creation is refused with this text and the second goes through; the count below
  // shows that a refused one is not recorded as created.
  f.script->creation_outcomes = {"sin superficie", std::nullopt};
  const auto refused = f.instance.create_surface(f.window);
  ASSERT_FALSE(refused);
  EXPECT_EQ(to_string(refused.error()), "sin superficie");
  EXPECT_TRUE(f.instance.create_surface(f.window));
  EXPECT_EQ(f.script->surfaces_created, 1u);

  // This window's id was never added to the fakes, so there is no script to find.
  const auto unscripted = std::make_shared<ScriptedWindow>(plat::window::Size{1, 1});
  const auto none = f.instance.create_surface(unscripted);
  ASSERT_FALSE(none);
  EXPECT_EQ(none.error().message,
            "no fake surface is scripted for window " + std::to_string(unscripted->id()));
}

TEST(RawSurface, FakeHandlesAreServedAndOtherKindsRefused) {
  ::setenv("SDL_VIDEODRIVER", "dummy", 0);
  FakeSetup f;
  using namespace plat::window;
  // The raw handle carries the window's id, so it leads to the same script as the window itself.
  EXPECT_TRUE(f.instance.create_surface(RawHandles{FakeDisplay{}, FakeWindow{f.window->id()}}));
  const auto win32 = f.instance.create_surface(RawHandles{WindowsDisplay{}, Win32Window{}});
  ASSERT_FALSE(win32);
  EXPECT_EQ(win32.error().message,
            "raw handles of a Win32 window on a Windows display are not supported");
  // SDL's dummy driver cannot wrap a foreign window: its own text comes back.
  const auto x11 = f.instance.create_surface(RawHandles{X11Display{}, X11Window{42}});
  ASSERT_FALSE(x11);
  EXPECT_FALSE(x11.error().message.empty());
}

class WindowSurface : public ::testing::Test {
 protected:
  void SetUp() override {
    ::setenv("SDL_VIDEODRIVER", "dummy", 0);
    // SDL picks its driver when video is initialised, so the variable has to be set before this
    // call. The 0 passed to setenv keeps a driver already chosen in the environment.
    auto video = plat::window::Video::open();
    // A failed ASSERT in SetUp makes GoogleTest skip the test body, so the tests can use window
    // and surface without checking them.
    ASSERT_TRUE(video) << video.error();
    auto w = plat::window::SdlWindow::create(*video, {.title = "surface", .logical_size = {8, 6}});
    ASSERT_TRUE(w) << w.error();
    window = *w;
    // The instance is a temporary that is gone after this statement; the surface has to go on
    // working without that handle.
    auto s = Instance::create({}).create_surface(window);
    ASSERT_TRUE(s) << s.error().message;
    surface = *s;
  }

  // Writes a frame whose texel (x, y) is (x, y, 7, 255) and presents it.
  SurfaceStatus present_pattern() {
    auto frame = surface.current_texture();
    // Without a texture there is nothing to write or present, so the caller just gets the status.
    if (!frame.texture) return frame.status;
    const Extent size = frame.texture.size();
    std::vector<std::uint8_t> px;
    // The bytes go in stored Bgra order: 7 is blue, y is green and x is red. The casts hold
    // because the windows here are far smaller than 256 pixels.
    for (std::uint32_t y = 0; y < size.height; ++y)
      for (std::uint32_t x = 0; x < size.width; ++x)
        px.insert(px.end(), {7, static_cast<std::uint8_t>(y), static_cast<std::uint8_t>(x), 255});
    gpu.queue.write_texture({frame.texture}, std::as_bytes(std::span(px)),
                            {0, size.width * 4, size.height}, size);
    frame.present();
    return frame.status;
  }

  SoftGpu gpu;
  std::shared_ptr<plat::window::SdlWindow> window;
  // Members are destroyed in reverse order, so the surface goes before the window and the device
  // it works with.
  Surface surface;
};

TEST_F(WindowSurface, OffersBgraFifoImmediateOpaqueAndShowsFramesInTheWindow) {
  EXPECT_EQ(surface.capabilities({}),
            (SurfaceCapabilities{{TextureFormat::Bgra8Unorm},
                                 {PresentMode::Fifo, PresentMode::Immediate},
                                 {CompositeAlphaMode::Opaque}}));
  // CopyDst is needed because present_pattern fills the frame with write_texture and does not
  // draw.
  surface.configure(gpu.device, {.usage = TextureUsage::RenderAttachment | TextureUsage::CopyDst,
                                 .format = TextureFormat::Bgra8Unorm,
                                 .width = 8,
                                 .height = 6,
                                 .alpha_mode = CompositeAlphaMode::Opaque});
  EXPECT_EQ(present_pattern(), SurfaceStatus::Occluded);  // created hidden
  window->show();
  EXPECT_EQ(present_pattern(), SurfaceStatus::Success);
  SDL_Surface* fb = SDL_GetWindowSurface(window->sdl());
  ASSERT_NE(fb, nullptr);
  Uint8 r = 0, g = 0, b = 0;
  // The pixel at (5, 2), so the pattern gives red 5 and green 2. The pitch is in bytes, hence the
  // division by 4 to step in pixels. SDL_GetRGB decodes by the window's own format, whatever its
  // channel order.
  SDL_GetRGB(static_cast<const Uint32*>(fb->pixels)[2 * fb->pitch / 4 + 5], fb->format, &r, &g, &b);
  EXPECT_EQ(r, 5);
  EXPECT_EQ(g, 2);
  EXPECT_EQ(b, 7);
}

TEST_F(WindowSurface, AResizedWindowIsSuboptimalAndGetsTheOverlap) {
  window->show();
  surface.configure(gpu.device, {.usage = TextureUsage::RenderAttachment | TextureUsage::CopyDst,
                                 .format = TextureFormat::Bgra8Unorm,
                                 .width = 8,
                                 .height = 6,
                                 .alpha_mode = CompositeAlphaMode::Opaque});
  // The surface stays configured at 8x6 while the window becomes 5x9, so they share 5 columns and
  // 6 rows.
  window->set_logical_size({5, 9});
  EXPECT_EQ(present_pattern(), SurfaceStatus::Suboptimal);
  // Fetched after the resize, because SDL invalidates a window's earlier surface when its size
  // changes.
  SDL_Surface* fb = SDL_GetWindowSurface(window->sdl());
  ASSERT_EQ(fb->w, 5);
  Uint8 r = 0, g = 0, b = 0;
  // The pixel at (4, 5) is the last column and last row of the overlap, so a copy that stopped
  // short would miss it.
  SDL_GetRGB(static_cast<const Uint32*>(fb->pixels)[5 * fb->pitch / 4 + 4], fb->format, &r, &g, &b);
  EXPECT_EQ(r, 4);
  EXPECT_EQ(g, 5);
}

// Two texels of an Rgba8Unorm frame copied onto a target of each format, read back as stored.
TEST(Blitter, StoresEachFormatsOwnValues) {
  const SoftGpu gpu;
  const std::array<std::uint8_t, 8> frame{255, 128, 0, 64, 1, 254, 77, 255};
  const Texture source = gpu.texture({2, 1});
  gpu.queue.write_texture({source}, std::as_bytes(std::span(frame)), {0, 8, 1}, {2, 1});
  // Lays out two 32-bit texels as bytes in the host's order. For Rgb10a2Unorm, green 128 becomes
  // 128 / 255 × 1023 = 513.5, stored as 514 from bit 10 up, and alpha 64 becomes 0.75, stored as 1
  // in the top two bits.
  auto words = [](std::uint32_t a, std::uint32_t b) {
    std::vector<std::uint8_t> out(8);
    std::memcpy(out.data(), &a, 4);
    std::memcpy(out.data() + 4, &b, 4);
    return out;
  };
  // Eight binary16 values, four for each texel. 0x3804 is 0.5 × (1 + 4 / 1024) = 0.50195, the
  // nearest to 128 / 255.
  auto halves = [](std::array<std::uint16_t, 8> h) {
    std::vector<std::uint8_t> out(16);
    std::memcpy(out.data(), h.data(), 16);
    return out;
  };
  struct Case {
    TextureFormat format;
    std::vector<std::uint8_t> stored;
  };
  const Case cases[] = {
      {TextureFormat::Rgba8Unorm, {255, 128, 0, 64, 1, 254, 77, 255}},
      {TextureFormat::Bgra8Unorm, {0, 128, 255, 64, 77, 254, 1, 255}},
      // 10 bits: round(v × 1023), alpha round(v × 3)
      {TextureFormat::Rgb10a2Unorm,
       words(1023u | 514u << 10 | 0u << 20 | 1u << 30, 4u | 1019u << 10 | 309u << 20 | 3u << 30)},
      // binary16 nearest to v / 255
      {TextureFormat::Rgba16Float,
       halves({0x3c00, 0x3804, 0x0000, 0x3404, 0x1c04, 0x3bf8, 0x34d5, 0x3c00})},
  };
  for (const Case& c : cases) {
    const Texture target = gpu.texture({2, 1}, c.format);
    // The blitter is made for the target's format; the source here is Rgba8Unorm throughout.
    const auto blitter = TextureBlitter::make(gpu.device, c.format);
    auto encoder = gpu.device.create_command_encoder("blit");
    blitter.copy(gpu.device, encoder, source.create_view(), target.create_view());
    gpu.queue.submit(encoder.finish());
    const Texels t = read_back(target);
    const auto* bytes = reinterpret_cast<const std::uint8_t*>(t.bytes.data());
    EXPECT_EQ(std::vector<std::uint8_t>(bytes, bytes + t.bytes.size()), c.stored) << name(c.format);
  }
}

// Same-size copies go across by whole rows; widths around the four-texel stride, in both
// directions and within one format, each texel checked against its own bytes.
TEST(Blitter, CopiesSameSizeFramesTexelForTexelAtAnyWidth) {
  const SoftGpu gpu;
  struct Case {
    TextureFormat from, to;
  };
  const Case directions[] = {{TextureFormat::Rgba8Unorm, TextureFormat::Bgra8Unorm},
                             {TextureFormat::Bgra8Unorm, TextureFormat::Rgba8Unorm},
                             {TextureFormat::Bgra8Unorm, TextureFormat::Bgra8Unorm}};
  for (const Case& c : directions) {
    // Widths below four, exact multiples of four, and multiples with one or three texels left
    // over, so both whole strides and remainders are met.
    for (const std::uint32_t width : {1u, 3u, 4u, 5u, 7u, 8u, 9u, 31u}) {
      const Extent size{width, 3};
      std::vector<std::uint8_t> frame(std::size_t{width} * 3 * 4);
      // 37 is odd, so any 256 bytes in a row are all different. A texel copied from a neighbour or
      // a wrong row would therefore show.
      for (std::size_t i = 0; i < frame.size(); ++i)
        frame[i] = static_cast<std::uint8_t>(i * 37 + 11);
      const Texture source = gpu.texture(size, c.from);
      gpu.queue.write_texture({source}, std::as_bytes(std::span(frame)), {0, width * 4, 3}, size);
      const Texture target = gpu.texture(size, c.to);
      auto encoder = gpu.device.create_command_encoder("blit");
      TextureBlitter::make(gpu.device, c.to)
          .copy(gpu.device, encoder, source.create_view(), target.create_view());
      gpu.queue.submit(encoder.finish());
      const Texels t = read_back(target);
      const bool swapped = c.from != c.to;
      for (std::uint32_t y = 0; y < 3; ++y)
        for (std::uint32_t x = 0; x < width; ++x)
          for (std::uint32_t b = 0; b < 4; ++b) {
            // Between Rgba and Bgra, bytes 0 and 2 change places while green and alpha stay.
            // Within one format, each byte keeps its place.
            const std::uint32_t from_b = swapped && b != 1 && b != 3 ? 2 - b : b;
            // ASSERT stops at the first wrong byte, so one bad copy does not print a failure for
            // every texel.
            ASSERT_EQ(byte_of(t, x, y, b), frame[(std::size_t{y} * width + x) * 4 + from_b])
                << name(c.from) << " → " << name(c.to) << ", width " << width << ", texel " << x
                << ", " << y << ", byte " << b;
          }
    }
  }
}

TEST(Blitter, StretchesASmallerSourceOverTheTarget) {
  const SoftGpu gpu;
  // The two texels differ in red alone: 10 on the left and 20 on the right.
  const std::array<std::uint8_t, 8> two{10, 0, 0, 255, 20, 0, 0, 255};
  const Texture source = gpu.texture({2, 1});
  gpu.queue.write_texture({source}, std::as_bytes(std::span(two)), {0, 8, 1}, {2, 1});
  const Texture target = gpu.texture({6, 2}, TextureFormat::Bgra8Unorm);
  auto encoder = gpu.device.create_command_encoder("blit");
  TextureBlitter::make(gpu.device, TextureFormat::Bgra8Unorm)
      .copy(gpu.device, encoder, source.create_view(), target.create_view());
  gpu.queue.submit(encoder.finish());
  const Texels t = read_back(target);
  // Each source texel spreads over three columns without mixing: the centre of column 2 falls at
  // 2.5 / 6 × 2 = 0.83, in texel 0, and that of column 3 at 1.17, in texel 1. Byte 2 is red in the
  // Bgra target.
  for (std::uint32_t y = 0; y < 2; ++y)
    for (std::uint32_t x = 0; x < 6; ++x)
      EXPECT_EQ(byte_of(t, x, y, 2), x < 3 ? 10 : 20) << x << ", " << y;
}

}  // namespace
}  // namespace plat_gpu_test
