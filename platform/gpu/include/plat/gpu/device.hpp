// Devices, queues and the objects made on them. Handles are shared: copies refer to the same
// object, which lives while any handle or any recorded command that uses it does.
//
// The soft device runs every queue write and every submitted command buffer at once, on the
// calling thread, in call order. An invalid operation does nothing; its error goes to the
// innermost error scope with a matching filter, else to the uncaptured-error handler.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <variant>
#include <vector>

#include "plat/gpu/program.hpp"
#include "plat/gpu/types.hpp"

namespace plat::gpu {

namespace detail {
struct DeviceState;
struct TextureState;
struct SamplerState;
struct BufferState;
struct BindGroupLayoutState;
struct PipelineLayoutState;
struct ShaderModuleState;
struct PipelineState;
struct BindGroupState;
struct EncoderState;
struct CommandBufferState;
}  // namespace detail

class TextureView;

// Texels [x0, x1) × [y0, y1); empty when x1 <= x0 or y1 <= y0.
struct TexelBox {
  std::uint32_t x0 = 0, y0 = 0, x1 = 0, y1 = 0;
  bool empty() const { return x1 <= x0 || y1 <= y0; }
  bool operator==(const TexelBox&) const = default;
};

class Texture {
 public:
  Texture() = default;
  explicit operator bool() const { return s_ != nullptr; }
  // False for a texture whose creation failed validation (using it is an error).
  bool valid() const;
  const std::string& label() const;
  Extent size() const;
  TextureFormat format() const;
  TextureUsage usage() const;
  // The default view: the whole texture in its own format.
  TextureView create_view() const;
  bool operator==(const Texture& o) const { return s_ == o.s_; }

  // Every write (queue writes and fills, render passes) is noted as the box around the texels
  // written since the last mark. A producer that knows what it left in the texture takes a mark
  // right after writing; writes_since(mark) then answers what others wrote meanwhile, or nothing
  // once another mark was taken. Marks are unique in the process: another texture's never match.
  std::uint64_t mark_writes() const;
  std::optional<TexelBox> writes_since(std::uint64_t mark) const;

  explicit Texture(std::shared_ptr<detail::TextureState> s) : s_(std::move(s)) {}
  const std::shared_ptr<detail::TextureState>& state() const { return s_; }

 private:
  std::shared_ptr<detail::TextureState> s_;
};

class TextureView {
 public:
  TextureView() = default;
  explicit operator bool() const { return static_cast<bool>(texture_); }
  const Texture& texture() const { return texture_; }
  bool operator==(const TextureView& o) const { return texture_ == o.texture_; }

  explicit TextureView(Texture texture) : texture_(std::move(texture)) {}

 private:
  Texture texture_;
};

class Sampler {
 public:
  Sampler() = default;
  const SamplerDescriptor& descriptor() const;

  explicit Sampler(std::shared_ptr<detail::SamplerState> s) : s_(std::move(s)) {}
  const std::shared_ptr<detail::SamplerState>& state() const { return s_; }

 private:
  std::shared_ptr<detail::SamplerState> s_;
};

class Buffer {
 public:
  Buffer() = default;
  std::uint64_t size() const;
  BufferUsage usage() const;

  explicit Buffer(std::shared_ptr<detail::BufferState> s) : s_(std::move(s)) {}
  const std::shared_ptr<detail::BufferState>& state() const { return s_; }

 private:
  std::shared_ptr<detail::BufferState> s_;
};

struct BindGroupLayoutDescriptor {
  std::string label;
  std::vector<BindGroupLayoutEntry> entries;
};

class BindGroupLayout {
 public:
  BindGroupLayout() = default;
  explicit BindGroupLayout(std::shared_ptr<detail::BindGroupLayoutState> s) : s_(std::move(s)) {}
  const std::shared_ptr<detail::BindGroupLayoutState>& state() const { return s_; }

 private:
  std::shared_ptr<detail::BindGroupLayoutState> s_;
};

struct PipelineLayoutDescriptor {
  std::string label;
  std::vector<BindGroupLayout> bind_group_layouts;  // no push constants
};

class PipelineLayout {
 public:
  PipelineLayout() = default;
  explicit PipelineLayout(std::shared_ptr<detail::PipelineLayoutState> s) : s_(std::move(s)) {}
  const std::shared_ptr<detail::PipelineLayoutState>& state() const { return s_; }

