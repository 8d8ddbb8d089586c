// What the handles point at. Only this library's sources see these.
#pragma once

#include <algorithm>
#include <atomic>
#include <cstdlib>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "plat/gpu/device.hpp"
#include "plat/gpu/types.hpp"

namespace plat::gpu::detail {

struct DeviceState {
  explicit DeviceState(DeviceDescriptor d) : descriptor(std::move(d)) {}

  // Sends the error to the innermost scope of its kind, else to the uncaptured handler.
  void report(Error error);
  void report_validation(std::string message) {
    report({ErrorFilter::Validation, std::move(message)});
  }

  const DeviceDescriptor descriptor;
  std::mutex mutex;  // everything below but the counters
  std::vector<std::pair<ErrorFilter, std::optional<Error>>> scopes;
  std::function<void(const Error&)> uncaptured;
  std::function<void(DeviceLostReason, std::string_view)> lost_handler;
  std::optional<DeviceLost> lost;

  std::atomic<std::uint64_t> textures_created{0};
  std::atomic<std::uint64_t> command_buffers_run{0};
  std::atomic<std::uint64_t> draws{0};
};

// A texture's zeroed bytes from calloc: a large block comes from fresh zero pages, so creating a
// texture writes nothing and no page of it is touched before the texture is (a window's spare
// intermediate costs no memory until used, and its frame's is filled once, by the first render).
class TexelStore {
 public:
  // False when the memory is not there.
  bool allocate(std::size_t bytes) {
    bytes_.reset(static_cast<std::byte*>(std::calloc(bytes == 0 ? 1 : bytes, 1)));
    size_ = bytes_ ? bytes : 0;
    return bytes_ != nullptr;
  }
  std::byte* data() { return bytes_.get(); }
  const std::byte* data() const { return bytes_.get(); }
  std::size_t size() const { return size_; }
  std::byte* begin() { return data(); }
  std::byte* end() { return data() + size_; }
  const std::byte* begin() const { return data(); }
  const std::byte* end() const { return data() + size_; }
  std::vector<std::byte> copy() const { return {begin(), end()}; }

 private:
  struct Free {
    void operator()(std::byte* p) const { std::free(p); }
  };
  std::unique_ptr<std::byte[], Free> bytes_;
  std::size_t size_ = 0;
};

struct TextureState {
  TextureDescriptor descriptor;
  bool valid = false;
  TexelStore data;  // rows of width × texel_size bytes, no padding
  std::uint64_t mark = 0;  // the last mark taken (0: none)
  TexelBox written;        // around every texel written since

  // Notes a write of the box (clamped to the texture).
  void wrote(TexelBox box) {
    box.x1 = std::min(box.x1, descriptor.size.width);
    box.y1 = std::min(box.y1, descriptor.size.height);
    if (box.empty()) return;
    if (written.empty()) {
      written = box;
      return;
    }
    written = {std::min(written.x0, box.x0), std::min(written.y0, box.y0),
               std::max(written.x1, box.x1), std::max(written.y1, box.y1)};
  }
  void wrote_all() { wrote({0, 0, descriptor.size.width, descriptor.size.height}); }
};

struct SamplerState {
  SamplerDescriptor descriptor;
  bool valid = false;
};

struct BufferState {
  BufferDescriptor descriptor;
  bool valid = false;
  std::vector<std::byte> data;
};

struct BindGroupLayoutState {
  std::string label;
  std::vector<BindGroupLayoutEntry> entries;
  bool valid = false;

  const BindGroupLayoutEntry* find(std::uint32_t binding) const {
    for (const auto& e : entries)
      if (e.binding == binding) return &e;
    return nullptr;
  }
};

struct PipelineLayoutState {
  std::string label;
  std::vector<std::shared_ptr<BindGroupLayoutState>> groups;
  bool valid = false;
};

struct ShaderModuleState {
  std::string label;
  std::shared_ptr<const ShaderProgram> program;
  bool valid = false;
};

struct PipelineState {
  std::string label;
  std::shared_ptr<PipelineLayoutState> layout;
  std::shared_ptr<const ShaderProgram> program;
  ColorTargetState target;
  bool valid = false;
};

struct BoundResource {
  std::uint32_t binding = 0;
  std::shared_ptr<TextureState> texture;
  std::shared_ptr<SamplerState> sampler;
  std::shared_ptr<BufferState> buffer;
  std::uint64_t offset = 0;
  std::uint64_t size = 0;
};

struct BindGroupState {
  std::string label;
  std::shared_ptr<BindGroupLayoutState> layout;
  std::vector<BoundResource> entries;
  bool valid = false;
};

struct Scissor {
  std::uint32_t x = 0, y = 0, width = 0, height = 0;
};

struct DrawCommand {
  std::shared_ptr<PipelineState> pipeline;
  std::vector<std::shared_ptr<BindGroupState>> groups;
  Scissor scissor;
  std::uint32_t first_vertex = 0, vertex_count = 0;
  std::uint32_t first_instance = 0, instance_count = 0;
};

struct PassCommand {
  std::string label;
  std::shared_ptr<TextureState> target;
  LoadOp load;
  StoreOp store = StoreOp::Store;
  std::vector<DrawCommand> draws;
};

struct EncoderState {
  std::shared_ptr<DeviceState> device;
  std::string label;
  std::vector<PassCommand> passes;
  bool pass_open = false;
  bool finished = false;
  std::optional<std::string> error;  // the first recording error

  // The open pass's current state.
  std::shared_ptr<PipelineState> pipeline;
  std::vector<std::shared_ptr<BindGroupState>> groups;
  Scissor scissor;

  void fail(std::string message) {
    if (!error) error = std::move(message);
  }
};

struct CommandBufferState {
  std::shared_ptr<DeviceState> device;
  std::vector<PassCommand> passes;
  bool valid = false;
  bool submitted = false;
};

// Runs one recorded pass on its target (raster.cpp).
void run_pass(DeviceState& device, const PassCommand& pass);

// Texel conversion (texels.cpp).
Rgba load_texel(const std::byte* texel, TextureFormat format);
void store_texel(std::byte* texel, TextureFormat format, const Rgba& value);

}  // namespace plat::gpu::detail
