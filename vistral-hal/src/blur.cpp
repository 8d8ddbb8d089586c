// The blur pass and its program. The program computes what the blur shader does, in 32-bit
// floats: for i in −r..r, w = exp(−i² / 2σ²), sum += w × sample(uv + step × i), then sum / Σw.
// The weights are the same for every fragment, so a draw computes them once. When the source is
// the target's size and the step is one texel, every tap lands on a texel centre, where a linear
// sample is that texel: the taps are then read along rows instead of sampled one by one.
#include "vistral_hal/blur.hpp"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <span>
#include <vector>

#include "plat/num.hpp"
#include "triangulo.hpp"

namespace vistral_hal {

using namespace plat::gpu;

namespace {

class BlurStage final : public FragmentStage {
 public:
  BlurStage(TexelSource source, SamplerDescriptor sampler, DrawTarget target, BlurParams p)
      : source_(source), sampler_(std::move(sampler)), p_(p) {
    r_ = plat::num::saturating_cast<int>(p.radius);
    const float two_sigma_sq = 2.f * p.sigma * p.sigma;
    for (int i = -r_; i <= r_; ++i) {
      const float w = std::exp(-static_cast<float>(i * i) / two_sigma_sq);
      weights_.push_back(w);
      wsum_ = wsum_ + w;
    }
    const Extent size = source.size();
    const bool unit_step = p.pixel_size[0] == 1.f / static_cast<float>(size.width) &&
                           p.pixel_size[1] == 1.f / static_cast<float>(size.height);
    horizontal_ = p.direction[0] == 1.f && p.direction[1] == 0.f;
    vertical_ = p.direction[0] == 0.f && p.direction[1] == 1.f;
    aligned_ = size == target.size && unit_step && (horizontal_ || vertical_) && r_ >= 0;
  }

  void shade(const FragmentRun& run, std::span<Rgba> out) override {
    if (!aligned_) return shade_sampled(run, out);
    acc_.assign(static_cast<std::size_t>(run.count) * 4, 0.f);
    if (horizontal_) {
      accumulate_row(run);
    } else {
      accumulate_column(run);
    }
    for (std::uint32_t k = 0; k < run.count; ++k) {
      const float* a = &acc_[static_cast<std::size_t>(k) * 4];
      out[k] = {a[0] / wsum_, a[1] / wsum_, a[2] / wsum_, a[3] / wsum_};
    }
  }

 private:
  // Taps along the row: texels x − r .. x + count − 1 + r, the edge repeated beyond it.
  void accumulate_row(const FragmentRun& run) {
    const std::size_t n = run.count + 2 * static_cast<std::size_t>(r_);
    padded_.resize(n * 4);
    const auto last = static_cast<std::int64_t>(source_.size().width) - 1;
    for (std::size_t j = 0; j < n; ++j) {
      const std::int64_t x = std::clamp<std::int64_t>(
          std::int64_t{run.x} - r_ + static_cast<std::int64_t>(j), 0, last);
      const Rgba t = texel_de(source_, static_cast<std::uint32_t>(x), run.y);
      std::memcpy(&padded_[j * 4], &t, sizeof t);
    }
    for (std::size_t t = 0; t < weights_.size(); ++t)
      add_weighted(weights_[t], &padded_[t * 4]);
  }

  // Taps down the column: rows y − r .. y + r, the edge row repeated beyond them.
  void accumulate_column(const FragmentRun& run) {
    const auto last = static_cast<std::int64_t>(source_.size().height) - 1;
    for (std::size_t t = 0; t < weights_.size(); ++t) {
      const std::int64_t y = std::clamp<std::int64_t>(
          std::int64_t{run.y} - r_ + static_cast<std::int64_t>(t), 0, last);
      add_weighted(weights_[t], row_floats(static_cast<std::uint32_t>(y), run.x, run.count));
    }
  }

  void add_weighted(float w, const float* taps) {
    float* a = acc_.data();
    const std::size_t n = acc_.size();
    for (std::size_t j = 0; j < n; ++j)
      a[j] += w * taps[j];
  }

  // Texels x .. x + count − 1 of row y as floats, converted once per draw. Every run of a blur
  // spans the same columns (its scissor); another span starts the cache afresh.
  const float* row_floats(std::uint32_t y, std::uint32_t x, std::uint32_t count) {
    if (x != cached_x_ || count != cached_count_) {
      cached_x_ = x;
      cached_count_ = count;
      cached_rows_.assign(source_.size().height, false);
      rows_.assign(static_cast<std::size_t>(source_.size().height) * count * 4, 0.f);
    }
    float* row = &rows_[static_cast<std::size_t>(y) * count * 4];
    if (!cached_rows_[y]) {
      for (std::uint32_t k = 0; k < count; ++k) {
        const Rgba t = texel_de(source_, x + k, y);
        std::memcpy(row + static_cast<std::size_t>(k) * 4, &t, sizeof t);
      }
      cached_rows_[y] = true;
    }
    return row;
  }

  // The shader as written, one sample per tap.
  void shade_sampled(const FragmentRun& run, std::span<Rgba> out) const {
    const float sx = p_.direction[0] * p_.pixel_size[0], sy = p_.direction[1] * p_.pixel_size[1];
    for (std::uint32_t k = 0; k < run.count; ++k) {
      const float u = run.start[0] + run.step[0] * static_cast<float>(k);
      const float v = run.start[1] + run.step[1] * static_cast<float>(k);
      Rgba sum;
      for (int i = -r_; i <= r_; ++i) {
        const float w = weights_[static_cast<std::size_t>(i + r_)];
        const auto fi = static_cast<float>(i);
        const Rgba s = sample(source_, sampler_, u + sx * fi, v + sy * fi);
        sum = {sum.r + w * s.r, sum.g + w * s.g, sum.b + w * s.b, sum.a + w * s.a};
      }
      out[k] = {sum.r / wsum_, sum.g / wsum_, sum.b / wsum_, sum.a / wsum_};
    }
  }

