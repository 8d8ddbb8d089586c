// Object creation with WebGPU's validation, error scopes and loss.
#include "plat/gpu/device.hpp"

#include <fmt/format.h>

#include <algorithm>
#include <new>
#include <utility>

#include "plat/sys/log.hpp"
#include "state.hpp"

namespace plat::gpu {

using detail::DeviceState;

namespace {

// Creates the device's objects and carries its errors and its loss. The validating create
// functions fill a state object, check the descriptor and return a handle either way; a failure is
// reported and leaves valid false, so later steps that take the handle can refuse it. Reports go
// through DeviceState::report to the innermost scope of the same kind, or else to the uncaptured
// handler or the log. Loss takes its own path, with the first one recorded and passed to its
// handler.
std::string quoted(const std::string& label) {
  return fmt::format("\"{}\"", label);
}

// Entries are matched by binding number, so two layouts may list them in different orders. Equal
// counts plus a match for each entry of a imply the same set, because a valid layout does not
// repeat a binding.
bool same_layout(const detail::BindGroupLayoutState& a, const detail::BindGroupLayoutState& b) {
  if (a.entries.size() != b.entries.size()) return false;
  for (const auto& e : a.entries) {
    const auto* o = b.find(e.binding);
    if (!o || o->visibility != e.visibility || o->type.index() != e.type.index()) return false;
  }
  return true;
}

BindingKind kind_of(const BindGroupLayoutEntry& e) {
  if (std::holds_alternative<TextureBindingLayout>(e.type)) return BindingKind::Texture;
  if (std::holds_alternative<SamplerBindingLayout>(e.type)) return BindingKind::Sampler;
  return BindingKind::UniformBuffer;
}

}  // namespace

namespace detail {

bool layouts_compatible(const BindGroupLayoutState& a, const BindGroupLayoutState& b) {
  // The address test settles the usual case of a group and a pipeline made from one layout without
  // walking the entries.
  return &a == &b || same_layout(a, b);
}

void DeviceState::report(Error error) {
  // The handler is copied under the lock and called after it is released, since it may call device
  // functions that take the same mutex.
  std::function<void(const Error&)> handler;
  {
    std::lock_guard lock(mutex);
    // The walk goes from the newest scope outwards. With a Validation scope holding an OutOfMemory
    // scope, a validation error passes the inner one and lands in the outer.
    for (auto it = scopes.rbegin(); it != scopes.rend(); ++it) {
      if (it->first != error.kind) continue;
      // A scope keeps its first error. Later ones of that kind are dropped here and do not reach
      // outer scopes or the handler.
      if (!it->second) it->second = std::move(error);
      return;
    }
    handler = uncaptured;
  }
  if (handler) {
    handler(error);
  } else {
    plat::sys::warn("plat-gpu", to_string(error));
  }
}

}  // namespace detail

// ---- Handles' accessors ------------------------------------------------------------------

bool Texture::valid() const {
  // This test accepts a handle without state; the accessors below read the state directly, so
  // check valid first when the handle may be empty. A texture that failed validation still has its
  // descriptor and can give its label.
  return s_ && s_->valid;
}
const std::string& Texture::label() const {
  return s_->descriptor.label;
}
Extent Texture::size() const {
  return s_->descriptor.size;
}
TextureFormat Texture::format() const {
  return s_->descriptor.format;
}
TextureUsage Texture::usage() const {
  return s_->descriptor.usage;
}
TextureView Texture::create_view() const {
  return TextureView(*this);
}

std::uint64_t Texture::mark_writes() const {
  static std::atomic<std::uint64_t> next{0};
  // The counter is shared by all textures and the added 1 keeps 0 from being issued, which lets
  // writes_since treat 0 as no mark. A texture remembers only its newest mark, so taking one ends
  // the previous one.
  s_->mark = next.fetch_add(1, std::memory_order_relaxed) + 1;
  s_->written = {};
  return s_->mark;
}
std::optional<TexelBox> Texture::writes_since(std::uint64_t mark) const {
  // An empty answer means the writes since that mark are unknown, not that there were none. If
  // mark 5 is followed by mark 6 on the same texture, asking about 5 gives nullopt.
  if (!s_ || mark == 0 || s_->mark != mark) return std::nullopt;
  return s_->written;
}

const SamplerDescriptor& Sampler::descriptor() const {
  return s_->descriptor;
}

std::uint64_t Buffer::size() const {
  return s_->descriptor.size;
}
BufferUsage Buffer::usage() const {
  return s_->descriptor.usage;
}

const DeviceDescriptor& Device::descriptor() const {
  return s_->descriptor;
}

// ---- Creation ----------------------------------------------------------------------------

Texture Device::create_texture(const TextureDescriptor& d) const {
  auto t = std::make_shared<detail::TextureState>();
  t->descriptor = d;
  const std::uint32_t limit = limits().max_texture_dimension_2d;
  // The checks form one chain, so the first problem found is the one reported. The handle returned
  // with it carries the descriptor but owns no texel storage.
  std::string problem;
  if (d.size.width == 0 || d.size.height == 0) {
    problem = fmt::format("texture {} has an empty size {}x{}", quoted(d.label), d.size.width,
                          d.size.height);
  } else if (d.size.width > limit || d.size.height > limit) {
    problem = fmt::format("texture {} of {}x{} exceeds the 2-D limit {}", quoted(d.label),
                          d.size.width, d.size.height, limit);
  } else if (d.usage == TextureUsage::None) {
    problem = fmt::format("texture {} has no usage", quoted(d.label));
  } else if (std::any_of(d.view_formats.begin(), d.view_formats.end(),
                         [&](TextureFormat f) { return f != d.format; })) {
    problem = fmt::format("texture {} lists view formats other than its own", quoted(d.label));
  }
  if (!problem.empty()) {
    s_->report_validation(std::move(problem));
    return Texture(std::move(t));
  }
  // Widening the width first carries the whole product in size_t; in 32-bit arithmetic 65536 ×
  // 65536 would wrap to 0.
  const std::size_t bytes =
      static_cast<std::size_t>(d.size.width) * d.size.height * texel_size(d.format);
  // A failed allocation is reported as OutOfMemory, so a Validation scope does not catch it.
  if (!t->data.allocate(bytes)) {
    s_->report({ErrorFilter::OutOfMemory,
                fmt::format("texture {} needs {} bytes", quoted(d.label), bytes)});
    return Texture(std::move(t));
  }
  t->valid = true;
  // Only textures that passed the checks and got their storage are counted.
  s_->textures_created.fetch_add(1, std::memory_order_relaxed);
  return Texture(std::move(t));
}

Sampler Device::create_sampler(const SamplerDescriptor& d) const {
  auto s = std::make_shared<detail::SamplerState>();
  s->descriptor = d;
  // The negated comparisons also reject NaN, for which every ordered comparison is false; writing
  // them as lod_min_clamp < 0 would let NaN through.
  if (d.anisotropy_clamp < 1 || !(d.lod_min_clamp >= 0.f) || !(d.lod_max_clamp >= d.lod_min_clamp))
    s_->report_validation(fmt::format("sampler {} has invalid clamps", quoted(d.label)));
  else
    s->valid = true;
  return Sampler(std::move(s));
}

Buffer Device::create_buffer(const BufferDescriptor& d) const {
  auto b = std::make_shared<detail::BufferState>();
  b->descriptor = d;
  std::string problem;
  if (d.mapped_at_creation)
    problem = fmt::format("buffer {}: mapping is not offered", quoted(d.label));
  else if (d.usage == BufferUsage::None)
    problem = fmt::format("buffer {} has no usage", quoted(d.label));
  else if (d.size > limits().max_buffer_size)
    problem = fmt::format("buffer {} of {} bytes exceeds the limit {}", quoted(d.label), d.size,
                          limits().max_buffer_size);
  // A size of 0 is accepted here; create_bind_group later refuses a uniform binding of that size.
  if (!problem.empty()) {
    s_->report_validation(std::move(problem));
    return Buffer(std::move(b));
  }
  // Contents start as zeros, so a uniform read before the first write_buffer sees zero bytes.
  b->data.assign(static_cast<std::size_t>(d.size), std::byte{0});
  b->valid = true;
  return Buffer(std::move(b));
}

BindGroupLayout Device::create_bind_group_layout(const BindGroupLayoutDescriptor& d) const {
  auto l = std::make_shared<detail::BindGroupLayoutState>();
  l->label = d.label;
  l->entries = d.entries;
  for (std::size_t i = 0; i < d.entries.size(); ++i) {
    // Each entry is compared with those before it. Unique bindings make a lookup by number
    // unambiguous, which same_layout and create_bind_group rely on.
    for (std::size_t j = 0; j < i; ++j) {
      if (d.entries[i].binding == d.entries[j].binding) {
        s_->report_validation(fmt::format("bind group layout {} repeats binding {}",
                                          quoted(d.label), d.entries[i].binding));
        return BindGroupLayout(std::move(l));
      }
    }
  }
  l->valid = true;
  return BindGroupLayout(std::move(l));
}

PipelineLayout Device::create_pipeline_layout(const PipelineLayoutDescriptor& d) const {
  auto p = std::make_shared<detail::PipelineLayoutState>();
  p->label = d.label;
  for (const auto& g : d.bind_group_layouts)
    p->groups.push_back(g.state());
  // A handle without state leaves a null in groups, and an invalid layout keeps it, so users must
  // test valid before following a group. No groups at all is a valid layout.
  const bool groups_ok =
      std::all_of(p->groups.begin(), p->groups.end(), [](const auto& g) { return g && g->valid; });
  if (!groups_ok || p->groups.size() > limits().max_bind_groups)
    s_->report_validation(
        fmt::format("pipeline layout {} has invalid bind group layouts", quoted(d.label)));
  else
    p->valid = true;
  return PipelineLayout(std::move(p));
}

ShaderModule Device::create_shader_module(const ShaderModuleDescriptor& d) const {
  auto m = std::make_shared<detail::ShaderModuleState>();
  m->label = d.label;
  m->program = d.program;
  // Refusing a null program here lets create_render_pipeline dereference the program of a valid
  // module without another test.
  if (!d.program)
    s_->report_validation(fmt::format("shader module {} has no program", quoted(d.label)));
  else
    m->valid = true;
  return ShaderModule(std::move(m));
}

RenderPipeline Device::create_render_pipeline(const RenderPipelineDescriptor& d) const {
  auto p = std::make_shared<detail::PipelineState>();
  p->label = d.label;
  p->layout = d.layout.state();
  p->target = d.target;
  const auto& vs = d.vertex.module.state();
  const auto& fs = d.fragment.module.state();
  // fail moves p into the returned handle and leaves p null, so each use must return its result at
  // once.
  auto fail = [&](std::string why) {
    s_->report_validation(fmt::format("render pipeline {}: {}", quoted(d.label), why));
    return RenderPipeline(std::move(p));
  };
  if (!p->layout || !p->layout->valid) return fail("invalid layout");
  if (!vs || !vs->valid || !fs || !fs->valid) return fail("invalid shader module");
  // One program serves both stages: the soft device runs them as one.
  if (vs->program != fs->program) return fail("vertex and fragment stages come from two programs");
  const ShaderProgram& program = *vs->program;
  if (program.vertex_entry() != d.vertex.entry_point)
    return fail(fmt::format("no vertex entry point \"{}\"", d.vertex.entry_point));
  if (program.fragment_entry() != d.fragment.entry_point)
    return fail(fmt::format("no fragment entry point \"{}\"", d.fragment.entry_point));
  for (const BindingUse& use : program.uses()) {
    // The group index is tested before groups is indexed; a missing group then fails like a
    // missing binding. For the blit program, group 0 needs a texture at binding 0 and a sampler at
    // binding 1, each visible to the stage that reads it.
    const bool has_group = use.group < p->layout->groups.size();
    const auto* entry = has_group ? p->layout->groups[use.group]->find(use.binding) : nullptr;
    if (!entry || kind_of(*entry) != use.kind || !contains(entry->visibility, use.stage))
      return fail(fmt::format("the layout lacks binding {} of group {} as the program reads it",
                              use.binding, use.group));
  }
  p->program = vs->program;
  p->valid = true;
  return RenderPipeline(std::move(p));
}

BindGroup Device::create_bind_group(const BindGroupDescriptor& d) const {
  auto g = std::make_shared<detail::BindGroupState>();
  g->label = d.label;
  g->layout = d.layout.state();
  // As in the pipeline's fail, g is moved away, so callers return immediately. Entries accepted
  // before the failure stay in a group whose valid is false, which set_bind_group refuses.
  auto fail = [&](std::string why) {
    s_->report_validation(fmt::format("bind group {}: {}", quoted(d.label), why));
    return BindGroup(std::move(g));
  };
  if (!g->layout || !g->layout->valid) return fail("invalid layout");
  if (d.entries.size() != g->layout->entries.size())
    return fail("entries do not match the layout's");
  const Limits& lim = limits();
  for (const BindGroupEntry& e : d.entries) {
    const BindGroupLayoutEntry* le = g->layout->find(e.binding);
    if (!le) return fail(fmt::format("binding {} is not in the layout", e.binding));
    detail::BoundResource r{.binding = e.binding};
    if (const auto* view = std::get_if<TextureView>(&e.resource)) {
      const Texture& t = view->texture();
      if (kind_of(*le) != BindingKind::Texture || !t.valid())
        return fail(fmt::format("binding {} needs a valid texture view", e.binding));
      if (!contains(t.usage(), TextureUsage::TextureBinding))
        return fail(fmt::format("texture {} lacks texture binding usage", quoted(t.label())));
      r.texture = t.state();
    } else if (const auto* sampler = std::get_if<Sampler>(&e.resource)) {
      if (kind_of(*le) != BindingKind::Sampler || !sampler->state() || !sampler->state()->valid)
        return fail(fmt::format("binding {} needs a valid sampler", e.binding));
      r.sampler = sampler->state();
    } else {
      const auto& bb = std::get<BufferBinding>(e.resource);
      const auto& b = bb.buffer.state();
      if (kind_of(*le) != BindingKind::UniformBuffer || !b || !b->valid)
        return fail(fmt::format("binding {} needs a valid buffer", e.binding));
      if (!contains(b->descriptor.usage, BufferUsage::Uniform))
        return fail(fmt::format("buffer {} lacks uniform usage", quoted(b->descriptor.label)));
      const std::uint64_t total = b->descriptor.size;
      // Testing offset against total first keeps the subtractions below from wrapping. An offset
      // equal to total passes here but leaves no bytes, so the size test rejects it.
      if (bb.offset > total || bb.offset % lim.min_uniform_buffer_offset_alignment != 0)
        return fail(fmt::format("binding {} has a bad offset {}", e.binding, bb.offset));
      // An omitted size means the rest of the buffer: 512 bytes bound at offset 256 give 256.
      const std::uint64_t size = bb.size.value_or(total - bb.offset);
      const auto& layout = std::get<BufferBindingLayout>(le->type);
      // The size is compared with the bytes left rather than added to the offset, so a huge size
      // cannot wrap past the test.
      if (size > total - bb.offset || size == 0 || size > lim.max_uniform_buffer_binding_size ||
          size < layout.min_binding_size)
        return fail(fmt::format("binding {} has a bad size {}", e.binding, size));
      r.buffer = b;
      r.offset = bb.offset;
      r.size = size;
    }
    g->entries.push_back(std::move(r));
  }
  g->valid = true;
  return BindGroup(std::move(g));
}

CommandEncoder Device::create_command_encoder(std::string label) const {
  auto e = std::make_shared<detail::EncoderState>();
  // The encoder holds the device state so that finish can report recording errors to it.
  e->device = s_;
  e->label = std::move(label);
  return CommandEncoder(std::move(e));
}

// ---- Errors and loss ---------------------------------------------------------------------

void Device::push_error_scope(ErrorFilter filter) const {
  std::lock_guard lock(s_->mutex);
  // Scopes form a stack, so each push needs its own pop in reverse order.
  s_->scopes.emplace_back(filter, std::nullopt);
}

std::optional<Error> Device::pop_error_scope() const {
  std::lock_guard lock(s_->mutex);
  // An unmatched pop returns its error directly; report would try to lock the mutex already held
  // here. For a matched pop, nullopt means the scope caught nothing.
  if (s_->scopes.empty()) return Error{ErrorFilter::Validation, "no error scope to pop"};
  auto answer = std::move(s_->scopes.back().second);
  s_->scopes.pop_back();
  return answer;
}

void Device::on_uncaptured_error(std::function<void(const Error&)> handler) const {
  std::lock_guard lock(s_->mutex);
  s_->uncaptured = std::move(handler);
}

void Device::on_device_lost(std::function<void(DeviceLostReason, std::string_view)> handler) const {
  std::lock_guard lock(s_->mutex);
  // This only stores the handler: one installed after the loss is not called for it, so such a
  // caller should also look at lost().
  s_->lost_handler = std::move(handler);
}

void Device::report_lost(DeviceLostReason reason, std::string message) const {
  std::function<void(DeviceLostReason, std::string_view)> handler;
  {
    std::lock_guard lock(s_->mutex);
    // The first loss wins, and later reports change nothing and call nobody. As in report, the
    // handler runs after the lock is released, so it may call lost().
    if (s_->lost) return;
    s_->lost = DeviceLost{reason, message};
    handler = s_->lost_handler;
  }
  if (handler) handler(reason, message);
}

std::optional<DeviceLost> Device::lost() const {
  std::lock_guard lock(s_->mutex);
  return s_->lost;
}

DeviceCounters Device::counters() const {
  // The three counters are read one after another, so during a submit on another thread they may
  // not describe the same moment.
  return {s_->textures_created.load(), s_->command_buffers_run.load(), s_->draws.load()};
}

}  // namespace plat::gpu
