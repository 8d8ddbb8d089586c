// The swapchain format and present mode choices, and the checked operations, shared by window
// and raw surfaces.
#include <fmt/format.h>

#include <algorithm>

#include "vistral_hal/aviso.hpp"
#include "vistral_hal/surface.hpp"

namespace vistral_hal {

using plat::gpu::TextureFormat;

namespace {

// The order within a tier is the order of preference: elegir_formato takes Bgra8Unorm over
// Rgba8Unorm when a surface offers both.
std::vector<TextureFormat> formatos_de(ColorTarget tier) {
  switch (tier) {
    case ColorTarget::Srgb8:
      return {TextureFormat::Bgra8Unorm, TextureFormat::Rgba8Unorm};
    case ColorTarget::Rgb10:
      return {TextureFormat::Rgb10a2Unorm};
    case ColorTarget::Float16:
      break;
  }
  return {TextureFormat::Rgba16Float};
}

// The tiers tried for a request, best first; never above the request.
std::vector<ColorTarget> cadena_de(ColorTarget tier) {
  switch (tier) {
    case ColorTarget::Srgb8:
      return {ColorTarget::Srgb8};
    case ColorTarget::Rgb10:
      return {ColorTarget::Rgb10, ColorTarget::Srgb8};
    case ColorTarget::Float16:
      break;
  }
  return {ColorTarget::Float16, ColorTarget::Rgb10, ColorTarget::Srgb8};
}

bool listado(const std::vector<TextureFormat>& formats, TextureFormat f) {
  return std::find(formats.begin(), formats.end(), f) != formats.end();
}

}  // namespace

// Our order of tiers decides, not the order in which the surface lists its formats. For Float16 on
// a surface offering {Rgba8Unorm, Rgb10a2Unorm}, Rgba16Float is missing, so Rgb10a2Unorm is chosen
// although it is listed second. The result is empty when no format of the tiers tried is offered.
std::optional<TextureFormat> elegir_formato(const std::vector<TextureFormat>& formats,
                                            ColorTarget target) {
  for (const ColorTarget tier : cadena_de(target))
    for (const TextureFormat f : formatos_de(tier))
      if (listado(formats, f)) return f;
  return std::nullopt;
}

std::string informe_formato(ColorTarget asked, std::optional<TextureFormat> chosen,
                            const std::vector<TextureFormat>& formats) {
  if (formats.empty())
    return fmt::format("VISTRAL_COLOR={}: la surface no ofrece ningún formato", name(asked));
  const auto propios = formatos_de(asked);
  // Any format of the requested tier counts as granted, so srgb8 is satisfied by Rgba8Unorm too.
  // Anything else, including no format at all, is reported as a downgrade.
  if (chosen && listado(propios, *chosen))
    return fmt::format("VISTRAL_COLOR={} concedido: {}", name(asked), name(*chosen));
  return fmt::format(
      "VISTRAL_COLOR={} DEGRADADO a {}: la surface no ofrece ninguno de {}; ofrece {}", name(asked),
      chosen ? name(*chosen) : std::string_view("nada"), plat::gpu::format_list(propios),
      plat::gpu::format_list(formats));
}

// Returns nothing only when the surface offers no formats. The label serves just to identify the
// surface in the message.
std::optional<TextureFormat> formato_de_swapchain(const plat::sys::Env& env,
                                                  const std::vector<TextureFormat>& formats,
                                                  std::string_view label) {
  const auto pedido = objetivo_pedido(env);
  std::optional<TextureFormat> elegido;
  if (!formats.empty()) elegido = elegir_formato(formats, pedido.value_or(ColorTarget::Srgb8));
  // When the surface offers none of the formats in the tiers tried, its own first format is used
  // so that there is still something to configure.
  if (!elegido && !formats.empty()) elegido = formats.front();
  // Only an explicit request is answered with a report; the default choice is made without a
  // message.
  if (pedido)
    aviso::escribir(
        fmt::format("vistral-hal[{}]: {}", label, informe_formato(*pedido, elegido, formats)));
  return elegido;
}

// A requested mode that the surface lacks is dropped without a message. Fifo is returned without
// looking for it in the list, as the mode that surfaces are generally required to support.
plat::gpu::PresentMode choose_present_mode(const plat::sys::Env& env,
                                           const std::vector<plat::gpu::PresentMode>& modes) {
  using plat::gpu::PresentMode;
  auto has = [&](PresentMode m) { return std::find(modes.begin(), modes.end(), m) != modes.end(); };
  if (const auto pedido = present_mode_override(env); pedido && has(*pedido)) return *pedido;
  return has(PresentMode::Mailbox) ? PresentMode::Mailbox : PresentMode::Fifo;
}

// An empty result means success; otherwise it holds the validation error's text. The scope must be
// pushed before configure and popped after it, so that it captures the errors of this call alone.
std::optional<std::string> configure_checked(const plat::gpu::Device& device,
                                             const plat::gpu::Surface& surface,
                                             const plat::gpu::SurfaceConfiguration& config) {
  device.push_error_scope(plat::gpu::ErrorFilter::Validation);
  surface.configure(device, config);
  if (auto error = device.pop_error_scope()) return to_string(*error);
  return std::nullopt;
}

Intermediate create_intermediate(const plat::gpu::Device& device, std::uint32_t width,
                                 std::uint32_t height) {
  using plat::gpu::TextureUsage;
  auto texture =
      device.create_texture({.label = "vistral-intermediate",
                             .size = {width, height},
                             .format = kIntermediateFormat,
                             .usage = TextureUsage::TextureBinding | TextureUsage::StorageBinding |
                                      TextureUsage::RenderAttachment | TextureUsage::CopyDst});
  // The view is created while texture still owns its handle; the next line moves both into the
  // result.
  auto view = texture.create_view();
  return {std::move(texture), std::move(view)};
}

// Wraps create_intermediate in a validation scope, so a size the device rejects comes back as
// text. Errors of other kinds are not captured by this filter.
std::expected<Intermediate, std::string> create_intermediate_checked(
    const plat::gpu::Device& device, std::uint32_t width, std::uint32_t height) {
  device.push_error_scope(plat::gpu::ErrorFilter::Validation);
  auto made = create_intermediate(device, width, height);
  // The pop comes before either return, which keeps pushes and pops balanced. On an error, made is
  // discarded and only the message is returned.
  if (auto error = device.pop_error_scope()) return std::unexpected(to_string(*error));
  return made;
}

}  // namespace vistral_hal
