// Recording commands, and the queue that runs them.
#include <fmt/format.h>

#include <algorithm>
#include <cstring>

#include "plat/gpu/device.hpp"
#include "state.hpp"

namespace plat::gpu {

namespace detail {
// Records render passes and runs them at submission. CommandEncoder and its RenderPass share one
// state: begin opens a pass, the setters change the current pipeline, groups and scissor, draw
// stores a snapshot of them, and finish moves the passes into a command buffer. Recording mistakes
// are held until finish reports them, whereas Queue calls report at once. Queue writes also take
// effect at once, so draws recorded earlier but submitted later see them.
bool layouts_compatible(const BindGroupLayoutState& a, const BindGroupLayoutState& b);
}  // namespace detail

RenderPass CommandEncoder::begin_render_pass(const RenderPassDescriptor& d) {
  auto& e = *s_;
  if (e.finished) {
    e.fail("encoder used after finish");
  } else if (e.pass_open) {
    e.fail("a render pass began while another is open");
  } else {
    const Texture& t = d.color.view.texture();
    if (!t.valid()) {
      e.fail(fmt::format("render pass \"{}\" targets an invalid texture", d.label));
    } else if (!contains(t.usage(), TextureUsage::RenderAttachment)) {
      e.fail(fmt::format("texture \"{}\" lacks render attachment usage", t.label()));
    } else {
      e.passes.push_back({d.label, t.state(), d.color.load, d.color.store, {}});
      e.pass_open = true;
      // Pipeline, groups and scissor do not carry over between passes. Each pass must set what it
      // draws with, and its scissor starts as the whole attachment.
      e.pipeline.reset();
      e.groups.assign(e.device->descriptor.required_limits.max_bind_groups, nullptr);
      e.scissor = {0, 0, t.size().width, t.size().height};
    }
  }
  // A pass handle is returned even on failure. With an unusable target pass_open stays false, so
  // the calls made through the handle fail as well.
  return RenderPass(s_);
}

void RenderPass::set_pipeline(const RenderPipeline& pipeline) {
  auto& e = *s_;
  if (!e.pass_open) return e.fail("set_pipeline outside a render pass");
  const auto& p = pipeline.state();
  if (!p || !p->valid) return e.fail("set_pipeline with an invalid pipeline");
  const TextureFormat target = e.passes.back().target->descriptor.format;
  // The open pass is the last in passes, and its attachment fixes the format. A refused pipeline
  // leaves the previous one set, but the encoder has already failed.
  if (p->target.format != target)
    return e.fail(fmt::format("pipeline \"{}\" draws {} into a {} attachment", p->label,
                              name(p->target.format), name(target)));
  e.pipeline = p;
}

void RenderPass::set_bind_group(std::uint32_t index, const BindGroup& group) {
  auto& e = *s_;
  if (!e.pass_open) return e.fail("set_bind_group outside a render pass");
  // Slots are bounded by the device limit, not by the pipeline, so groups may be set before or
  // after set_pipeline; draw checks that they fit.
  if (index >= e.groups.size()) return e.fail(fmt::format("bind group index {} too high", index));
  const auto& g = group.state();
  if (!g || !g->valid) return e.fail(fmt::format("bind group {} is invalid", index));
  e.groups[index] = g;
}

void RenderPass::set_scissor_rect(std::uint32_t x, std::uint32_t y, std::uint32_t width,
                                  std::uint32_t height) {
  auto& e = *s_;
  if (!e.pass_open) return e.fail("set_scissor_rect outside a render pass");
  const Extent size = e.passes.back().target->descriptor.size;
  // Comparing with the space left avoids wrapping x + width. On an 800-wide attachment, x = 700
  // leaves 100, so width 200 is refused. An empty rectangle inside the attachment is accepted.
  if (x > size.width || width > size.width - x || y > size.height || height > size.height - y)
    return e.fail(fmt::format("scissor ({}, {}, {}, {}) leaves the {}x{} attachment", x, y, width,
                              height, size.width, size.height));
  e.scissor = {x, y, width, height};
}

void RenderPass::draw(std::uint32_t first_vertex, std::uint32_t vertex_count,
                      std::uint32_t first_instance, std::uint32_t instance_count) {
  auto& e = *s_;
  if (!e.pass_open) return e.fail("draw outside a render pass");
  if (!e.pipeline) return e.fail("draw without a pipeline");
  const auto& layouts = e.pipeline->layout->groups;
  for (std::size_t i = 0; i < layouts.size(); ++i) {
    // Compatibility is by content, so a group made from another layout object with matching
    // entries is accepted. An unset slot that the pipeline needs is refused.
    if (!e.groups[i] || !detail::layouts_compatible(*e.groups[i]->layout, *layouts[i]))
      return e.fail(fmt::format("draw without a compatible bind group {}", i));
  }
  // The draw copies its state, so later setters do not alter it. Only the groups the pipeline's
  // layout covers are kept; those in higher slots are left out.
  e.passes.back().draws.push_back(
      {e.pipeline,
       std::vector(e.groups.begin(),
                   e.groups.begin() + static_cast<std::ptrdiff_t>(layouts.size())),
       e.scissor, first_vertex, vertex_count, first_instance, instance_count});
}

void RenderPass::end() {
  auto& e = *s_;
  if (!e.pass_open) return e.fail("end of a render pass that is not open");
  e.pass_open = false;
}

CommandBuffer CommandEncoder::finish() {
  auto& e = *s_;
  if (e.finished) e.fail("encoder finished twice");
  if (e.pass_open) e.fail("encoder finished with a render pass open");
  // The encoder is marked finished even after an error, so it cannot record again. The command
  // buffer returned in that case stays invalid and submit refuses it.
  e.finished = true;
  auto cb = std::make_shared<detail::CommandBufferState>();
  cb->device = e.device;
  if (e.error) {
    e.device->report_validation(fmt::format("command encoder \"{}\": {}", e.label, *e.error));
    return CommandBuffer(std::move(cb));
  }
  cb->passes = std::move(e.passes);
  cb->valid = true;
  return CommandBuffer(std::move(cb));
}

void Queue::write_buffer(const Buffer& buffer, std::uint64_t offset,
                         std::span<const std::byte> data) const {
  const auto& b = buffer.state();
  if (!b || !b->valid) return s_->report_validation("write_buffer to an invalid buffer");
  if (!contains(b->descriptor.usage, BufferUsage::CopyDst))
    return s_->report_validation(
        fmt::format("buffer \"{}\" lacks copy destination usage", b->descriptor.label));
  // The offset test comes before the subtraction, which would otherwise wrap. In a 64-byte buffer,
  // 16 bytes at offset 48 fit and 20 do not.
  if (offset % 4 != 0 || data.size() % 4 != 0 || offset > b->data.size() ||
      data.size() > b->data.size() - offset)
    return s_->report_validation(fmt::format("write of {} bytes at {} leaves buffer \"{}\"",
                                             data.size(), offset, b->descriptor.label));
  std::copy(data.begin(), data.end(), b->data.begin() + static_cast<std::ptrdiff_t>(offset));
}

namespace {

// The texture a queue write may land in, or null after reporting why not.
detail::TextureState* writable(detail::DeviceState& device, const TexelCopyTexture& dst,
                               Extent size, std::string_view operation) {
  const auto& t = dst.texture.state();
  if (!t || !t->valid) {
    device.report_validation(fmt::format("{} to an invalid texture", operation));
    return nullptr;
  }
  const auto& d = t->descriptor;
  if (!contains(d.usage, TextureUsage::CopyDst)) {
    device.report_validation(fmt::format("texture \"{}\" lacks copy destination usage", d.label));
    return nullptr;
  }
  // As with the scissor, sizes are compared with the space left, so no sum can wrap. An empty
  // region on the far edge passes, and the callers then return without writing.
  if (dst.x > d.size.width || size.width > d.size.width - dst.x || dst.y > d.size.height ||
      size.height > d.size.height - dst.y) {
    device.report_validation(fmt::format("write of {}x{} at ({}, {}) leaves texture \"{}\"",
                                         size.width, size.height, dst.x, dst.y, d.label));
    return nullptr;
  }
  return t.get();
}

}  // namespace

void Queue::fill_texture(const TexelCopyTexture& dst, Extent size,
                         const TextureFiller& fill) const {
  detail::TextureState* t = writable(*s_, dst, size, "fill_texture");
  if (!t || size.width == 0 || size.height == 0) return;
  const auto& d = t->descriptor;
  const std::size_t ts = texel_size(d.format);
  const std::size_t row = std::size_t{d.size.width} * ts;
  // For a 10-wide texture of 4-byte texels, a 4x2 box at (2, 3) gives row 40, first 3 · 40 + 2 · 4
  // = 128 and extent 40 + 16 = 56. The early return for height 0 keeps size.height - 1 from
  // wrapping.
  const std::size_t first = dst.y * row + dst.x * ts;
  const std::size_t extent = (size.height - 1) * row + size.width * ts;
  t->wrote({dst.x, dst.y, dst.x + size.width, dst.y + size.height});
  // The filler writes straight into the texture, with rows the given stride apart. Bytes between
  // the box's rows belong to texels outside it and must be left alone.
  fill(std::span(t->data).subspan(first, extent), static_cast<std::uint32_t>(row));
}

void Queue::write_texture(const TexelCopyTexture& dst, std::span<const std::byte> data,
                          const TexelCopyLayout& layout, Extent size) const {
  detail::TextureState* t = writable(*s_, dst, size, "write_texture");
  if (!t || size.width == 0 || size.height == 0) return;
  const auto& d = t->descriptor;
  const std::size_t ts = texel_size(d.format);
  const std::size_t row_bytes = size.width * ts;
  const std::size_t stride = layout.bytes_per_row;
  // The stride matters only between rows, so a single-row write may leave bytes_per_row at 0. A
  // rows_per_image of 0 means it was not given.
  if ((size.height > 1 && stride < row_bytes) ||
      (layout.rows_per_image != 0 && layout.rows_per_image < size.height))
    return s_->report_validation("write_texture with a layout shorter than its rows");
  // The last row needs no padding: three 16-byte rows at stride 32 need 2 · 32 + 16 = 80 bytes,
  // not 96.
  const std::size_t needed = (size.height - 1) * stride + row_bytes;
  if (layout.offset > data.size() || needed > data.size() - layout.offset)
    return s_->report_validation(
        fmt::format("write_texture needs {} bytes, got {}", layout.offset + needed, data.size()));
  // The box is recorded only after the checks pass, so a refused write does not show up in
  // writes_since.
  t->wrote({dst.x, dst.y, dst.x + size.width, dst.y + size.height});
  for (std::uint32_t r = 0; r < size.height; ++r) {
    const std::byte* from = data.data() + layout.offset + r * stride;
    std::byte* to = t->data.data() + ((dst.y + r) * std::size_t{d.size.width} + dst.x) * ts;
    std::memcpy(to, from, row_bytes);
  }
}

void Queue::submit(std::span<const CommandBuffer> buffers) const {
  for (const CommandBuffer& buffer : buffers) {
    const auto& cb = buffer.state();
    if (!cb || !cb->valid) {
      s_->report_validation("submit of an invalid command buffer");
      // A refused buffer is skipped and the ones after it still run.
      continue;
    }
    if (cb->submitted) {
      s_->report_validation("submit of a command buffer already submitted");
      continue;
    }
    // The flag lives in the shared state, so a buffer listed twice in one call runs once and its
    // second entry is reported.
    cb->submitted = true;
    for (const auto& pass : cb->passes)
      detail::run_pass(*s_, pass);
    cb->passes.clear();  // what the commands kept alive is released once they have run
    s_->command_buffers_run.fetch_add(1, std::memory_order_relaxed);
  }
}

}  // namespace plat::gpu
