// The copier: one triangle over the whole target, sampling the source at nearest.
#include "plat/gpu/blitter.hpp"

#include <cstring>

#include "plat/num/texels.hpp"

namespace plat::gpu {

namespace {

// Copies one texture view onto another by drawing a single triangle through the ordinary pipeline
// and binding checks. TextureBlitter::make builds the sampler, layout and pipeline once for one
// target format; copy then binds the source and records a pass on the caller's encoder, so no
// texel moves until that encoder is finished and submitted. The vertex step supplies uv, and the
// stage either samples per pixel or moves a run of bytes when sizes match and both formats are
// 8-bit.
class BlitStage final : public FragmentStage {
 public:
  BlitStage(TexelSource source, SamplerDescriptor sampler, DrawTarget target)
      : source_(source), sampler_(std::move(sampler)), target_(target) {}

  void shade(const FragmentRun& run, std::span<Rgba> out) override {
    const float v = run.start[1];
    // Each u is computed from the run's start rather than by repeated addition, so rounding does
    // not build up along a long run. v stays fixed because it depends on y alone.
    for (std::uint32_t k = 0; k < run.count; ++k)
      out[k] = sample(source_, sampler_, run.start[0] + run.step[0] * static_cast<float>(k), v);
  }

  // Same size: each pixel centre samples the texel under it, so 8-bit texels go across as
  // bytes (a byte read as byte / 255 and stored again rounds back to itself).
  bool shade_texels(const FragmentRun& run, std::span<std::byte> out) override {
    const TextureFormat from = source_.format(), to = target_.format;
    const auto eight_bit = [](TextureFormat f) {
      return f == TextureFormat::Rgba8Unorm || f == TextureFormat::Bgra8Unorm;
    };
    // Equal sizes let run.x and run.y address the source directly, at four bytes per texel: x = 10
    // starts 40 bytes into the row. A refusal comes before out is touched.
    if (source_.size() != target_.size || !eight_bit(from) || !eight_bit(to)) return false;
    const std::byte* src = source_.row(run.y) + static_cast<std::size_t>(run.x) * 4;
    if (from == to)
      std::memcpy(out.data(), src, out.size());
    else
      plat::num::swap_red_blue({src, out.size()}, out);
    return true;
  }

 private:
  TexelSource source_;
  SamplerDescriptor sampler_;
  DrawTarget target_;
};

class BlitProgram final : public ShaderProgram {
 public:
  std::string_view vertex_entry() const override { return "vs_main"; }
  std::string_view fragment_entry() const override { return "fs_main"; }
  std::vector<BindingUse> uses() const override {
    return {{0, 0, BindingKind::Texture}, {0, 1, BindingKind::Sampler}};
  }
  // One triangle that covers the target, uv (0, 0) at its top-left corner.
  VertexOutput vertex(std::uint32_t index, const Bindings&) const override {
    // The corners are (-1, -1), (3, -1) and (-1, 3), with uv (0, 1), (2, 1) and (0, -1).
    // Interpolated, clip corner (-1, 1) gets uv (0, 0) and (1, -1) gets (1, 1); the rest of the
    // triangle lies outside the target.
    const float x = index == 1 ? 3.f : -1.f, y = index == 2 ? 3.f : -1.f;
    return {{x, y, 0.f, 1.f}, {(x + 1.f) * 0.5f, (1.f - y) * 0.5f, 0.f, 0.f}};
  }
  std::unique_ptr<FragmentStage> fragment(const Bindings& b,
                                          const DrawTarget& target) const override {
    return std::make_unique<BlitStage>(b.texture(0, 0), b.sampler(0, 1), target);
  }
};

}  // namespace

TextureBlitter TextureBlitter::make(const Device& device, TextureFormat format) {
  TextureBlitter t;
  t.sampler_ = device.create_sampler({.label = "plat-gpu-blit-sampler"});
  t.layout_ = device.create_bind_group_layout(
      {"plat-gpu-blit-bgl",
       {{0, ShaderStage::Fragment, TextureBindingLayout{}},
        {1, ShaderStage::Fragment, SamplerBindingLayout{.filtering = false}}}});
  // Both stages take this one module because create_render_pipeline refuses stages from two
  // programs.
  const auto program = std::make_shared<BlitProgram>();
  const auto module = device.create_shader_module({"plat-gpu-blit", program});
  t.pipeline_ = device.create_render_pipeline(
      {.label = "plat-gpu-blit-pipe",
       .layout = device.create_pipeline_layout({"plat-gpu-blit-pl", {t.layout_}}),
       .vertex = {module, "vs_main"},
       .fragment = {module, "fs_main"},
       .target = {.format = format}});
  return t;
}

void TextureBlitter::copy(const Device& device, CommandEncoder& encoder, const TextureView& source,
                          const TextureView& target) const {
  // The group is made for each copy since it names the source, which needs texture binding usage.
  // The target must have the format given to make, or set_pipeline fails the encoder.
  const auto group =
      device.create_bind_group({"plat-gpu-blit-bg", layout_, {{0, source}, {1, sampler_}}});
  auto pass = encoder.begin_render_pass({.label = "plat-gpu-blit", .color = {.view = target}});
  pass.set_pipeline(pipeline_);
  pass.set_bind_group(0, group);
  pass.draw(0, 3);
  pass.end();
}

}  // namespace plat::gpu
