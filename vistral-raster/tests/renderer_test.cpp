/*
 * Renders small vector scenes through Renderer on the soft GPU device and checks the result by
 * reading the pixels back. Pila supplies the Hal, renderer_de makes a renderer from it, and the
 * scene helpers feed render_to_view for plain textures or render for a window frame. The renderer
 * keeps state between calls (the images seen, and what recently drawn textures hold), so within a
 * test the order of the renders decides what is expected. Besides colours, the tests look at that
 * state through seen_images, cached_images and last_damage.
 */
#include "vistral_raster/renderer.hpp"

#include <gtest/gtest.h>

#include <thread>

#include "plat/gpu.hpp"
#include "plat/sys/diag.hpp"
#include "plat/vector/geometry.hpp"
#include "plat/window/scripted.hpp"
#include "vistral_hal/surface.hpp"

namespace {

using namespace vistral_raster;
namespace gpu = plat::gpu;
namespace vec = plat::vector;
using vistral_hal::Hal;

// A GPU stack on the soft device whose instances serve fake surfaces for scripted windows.
struct Pila {
  Pila() {
    auto e = std::make_shared<vistral_hal::Environment>();
    e->env = plat::sys::Env::of({});
    // The capture copies the shared_ptr, so the callback owns a share of the fakes and does not
    // point back into this Pila. The descriptor arrives const, hence the copy that gets the fakes
    // added.
    e->create_instance = [fakes = fakes](const gpu::InstanceDescriptor& d) {
      auto with_fakes = d;
      with_fakes.fake_surfaces = fakes;
      return gpu::Instance::create(with_fakes);
    };
    e->loss_simulation = std::make_shared<vistral_hal::DeviceLossSimulation>(e->env);
    entorno = e;
    // Default member initializers have run before this body, so window and script already exist.
    // The script goes in under the window's id before the Hal is created for that window, because
    // the instance made on the way serves its surfaces from these fakes.
    fakes->add(window->id(), script);
    plat::sys::CapturedLines quiet;
    hal = std::move(*Hal::new_con_display(window, nullptr, entorno));
  }
  // CopyDst is among the usages because the damage test writes into these textures through the
  // queue, as well as drawing to them.
  gpu::Texture textura(std::uint32_t w, std::uint32_t h,
                       gpu::TextureFormat format = gpu::TextureFormat::Rgba8Unorm) const {
    return hal.device.create_texture({.label = "t",
                                      .size = {w, h},
                                      .format = format,
                                      .usage = gpu::TextureUsage::TextureBinding |
                                               gpu::TextureUsage::CopyDst |
                                               gpu::TextureUsage::RenderAttachment});
  }

