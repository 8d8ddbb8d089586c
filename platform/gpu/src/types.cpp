/*
 * Turns enum values, sets and errors into text for messages, and finds the first limit a request
 * asks for beyond what is supported. Most enum names come from tables indexed by the enumerator's
 * numeric value, so a table must follow its enum's order and grow with it. Those names are views
 * of static text and stay valid for the whole run, while the joining functions build new strings.
 * Nothing here keeps state between calls, so the order of calls does not matter.
 */
#include "plat/gpu/types.hpp"

#include <array>

namespace plat::gpu {

std::string_view name(Backend backend) {
  // Backend values must run from 0 to 5 in this order; the loop in to_string(Backends) relies on
  // the same count.
  static constexpr std::array<std::string_view, 6> kNames = {"Vulkan", "Metal",         "Dx12",
                                                             "Gl",     "BrowserWebGpu", "Soft"};
  return kNames[static_cast<std::size_t>(backend)];
}

// Names come out in enum order, however the set was put together: Soft and Vulkan give "Vulkan |
// Soft".
std::string to_string(Backends set) {
  std::string out;
  // Must equal the number of backends; one beyond it would be left out of the text.
  for (unsigned i = 0; i < 6; ++i) {
    const auto b = static_cast<Backend>(i);
    if (!contains(set, bit(b))) continue;
    // The separator goes in front of each name but the first one found, so gaps in the set leave
    // no stray bars.
    if (!out.empty()) out += " | ";
    out += name(b);
  }
  return out.empty() ? "(none)" : out;
}

std::string_view name(DeviceType type) {
  static constexpr std::array<std::string_view, 5> kNames = {"Other", "IntegratedGpu",
                                                             "DiscreteGpu", "VirtualGpu", "Cpu"};
  return kNames[static_cast<std::size_t>(type)];
}

// Returns the name of the first limit that fails, in the order table, buffer size, alignments;
// later failures go unreported. Equal values pass, and nullopt means the whole request can be met.
std::optional<std::string_view> first_limit_beyond(const Limits& wanted, const Limits& supported) {
  struct Higher {
    std::string_view name;
    // A pointer to member lets one loop read the same field from both structs. It fits 32-bit
    // fields alone, so max_buffer_size has a comparison of its own below.
    std::uint32_t Limits::*field;
  };
  // Every 32-bit limit where more is better; the alignments and the buffer size follow.
  static constexpr Higher kHigher[] = {
      {"max_texture_dimension_1d", &Limits::max_texture_dimension_1d},
      {"max_texture_dimension_2d", &Limits::max_texture_dimension_2d},
      {"max_texture_dimension_3d", &Limits::max_texture_dimension_3d},
      {"max_texture_array_layers", &Limits::max_texture_array_layers},
      {"max_bind_groups", &Limits::max_bind_groups},
      {"max_bindings_per_bind_group", &Limits::max_bindings_per_bind_group},
      {"max_dynamic_uniform_buffers_per_pipeline_layout",
       &Limits::max_dynamic_uniform_buffers_per_pipeline_layout},
      {"max_dynamic_storage_buffers_per_pipeline_layout",
       &Limits::max_dynamic_storage_buffers_per_pipeline_layout},
      {"max_sampled_textures_per_shader_stage", &Limits::max_sampled_textures_per_shader_stage},
      {"max_samplers_per_shader_stage", &Limits::max_samplers_per_shader_stage},
      {"max_storage_buffers_per_shader_stage", &Limits::max_storage_buffers_per_shader_stage},
      {"max_storage_textures_per_shader_stage", &Limits::max_storage_textures_per_shader_stage},
      {"max_uniform_buffers_per_shader_stage", &Limits::max_uniform_buffers_per_shader_stage},
      {"max_uniform_buffer_binding_size", &Limits::max_uniform_buffer_binding_size},
      {"max_storage_buffer_binding_size", &Limits::max_storage_buffer_binding_size},
      {"max_vertex_buffers", &Limits::max_vertex_buffers},
      {"max_vertex_attributes", &Limits::max_vertex_attributes},
      {"max_vertex_buffer_array_stride", &Limits::max_vertex_buffer_array_stride},
      {"max_inter_stage_shader_variables", &Limits::max_inter_stage_shader_variables},
      {"max_color_attachments", &Limits::max_color_attachments},
      {"max_color_attachment_bytes_per_sample", &Limits::max_color_attachment_bytes_per_sample},
      {"max_compute_workgroup_storage_size", &Limits::max_compute_workgroup_storage_size},
      {"max_compute_invocations_per_workgroup", &Limits::max_compute_invocations_per_workgroup},
      {"max_compute_workgroup_size_x", &Limits::max_compute_workgroup_size_x},
      {"max_compute_workgroup_size_y", &Limits::max_compute_workgroup_size_y},
      {"max_compute_workgroup_size_z", &Limits::max_compute_workgroup_size_z},
      {"max_compute_workgroups_per_dimension", &Limits::max_compute_workgroups_per_dimension},
      {"max_non_sampler_bindings", &Limits::max_non_sampler_bindings},
      {"max_binding_array_elements_per_shader_stage",
       &Limits::max_binding_array_elements_per_shader_stage},
      {"max_immediate_size", &Limits::max_immediate_size},
      {"max_task_workgroups_per_dimension", &Limits::max_task_workgroups_per_dimension},
      {"max_acceleration_structures_per_shader_stage",
       &Limits::max_acceleration_structures_per_shader_stage},
      {"max_multiview_view_count", &Limits::max_multiview_view_count},
  };
  // Wanting 8 bind groups where 4 are supported returns "max_bind_groups". A new 32-bit limit goes
  // unchecked until it has a row in the table.
  for (const Higher& h : kHigher)
    if (wanted.*h.field > supported.*h.field) return h.name;
  if (wanted.max_buffer_size > supported.max_buffer_size) return "max_buffer_size";
  // Alignments compare the other way round, since a smaller one is the harder demand: wanting 64
  // where 256 is supported fails, while wanting 256 where 64 is supported passes.
  if (wanted.min_uniform_buffer_offset_alignment < supported.min_uniform_buffer_offset_alignment)
    return "min_uniform_buffer_offset_alignment";
  if (wanted.min_storage_buffer_offset_alignment < supported.min_storage_buffer_offset_alignment)
    return "min_storage_buffer_offset_alignment";
  return std::nullopt;
}

std::string to_string(const Error& error) {
  switch (error.kind) {
    case ErrorFilter::Validation:
      return "Validation Error: " + error.message;
    case ErrorFilter::OutOfMemory:
      return "Out of Memory: " + error.message;
    case ErrorFilter::Internal:
      // Leaves the switch for the last return, which also serves a kind outside the three cases,
      // so each path returns text.
      break;
  }
  return "Internal Error: " + error.message;
}

std::string_view name(DeviceLostReason reason) {
  // Whatever is not Destroyed reads as "Unknown", so a further reason would need a branch here.
  return reason == DeviceLostReason::Destroyed ? "Destroyed" : "Unknown";
}

std::string_view name(TextureFormat format) {
  // Also the names seen in configuration errors and in format_list(); reordering the enum without
  // this table would make those messages name the wrong format.
  static constexpr std::array<std::string_view, 5> kNames = {"R8Unorm", "Rgba8Unorm", "Bgra8Unorm",
                                                             "Rgb10a2Unorm", "Rgba16Float"};
  return kNames[static_cast<std::size_t>(format)];
}

// Two formats give "[R8Unorm, Bgra8Unorm]" and an empty list gives "[]".
std::string format_list(const std::vector<TextureFormat>& formats) {
  std::string out = "[";
  for (std::size_t i = 0; i < formats.size(); ++i) {
    if (i) out += ", ";
    out += name(formats[i]);
  }
  return out + "]";
}

std::string_view name(PresentMode mode) {
  // Four modes are named although a surface may offer fewer, because refusals name the mode that
  // was asked for.
  static constexpr std::array<std::string_view, 4> kNames = {"Fifo", "FifoRelaxed", "Immediate",
                                                             "Mailbox"};
  return kNames[static_cast<std::size_t>(mode)];
}

std::string_view name(CompositeAlphaMode mode) {
  static constexpr std::array<std::string_view, 5> kNames = {"Auto", "Opaque", "PreMultiplied",
                                                             "PostMultiplied", "Inherit"};
  return kNames[static_cast<std::size_t>(mode)];
}

std::string_view name(SurfaceStatus status) {
  // Success and Suboptimal are the two with which Surface::current_texture() hands out a texture.
  static constexpr std::array<std::string_view, 7> kNames = {
      "Success", "Suboptimal", "Timeout", "Occluded", "Outdated", "Lost", "Validation"};
  return kNames[static_cast<std::size_t>(status)];
}

}  // namespace plat::gpu
