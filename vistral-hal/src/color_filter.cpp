// The colour-filter pass and its program: c = the texel under uv (nearest), each output channel
// dot(row, c) + bias, clamped to 0..1. The copy back runs the same program with the identity.
#include "vistral_hal/color_filter.hpp"

#include <span>

#include "triangulo.hpp"
#include "vistral_hal/blur.hpp"

namespace vistral_hal {

using namespace plat::gpu;

namespace {

constexpr ColorParams kIdentidad{
    {1, 0, 0, 0}, {0, 1, 0, 0}, {0, 0, 1, 0}, {0, 0, 0, 1}, {0, 0, 0, 0}};

float dot4(const float (&row)[4], const Rgba& c) {
  return row[0] * c.r + row[1] * c.g + row[2] * c.b + row[3] * c.a;
}

float clamp_unit(float v) {
  return std::min(std::max(v, 0.f), 1.f);
}

class FilterStage final : public FragmentStage {
 public:
  FilterStage(TexelSource source, ColorParams p) : source_(source), p_(p) {}

  void shade(const FragmentRun& run, std::span<Rgba> out) override {
    const Extent size = source_.size();
    for (std::uint32_t k = 0; k < run.count; ++k) {
      const auto fk = static_cast<float>(k);
      const Rgba c = texel_de(source_, nearest_index(run.start[0] + run.step[0] * fk, size.width),
                              nearest_index(run.start[1] + run.step[1] * fk, size.height));
      out[k] = {clamp_unit(dot4(p_.r, c) + p_.bias[0]), clamp_unit(dot4(p_.g, c) + p_.bias[1]),
                clamp_unit(dot4(p_.b, c) + p_.bias[2]), clamp_unit(dot4(p_.a, c) + p_.bias[3])};
    }
  }

 private:
  TexelSource source_;
  ColorParams p_;
};

class FilterProgram final : public ShaderProgram {
 public:
  std::string_view vertex_entry() const override { return "vs"; }
  std::string_view fragment_entry() const override { return "fs"; }
  std::vector<BindingUse> uses() const override {
    return {{0, 0, BindingKind::Texture},
            {0, 1, BindingKind::Sampler},
            {0, 2, BindingKind::UniformBuffer}};
  }
  VertexOutput vertex(std::uint32_t index, const Bindings&) const override {
    return triangulo_completo(index);
  }
  std::unique_ptr<FragmentStage> fragment(const Bindings& b, const DrawTarget&) const override {
    return std::make_unique<FilterStage>(b.texture(0, 0), b.uniform<ColorParams>(0, 2));
  }
};

}  // namespace

ColorParams color_params(const ColorMatrix& m) {
  return {{m[0], m[1], m[2], m[3]},
          {m[5], m[6], m[7], m[8]},
          {m[10], m[11], m[12], m[13]},
          {m[15], m[16], m[17], m[18]},
          {m[4], m[9], m[14], m[19]}};
}

ColorFilterCompositor ColorFilterCompositor::make(const Device& device) {
  ColorFilterCompositor c;
  const auto module = device.create_shader_module(
      {"vistral-color-filter-shader", std::make_shared<FilterProgram>()});
  c.layout_ =
      device.create_bind_group_layout({"vistral-color-filter-bgl",
                                       {{0, ShaderStage::Fragment, TextureBindingLayout{}},
                                        {1, ShaderStage::Fragment, SamplerBindingLayout{}},
                                        {2, ShaderStage::Fragment, BufferBindingLayout{}}}});
  c.pipeline_ = device.create_render_pipeline(
      {.label = "vistral-color-filter-pipe",
       .layout = device.create_pipeline_layout({"vistral-color-filter-pl", {c.layout_}}),
       .vertex = {module, "vs"},
       .fragment = {module, "fs"},
       .target = {.format = TextureFormat::Rgba8Unorm}});
  c.sampler_ = device.create_sampler({.label = "vistral-color-filter-sampler"});
  return c;
}

void ColorFilterCompositor::apply(const Device& device, const Queue& queue, CommandEncoder& encoder,
                                  const TextureView& view, std::uint32_t width,
                                  std::uint32_t height, Rect rect, const ColorMatrix& matrix) {
  if (width == 0 || height == 0) return;
  const auto region = region_de_pase(rect, width, height);
  if (!region) return;
  const BlurScratch& scratch = asegurar_scratch(device, scratch_, scratch_width_, scratch_height_,
                                                width, height, "vistral-color-filter-scratch");
  const ColorParams params = color_params(matrix);
  const auto usage = BufferUsage::Uniform | BufferUsage::CopyDst;
  const auto ubo_apply =
      device.create_buffer({"vistral-color-filter-ubo-apply", sizeof params, usage});
  const auto ubo_copy =
      device.create_buffer({"vistral-color-filter-ubo-copy", sizeof params, usage});
  queue.write_buffer(ubo_apply, 0, std::as_bytes(std::span(&params, 1)));
  queue.write_buffer(ubo_copy, 0, std::as_bytes(std::span(&kIdentidad, 1)));

  struct Paso {
    const char* bind_group;
    const char* pass;
    const TextureView& from;
    const TextureView& to;
    const Buffer& ubo;
  };
  for (const Paso& p : {Paso{"vistral-color-filter-bg-apply", "vistral-color-filter-pass-apply",
                             view, scratch.view, ubo_apply},
                        Paso{"vistral-color-filter-bg-copy", "vistral-color-filter-pass-copy",
                             scratch.view, view, ubo_copy}}) {
    const auto group = device.create_bind_group(
        {p.bind_group, layout_, {{0, p.from}, {1, sampler_}, {2, BufferBinding{p.ubo}}}});
    auto pass = encoder.begin_render_pass({p.pass, {.view = p.to}});
    pass.set_pipeline(pipeline_);
    pass.set_bind_group(0, group);
    pass.set_scissor_rect(region->x, region->y, region->width, region->height);
    pass.draw(0, 3);
    pass.end();
  }
}

}  // namespace vistral_hal
