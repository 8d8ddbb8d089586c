// Running a render pass: triangles are set up in 24.8 fixed point and cover the pixel centres
// they contain, an edge's centres going to the triangle on its top or left (so two triangles
// sharing an edge cover each pixel once); the fragment stage colours each covered run of a row;
// the output is blended in 32-bit floats and stored in the target's format.
#include <fmt/format.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <utility>

#include "blend8.hpp"
#include "format.hpp"
#include "plat/gpu/f4.hpp"
#include "state.hpp"

namespace plat::gpu::detail {

namespace {

class DrawBindings final : public Bindings {
 public:
  explicit DrawBindings(const std::vector<std::shared_ptr<BindGroupState>>& groups)
      : groups_(groups) {}

  TexelSource texture(std::uint32_t group, std::uint32_t binding) const override {
    const TextureState& t = *find(group, binding).texture;
    return TexelSource(t.data.data(), t.descriptor.size, t.descriptor.format);
  }
  const SamplerDescriptor& sampler(std::uint32_t group, std::uint32_t binding) const override {
    return find(group, binding).sampler->descriptor;
  }
  std::span<const std::byte> buffer(std::uint32_t group, std::uint32_t binding) const override {
    const BoundResource& r = find(group, binding);
    return std::span(r.buffer->data)
        .subspan(static_cast<std::size_t>(r.offset), static_cast<std::size_t>(r.size));
  }

 private:
  // Pipelines are checked against the programs' declared bindings, so a miss is a program
  // reading what it never declared.
  const BoundResource& find(std::uint32_t group, std::uint32_t binding) const {
    if (group < groups_.size()) {
      for (const BoundResource& r : groups_[group]->entries)
        if (r.binding == binding) return r;
    }
    std::fprintf(stderr, "plat-gpu: a program read binding %u of group %u it did not declare\n",
                 binding, group);
    std::abort();
  }

