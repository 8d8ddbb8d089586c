// The colour-filter pass and its program: c = the texel under uv (nearest), each output channel
// dot(row, c) + bias, clamped to 0..1. The copy back runs the same program with the identity.
#include "vistral_hal/color_filter.hpp"

#include <cstring>
#include <span>

#include "plat/gpu/f4.hpp"
#include "triangulo.hpp"
#include "vistral_hal/blur.hpp"

namespace vistral_hal {

using namespace plat::gpu;

namespace {

// Four unit rows and a zero bias, so each output channel equals its input channel. The copy pass
// uploads it as its uniform, and FilterStage compares its own parameters against it.
constexpr ColorParams kIdentidad{
    {1, 0, 0, 0}, {0, 1, 0, 0}, {0, 0, 1, 0}, {0, 0, 0, 1}, {0, 0, 0, 0}};

// Output channel i is dot(row i, c) + bias i: r_i c.r + g_i c.g + b_i c.b + a_i c.a, summed
// left to right, for the four outputs at once from the matrix's columns.
class FilterStage final : public FragmentStage {
 public:
  // The rows are stored transposed: columns_[0] gathers what input red adds to each of the four
  // outputs, so one multiplication per input channel serves all outputs. The identity test
  // compares bytes, so a matrix holding −0 where kIdentidad has 0 takes the arithmetic path
  // instead of the copy.
  FilterStage(TexelSource source, const ColorParams& p, DrawTarget target)
      : source_(source),
        target_(target),
        columns_{F4{p.r[0], p.g[0], p.b[0], p.a[0]}, F4{p.r[1], p.g[1], p.b[1], p.a[1]},
                 F4{p.r[2], p.g[2], p.b[2], p.a[2]}, F4{p.r[3], p.g[3], p.b[3], p.a[3]}},
        bias_{p.bias[0], p.bias[1], p.bias[2], p.bias[3]},
        identity_(std::memcmp(&p, &kIdentidad, sizeof p) == 0) {}

  void shade(const FragmentRun& run, std::span<Rgba> out) override {
    const Extent size = source_.size();
    // A run without a vertical uv step stays in one texel row, so that row's index is worked out
    // once; otherwise it is recomputed for each pixel.
    const bool same_row = run.step[1] == 0.f;
    const std::uint32_t row = nearest_index(run.start[1], size.height);
    for (std::uint32_t k = 0; k < run.count; ++k) {
      // Each uv is start + step × k rather than a running sum, so rounding errors do not build up
      // along a long run.
      const auto fk = static_cast<float>(k);
      const std::uint32_t y =
          same_row ? row : nearest_index(run.start[1] + run.step[1] * fk, size.height);
      out[k] = to_rgba(filtrar(
          texel_de(source_, nearest_index(run.start[0] + run.step[0] * fk, size.width), y)));
    }
  }

  // Same-size 8-bit textures of one format: each pixel centre reads the texel under it. The
  // identity gives every texel back unchanged (a byte read as byte / 255 stores back as itself),
  // so the copy pass moves bytes; a matrix is stored straight, which is what shade and the store
  // would do.
  bool shade_texels(const FragmentRun& run, std::span<std::byte> out) override {
    // Equal sizes make pixel (x, y) correspond to texel (x, y), equal formats let bytes move
    // unconverted, and the offsets below rely on four bytes per pixel. False is returned before
    // anything is written to out.
    const TextureFormat format = target_.format;
    if (source_.size() != target_.size || source_.format() != format || !ocho_bits(format))
      return false;
    // At four bytes per texel, a run starting at x = 10 begins 40 bytes into the row.
    const std::byte* from = source_.row(run.y) + std::size_t{run.x} * 4;
    // The length comes from the destination span. memcpy needs source and destination not to
    // overlap, which holds in apply because each pass reads one texture and writes the other.
    if (identity_) {
      std::memcpy(out.data(), from, out.size());
      return true;
    }
    auto* to = reinterpret_cast<std::uint8_t*>(out.data());
    const auto* src = reinterpret_cast<const std::uint8_t*>(from);
    // The matrix works in r, g, b, a order while these texels are stored b, g, r, a. Red and blue
    // are swapped before filtering and swapped back before storing; without this the red row would
    // drive the blue output.
    if (format == TextureFormat::Bgra8Unorm) {
      for (std::uint32_t k = 0; k < run.count; ++k)
        store_unorm8x4(to + std::size_t{k} * 4,
                       rojo_por_azul(filtrar(rojo_por_azul(unorm8x4(src + std::size_t{k} * 4)))));
      return true;
    }
    for (std::uint32_t k = 0; k < run.count; ++k)
      store_unorm8x4(to + std::size_t{k} * 4, filtrar(unorm8x4(src + std::size_t{k} * 4)));
    return true;
  }

 private:
  // The clamp comes last, so the weighted sum may leave 0..1 on the way. With a red row of (0.5,
  // 0.5, 0, 0) and bias 0.25, the colour (0.8, 0.4, 0, 1) gives red 0.4 + 0.2 + 0.25 = 0.85, while
  // (1, 1, 0, 1) gives 1.25, stored as 1.
  F4 filtrar(F4 c) const {
    const F4 o = columns_[0] * c[0] + columns_[1] * c[1] + columns_[2] * c[2] + columns_[3] * c[3];
    return clamp01x4(o + bias_);
  }