 private:
  std::shared_ptr<detail::PipelineLayoutState> s_;
};

struct ShaderModuleDescriptor {
  std::string label;
  std::shared_ptr<const ShaderProgram> program;
};

class ShaderModule {
 public:
  ShaderModule() = default;
  explicit ShaderModule(std::shared_ptr<detail::ShaderModuleState> s) : s_(std::move(s)) {}
  const std::shared_ptr<detail::ShaderModuleState>& state() const { return s_; }

 private:
  std::shared_ptr<detail::ShaderModuleState> s_;
};

struct ProgrammableStage {
  ShaderModule module;
  std::string entry_point;
};

// Triangle lists without culling, one sample, no depth or stencil, no vertex buffers.
struct RenderPipelineDescriptor {
  std::string label;
  PipelineLayout layout;
  ProgrammableStage vertex;
  ProgrammableStage fragment;
  ColorTargetState target;  // the one colour target
};

class RenderPipeline {
 public:
  RenderPipeline() = default;
  explicit RenderPipeline(std::shared_ptr<detail::PipelineState> s) : s_(std::move(s)) {}
  const std::shared_ptr<detail::PipelineState>& state() const { return s_; }

 private:
  std::shared_ptr<detail::PipelineState> s_;
};

struct BufferBinding {
  Buffer buffer;
  std::uint64_t offset = 0;
  std::optional<std::uint64_t> size;  // none: to the end of the buffer
};
using BindingResource = std::variant<TextureView, Sampler, BufferBinding>;

struct BindGroupEntry {
  std::uint32_t binding = 0;
  BindingResource resource;
};

struct BindGroupDescriptor {
  std::string label;
  BindGroupLayout layout;
  std::vector<BindGroupEntry> entries;
};

class BindGroup {
 public:
  BindGroup() = default;
  explicit BindGroup(std::shared_ptr<detail::BindGroupState> s) : s_(std::move(s)) {}
  const std::shared_ptr<detail::BindGroupState>& state() const { return s_; }

 private:
  std::shared_ptr<detail::BindGroupState> s_;
};

struct RenderPassColorAttachment {
  TextureView view;
  LoadOp load;
  StoreOp store = StoreOp::Store;
};

// One colour attachment; no resolve target, depth, timestamps or occlusion queries.
struct RenderPassDescriptor {
  std::string label;
  RenderPassColorAttachment color;
};

class CommandBuffer {
 public:
  CommandBuffer() = default;
  explicit CommandBuffer(std::shared_ptr<detail::CommandBufferState> s) : s_(std::move(s)) {}
  const std::shared_ptr<detail::CommandBufferState>& state() const { return s_; }

 private:
  std::shared_ptr<detail::CommandBufferState> s_;
};

// Records into its encoder until end(). Errors here surface when the encoder finishes.
class RenderPass {
 public:
  void set_pipeline(const RenderPipeline& pipeline);
  void set_bind_group(std::uint32_t index, const BindGroup& group);
  // Pixels outside the rectangle are not drawn; it must lie inside the attachment.
  void set_scissor_rect(std::uint32_t x, std::uint32_t y, std::uint32_t width,
                        std::uint32_t height);
  // Vertices first .. first + count − 1 as triangles, once per instance.
  void draw(std::uint32_t first_vertex, std::uint32_t vertex_count,
            std::uint32_t first_instance = 0, std::uint32_t instance_count = 1);
  void end();

  explicit RenderPass(std::shared_ptr<detail::EncoderState> s) : s_(std::move(s)) {}

 private:
  std::shared_ptr<detail::EncoderState> s_;
};

class CommandEncoder {
 public:
  CommandEncoder() = default;
  RenderPass begin_render_pass(const RenderPassDescriptor& descriptor);
  // Reports the first recording error, which makes the command buffer invalid.
  CommandBuffer finish();

  explicit CommandEncoder(std::shared_ptr<detail::EncoderState> s) : s_(std::move(s)) {}