  const std::vector<std::shared_ptr<BindGroupState>>& groups_;
};

using Wide = __int128;

Wide floor_div(Wide a, Wide b) {  // b > 0
  Wide q = a / b;
  if ((a % b != 0) && (a < 0)) --q;
  return q;
}

Wide ceil_div(Wide a, Wide b) {  // b > 0
  return -floor_div(-a, b);
}

// Vertices further out than this many pixels are beyond what the fixed-point setup holds; a
// triangle with one is dropped.
constexpr double kGuardBand = 1099511627776.0;  // 2^40

struct Edge {
  Wide ax, ay, dx, dy;
  bool top_left;
};

// Calls emit(y, x0, x1) for each row's run of covered pixel centres [x0, x1) inside `clip`.
template <class Emit>
void cover_triangle(const double (&wx)[3], const double (&wy)[3], const Scissor& clip,
                    Emit&& emit) {
  Wide X[3], Y[3];
  for (int i = 0; i < 3; ++i) {
    if (!(std::fabs(wx[i]) <= kGuardBand) || !(std::fabs(wy[i]) <= kGuardBand)) return;
    X[i] = static_cast<Wide>(std::llround(wx[i] * 256.0));
    Y[i] = static_cast<Wide>(std::llround(wy[i] * 256.0));
  }
  const Wide area = (X[1] - X[0]) * (Y[2] - Y[0]) - (Y[1] - Y[0]) * (X[2] - X[0]);
  if (area == 0) return;
  if (area < 0) {
    std::swap(X[1], X[2]);
    std::swap(Y[1], Y[2]);
  }
  Edge edges[3];
  for (int i = 0; i < 3; ++i) {
    const int j = (i + 1) % 3;
    const Wide dx = X[j] - X[i], dy = Y[j] - Y[i];
    edges[i] = {X[i], Y[i], dx, dy, dy < 0 || (dy == 0 && dx > 0)};
  }
  const Wide ymin = std::min({Y[0], Y[1], Y[2]}), ymax = std::max({Y[0], Y[1], Y[2]});
  const Wide row_lo = std::max<Wide>(ceil_div(ymin - 128, 256), clip.y);
  const Wide row_hi = std::min<Wide>(floor_div(ymax - 128, 256), Wide{clip.y} + clip.height - 1);
  for (Wide py = row_lo; py <= row_hi; ++py) {
    const Wide yc = py * 256 + 128;
    Wide lo = clip.x, hi = Wide{clip.x} + clip.width - 1;
    for (const Edge& e : edges) {
      // E(px) = dx (yc - ay) - dy (256 px + 128 - ax); covered where E > 0, or E = 0 on a
      // top-left edge.
      const Wide d = e.dx * (yc - e.ay) - e.dy * (128 - e.ax) + (e.top_left ? 1 : 0);
      const Wide k = e.dy * 256;
      if (k == 0) {
        if (d <= 0) hi = lo - 1;
      } else if (k > 0) {
        hi = std::min(hi, ceil_div(d, k) - 1);
      } else {
        lo = std::max(lo, floor_div(-d, -k) + 1);
      }
    }
    if (lo <= hi)
      emit(static_cast<std::uint32_t>(py), static_cast<std::uint32_t>(lo),
           static_cast<std::uint32_t>(hi + 1));
  }
}

float blend_factor(BlendFactor f, float src_alpha) {
  switch (f) {
    case BlendFactor::Zero:
      return 0.f;
    case BlendFactor::One:
      return 1.f;
    case BlendFactor::SrcAlpha:
      return src_alpha;
    case BlendFactor::OneMinusSrcAlpha:
      break;
  }
  return 1.f - src_alpha;
}

// The factors of colour (r, g, b) and alpha for one source alpha.
F4 blend_factors(const BlendComponent& color, const BlendComponent& alpha, bool src, float a) {
  const float c = blend_factor(src ? color.src_factor : color.dst_factor, a);
  return F4{c, c, c, blend_factor(src ? alpha.src_factor : alpha.dst_factor, a)};
}

// 8-bit formats, four channels at a time: byte i of a texel holds channel order[i].
template <TextureFormat F>
constexpr bool kEightBit = F == TextureFormat::Rgba8Unorm || F == TextureFormat::Bgra8Unorm;

template <TextureFormat F>
F4 load8(const std::byte* p) {
  const F4 v = unorm8x4(reinterpret_cast<const std::uint8_t*>(p));
  if constexpr (F == TextureFormat::Bgra8Unorm) return __builtin_shufflevector(v, v, 2, 1, 0, 3);
  return v;
}

template <TextureFormat F>
void store8(std::byte* p, F4 v) {
  if constexpr (F == TextureFormat::Bgra8Unorm) v = __builtin_shufflevector(v, v, 2, 1, 0, 3);
  store_unorm8x4(reinterpret_cast<std::uint8_t*>(p), v);
}

template <TextureFormat F>
F4 load_any(const std::byte* p) {
  if constexpr (kEightBit<F>) return load8<F>(p);
  return to_f4(load_as<F>(p));
}

template <TextureFormat F>
void store_any(std::byte* p, F4 v) {
  if constexpr (kEightBit<F>) {
    store8<F>(p, v);
  } else {
    store_as<F>(p, to_rgba(v));
  }
}

// How a pipeline's blend state combines a source with the destination.
enum class Mezcla : std::uint8_t {
  Reemplazo,      // no blend: the source replaces the destination
  Premultiplied,  // (One, OneMinusSrcAlpha) for colour and alpha
  Straight,       // (SrcAlpha, OneMinusSrcAlpha) for colour, (One, OneMinusSrcAlpha) for alpha
  Otra,           // any other: factors looked up per pixel
};

Mezcla mezcla_de(const std::optional<BlendState>& blend) {
  if (!blend) return Mezcla::Reemplazo;
  const BlendComponent over{BlendFactor::One, BlendFactor::OneMinusSrcAlpha};
  auto is = [](const BlendComponent& a, const BlendComponent& b) {
    return a.src_factor == b.src_factor && a.dst_factor == b.dst_factor &&
           a.operation == b.operation;
  };
  if (!is(blend->alpha, over)) return Mezcla::Otra;
  if (is(blend->color, over)) return Mezcla::Premultiplied;
  if (is(blend->color, {BlendFactor::SrcAlpha, BlendFactor::OneMinusSrcAlpha}))
    return Mezcla::Straight;
  return Mezcla::Otra;
}

// source × its factors + destination × its factors, channel by channel.
template <Mezcla M>
F4 mezclar(F4 s, F4 d, const BlendState* b) {
  const float a = s[3];
  if constexpr (M == Mezcla::Premultiplied) {
    return s * 1.f + d * (1.f - a);
  } else if constexpr (M == Mezcla::Straight) {
    return s * F4{a, a, a, 1.f} + d * (1.f - a);
  } else {
    return s * blend_factors(b->color, b->alpha, true, a) +
           d * blend_factors(b->color, b->alpha, false, a);
  }
}

template <TextureFormat F>
constexpr std::size_t kTexel = F == TextureFormat::R8Unorm       ? 1
                               : F == TextureFormat::Rgba16Float ? 8
                                                                 : 4;

template <TextureFormat F, Mezcla M>
void write_blended(std::byte* p, std::span<const Rgba> src, const ColorTargetState& target) {
  const auto mask = target.write_mask;
  const I4 keep{
      contains(mask, ColorWrites::Red) ? 0 : -1, contains(mask, ColorWrites::Green) ? 0 : -1,
      contains(mask, ColorWrites::Blue) ? 0 : -1, contains(mask, ColorWrites::Alpha) ? 0 : -1};
  const bool masked = mask != ColorWrites::All;
  const BlendState* blend = target.blend ? &*target.blend : nullptr;
  for (const Rgba& out : src) {
    const F4 d = load_any<F>(p);
    F4 s = to_f4(out);
    if constexpr (is_unorm_format(F)) s = clamp01x4(s);
    F4 v = s;
    if constexpr (M != Mezcla::Reemplazo) v = mezclar<M>(s, d, blend);
    if (masked) v = keep ? d : v;
    store_any<F>(p, v);
    p += kTexel<F>;
  }
}

// Writes one run's outputs into the target row, blending and masking as the pipeline says.
template <TextureFormat F>
void write_run(std::byte* row, std::uint32_t x0, std::span<const Rgba> src,
               const ColorTargetState& target, Mezcla mezcla) {
  std::byte* p = row + static_cast<std::size_t>(x0) * kTexel<F>;
  if (mezcla == Mezcla::Reemplazo && target.write_mask == ColorWrites::All) {
    for (const Rgba& s : src) {
      store_any<F>(p, to_f4(s));
      p += kTexel<F>;
    }
    return;
  }
  switch (mezcla) {
    case Mezcla::Reemplazo:
      return write_blended<F, Mezcla::Reemplazo>(p, src, target);
    case Mezcla::Premultiplied:
      return write_blended<F, Mezcla::Premultiplied>(p, src, target);
    case Mezcla::Straight:
      return write_blended<F, Mezcla::Straight>(p, src, target);
    case Mezcla::Otra:
      break;
  }
  write_blended<F, Mezcla::Otra>(p, src, target);
}

// The texels [first, last) of `px` (R, G, B, A bytes) from the first to the last one that is not
// four zero bytes; first == last when all are.
std::pair<std::uint32_t, std::uint32_t> painted_span(std::span<const std::uint8_t> px) {
  const auto clear = [&](std::size_t i) {
    std::uint32_t v;
    std::memcpy(&v, px.data() + i * 4, 4);
    return v == 0;
  };
  std::size_t first = 0, last = px.size() / 4;
  while (first < last && clear(first)) ++first;
  while (last > first && clear(last - 1)) --last;
  return {static_cast<std::uint32_t>(first), static_cast<std::uint32_t>(last)};
}

void run_draw(DeviceState& device, TextureState& target, const DrawCommand& draw) {
  device.draws.fetch_add(1, std::memory_order_relaxed);
  if (draw.scissor.width == 0 || draw.scissor.height == 0 || draw.vertex_count < 3) return;
  const PipelineState& pipeline = *draw.pipeline;
  const ShaderProgram& program = *pipeline.program;
  const DrawBindings bindings(draw.groups);
  const Extent size = target.descriptor.size;
  const TextureFormat format = target.descriptor.format;
  const auto stage = program.fragment(bindings, {size, format});
  const std::size_t row_bytes = static_cast<std::size_t>(size.width) * texel_size(format);
  const bool direct = !pipeline.target.blend && pipeline.target.write_mask == ColorWrites::All;
  const Mezcla mezcla = mezcla_de(pipeline.target.blend);
  const std::size_t ts = texel_size(format);
  // 8-bit outputs over 8-bit texels blend in integers where the program gives them as bytes.
  const bool over8 = (format == TextureFormat::Rgba8Unorm || format == TextureFormat::Bgra8Unorm) &&
                     (mezcla == Mezcla::Premultiplied || mezcla == Mezcla::Straight) &&
                     pipeline.target.write_mask == ColorWrites::All;
  const Over8 how{.straight = mezcla == Mezcla::Straight,
                  .bgra = format == TextureFormat::Bgra8Unorm};
  std::vector<Rgba> out;
  std::vector<std::uint8_t> out8;
  const auto w = static_cast<double>(size.width), h = static_cast<double>(size.height);
  const std::uint64_t end = std::uint64_t{draw.first_vertex} + draw.vertex_count;
  for (std::uint32_t instance = 0; instance < draw.instance_count; ++instance) {
    for (std::uint64_t v = draw.first_vertex; v + 3 <= end; v += 3) {
      VertexOutput vo[3];
      double wx[3], wy[3];
      bool drawable = true;
      for (int k = 0; k < 3; ++k) {
        vo[k] =
            program.vertex(static_cast<std::uint32_t>(v + static_cast<std::uint64_t>(k)), bindings);
        const auto& pos = vo[k].position;
        const double cw = pos[3];
        drawable = drawable && cw > 0.0;
        wx[k] = (static_cast<double>(pos[0]) / cw + 1.0) * 0.5 * w;
        wy[k] = (1.0 - static_cast<double>(pos[1]) / cw) * 0.5 * h;
      }
      if (!drawable) continue;  // behind the eye: the passes never draw such triangles
      // Each varying as a plane a x + b y + c over window coordinates.
      const double e1x = wx[1] - wx[0], e1y = wy[1] - wy[0];
      const double e2x = wx[2] - wx[0], e2y = wy[2] - wy[0];
      const double det = e1x * e2y - e2x * e1y;
      if (det == 0.0 || !std::isfinite(det)) continue;
      double pa[kMaxVaryings], pb[kMaxVaryings], pc[kMaxVaryings];
      for (std::size_t i = 0; i < kMaxVaryings; ++i) {
        const double v0 = vo[0].varyings[i];
        const double d1 = static_cast<double>(vo[1].varyings[i]) - v0;
        const double d2 = static_cast<double>(vo[2].varyings[i]) - v0;
        pa[i] = (d1 * e2y - d2 * e1y) / det;
        pb[i] = (d2 * e1x - d1 * e2x) / det;
        pc[i] = v0 - pa[i] * wx[0] - pb[i] * wy[0];
      }
      cover_triangle(
          wx, wy, draw.scissor, [&](std::uint32_t y, std::uint32_t x0, std::uint32_t x1) {
            FragmentRun run{x0, y, x1 - x0, {}, {}};
            for (std::size_t i = 0; i < kMaxVaryings; ++i) {
              run.start[i] = static_cast<float>(pa[i] * (x0 + 0.5) + pb[i] * (y + 0.5) + pc[i]);
              run.step[i] = static_cast<float>(pa[i]);
            }
            std::byte* row = target.data.data() + y * row_bytes;
            if (over8) {
              out8.resize(std::size_t{run.count} * 4);
              if (stage->shade_unorm8(run, out8)) {
                // A texel of four zero bytes leaves its target texel as it was in either blend:
                // an over-layer, mostly clear, changes and counts as written only where it paints.
                const auto [first, last] = painted_span(out8);
                if (first == last) return;
                target.wrote({x0 + first, y, x0 + last, y + 1});
                blend_over8(row + (x0 + first) * ts,
                            std::span(out8).subspan(std::size_t{first} * 4,
                                                    std::size_t{last - first} * 4),
                            how);
                return;
              }
            }
            target.wrote({x0, y, x1, y + 1});
            if (direct && stage->shade_texels(run, std::span(row + x0 * ts, run.count * ts)))
              return;
            out.resize(run.count);
            stage->shade(run, out);
            with_format(format, [&]<TextureFormat F>() {
              write_run<F>(row, x0, out, pipeline.target, mezcla);
            });
          });
    }
  }
}

void clear_target(TextureState& target, const Color& c) {
  const Rgba value{static_cast<float>(c.r), static_cast<float>(c.g), static_cast<float>(c.b),
                   static_cast<float>(c.a)};
  const std::size_t ts = texel_size(target.descriptor.format);
  std::byte texel[8];
  store_texel(texel, target.descriptor.format, value);
  for (std::size_t i = 0; i < target.data.size(); i += ts)
    std::copy(texel, texel + ts, target.data.begin() + static_cast<std::ptrdiff_t>(i));
}

}  // namespace

void run_pass(DeviceState& device, const PassCommand& pass) {
  TextureState& target = *pass.target;
  if (pass.load.clear) {
    clear_target(target, *pass.load.clear);
    target.wrote_all();
  }
  for (const DrawCommand& draw : pass.draws)
    run_draw(device, target, draw);
  if (pass.store == StoreOp::Discard) {
    std::fill(target.data.begin(), target.data.end(), std::byte{0});
    target.wrote_all();
  }
}

}  // namespace plat::gpu::detail