  TexelSource source_;
  DrawTarget target_;
  F4 columns_[4];
  F4 bias_;
  bool identity_;
};

class FilterProgram final : public ShaderProgram {
 public:
  std::string_view vertex_entry() const override { return "vs"; }
  std::string_view fragment_entry() const override { return "fs"; }
  // These group and binding numbers must agree with the layout built in make, the entries bound in
  // apply and the lookups in fragment.
  std::vector<BindingUse> uses() const override {
    return {{0, 0, BindingKind::Texture},
            {0, 1, BindingKind::Sampler},
            {0, 2, BindingKind::UniformBuffer}};
  }
  VertexOutput vertex(std::uint32_t index, const Bindings&) const override {
    return triangulo_completo(index);
  }
  // The matrix is unpacked and tested for identity once, when the stage is built, not once per
  // run.
  std::unique_ptr<FragmentStage> fragment(const Bindings& b,
                                          const DrawTarget& target) const override {
    return std::make_unique<FilterStage>(b.texture(0, 0), b.uniform<ColorParams>(0, 2), target);
  }
};

}  // namespace

// m is four rows of five values, with the bias as the fifth of each row. For example, m[7] is the
// weight of blue in the green output and lands in g[2], while m[9] is green's bias. Biases are not
// rescaled: they are added to colours in 0..1, so 1 means full intensity.
ColorParams color_params(const ColorMatrix& m) {
  return {{m[0], m[1], m[2], m[3]},
          {m[5], m[6], m[7], m[8]},
          {m[10], m[11], m[12], m[13]},
          {m[15], m[16], m[17], m[18]},
          {m[4], m[9], m[14], m[19]}};
}

// Creates the objects that apply reuses from call to call; uniform buffers and bind groups are
// created in apply itself.
ColorFilterCompositor ColorFilterCompositor::make(const Device& device) {
  ColorFilterCompositor c;
  const auto module = device.create_shader_module(
      {"vistral-color-filter-shader", std::make_shared<FilterProgram>()});
  c.layout_ =
      device.create_bind_group_layout({"vistral-color-filter-bgl",
                                       {{0, ShaderStage::Fragment, TextureBindingLayout{}},
                                        {1, ShaderStage::Fragment, SamplerBindingLayout{}},
                                        {2, ShaderStage::Fragment, BufferBindingLayout{}}}});
  c.pipelines_ = PassPipelines::make(
      device, {.label = "vistral-color-filter-pipe",
               .layout = device.create_pipeline_layout({"vistral-color-filter-pl", {c.layout_}}),
               .vertex = {module, "vs"},
               .fragment = {module, "fs"}});
  c.sampler_ = device.create_sampler({.label = "vistral-color-filter-sampler"});
  return c;
}

// The view cannot be both sampled and drawn to in one pass, so the filtered pixels go to a scratch
// texture and are then copied back. Both passes use the same scissor, so the copy reads only
// texels that the first pass has just written.
void ColorFilterCompositor::apply(const Device& device, const Queue& queue, CommandEncoder& encoder,
                                  const TextureView& view, std::uint32_t width,
                                  std::uint32_t height, Rect rect, const ColorMatrix& matrix) {
  if (width == 0 || height == 0) return;
  const auto region = pass_region(rect, width, height);
  if (!region) return;
  // The scratch texture is kept between calls and replaced when size or format changes. Giving it
  // the view's own format meets one of the conditions for the byte path in shade_texels.
  const BlurScratch& scratch = ensure_scratch(device, scratch_, scratch_width_, scratch_height_,
                                              width, height, view.texture().format(),
                                              "vistral-color-filter-scratch");
  const ColorParams params = color_params(matrix);
  const auto usage = BufferUsage::Uniform | BufferUsage::CopyDst;
  // Each pass has its own buffer because passes are only recorded here while the writes go through
  // the queue. With one buffer rewritten in between, both passes could see the identity.
  const auto ubo_apply =
      device.create_buffer({"vistral-color-filter-ubo-apply", sizeof params, usage});
  const auto ubo_copy =
      device.create_buffer({"vistral-color-filter-ubo-copy", sizeof params, usage});
  queue.write_buffer(ubo_apply, 0, std::as_bytes(std::span(&params, 1)));
  queue.write_buffer(ubo_copy, 0, std::as_bytes(std::span(&kIdentidad, 1)));

  // The reference members name parameters and locals of apply, which outlive the loop.
  struct Paso {
    const char* bind_group;
    const char* pass;
    const TextureView& from;
    const TextureView& to;
    const Buffer& ubo;
  };
  // The order matters: the second step reads what the first one leaves in the scratch texture.
  for (const Paso& p : {Paso{"vistral-color-filter-bg-apply", "vistral-color-filter-pass-apply",
                             view, scratch.view, ubo_apply},
                        Paso{"vistral-color-filter-bg-copy", "vistral-color-filter-pass-copy",
                             scratch.view, view, ubo_copy}}) {
    const auto group = device.create_bind_group(
        {p.bind_group, layout_, {{0, p.from}, {1, sampler_}, {2, BufferBinding{p.ubo}}}});
    auto pass = encoder.begin_render_pass({p.pass, {.view = p.to}});
    pass.set_pipeline(pipelines_.into(p.to));
    pass.set_bind_group(0, group);
    pass.set_scissor_rect(region->x, region->y, region->width, region->height);
    pass.draw(0, 3);
    pass.end();
  }
}

}  // namespace vistral_hal