  std::shared_ptr<gpu::FakeSurfaces> fakes = std::make_shared<gpu::FakeSurfaces>();
  std::shared_ptr<gpu::FakeSurfaceScript> script = std::make_shared<gpu::FakeSurfaceScript>();
  std::shared_ptr<plat::window::ScriptedWindow> window =
      std::make_shared<plat::window::ScriptedWindow>(plat::window::Size{5, 4});
  std::shared_ptr<const vistral_hal::Environment> entorno;
  // Declared last, so it is destroyed first, while the environment, window and fakes are still
  // held by the members above.
  Hal hal;
};

// Making a renderer reports a line naming its adapter; the capture keeps that line out of the
// test's output and ends when the function returns.
Renderer renderer_de(const Hal& hal) {
  plat::sys::CapturedLines quiet;
  return std::move(*Renderer::make(hal));
}

// Four copies of one colour give the 16 bytes of a 2 × 2 RGBA image. The caller picks the blob's
// identity, so two images can share an id while holding different pixels, which the cache test
// relies on.
vec::Image imagen(std::uint64_t id, std::array<std::uint8_t, 4> rgba) {
  std::vector<std::uint8_t> px;
  for (int i = 0; i < 4; ++i)
    px.insert(px.end(), rgba.begin(), rgba.end());
  return {vec::Blob::with_id(std::move(px), id), vec::ImageFormat::Rgba8,
          vec::ImageAlphaType::Alpha, 2, 2};
}

// A 2 × 2 image drawn over the whole of a 2 × 2 target.
vec::Scene con_imagen(const vec::Image& image, int veces = 1) {
  vec::Scene s;
  for (int i = 0; i < veces; ++i)
    s.draw_image(image, {});
  return s;
}

// Holds just a green fill and no image, so rendering it leaves the renderer with nothing in its
// list of seen images.
vec::Scene sin_recursos() {
  vec::Scene s;
  s.fill(vec::FillRule::NonZero, {}, vec::Color{0, 1, 0, 1}, std::nullopt,
         vec::rect_path({0, 0, 1, 1}));
  return s;
}

// Reads the whole texture back and indexes it as tightly packed rows of 4 bytes per texel: in a
// texture 7 wide, texel (3, 2) starts at byte (2 * 7 + 3) * 4 = 68. Bgra8Unorm bytes are swapped,
// so callers compare in RGBA order whatever the format.
std::array<std::uint8_t, 4> texel(const gpu::Texture& t, std::uint32_t x, std::uint32_t y) {
  const auto texels = gpu::read_back(t);
  const auto* p =
      reinterpret_cast<const std::uint8_t*>(texels.bytes.data()) + (y * t.size().width + x) * 4;
  if (texels.format == gpu::TextureFormat::Bgra8Unorm) return {p[2], p[1], p[0], p[3]};
  return {p[0], p[1], p[2], p[3]};
}

TEST(Renderer, NamesItsAdapterOnceAlsoWhenCreationFails) {
  Pila pila;
  const std::string linea = "vistral-raster: plat-vector (cpu) sobre Soft · plat-gpu soft (Cpu)";
  {
    plat::sys::CapturedLines lines;
    EXPECT_TRUE(Renderer::make(pila.hal));
    EXPECT_EQ(lines.texts(), std::vector<std::string>{linea});
  }
  // The join makes sure the loss has been reported before the next make runs; that make must then
  // fail with the text given here as its Init error, after still naming the adapter.
  std::thread([&] {
    pila.hal.device.report_lost(gpu::DeviceLostReason::Unknown, "se fue el driver");
  }).join();
  plat::sys::CapturedLines lines;
  const auto failed = Renderer::make(pila.hal);
  ASSERT_FALSE(failed);
  EXPECT_EQ(failed.error(), (vistral_raster::RasterError{vistral_raster::RasterError::Kind::Init,
                                                         "se fue el driver"}));
  EXPECT_EQ(to_string(failed.error()), "plat-vector init: se fue el driver");
  EXPECT_EQ(debug(failed.error()), "Init(\"se fue el driver\")");
  EXPECT_EQ(lines.texts(), std::vector<std::string>{linea});
}

TEST(Renderer, AnImageSeenBeforeAResourcelessSceneIsReadAfresh) {
  Pila pila;
  auto r = renderer_de(pila.hal);
  const auto t = pila.textura(2, 2);
  const vec::Color base{0, 0, 0, 1};
  auto render = [&](const vec::Scene& s) {
    ASSERT_TRUE(r.render_to_view(pila.hal, s, t.create_view(), 2, 2, base));
  };
  render(con_imagen(imagen(77, {255, 0, 0, 255})));
  EXPECT_EQ(texel(t, 1, 1), (std::array<std::uint8_t, 4>{255, 0, 0, 255}));
  // The id stays listed as seen, and that is why the next render, with blue pixels under the same
  // id 77, still shows red.
  EXPECT_EQ(r.seen_images(), std::vector<std::uint64_t>{77});
  // New pixels under the same identity: the rasterizer keeps what it has while the image is seen.
  render(con_imagen(imagen(77, {0, 0, 255, 255})));
  EXPECT_EQ(texel(t, 1, 1), (std::array<std::uint8_t, 4>{255, 0, 0, 255}));
  // One scene without images is enough to empty the seen list, although the rasterizer still holds
  // its one cached entry. With 77 no longer seen, the next scene that uses it has its pixels read
  // again and turns blue.
  render(sin_recursos());
  EXPECT_TRUE(r.seen_images().empty());
  EXPECT_EQ(r.rasterizer().cached_images(), 1u);
  render(con_imagen(imagen(77, {0, 0, 255, 255})));
  EXPECT_EQ(texel(t, 1, 1), (std::array<std::uint8_t, 4>{0, 0, 255, 255}));
}

TEST(Renderer, TwoPatchesOfOneImageAreOneEntry) {
  Pila pila;
  auto r = renderer_de(pila.hal);
  const auto t = pila.textura(2, 2);
  // The scene draws the same image twice; both the seen list and the rasterizer's cache are keyed
  // by identity, so id 5 must appear once in each.
  ASSERT_TRUE(r.render_to_view(pila.hal, con_imagen(imagen(5, {9, 9, 9, 255}), 2), t.create_view(),
                               2, 2, {}));
  EXPECT_EQ(r.seen_images(), std::vector<std::uint64_t>{5});
  EXPECT_EQ(r.rasterizer().cached_images(), 1u);
}

TEST(Renderer, AFrameIsRenderedAtTheFramesSize) {
  Pila pila;
  auto r = renderer_de(pila.hal);
  plat::sys::CapturedLines quiet;
  auto ws = vistral_hal::WindowSurface::make(pila.hal, pila.window);
  ASSERT_TRUE(ws);
  // The window was made 5 × 4, so a frame 7 wide shows that the size comes from the resized
  // surface and not from the window.
  ws->resize(7, 3);
  auto frame = ws->acquire();
  ASSERT_TRUE(frame);
  ASSERT_EQ(frame->width, 7u);
  vec::Scene s;  // a red square of the frame's height at the right edge, over blue
  s.fill(vec::FillRule::NonZero, {}, vec::Color{1, 0, 0, 1}, std::nullopt,
         vec::rect_path({4, 0, 7, 3}));
  ASSERT_TRUE(r.render(pila.hal, s, *frame, {0, 0, 1, 1}));
  const auto& t = frame->intermediate_view.texture();
  EXPECT_EQ(t.size(), (gpu::Extent{7, 3}));
  // The square spans x from 4 to 7, so column 3 is the last blue one and (6, 2) is the red bottom
  // right corner.
  EXPECT_EQ(texel(t, 3, 2), (std::array<std::uint8_t, 4>{0, 0, 255, 255}));
  EXPECT_EQ(texel(t, 6, 2), (std::array<std::uint8_t, 4>{255, 0, 0, 255}));
  // The frame is moved away here and t refers to its texture, so the pixel checks have to come
  // before this call.
  ws->present(std::move(*frame), pila.hal);
  ASSERT_EQ(pila.script->presented.size(), 1u);
  EXPECT_EQ(pila.script->presented[0].size, (gpu::Extent{7, 3}));
}

// Either 8-bit order, drawn in place (a Bgra8Unorm texture of the scene's size) or through the
// kept pixmap: the same colours, and only the overlap of a larger scene written.
TEST(Renderer, BothEightBitOrdersHoldTheSameColoursAtAnySize) {
  Pila pila;
  auto r = renderer_de(pila.hal);
  vec::Scene s;  // red over the left half of a 4 × 2 scene, translucent green over the rest
  s.fill(vec::FillRule::NonZero, {}, vec::Color{1, 0, 0, 1}, std::nullopt,
         vec::rect_path({0, 0, 2, 2}));
  s.fill(vec::FillRule::NonZero, {}, vec::Color{0, 1, 0, 0.5f}, std::nullopt,
         vec::rect_path({2, 0, 4, 2}));
  using P = std::array<std::uint8_t, 4>;
  // Texels hold premultiplied colour: green at alpha 0.5 over the transparent base gives 0.5 * 255
  // = 127.5, rounded to 128, in both the green and the alpha channel.
  const P rojo{255, 0, 0, 255}, verde{0, 128, 0, 128}, vacio{0, 0, 0, 0};
  struct Case {
    gpu::TextureFormat format;
    gpu::Extent texture;
    P at_1_1, at_2_1, at_4_1;  // at_4_1 lies beyond a 4-wide scene
  };
  for (const auto format : {gpu::TextureFormat::Rgba8Unorm, gpu::TextureFormat::Bgra8Unorm}) {
    // The scene is rendered as 4 × 2 each time, against a texture of equal size, one narrower and
    // one larger in both directions. In the 3-wide texture, (2, 1) is the last column that exists.
    for (const Case& c : {Case{format, {4, 2}, rojo, verde, vacio},
                          Case{format, {3, 2}, rojo, verde, vacio},
                          Case{format, {5, 3}, rojo, verde, vacio}}) {
      SCOPED_TRACE(::testing::Message() << gpu::name(c.format) << " " << c.texture.width << "x"
                                        << c.texture.height);
      const auto t = pila.textura(c.texture.width, c.texture.height, c.format);
      ASSERT_TRUE(r.render_to_view(pila.hal, s, t.create_view(), 4, 2, vec::Color{0, 0, 0, 0}));
      EXPECT_EQ(texel(t, 1, 1), c.at_1_1);
      EXPECT_EQ(texel(t, 2, 1), c.at_2_1);
      if (c.texture.width > 4) {
        EXPECT_EQ(texel(t, 4, 1), c.at_4_1);
      }
    }
  }
}

TEST(Renderer, ARenderErrorCarriesTheRasterizersText) {
  Pila pila;
  auto r = renderer_de(pila.hal);
  const auto t = pila.textura(2, 2);
  // The 40000 is the size asked of the renderer, not the texture's, which stays 2 × 2. It exceeds
  // the limit of 32767 per side, and the failure has kind Render where a failed make gives Init.
  const auto failed = r.render_to_view(pila.hal, sin_recursos(), t.create_view(), 40000, 2, {});
  ASSERT_FALSE(failed);
  EXPECT_EQ(failed.error().kind, vistral_raster::RasterError::Kind::Render);
  EXPECT_EQ(to_string(failed.error()),
            "plat-vector render: tamaño no admitido 40000×2 (máximo 32767 por lado)");
}

}  // namespace

