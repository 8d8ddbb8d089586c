// Values of the GPU interface: back ends, formats, usages, limits, descriptors and errors, named
// and shaped as WebGPU names them.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <type_traits>
#include <variant>
#include <vector>

namespace plat::gpu {

// Bit sets over a flag enum: a | b, a & b, contains(set, flags).
template <class E>
struct IsFlags : std::false_type {};
template <class E>
requires IsFlags<E>::value constexpr E operator|(E a, E b) {
  using U = std::underlying_type_t<E>;
  return static_cast<E>(static_cast<U>(a) | static_cast<U>(b));
}
template <class E>
requires IsFlags<E>::value constexpr E operator&(E a, E b) {
  using U = std::underlying_type_t<E>;
  return static_cast<E>(static_cast<U>(a) & static_cast<U>(b));
}
template <class E>
requires IsFlags<E>::value constexpr bool contains(E set, E flags) {
  return (set & flags) == flags;
}

// ---- Back ends and adapters --------------------------------------------------------------

enum class Backend : std::uint8_t { Vulkan, Metal, Dx12, Gl, BrowserWebGpu, Soft };
// "Vulkan", "Metal", "Dx12", "Gl", "BrowserWebGpu", "Soft".
std::string_view name(Backend backend);

enum class Backends : std::uint32_t {
  None = 0,
  Vulkan = 1,
  Metal = 2,
  Dx12 = 4,
  Gl = 8,
  BrowserWebGpu = 16,
  Soft = 32,
  Primary = Vulkan | Metal | Dx12 | BrowserWebGpu,
  All = Primary | Gl | Soft,
};
template <>
struct IsFlags<Backends> : std::true_type {};
constexpr Backends bit(Backend b) {
  return static_cast<Backends>(1u << static_cast<unsigned>(b));
}
// The members' names joined by " | " ("Vulkan | Gl"); "(none)" for the empty set.
std::string to_string(Backends set);

enum class DeviceType : std::uint8_t { Other, IntegratedGpu, DiscreteGpu, VirtualGpu, Cpu };
// "Other", "IntegratedGpu", "DiscreteGpu", "VirtualGpu", "Cpu".
std::string_view name(DeviceType type);

struct AdapterInfo {
  std::string name;
  Backend backend = Backend::Soft;
  DeviceType device_type = DeviceType::Cpu;
  bool operator==(const AdapterInfo&) const = default;
};

enum class PowerPreference : std::uint8_t { None, LowPower, HighPerformance };
enum class MemoryHints : std::uint8_t { Performance, MemoryUsage };

// Device limits; the defaults are WebGPU's. For the alignments lower is better, for the rest
// higher. The last five belong to features this interface knows but no back end here offers.
struct Limits {
  std::uint32_t max_texture_dimension_1d = 8192;
  std::uint32_t max_texture_dimension_2d = 8192;
  std::uint32_t max_texture_dimension_3d = 2048;
  std::uint32_t max_texture_array_layers = 256;
  std::uint32_t max_bind_groups = 4;
  std::uint32_t max_bindings_per_bind_group = 1000;
  std::uint32_t max_dynamic_uniform_buffers_per_pipeline_layout = 8;
  std::uint32_t max_dynamic_storage_buffers_per_pipeline_layout = 4;
  std::uint32_t max_sampled_textures_per_shader_stage = 16;
  std::uint32_t max_samplers_per_shader_stage = 16;
  std::uint32_t max_storage_buffers_per_shader_stage = 8;
  std::uint32_t max_storage_textures_per_shader_stage = 4;
  std::uint32_t max_uniform_buffers_per_shader_stage = 12;
  std::uint32_t max_uniform_buffer_binding_size = 65536;
  std::uint32_t max_storage_buffer_binding_size = 134217728;
  std::uint32_t max_vertex_buffers = 8;
  std::uint64_t max_buffer_size = 268435456;
  std::uint32_t max_vertex_attributes = 16;
  std::uint32_t max_vertex_buffer_array_stride = 2048;
  std::uint32_t max_inter_stage_shader_variables = 16;
  std::uint32_t min_uniform_buffer_offset_alignment = 256;
  std::uint32_t min_storage_buffer_offset_alignment = 256;
  std::uint32_t max_color_attachments = 8;
  std::uint32_t max_color_attachment_bytes_per_sample = 32;
  std::uint32_t max_compute_workgroup_storage_size = 16384;
  std::uint32_t max_compute_invocations_per_workgroup = 256;
  std::uint32_t max_compute_workgroup_size_x = 256;
  std::uint32_t max_compute_workgroup_size_y = 256;
  std::uint32_t max_compute_workgroup_size_z = 64;
  std::uint32_t max_compute_workgroups_per_dimension = 65535;
  std::uint32_t max_non_sampler_bindings = 1000000;
  std::uint32_t max_binding_array_elements_per_shader_stage = 0;
  std::uint32_t max_immediate_size = 0;
  std::uint32_t max_task_workgroups_per_dimension = 0;
  std::uint32_t max_acceleration_structures_per_shader_stage = 0;
  std::uint32_t max_multiview_view_count = 0;
  bool operator==(const Limits&) const = default;
};

// The first limit of `wanted` that `supported` does not reach, by name ("max_bind_groups").
std::optional<std::string_view> first_limit_beyond(const Limits& wanted, const Limits& supported);

struct DeviceDescriptor {
  std::string label;
  Limits required_limits;
  MemoryHints memory_hints = MemoryHints::Performance;
  // No optional features exist here, and tracing is always off.
};

// ---- Errors ------------------------------------------------------------------------------

enum class ErrorFilter : std::uint8_t { Validation, OutOfMemory, Internal };

struct Error {
  ErrorFilter kind = ErrorFilter::Validation;
  std::string message;
  bool operator==(const Error&) const = default;
};
// "Validation Error: <message>", "Out of Memory: …", "Internal Error: …".
std::string to_string(const Error& error);

enum class DeviceLostReason : std::uint8_t { Unknown, Destroyed };
// "Unknown" or "Destroyed".
std::string_view name(DeviceLostReason reason);

// ---- Textures, samplers, buffers ---------------------------------------------------------

// Linear formats only: the blitter and every pass store values as they are.
enum class TextureFormat : std::uint8_t {
  R8Unorm,
  Rgba8Unorm,
  Bgra8Unorm,
  Rgb10a2Unorm,
  Rgba16Float
};
// "R8Unorm", "Rgba8Unorm", …
std::string_view name(TextureFormat format);
// Bytes per texel: 1, 4, 4, 4, 8.
constexpr std::uint32_t texel_size(TextureFormat format) {
  return format == TextureFormat::R8Unorm ? 1 : format == TextureFormat::Rgba16Float ? 8 : 4;
}
// "[Rgba16Float, Rgb10a2Unorm]".
std::string format_list(const std::vector<TextureFormat>& formats);

enum class TextureUsage : std::uint32_t {
  None = 0,
  CopySrc = 1,
  CopyDst = 2,
  TextureBinding = 4,
  StorageBinding = 8,
  RenderAttachment = 16,
};
template <>
struct IsFlags<TextureUsage> : std::true_type {};

struct Extent {
  std::uint32_t width = 0;
  std::uint32_t height = 0;
  bool operator==(const Extent&) const = default;
};

// Two-dimensional textures with one layer, one mip level and one sample are all there is.
struct TextureDescriptor {
  std::string label;
  Extent size;
  TextureFormat format = TextureFormat::Rgba8Unorm;
  TextureUsage usage = TextureUsage::None;
  std::vector<TextureFormat> view_formats;  // only the texture's own format may be listed
};

enum class AddressMode : std::uint8_t { ClampToEdge };
enum class FilterMode : std::uint8_t { Nearest, Linear };

// Linear filtering weighs neighbouring texels with 8 bits of sub-texel precision, as GPUs do.
struct SamplerDescriptor {
  std::string label;
  AddressMode address_mode_u = AddressMode::ClampToEdge;
  AddressMode address_mode_v = AddressMode::ClampToEdge;
  AddressMode address_mode_w = AddressMode::ClampToEdge;
  FilterMode mag_filter = FilterMode::Nearest;
  FilterMode min_filter = FilterMode::Nearest;
  FilterMode mipmap_filter = FilterMode::Nearest;
  float lod_min_clamp = 0.f;
  float lod_max_clamp = 32.f;
  std::uint16_t anisotropy_clamp = 1;
};

enum class BufferUsage : std::uint32_t { None = 0, CopyDst = 1, Uniform = 2 };
template <>
struct IsFlags<BufferUsage> : std::true_type {};

struct BufferDescriptor {
  std::string label;
  std::uint64_t size = 0;
  BufferUsage usage = BufferUsage::None;
  bool mapped_at_creation = false;  // not offered: must stay false
};

// ---- Bindings and pipelines --------------------------------------------------------------

enum class ShaderStage : std::uint32_t { None = 0, Vertex = 1, Fragment = 2 };
template <>
struct IsFlags<ShaderStage> : std::true_type {};

// A 2-D float texture, not multisampled.
struct TextureBindingLayout {
  bool filterable = true;
};
struct SamplerBindingLayout {
  bool filtering = true;
};
// A uniform buffer without dynamic offset.
struct BufferBindingLayout {
  std::uint64_t min_binding_size = 0;  // 0: no minimum
};

struct BindGroupLayoutEntry {
  std::uint32_t binding = 0;
  ShaderStage visibility = ShaderStage::None;
  std::variant<TextureBindingLayout, SamplerBindingLayout, BufferBindingLayout> type;
};

enum class BlendFactor : std::uint8_t { Zero, One, SrcAlpha, OneMinusSrcAlpha };
enum class BlendOperation : std::uint8_t { Add };
struct BlendComponent {
  BlendFactor src_factor = BlendFactor::One;
  BlendFactor dst_factor = BlendFactor::Zero;
  BlendOperation operation = BlendOperation::Add;
};
struct BlendState {
  BlendComponent color;
  BlendComponent alpha;
};

enum class ColorWrites : std::uint32_t {
  None = 0,
  Red = 1,
  Green = 2,
  Blue = 4,
  Alpha = 8,
  All = 15
};
template <>
struct IsFlags<ColorWrites> : std::true_type {};

struct ColorTargetState {
  TextureFormat format = TextureFormat::Rgba8Unorm;
  std::optional<BlendState> blend;  // none: the output replaces the target
  ColorWrites write_mask = ColorWrites::All;
};

// ---- Render passes -----------------------------------------------------------------------

struct Color {
  double r = 0, g = 0, b = 0, a = 0;
};

struct LoadOp {
  std::optional<Color> clear;  // none: load the existing contents
};
enum class StoreOp : std::uint8_t { Store, Discard };

// ---- Surfaces ----------------------------------------------------------------------------

enum class PresentMode : std::uint8_t { Fifo, FifoRelaxed, Immediate, Mailbox };
std::string_view name(PresentMode mode);
enum class CompositeAlphaMode : std::uint8_t {
  Auto,
  Opaque,
  PreMultiplied,
  PostMultiplied,
  Inherit
};
std::string_view name(CompositeAlphaMode mode);

struct SurfaceCapabilities {
  std::vector<TextureFormat> formats;
  std::vector<PresentMode> present_modes;
  std::vector<CompositeAlphaMode> alpha_modes;
  TextureUsage usages =
      TextureUsage::RenderAttachment | TextureUsage::CopySrc | TextureUsage::CopyDst;
  bool operator==(const SurfaceCapabilities&) const = default;
};

struct SurfaceConfiguration {
  TextureUsage usage = TextureUsage::RenderAttachment;
  TextureFormat format = TextureFormat::Bgra8Unorm;
  std::uint32_t width = 0;
  std::uint32_t height = 0;
  PresentMode present_mode = PresentMode::Fifo;
  std::uint32_t desired_maximum_frame_latency = 2;
  CompositeAlphaMode alpha_mode = CompositeAlphaMode::Auto;
  std::vector<TextureFormat> view_formats;
  bool operator==(const SurfaceConfiguration&) const = default;
};

// How asking a surface for its current texture went. Success and Suboptimal come with a usable
// texture; Suboptimal means the surface no longer matches its window exactly.
enum class SurfaceStatus : std::uint8_t {
  Success,
  Suboptimal,
  Timeout,
  Occluded,
  Outdated,
  Lost,
  Validation,
};
// "Success", "Suboptimal", "Timeout", "Occluded", "Outdated", "Lost", "Validation".
std::string_view name(SurfaceStatus status);

}  // namespace plat::gpu
