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

#include "plat/gpu/f4.hpp"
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
      wide_weights_.push_back(F4{w, w, w, w});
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
    // taps_[t][k]: tap t of the run's pixel k.
    taps_.resize(weights_.size());
    if (horizontal_) {
      const F4* row = padded_row(run);
      for (std::size_t t = 0; t < taps_.size(); ++t)
        taps_[t] = row + t;
    } else {
      const auto last = static_cast<std::int64_t>(source_.size().height) - 1;
      for (std::size_t t = 0; t < taps_.size(); ++t) {
        const auto y = std::clamp<std::int64_t>(
            std::int64_t{run.y} - r_ + static_cast<std::int64_t>(t), 0, last);
        taps_[t] = row_floats(static_cast<std::uint32_t>(y), run.x, run.count);
      }
    }
    // Eight pixels at a time, each summing its taps in order: eight independent additions in
    // flight instead of one chain.
    const std::size_t n = taps_.size();
    std::uint32_t k = 0;
    for (; k + 8 <= run.count; k += 8) {
      F4 s0{}, s1{}, s2{}, s3{}, s4{}, s5{}, s6{}, s7{};
      for (std::size_t t = 0; t < n; ++t) {
        const F4 w = wide_weights_[t];
        const F4* tap = taps_[t] + k;
        s0 = s0 + w * tap[0];
        s1 = s1 + w * tap[1];
        s2 = s2 + w * tap[2];
        s3 = s3 + w * tap[3];
        s4 = s4 + w * tap[4];
        s5 = s5 + w * tap[5];
        s6 = s6 + w * tap[6];
        s7 = s7 + w * tap[7];
      }
      const F4 sums[8] = {s0, s1, s2, s3, s4, s5, s6, s7};
      for (std::uint32_t j = 0; j < 8; ++j)
        out[k + j] = to_rgba(sums[j] / wsum_);
    }
    for (; k < run.count; ++k) {
      F4 sum{0.f, 0.f, 0.f, 0.f};
      for (std::size_t t = 0; t < n; ++t)
        sum = sum + wide_weights_[t] * taps_[t][k];
      out[k] = to_rgba(sum / wsum_);
    }
  }

 private:
  // Texels x − r .. x + count − 1 + r of the run's row, the edge repeated beyond the texture.
  const F4* padded_row(const FragmentRun& run) {
    const std::size_t n = run.count + 2 * static_cast<std::size_t>(r_);
    padded_.resize(n);
    const auto last = static_cast<std::int64_t>(source_.size().width) - 1;
    for (std::size_t j = 0; j < n; ++j) {
      const auto x = std::clamp<std::int64_t>(
          std::int64_t{run.x} - r_ + static_cast<std::int64_t>(j), 0, last);
      padded_[j] = texel4(static_cast<std::uint32_t>(x), run.y);
    }
    return padded_.data();
  }

  // Texels x .. x + count − 1 of row y as floats. The vertical pass walks down the rows, and a
  // row's taps are 2r + 1 consecutive rows, so a ring of that many rows converts each row once;
  // every run of a blur spans the same columns (its scissor), another span starts afresh.
  const F4* row_floats(std::uint32_t y, std::uint32_t x, std::uint32_t count) {
    const std::size_t slots = weights_.size();
    if (x != ring_x_ || count != ring_count_ || !ring_) {
      ring_x_ = x;
      ring_count_ = count;
      ring_ = std::make_unique_for_overwrite<F4[]>(slots * count);
      ring_rows_.assign(slots, kNoRow);
    }
    const std::size_t slot = y % slots;
    F4* row = &ring_[slot * count];
    if (ring_rows_[slot] != y) {
      for (std::uint32_t k = 0; k < count; ++k)
        row[k] = texel4(x + k, y);
      ring_rows_[slot] = y;
    }
    return row;
  }

  F4 texel4(std::uint32_t x, std::uint32_t y) const { return texel_de(source_, x, y); }

  // The shader as written, one sample per tap.
  void shade_sampled(const FragmentRun& run, std::span<Rgba> out) const {
    const float sx = p_.direction[0] * p_.pixel_size[0], sy = p_.direction[1] * p_.pixel_size[1];
    for (std::uint32_t k = 0; k < run.count; ++k) {
      const float u = run.start[0] + run.step[0] * static_cast<float>(k);
      const float v = run.start[1] + run.step[1] * static_cast<float>(k);
      F4 sum{0.f, 0.f, 0.f, 0.f};
      for (int i = -r_; i <= r_; ++i) {
        const auto fi = static_cast<float>(i);
        sum = sum + weights_[static_cast<std::size_t>(i + r_)] *
                        to_f4(sample(source_, sampler_, u + sx * fi, v + sy * fi));
      }
      out[k] = to_rgba(sum / wsum_);
    }
  }

  TexelSource source_;
  SamplerDescriptor sampler_;
  BlurParams p_;
  int r_ = 0;
  std::vector<float> weights_;
  std::vector<F4> wide_weights_;
  float wsum_ = 0.f;
  bool horizontal_ = false, vertical_ = false, aligned_ = false;
  static constexpr std::uint32_t kNoRow = 0xffffffffu;
  std::vector<const F4*> taps_;
  std::vector<F4> padded_;
  std::unique_ptr<F4[]> ring_;
  std::vector<std::uint32_t> ring_rows_;
  std::uint32_t ring_x_ = 0, ring_count_ = 0;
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

const BlurScratch& ensure_scratch(const Device& device, std::optional<BlurScratch>& scratch,
                                  std::uint32_t& scratch_width, std::uint32_t& scratch_height,
                                  std::uint32_t width, std::uint32_t height, TextureFormat format,
                                  const char* label) {
  if (!scratch || scratch_width != width || scratch_height != height ||
      scratch->texture.format() != format) {
    auto texture = device.create_texture(
        {.label = label,
         .size = {width, height},
         .format = format,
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
  c.pipelines_ = PassPipelines::make(
      device, {.label = "vistral-blur-pipe",
               .layout = device.create_pipeline_layout({"vistral-blur-pl", {c.layout_}}),
               .vertex = {module, "vs"},
               .fragment = {module, "fs"}});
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
  const auto region = pass_region(rect, width, height);
  if (!region) return;
  const BlurScratch& scratch = ensure_scratch(device, scratch_, scratch_width_, scratch_height_,
                                              width, height, view.texture().format(),
                                              "vistral-blur-scratch");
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
  pass_h.set_pipeline(pipelines_.into(scratch.view));
  pass_h.set_bind_group(0, bg_h);
  pass_h.set_scissor_rect(region->x, top, region->width, bottom - top);
  pass_h.draw(0, 3);
  pass_h.end();

  const auto bg_v =
      device.create_bind_group({"vistral-blur-bg-v",
                                layout_,
                                {{0, scratch.view}, {1, sampler_}, {2, BufferBinding{ubo_v}}}});
  auto pass_v = encoder.begin_render_pass({"vistral-blur-pass-v", {.view = view}});
  pass_v.set_pipeline(pipelines_.into(view));
  pass_v.set_bind_group(0, bg_v);
  pass_v.set_scissor_rect(region->x, region->y, region->width, region->height);
  pass_v.draw(0, 3);
  pass_v.end();
}

}  // namespace vistral_hal