  TexelSource source_;
  SamplerDescriptor sampler_;
  BlurParams p_;
  int r_ = 0;
  std::vector<float> weights_;
  float wsum_ = 0.f;
  bool horizontal_ = false, vertical_ = false, aligned_ = false;
  std::vector<float> acc_, padded_, rows_;
  std::vector<bool> cached_rows_;
  std::uint32_t cached_x_ = 0, cached_count_ = 0;
};

class BlurProgram final : public ShaderProgram {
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
  std::unique_ptr<FragmentStage> fragment(const Bindings& b,
                                          const DrawTarget& target) const override {
    return std::make_unique<BlurStage>(b.texture(0, 0), b.sampler(0, 1), target,
                                       b.uniform<BlurParams>(0, 2));
  }
};

}  // namespace

const BlurScratch& asegurar_scratch(const Device& device, std::optional<BlurScratch>& scratch,
                                    std::uint32_t& scratch_width, std::uint32_t& scratch_height,
                                    std::uint32_t width, std::uint32_t height, const char* label) {
  if (!scratch || scratch_width != width || scratch_height != height) {
    auto texture = device.create_texture(
        {.label = label,
         .size = {width, height},
         .format = TextureFormat::Rgba8Unorm,
         .usage = TextureUsage::TextureBinding | TextureUsage::RenderAttachment});
    auto view = texture.create_view();
    scratch = BlurScratch{std::move(texture), std::move(view)};
    scratch_width = width;
    scratch_height = height;
  }
  return *scratch;
}

BlurCompositor BlurCompositor::make(const Device& device) {
  BlurCompositor c;
  const auto module =
      device.create_shader_module({"vistral-blur-shader", std::make_shared<BlurProgram>()});
  c.layout_ =
      device.create_bind_group_layout({"vistral-blur-bgl",
                                       {{0, ShaderStage::Fragment, TextureBindingLayout{}},
                                        {1, ShaderStage::Fragment, SamplerBindingLayout{}},
                                        {2, ShaderStage::Fragment, BufferBindingLayout{}}}});
  c.pipeline_ = device.create_render_pipeline(
      {.label = "vistral-blur-pipe",
       .layout = device.create_pipeline_layout({"vistral-blur-pl", {c.layout_}}),
       .vertex = {module, "vs"},
       .fragment = {module, "fs"},
       .target = {.format = TextureFormat::Rgba8Unorm}});
  c.sampler_ = device.create_sampler({.label = "vistral-blur-sampler",
                                      .mag_filter = FilterMode::Linear,
                                      .min_filter = FilterMode::Linear,
                                      .mipmap_filter = FilterMode::Nearest});
  return c;
}

void BlurCompositor::blur(const Device& device, const Queue& queue, CommandEncoder& encoder,
                          const TextureView& view, std::uint32_t width, std::uint32_t height,
                          Rect rect, float sigma) {
  if (width == 0 || height == 0 || !(sigma > 0.f)) return;
  const auto region = region_de_pase(rect, width, height);
  if (!region) return;
  const BlurScratch& scratch = asegurar_scratch(device, scratch_, scratch_width_, scratch_height_,
                                                width, height, "vistral-blur-scratch");
  const float radius = std::min(std::ceil(3.f * sigma), 32.f);
  const float pixel[2] = {1.f / static_cast<float>(width), 1.f / static_cast<float>(height)};
  const BlurParams h{{1.f, 0.f}, {pixel[0], pixel[1]}, sigma, radius, {0.f, 0.f}};
  const BlurParams v{{0.f, 1.f}, {pixel[0], pixel[1]}, sigma, radius, {0.f, 0.f}};
  const auto usage = BufferUsage::Uniform | BufferUsage::CopyDst;
  const auto ubo_h = device.create_buffer({"vistral-blur-ubo-h", sizeof h, usage});
  const auto ubo_v = device.create_buffer({"vistral-blur-ubo-v", sizeof v, usage});
  queue.write_buffer(ubo_h, 0, std::as_bytes(std::span(&h, 1)));
  queue.write_buffer(ubo_v, 0, std::as_bytes(std::span(&v, 1)));

  // The horizontal pass also fills the r rows above and below, which the vertical pass reads.
  const auto r = static_cast<std::uint32_t>(radius);
  const std::uint32_t top = region->y > r ? region->y - r : 0;
  const std::uint32_t bottom =
      std::min(height - region->y - region->height, r) + region->y + region->height;

  const auto bg_h = device.create_bind_group(
      {"vistral-blur-bg-h", layout_, {{0, view}, {1, sampler_}, {2, BufferBinding{ubo_h}}}});
  auto pass_h = encoder.begin_render_pass({"vistral-blur-pass-h", {.view = scratch.view}});
  pass_h.set_pipeline(pipeline_);
  pass_h.set_bind_group(0, bg_h);
  pass_h.set_scissor_rect(region->x, top, region->width, bottom - top);
  pass_h.draw(0, 3);
  pass_h.end();

  const auto bg_v =
      device.create_bind_group({"vistral-blur-bg-v",
                                layout_,
                                {{0, scratch.view}, {1, sampler_}, {2, BufferBinding{ubo_v}}}});
  auto pass_v = encoder.begin_render_pass({"vistral-blur-pass-v", {.view = view}});
  pass_v.set_pipeline(pipeline_);
  pass_v.set_bind_group(0, bg_v);
  pass_v.set_scissor_rect(region->x, region->y, region->width, region->height);
  pass_v.draw(0, 3);
  pass_v.end();
}

}  // namespace vistral_hal