 private:
  std::shared_ptr<detail::EncoderState> s_;
};

// Where a texture write lands and how its bytes are laid out.
struct TexelCopyTexture {
  Texture texture;
  std::uint32_t x = 0;
  std::uint32_t y = 0;
};
struct TexelCopyLayout {
  std::uint64_t offset = 0;
  std::uint32_t bytes_per_row = 0;
  std::uint32_t rows_per_image = 0;
};

class Queue {
 public:
  Queue() = default;
  // Bytes into the buffer at `offset` (a multiple of 4), now.
  void write_buffer(const Buffer& buffer, std::uint64_t offset,
                    std::span<const std::byte> data) const;
  // Rows of texels into the texture's rectangle at (x, y) of `size`, now.
  void write_texture(const TexelCopyTexture& destination, std::span<const std::byte> data,
                     const TexelCopyLayout& layout, Extent size) const;
  // The texture's rectangle at (x, y) of `size` handed to `fill`, now, to write in the
  // texture's own format: its first texel and the bytes from one row to the next. What `fill`
  // leaves unwritten keeps its texels. Spares a producer that draws on the CPU the staging copy
  // of write_texture (the soft device hands its own storage).
  using TextureFiller = std::function<void(std::span<std::byte> texels, std::uint32_t bytes_per_row)>;
  void fill_texture(const TexelCopyTexture& destination, Extent size,
                    const TextureFiller& fill) const;
  // Runs the command buffers in order, now. An invalid one is an error and runs nothing.
  void submit(std::span<const CommandBuffer> buffers) const;
  void submit(const CommandBuffer& buffer) const { submit(std::span(&buffer, 1)); }

  explicit Queue(std::shared_ptr<detail::DeviceState> s) : s_(std::move(s)) {}

 private:
  std::shared_ptr<detail::DeviceState> s_;
};

// What the device has done so far (for tests and diagnostics).
struct DeviceCounters {
  std::uint64_t textures_created = 0;
  std::uint64_t command_buffers_run = 0;
  std::uint64_t draws = 0;
};

struct DeviceLost {
  DeviceLostReason reason = DeviceLostReason::Unknown;
  std::string message;
};

class Device {
 public:
  Device() = default;
  explicit operator bool() const { return s_ != nullptr; }
  bool operator==(const Device& o) const { return s_ == o.s_; }

  const DeviceDescriptor& descriptor() const;
  const Limits& limits() const { return descriptor().required_limits; }

  Texture create_texture(const TextureDescriptor& descriptor) const;
  Sampler create_sampler(const SamplerDescriptor& descriptor) const;
  Buffer create_buffer(const BufferDescriptor& descriptor) const;
  BindGroupLayout create_bind_group_layout(const BindGroupLayoutDescriptor& descriptor) const;
  PipelineLayout create_pipeline_layout(const PipelineLayoutDescriptor& descriptor) const;
  ShaderModule create_shader_module(const ShaderModuleDescriptor& descriptor) const;
  RenderPipeline create_render_pipeline(const RenderPipelineDescriptor& descriptor) const;
  BindGroup create_bind_group(const BindGroupDescriptor& descriptor) const;
  CommandEncoder create_command_encoder(std::string label) const;

  // Error scopes: errors of a matching kind raised while the scope is innermost are caught; the
  // answer is the first one caught, or none. Popping with no scope open answers a validation
  // error of its own.
  void push_error_scope(ErrorFilter filter) const;
  std::optional<Error> pop_error_scope() const;

  // Errors that no scope caught. Without a handler they go to the structured log.
  void on_uncaptured_error(std::function<void(const Error&)> handler) const;
  // Called once, on the thread that reports the loss.
  void on_device_lost(std::function<void(DeviceLostReason, std::string_view)> handler) const;
  // Reports this device lost, from any thread (the soft device itself never loses anything, so
  // tests and the device-loss drills call this). Only the first report counts.
  void report_lost(DeviceLostReason reason, std::string message) const;
  std::optional<DeviceLost> lost() const;

  DeviceCounters counters() const;

  explicit Device(std::shared_ptr<detail::DeviceState> s) : s_(std::move(s)) {}
  const std::shared_ptr<detail::DeviceState>& state() const { return s_; }

 private:
  std::shared_ptr<detail::DeviceState> s_;
};

// A texture's stored bytes, row after row with no padding (reading back for tests and probes).
struct Texels {
  Extent size;
  TextureFormat format = TextureFormat::Rgba8Unorm;
  std::vector<std::byte> bytes;
  // Texel (x, y) as floats.
  Rgba at(std::uint32_t x, std::uint32_t y) const;
};
Texels read_back(const Texture& texture);

}  // namespace plat::gpu
