// The passes against a reference nobody here wrote: Mesa's llvmpipe ran the same passes as GLES 3
// programs (tests/fixtures/vistral_hal/pases). Every byte within one level.
#include <gtest/gtest.h>

#include <cstdlib>

#include "fixtures/vistral_hal/pases/casos.h"
#include "plat/gpu/instance.hpp"
#include "plat/sys/read_file.hpp"
#include "vistral_hal/blur.hpp"
#include "vistral_hal/color_filter.hpp"
#include "vistral_hal/overlay.hpp"

namespace vistral_hal_test {
namespace {

using namespace vistral_hal;
namespace gpu = plat::gpu;

// Builds a texture whose bytes depend only on position, channel and seed, so a case always starts
// from the same pixels. It can be written, drawn into and sampled, which lets it serve both as the
// target and as the overlay's source.
gpu::Texture patron(const gpu::Device& device, const gpu::Queue& queue, unsigned w, unsigned h,
                    unsigned semilla) {
  auto t = device.create_texture({.label = "caso",
                                  .size = {w, h},
                                  .usage = gpu::TextureUsage::TextureBinding |
                                           gpu::TextureUsage::RenderAttachment |
                                           gpu::TextureUsage::CopyDst});
  std::vector<std::uint8_t> px;
  // Rows, then texels, then channels, with no padding, to agree with the w * 4 bytes per row given
  // to write_texture. With w = 3, channel 0 of texel (1, 2) is byte (2 * 3 + 1) * 4 = 28.
  for (unsigned y = 0; y < h; ++y)
    for (unsigned x = 0; x < w; ++x)
      for (unsigned c = 0; c < 4; ++c)
        px.push_back(caso_patron(x, y, c, semilla));
  queue.write_texture({t}, std::as_bytes(std::span(px)), {0, w * 4, h}, {w, h});
  return t;
}

Rect rect_de(const CasoRect& r) {
  return {r.x, r.y, r.w, r.h};
}

TEST(Referencia, ThePassesMatchLlvmpipeWithinOneLevel) {
  const std::string dir = std::string(KORIN_FIXTURES_DIR) + "/vistral_hal/pases/";
  for (int i = 0; i < CASO_CUENTA; ++i) {
    const Caso& c = kCasos[i];
    SCOPED_TRACE(c.nombre);
    auto adapter = gpu::Instance::create({}).request_adapter({});
    auto [device, queue] =
        *adapter->request_device({.label = "ref", .required_limits = adapter->limits()});
    const auto target = patron(device, queue, c.ancho, c.alto, c.semilla);
    const auto view = target.create_view();
    auto encoder = device.create_command_encoder("caso");
    if (c.tipo == CASO_BLUR) {
      // The steps share one target and one encoder, so each blurs what the step before it left.
      auto blur = BlurCompositor::make(device);
      for (int k = 0; k < c.pasos; ++k)
        blur.blur(device, queue, encoder, view, c.ancho, c.alto, rect_de(c.rect[k]), c.sigma[k]);
    } else if (c.tipo == CASO_FILTRO) {
      ColorMatrix m;
      std::copy(std::begin(c.matriz), std::end(c.matriz), m.begin());
      ColorFilterCompositor::make(device).apply(device, queue, encoder, view, c.ancho, c.alto,
                                                rect_de(c.rect[0]), m);
    } else {
      // The blend choice comes from an environment made for the case, so the variables of the
      // running process do not affect the result.
      const auto overlay = OverlayCompositor::make(
          device, plat::sys::Env::of({{"VISTRAL_OVERLAY_BLEND", c.straight ? "straight" : ""}}));
      const auto source = patron(device, queue, c.src_ancho, c.src_alto, c.src_semilla);
      if (c.entero) {
        overlay.composite(device, queue, encoder, view, source.create_view());
      } else {
        // The rectangle is given in target texels, so the target's size has to go with it.
        overlay.composite_rect(device, queue, encoder, view, source.create_view(),
                               rect_de(c.rect[0]), c.ancho, c.alto);
      }
    }
    // The passes are only recorded until this submit; the target must not be read back before it.
    queue.submit(encoder.finish());

    const auto expected = plat::sys::read_file(dir + c.nombre + ".rgba");
    ASSERT_TRUE(expected) << "missing " << c.nombre << ".rgba: run make_reference.sh";
    const auto ours = gpu::read_back(target).bytes;
    // Must hold before the loop, which indexes both buffers with the same b.
    ASSERT_EQ(ours.size(), expected->size());
    int worst = 0;
    for (std::size_t b = 0; b < ours.size(); ++b) {
      // Both sides are widened from unsigned bytes. Where char is signed, a stored 200 would
      // otherwise read as -56 and differ from an equal byte by 256.
      const int d =
          std::abs(std::to_integer<int>(ours[b]) - static_cast<std::uint8_t>((*expected)[b]));
      worst = std::max(worst, d);
      // Turns a byte index back into a place: in a target 8 wide, byte 45 is texel 11, at (3, 1),
      // channel 1. The check is not fatal, so all differing bytes are listed and worst covers the
      // whole image.
      EXPECT_LE(d, 1) << "texel (" << (b / 4) % c.ancho << ", " << (b / 4) / c.ancho << ") channel "
                      << b % 4;
    }
    // Keeps the largest difference in the test report even when the case passes.
    RecordProperty(c.nombre, worst);
  }
}

}  // namespace
}  // namespace vistral_hal_test