namespace {

// A scene over a 96 × 64 frame: a field of small squares and one that moves.
vec::Scene dano_escena(double x) {
  vec::Scene s;
  for (int i = 0; i < 40; ++i) {
    // Integer division and remainder lay the squares out in 4 rows of 10. The last one starts at
    // (86.7, 49.3) and ends at (92.2, 55.55), inside the frame. The fractional edges and the 0.8
    // alpha make a tile redrawn over its old pixels, without clearing, differ from a fresh
    // drawing.
    const double cx = 3 + (i % 10) * 9.3, cy = 4 + (i / 10) * 15.1;
    s.fill(vec::FillRule::NonZero, {}, vec::Color{0.2f, 0.6f, 0.9f, 0.8f}, std::nullopt,
           vec::rect_path({cx, cy, cx + 5.5, cy + 6.25}));
  }
  s.fill(vec::FillRule::NonZero, {}, vec::Color{1, 0.5f, 0, 1}, std::nullopt,
         vec::rect_path({x, 30.5, x + 7, 37}));
  return s;
}

// A new renderer and a new texture have no earlier content to reuse, so this is the complete
// drawing that the partial redraws must match byte for byte.
std::vector<std::byte> dano_referencia(const Pila& pila, const vec::Scene& s) {
  auto fresca = renderer_de(pila.hal);
  const auto t = pila.textura(96, 64, gpu::TextureFormat::Bgra8Unorm);
  EXPECT_TRUE(fresca.render_to_view(pila.hal, s, t.create_view(), 96, 64, {0, 0, 0, 1}));
  return gpu::read_back(t).bytes;
}

// Frames drawn in place redraw the tiles whose content changed, and all that others wrote into
// the texture since, unless they wrote within the box they wrote the time before: the pixels
// drawn under it are put back. Anything else that makes the texture's content unknown draws
// everything.
TEST(Renderer, AFrameDrawnInPlaceRedrawsOnlyWhatChangedOrWasWrittenByOthers) {
  struct Paso {
    const char* que;
    double x;                                         // the moving square
    std::function<void(const Pila&, const gpu::Texture&)> antes;  // someone else, before
    bool entero;                                      // drawn whole
    std::uint32_t maximo;                             // at most these tiles otherwise
  };
  const auto escribe = [](const Pila& pila, const gpu::Texture& t) {
    const std::vector<std::byte> bytes(4 * 4 * 4, std::byte{0x7f});
    pila.hal.queue.write_texture({t, 70, 50}, bytes, {0, 16, 4}, {4, 4});
  };
  // Over the moving square's path, as an over-layer might.
  const auto escribe_en_medio = [](const Pila& pila, const gpu::Texture& t) {
    const std::vector<std::byte> bytes(40 * 12 * 4, std::byte{0x30});
    pila.hal.queue.write_texture({t, 8, 28}, bytes, {0, 160, 12}, {40, 12});
  };
  // Covers x 20 to 30 and y 30 to 34, inside the box of escribe_en_medio, so right after that
  // write no tile needs drawing again.
  const auto escribe_menos = [](const Pila& pila, const gpu::Texture& t) {
    const std::vector<std::byte> bytes(10 * 4 * 4, std::byte{0xe0});
    pila.hal.queue.write_texture({t, 20, 30}, bytes, {0, 40, 4}, {10, 4});
  };
  const auto otro_renderer = [](const Pila& pila, const gpu::Texture& t) {
    auto otro = renderer_de(pila.hal);
    EXPECT_TRUE(otro.render_to_view(pila.hal, dano_escena(50), t.create_view(), 96, 64,
                                    {0, 0, 0, 1}));
  };
  // The steps share one renderer and one texture, and each expectation builds on the steps before
  // it, so reordering or removing one changes the others. For example, the smaller write expects 0
  // tiles because the square is already at 10 and the previous write covered a larger box. For
  // steps drawn whole, the tile limit is not checked.
  const Paso pasos[] = {
      {"the first frame", 10, {}, true, 0},
      {"the same scene", 10, {}, false, 0},
      {"the square moved", 40, {}, false, 4},
      {"a write by someone else", 40, escribe, false, 1},
      {"the same write again", 40, escribe, false, 0},
      {"a write elsewhere", 40, escribe_en_medio, false, 4},
      {"that write again, the square moving under it", 10, escribe_en_medio, false, 4},
      {"a smaller write within it", 10, escribe_menos, false, 0},
      {"a frame by another renderer", 40, otro_renderer, true, 0},
      {"the square moved back", 10, {}, false, 4},
      {"a write after a frame drawn whole", 10, escribe, false, 1},
  };
  Pila pila;
  auto r = renderer_de(pila.hal);
  const auto t = pila.textura(96, 64, gpu::TextureFormat::Bgra8Unorm);
  for (const Paso& p : pasos) {
    SCOPED_TRACE(p.que);
    if (p.antes) p.antes(pila, t);
    const auto s = dano_escena(p.x);
    ASSERT_TRUE(r.render_to_view(pila.hal, s, t.create_view(), 96, 64, {0, 0, 0, 1}));
    // The reference is drawn by its own renderer, so r.last_damage() below still describes the
    // render just made by r.
    EXPECT_EQ(gpu::read_back(t).bytes, dano_referencia(pila, s));
    const auto& d = r.last_damage();
    EXPECT_EQ(d.full, p.entero);
    if (!p.entero) {
      EXPECT_LE(d.tiles_drawn, p.maximo);
    }
  }
}

// Two targets keep what they hold (a frame and its overlay layer); a third one pushes out the
// one drawn least recently. Through the pixmap, nothing is kept.
TEST(Renderer, KeepsWhatTheLastTwoTexturesHold) {
  Pila pila;
  auto r = renderer_de(pila.hal);
  const auto a = pila.textura(96, 64, gpu::TextureFormat::Bgra8Unorm);
  const auto b = pila.textura(96, 64, gpu::TextureFormat::Bgra8Unorm);
  const auto c = pila.textura(96, 64, gpu::TextureFormat::Bgra8Unorm);
  const auto s = dano_escena(20);
  // Returns whether the texture was drawn whole. The scene is the same each time, so a whole
  // drawing means the renderer no longer held that texture's content.
  auto dibuja = [&](const gpu::Texture& t) {
    EXPECT_TRUE(r.render_to_view(pila.hal, s, t.create_view(), 96, 64, {0, 0, 0, 1}));
    return r.last_damage().full;
  };
  EXPECT_TRUE(dibuja(a));
  EXPECT_TRUE(dibuja(b));
  EXPECT_FALSE(dibuja(a));
  EXPECT_FALSE(dibuja(b));
  EXPECT_TRUE(dibuja(c));   // pushes out a
  // Drawing b again leaves c as the least recently drawn, so the return of a, which needs a whole
  // drawing, pushes out c.
  EXPECT_FALSE(dibuja(b));
  EXPECT_TRUE(dibuja(a));
  // Without a format argument the texture is Rgba8Unorm, which goes through the pixmap, so even
  // the second drawing in a row is whole.
  const auto rgba = pila.textura(96, 64);
  EXPECT_TRUE(dibuja(rgba));
  EXPECT_TRUE(dibuja(rgba));
}

}  // namespace
