// The overlay pass and its program: six vertices, two triangles, placed by the uniform's
// rectangle; the fragment is the source's texel under uv (nearest); the pipeline blends.
#include "vistral_hal/overlay.hpp"

#include <cstring>
#include <span>
#include <utility>

#include "plat/unicode.hpp"
#include "plat/unicode/text.hpp"
#include "triangulo.hpp"

namespace vistral_hal {

using namespace plat::gpu;

namespace {

// Nearest-texel sampling of the source, with two ways out: shade produces floats for the general
// case, and shade_unorm8 copies bytes when the whole run lies on one row of an 8-bit texture. Both
// must choose the same texel for a pixel, so they derive the column from start, step and k in the
// same way.
class OverlayStage final : public FragmentStage {
 public:
  explicit OverlayStage(TexelSource source) : source_(source) {}

  void shade(const FragmentRun& run, std::span<Rgba> out) override {
    const Extent size = source_.size();
    // In the general case both coordinates are worked out for each pixel. Multiplying the step by
    // k, instead of adding it up, keeps rounding errors from growing along the run.
    if (!one_row(run)) {
      for (std::uint32_t k = 0; k < run.count; ++k) {
        const auto fk = static_cast<float>(k);
        out[k] =
            to_rgba(texel_de(source_, nearest_index(run.start[0] + run.step[0] * fk, size.width),
                             nearest_index(run.start[1] + run.step[1] * fk, size.height)));
      }
      return;
    }
    const std::uint8_t* row = source_row(run);
    const bool bgra = source_.format() == TextureFormat::Bgra8Unorm;
    for (std::uint32_t k = 0; k < run.count; ++k) {
      // The row pointer counts bytes and a texel takes four, hence the factor. Red and blue trade
      // places for BGRA so that the output is in RGBA order.
      const F4 v = unorm8x4(row + column(run, k) * 4);
      out[k] = to_rgba(bgra ? rojo_por_azul(v) : v);
    }
  }

  // The same texels as their bytes, for blending in integers.
  bool shade_unorm8(const FragmentRun& run, std::span<std::uint8_t> out) override {
    // False means nothing was written to out, so the caller has to get its pixels from shade.
    if (!one_row(run)) return false;
    const std::uint8_t* row = source_row(run);
    std::uint8_t* o = out.data();
    // Locals: the stores below may alias anything the compiler would otherwise reload.
    const float start = run.start[0], step = run.step[0];
    const std::uint32_t width = source_.size().width, count = run.count;
    std::uint32_t k = 0;
    // Four texels a round, 16 output bytes. With count 10, two rounds cover pixels 0 to 7 and the
    // loop below does 8 and 9; with count 3 this loop never runs.
    for (; k + 4 <= count; k += 4, o += 16) {
      const I4 x = nearest_index4(start, step, k, width);
      std::memcpy(o, row + static_cast<std::size_t>(x[0]) * 4, 4);
      std::memcpy(o + 4, row + static_cast<std::size_t>(x[1]) * 4, 4);
      std::memcpy(o + 8, row + static_cast<std::size_t>(x[2]) * 4, 4);
      std::memcpy(o + 12, row + static_cast<std::size_t>(x[3]) * 4, 4);
    }
    for (; k < count; ++k, o += 4)
      std::memcpy(o, row + column(run, k) * 4, 4);
    // The bytes were copied in the source's order, so a BGRA source is turned into RGBA here. At
    // this point o stands just past the last texel written, which makes it the exact end of the
    // range.
    if (source_.format() == TextureFormat::Bgra8Unorm) {
      for (std::uint8_t* p = out.data(); p != o; p += 4)
        std::swap(p[0], p[2]);
    }
    return true;
  }

