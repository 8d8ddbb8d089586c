// Programs that give their outputs as bytes blend into 8-bit targets in integers; the bytes must
// be the ones the float blend stores. Checked for every destination byte and source alpha with a
// table of source bytes, in both "over" blends and both 8-bit formats.
#include <gtest/gtest.h>

#include <algorithm>

#include "plat/gpu/f4.hpp"
#include "soft_gpu.hpp"

namespace plat_gpu_test {
namespace {

// Source bytes around the ends and the middle; with every alpha each lies below, at and above
// the alpha (a premultiplied colour above its alpha clamps).
constexpr std::uint8_t kSources[] = {0,   1,   2,   3,   63,  64,  126, 127,
                                     128, 129, 191, 192, 253, 254, 255};
// The target is a row of 256 × 256 blocks: in each, destination bytes d = x mod 256 (every
// channel) and source alpha a = y; block k gives its colour channels kSources[3k .. 3k + 2].
constexpr std::uint32_t kBlocks = std::size(kSources) / 3;
constexpr Extent kSize{256 * kBlocks, 256};

std::array<std::uint8_t, 4> source_bytes(std::uint32_t x, std::uint32_t y) {
  const std::uint32_t k = x / 256;
  return {kSources[3 * k], kSources[3 * k + 1], kSources[3 * k + 2], static_cast<std::uint8_t>(y)};
}

// The whole target as one quad, coloured with source_bytes(); with `as_bytes` the stage also
// gives them as bytes. Counts the pixels each way shaded them.
class ByteSourceProgram final : public ShaderProgram {
 public:
  explicit ByteSourceProgram(bool as_bytes) : as_bytes_(as_bytes) {}

  std::string_view vertex_entry() const override { return "vs"; }
  std::string_view fragment_entry() const override { return "fs"; }
  std::vector<BindingUse> uses() const override { return {}; }
  VertexOutput vertex(std::uint32_t index, const Bindings&) const override {
    static constexpr float kX[6] = {-1, 1, 1, -1, 1, -1}, kY[6] = {1, 1, -1, 1, -1, -1};
    return {{kX[index % 6], kY[index % 6], 0.f, 1.f}};
  }
  std::unique_ptr<FragmentStage> fragment(const Bindings&, const DrawTarget&) const override {
    struct Stage final : FragmentStage {
      const ByteSourceProgram& program;
      explicit Stage(const ByteSourceProgram& p) : program(p) {}
      void shade(const FragmentRun& run, std::span<Rgba> out) override {
        program.shaded_as_floats += run.count;
        for (std::uint32_t i = 0; i < run.count; ++i)
          out[i] = to_rgba(unorm8x4(source_bytes(run.x + i, run.y).data()));
      }
      bool shade_unorm8(const FragmentRun& run, std::span<std::uint8_t> out) override {
        if (!program.as_bytes_) return false;
        program.shaded_as_bytes += run.count;
        for (std::uint32_t i = 0; i < run.count; ++i) {
          const auto s = source_bytes(run.x + i, run.y);
          std::copy(s.begin(), s.end(), out.begin() + std::ptrdiff_t{i} * 4);
        }
        return true;
      }
    };
    return std::make_unique<Stage>(*this);
  }

  mutable std::uint64_t shaded_as_floats = 0, shaded_as_bytes = 0;

 private:
  bool as_bytes_;
};

struct Drawn {
  Texels texels;
  std::uint64_t as_floats, as_bytes;
};

Drawn draw_over(const SoftGpu& gpu, TextureFormat format, const BlendState& blend, bool as_bytes) {
  const Texture target = gpu.texture(kSize, format);
  std::vector<std::uint8_t> before(std::size_t{kSize.width} * kSize.height * 4);
  for (std::size_t i = 0; i < before.size(); ++i)
    before[i] = static_cast<std::uint8_t>((i / 4) % kSize.width % 256);
  gpu.queue.write_texture({target}, std::as_bytes(std::span(before)),
                          {0, kSize.width * 4, kSize.height}, kSize);
  auto program = std::make_shared<ByteSourceProgram>(as_bytes);
  auto encoder = gpu.device.create_command_encoder("e");
  auto pass = encoder.begin_render_pass({.color = {.view = target.create_view()}});
  pass.set_pipeline(pipeline_for(gpu.device, program, {.format = format, .blend = blend}));
  pass.draw(0, 6);
  pass.end();
  gpu.queue.submit(encoder.finish());
  return {read_back(target), program->shaded_as_floats, program->shaded_as_bytes};
}

TEST(Blending, BytesOverEightBitTargetsGiveTheFloatBlendsBytes) {
  const BlendState premultiplied{{BlendFactor::One, BlendFactor::OneMinusSrcAlpha},
                                 {BlendFactor::One, BlendFactor::OneMinusSrcAlpha}};
  const BlendState straight{{BlendFactor::SrcAlpha, BlendFactor::OneMinusSrcAlpha},
                            {BlendFactor::One, BlendFactor::OneMinusSrcAlpha}};
  struct Case {
    const char* what;
    TextureFormat format;
    BlendState blend;
  };
  const Case cases[] = {
      {"premultiplied into RGBA", TextureFormat::Rgba8Unorm, premultiplied},
      {"straight into RGBA", TextureFormat::Rgba8Unorm, straight},
      {"premultiplied into BGRA", TextureFormat::Bgra8Unorm, premultiplied},
      {"straight into BGRA", TextureFormat::Bgra8Unorm, straight},
  };
  const SoftGpu gpu;
  const std::uint64_t pixels = std::uint64_t{kSize.width} * kSize.height;
  for (const Case& c : cases) {
    const Drawn floats = draw_over(gpu, c.format, c.blend, false);
    const Drawn bytes = draw_over(gpu, c.format, c.blend, true);
    ASSERT_EQ(floats.as_floats, pixels) << c.what;
    ASSERT_EQ(bytes.as_bytes, pixels) << c.what << ": the byte path was not taken";
    ASSERT_EQ(bytes.as_floats, 0u) << c.what;
    const auto& want = floats.texels.bytes;
    const auto& got = bytes.texels.bytes;
    const auto diff = std::mismatch(want.begin(), want.end(), got.begin());
    if (diff.first == want.end()) continue;
    const auto at = static_cast<std::size_t>(diff.first - want.begin());
    const auto x = static_cast<std::uint32_t>(at / 4 % kSize.width);
    const auto y = static_cast<std::uint32_t>(at / 4 / kSize.width);
    const auto s = source_bytes(x, y);
    ADD_FAILURE() << c.what << ": texel (" << x << ", " << y << ") byte " << at % 4 << " is "
                  << std::to_integer<int>(*diff.second) << ", the float blend stores "
                  << std::to_integer<int>(*diff.first) << " (source " << int{s[0]} << ", "
                  << int{s[1]} << ", " << int{s[2]} << ", " << int{s[3]} << ", destination "
                  << x % 256 << ")";
  }
}

}  // namespace
}  // namespace plat_gpu_test
