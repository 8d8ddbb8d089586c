// Pictures of the passes for a person to look at (in the test's build folder): a card blurred at
// σ 3 and σ 10, swapped colours, an overlay. Only that they were written is checked here; the
// passes' values are checked against llvmpipe in vistral-hal.
#include <gtest/gtest.h>

#include <filesystem>

#include "plat/gpu/instance.hpp"
#include "plat/sys/diag.hpp"
#include "plat/vector/png.hpp"
#include "vistral_hal/blur.hpp"
#include "vistral_hal/color_filter.hpp"
#include "vistral_hal/overlay.hpp"
#include "vistral_raster/renderer.hpp"

namespace {

namespace gpu = plat::gpu;
namespace vec = plat::vector;
using namespace vistral_hal;

// Size of the painted texture and of the area each pass is told about; the scene's coordinates are
// chosen to fit it.
constexpr std::uint32_t kW = 320, kH = 200;

// Coloured stripes with a light card in the middle.
vec::Scene escena_con_tarjeta() {
  vec::Scene s;
  // Sixteen stripes, each 12 wide with a gap of 8, the last from 300 to 312. Red rises from 0 to 1
  // while blue falls, so neighbours differ and a blur or a colour swap is easy to see.
  for (int i = 0; i < 16; ++i) {
    const float t = static_cast<float>(i) / 15.f;
    s.fill(vec::FillRule::NonZero, {}, vec::Color{t, 0.3f, 1.f - t, 1.f}, std::nullopt,
           vec::rect_path({20.0 * i, 0, 20.0 * i + 12, kH}));
  }
  s.fill(vec::FillRule::NonZero, {}, vec::Color{0.95f, 0.93f, 0.88f, 1.f}, std::nullopt,
         vec::RoundedRect::make({90, 50, 230, 150}, 14).to_path());
  s.fill(vec::FillRule::NonZero, {}, vec::Color{0.8f, 0.1f, 0.1f, 1.f}, std::nullopt,
         vec::Ellipse{{130, 100}, {22, 22}}.to_path());
  s.stroke({.width = 4}, {}, vec::Color{0.1f, 0.1f, 0.4f, 1.f}, std::nullopt,
           vec::rect_path({160, 80, 210, 120}));
  return s;
}

// Holds the device and one renderer for all the pictures. pintada paints the scene into a new
// texture, and con runs a pass over such a texture before handing it back.
struct Mesa {
  Mesa() {
    auto adapter = gpu::Instance::create({}).request_adapter({});
    auto pair = adapter->request_device({.label = "fotos", .required_limits = adapter->limits()});
    hal.adapter = *adapter;
    hal.device = pair->first;
    hal.queue = pair->second;
    plat::sys::CapturedLines quiet;
    renderer.emplace(std::move(*vistral_raster::Renderer::make(hal)));
  }
  gpu::Texture pintada() {
    // A new texture for every picture, so no pass works on the result of the one before. CopyDst
    // lets the renderer write its pixels; the other two usages are for the passes, which read the
    // picture and draw into it.
    auto t = hal.device.create_texture({.label = "foto",
                                        .size = {kW, kH},
                                        .usage = gpu::TextureUsage::TextureBinding |
                                                 gpu::TextureUsage::RenderAttachment |
                                                 gpu::TextureUsage::CopyDst});
    EXPECT_TRUE(renderer->render_to_view(hal, escena_con_tarjeta(), t.create_view(), kW, kH,
                                         {0.1f, 0.1f, 0.12f, 1.f}));
    return t;
  }
  // record receives the encoder and a view of the painted texture and only has to add its
  // commands; con finishes and submits them afterwards. The view is a temporary that lasts as long
  // as that call, so record must not keep a reference to it.
  template <class Record>
  gpu::Texture con(Record&& record) {
    auto t = pintada();
    auto encoder = hal.device.create_command_encoder("foto");
    record(encoder, t.create_view());
    hal.queue.submit(encoder.finish());
    return t;
  }

  Hal hal;
  // Optional because Renderer::make needs the device, which exists only once the constructor has
  // filled hal.
  std::optional<vistral_raster::Renderer> renderer;
};

void guardar(const gpu::Texture& t, const std::string& nombre) {
  const auto texels = gpu::read_back(t);
  vec::Pixmap px{texels.size.width, texels.size.height, {}};
  for (std::byte b : texels.bytes)
    px.data.push_back(std::to_integer<std::uint8_t>(b));
  const auto path = std::filesystem::path(KORIN_TEST_OUTPUT_DIR) / nombre;
  const auto written = vec::write_png(path, px);
  // A failed ASSERT leaves only this helper, so the test goes on and the remaining pictures are
  // still attempted.
  ASSERT_TRUE(written) << to_string(written.error());
  EXPECT_TRUE(std::filesystem::exists(path));
}

TEST(Pictures, BlurredCardsSwappedColoursAndAnOverlay) {
  Mesa m;
  // The same area as the light card in the scene, given as a size: 90 + 140 = 230 and 50 + 100 =
  // 150. The stripes outside it should stay sharp.
  const vistral_hal::Rect card{90, 50, 140, 100};
  guardar(m.pintada(), "pases-original.png");
  for (const float sigma : {3.f, 10.f}) {
    auto blur = BlurCompositor::make(m.hal.device);
    guardar(m.con([&](auto& e, const auto& v) {
      blur.blur(m.hal.device, m.hal.queue, e, v, kW, kH, card, sigma);
    }),
            "pases-blur-" + std::to_string(static_cast<int>(sigma)) + ".png");
  }
  auto filter = ColorFilterCompositor::make(m.hal.device);
  // Four rows of five, one row for each output channel. The first takes blue and the third takes
  // red, while green and alpha stay: stripe 0 goes from (0, 0.3, 1) to (1, 0.3, 0).
  const ColorMatrix swap{0, 0, 1, 0, 0, 0, 1, 0, 0, 0, 1, 0, 0, 0, 0, 0, 0, 0, 1, 0};
  guardar(m.con([&](auto& e, const auto& v) {
    // Covers the left 160 columns only, so swapped and original colours stand side by side in one
    // picture.
    filter.apply(m.hal.device, m.hal.queue, e, v, kW, kH, {0, 0, 160, kH}, swap);
  }),
          "pases-colores-cambiados.png");
  // A translucent panel (premultiplied) over the right half.
  auto panel = m.hal.device.create_texture(
      {.label = "panel",
       .size = {2, 2},
       .usage = gpu::TextureUsage::TextureBinding | gpu::TextureUsage::CopyDst});
  // Four texels, black and green above blue and grey, each with alpha 160. Being premultiplied, no
  // colour channel may exceed its alpha.
  const std::array<std::uint8_t, 16> px{0, 0, 0,  160, 0,  60, 0,  160,
                                        0, 0, 90, 160, 70, 70, 70, 160};
  // A row is two texels of 4 bytes, hence 8 bytes a row and 2 rows.
  m.hal.queue.write_texture({panel}, std::as_bytes(std::span(px)), {0, 8, 2}, {2, 2});
  const auto overlay = OverlayCompositor::make(m.hal.device, plat::sys::Env::of({}));
  guardar(m.con([&](auto& e, const auto& v) {
    overlay.composite_rect(m.hal.device, m.hal.queue, e, v, panel.create_view(),
                           {170, 20, 130, 160}, kW, kH);
  }),
          "pases-overlay.png");
}

}  // namespace