 private:
  // The usual case: one source row for the whole run, 8-bit texels.
  bool one_row(const FragmentRun& run) const {
    // The test against zero is exact on purpose: callers reuse one row pointer for the run, and
    // even a small vertical step could cross into another row.
    return run.step[1] == 0.f && ocho_bits(source_.format());
  }
  // Valid only after one_row has returned true: the row is taken from the run's start alone, and
  // the cast to bytes relies on the 8-bit format.
  const std::uint8_t* source_row(const FragmentRun& run) const {
    return reinterpret_cast<const std::uint8_t*>(
        source_.row(nearest_index(run.start[1], source_.size().height)));
  }
  // Returns a texel index, not a byte offset; callers multiply it by 4.
  std::size_t column(const FragmentRun& run, std::uint32_t k) const {
    return nearest_index(run.start[0] + run.step[0] * static_cast<float>(k), source_.size().width);
  }

  TexelSource source_;
};

// At t = 0 this gives a and at t = 1 it gives b. The vertex stage passes only those two values, so
// corners land on the rectangle's edges.
float mezcla(float a, float b, float t) {
  return a * (1.f - t) + b * t;
}

// The program behind the overlay pipeline. The entry names and binding numbers here have to agree
// with the strings and layouts that OverlayCompositor::make passes to the device.
class OverlayProgram final : public ShaderProgram {
 public:
  std::string_view vertex_entry() const override { return "vs"; }
  std::string_view fragment_entry() const override { return "fs"; }
  std::vector<BindingUse> uses() const override {
    return {{0, 0, BindingKind::Texture},
            {0, 1, BindingKind::Sampler},
            {0, 2, BindingKind::UniformBuffer, ShaderStage::Vertex}};
  }
  // The uniform holds x and y of the corner where uv is (0, 0), then x and y of the opposite one.
  // For {-1, 1, 1, -1}, index 2 has u = 1 and v = 1 and so lands on (1, -1), the bottom right,
  // where the source's last row and column belong.
  VertexOutput vertex(std::uint32_t index, const Bindings& b) const override {
    static constexpr float kU[6] = {0, 1, 1, 0, 1, 0}, kV[6] = {0, 0, 1, 0, 1, 1};
    const auto dst = b.uniform<Ndc>(0, 2);
    const float u = kU[index % 6], v = kV[index % 6];
    return {{mezcla(dst[0], dst[2], u), mezcla(dst[1], dst[3], v), 0.f, 1.f}, {u, v, 0.f, 0.f}};
  }
  std::unique_ptr<FragmentStage> fragment(const Bindings& b, const DrawTarget&) const override {
    return std::make_unique<OverlayStage>(b.texture(0, 0));
  }
};

}  // namespace

// Only "straight" selects straight alpha, after trimming and ASCII lower-casing, so " Straight "
// counts too. An unset variable, invalid UTF-8 or any other word gives premultiplied.
OverlayBlend overlay_blend(const plat::sys::Env& env) {
  const auto value = env("VISTRAL_OVERLAY_BLEND");
  if (!value || !plat::unicode::is_valid_utf8(*value)) return OverlayBlend::Premultiplied;
  std::string v(plat::unicode::trim_white_space(*value));
  for (char& c : v)
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  return v == "straight" ? OverlayBlend::Straight : OverlayBlend::Premultiplied;
}

// Builds what all later composites share. The blend mode is read once and baked into the
// pipelines, so a change to the variable takes effect only in a compositor made afterwards.
OverlayCompositor OverlayCompositor::make(const Device& device, const plat::sys::Env& env) {
  OverlayCompositor c;
  c.blend_ = overlay_blend(env);
  const auto module = device.create_shader_module(
      {"vistral-overlay-composite", std::make_shared<OverlayProgram>()});
  c.layout_ = device.create_bind_group_layout({"vistral-overlay-bgl",
                                               {{0, ShaderStage::Fragment, TextureBindingLayout{}},
                                                {1, ShaderStage::Fragment, SamplerBindingLayout{}},
                                                {2, ShaderStage::Vertex, BufferBindingLayout{}}}});
  // Straight colour still has to be multiplied by its alpha, while premultiplied colour already
  // has been. Half-transparent red is (1, 0, 0, 0.5) in the first form and (0.5, 0, 0, 0.5) in the
  // second; over opaque blue both come out as (0.5, 0, 0.5).
  const BlendFactor color_src =
      c.blend_ == OverlayBlend::Straight ? BlendFactor::SrcAlpha : BlendFactor::One;
  c.pipelines_ = PassPipelines::make(
      device, {.label = "vistral-overlay-pipe",
               .layout = device.create_pipeline_layout({"vistral-overlay-pl", {c.layout_}}),
               .vertex = {module, "vs"},
               .fragment = {module, "fs"},
               .target = {.blend = BlendState{{color_src, BlendFactor::OneMinusSrcAlpha},
                                              {BlendFactor::One, BlendFactor::OneMinusSrcAlpha}}}});
  c.sampler_ = device.create_sampler({.label = "vistral-overlay-sampler"});
  return c;
}

// Records one overlay draw into the caller's encoder; nothing shows until the caller submits it.
// The source must already be in the alpha form chosen by blend_, since the pipeline cannot tell
// the two apart.
void OverlayCompositor::composite_ndc(const Device& device, const Queue& queue,
                                      CommandEncoder& encoder, const TextureView& target,
                                      const TextureView& source, const Ndc& dst) const {
  // Each call gets its own buffer. In the WebGPU model a queue write lands before the commands
  // submitted after it, so with one shared buffer two composites in the same encoder would both
  // see the last rectangle.
  const auto ubo = device.create_buffer(
      {"vistral-overlay-uniforms", sizeof dst, BufferUsage::Uniform | BufferUsage::CopyDst});
  queue.write_buffer(ubo, 0, std::as_bytes(std::span(dst)));
  const auto group = device.create_bind_group(
      {"vistral-overlay-bg", layout_, {{0, source}, {1, sampler_}, {2, BufferBinding{ubo}}}});
  auto pass = encoder.begin_render_pass({"vistral-overlay-composite-pass", {.view = target}});
  pass.set_pipeline(pipelines_.into(target));
  pass.set_bind_group(0, group);
  pass.draw(0, 6);
  pass.end();
}

// The rectangle runs from the top left (-1, 1) to the bottom right (1, -1), so the source is
// stretched over the whole target.
void OverlayCompositor::composite(const Device& device, const Queue& queue, CommandEncoder& encoder,
                                  const TextureView& target, const TextureView& source) const {
  composite_ndc(device, queue, encoder, target, source, {-1.f, 1.f, 1.f, -1.f});
}

// Converts pixels with y downwards into clip coordinates with y upwards. In a 200x100 target, the
// rectangle at (50, 25) of size 100x50 becomes {-0.5, 0.5, 0.5, -0.5}. A zero dimension counts as
// 1 to avoid dividing by zero, and edges outside the target are not clamped.
Ndc ndc_of_rect(Rect r, std::uint32_t target_width, std::uint32_t target_height) {
  const auto w = static_cast<float>(target_width == 0 ? 1 : target_width);
  const auto h = static_cast<float>(target_height == 0 ? 1 : target_height);
  return {2.f * r.x / w - 1.f, 1.f - 2.f * r.y / h, 2.f * (r.x + r.w) / w - 1.f,
          1.f - 2.f * (r.y + r.h) / h};
}

// The rectangle is in target pixels. The target's size has to be passed along because it is not
// read from the view, and a wrong size would shift and scale the overlay.
void OverlayCompositor::composite_rect(const Device& device, const Queue& queue,
                                       CommandEncoder& encoder, const TextureView& target,
                                       const TextureView& source, Rect rect,
                                       std::uint32_t target_width,
                                       std::uint32_t target_height) const {
  composite_ndc(device, queue, encoder, target, source,
                ndc_of_rect(rect, target_width, target_height));
}

}  // namespace vistral_hal
