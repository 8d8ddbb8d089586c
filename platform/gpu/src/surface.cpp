// Surfaces: configuration and frames common to every kind, then the kinds themselves.
#include "plat/gpu/surface.hpp"

#include <fmt/format.h>

#include <algorithm>

#include "plat/gpu/instance.hpp"
#include "plat/sys/log.hpp"
#include "plat/window/scripted.hpp"
#include "plat/window/sdl.hpp"
#include "surface_state.hpp"

namespace plat::gpu {

namespace {

// An empty list holds nothing, so a capability left empty makes configuration_problem() turn down
// whatever is asked of it.
template <class T>
bool listed(const std::vector<T>& list, T value) {
  return std::find(list.begin(), list.end(), value) != list.end();
}

// What a configuration asks that the surface or the device cannot give; empty when nothing.
std::string configuration_problem(const SurfaceCapabilities& caps, const Limits& limits,
                                  const SurfaceConfiguration& c) {
  // The checks run in this order and the first failure is the one reported: a request with an
  // unlisted format and a width of 0 hears of the format alone.
  if (!listed(caps.formats, c.format))
    return fmt::format("the surface does not offer the format {}", name(c.format));
  if (!listed(caps.present_modes, c.present_mode))
    return fmt::format("the surface does not offer the present mode {}", name(c.present_mode));
  if (!listed(caps.alpha_modes, c.alpha_mode))
    return fmt::format("the surface does not offer the alpha mode {}", name(c.alpha_mode));
  // No usage at all gets its own test, so an empty set is refused whatever the surface offers.
  if (c.usage == TextureUsage::None || !contains(caps.usages, c.usage))
    return "the surface does not offer that usage";
  if (c.width == 0 || c.height == 0)
    return fmt::format("a surface of {}x{} is empty", c.width, c.height);
  const std::uint32_t limit = limits.max_texture_dimension_2d;
  // The limit itself is allowed: with a limit of 16384, a width of 16384 passes and 16385 is
  // refused.
  if (c.width > limit || c.height > limit)
    return fmt::format("a surface of {}x{} exceeds the 2-D limit {}", c.width, c.height, limit);
  // An empty list passes, as does one that repeats the surface's own format; a single different
  // entry refuses the whole configuration.
  if (std::any_of(c.view_formats.begin(), c.view_formats.end(),
                  [&](TextureFormat f) { return f != c.format; }))
    return "view formats other than the surface's format";
  return {};
}

// An SDL window's framebuffer.
struct WindowFramebuffer final : detail::SurfaceState {
  // Ownership of the window is shared, so the window object lives at least as long as this state.
  explicit WindowFramebuffer(std::shared_ptr<plat::window::SdlWindow> w) : window(std::move(w)) {}

  // Fifo: the runtime paces its presents to the display's refresh; Immediate: it does not.
  SurfaceCapabilities offered() const override {
    // Usages are not given here and keep the default of SurfaceCapabilities, which is what
    // configuration_problem() then tests against.
    return {{TextureFormat::Bgra8Unorm},
            {PresentMode::Fifo, PresentMode::Immediate},
            {CompositeAlphaMode::Opaque}};
  }
  // A window of another size keeps its frames at the configured size; presenting copies the
  // overlap, so a resize only ever costs a reconfiguration.
  SurfaceStatus next_status(const SurfaceConfiguration& c) override {
    // Tested ahead of the size, because Occluded makes current_texture() return without a texture
    // even where the sizes agree.
    if (window->minimized() || window->hidden()) return SurfaceStatus::Occluded;
    const auto size = window->pixel_size();
    // Both sides must agree: a surface configured at 800x600 over a window of 800x601 is
    // Suboptimal, and its frames still come at 800x600.
    return size.width == c.width && size.height == c.height ? SurfaceStatus::Success
                                                            : SurfaceStatus::Suboptimal;
  }
  // The row stride of width times 4 rests on offered() listing a single format, which takes four
  // bytes a texel. A format of another size added there needs the stride changed here.
  void show(const detail::TextureState& t) override {
    const Extent size = t.descriptor.size;
    const auto shown = window->update_framebuffer(
        {t.data.data(), static_cast<std::size_t>(size.width) * 4, {size.width, size.height}});
    // A failed update goes to the log and no further, since present() has no result to carry it.
    if (!shown) plat::sys::warn("plat-gpu", "present: " + shown.error());
  }

  std::shared_ptr<plat::window::SdlWindow> window;
};

// A scripted window's surface, played from its script.
struct FakeSurface final : detail::SurfaceState {
  explicit FakeSurface(std::shared_ptr<FakeSurfaceScript> s) : script(std::move(s)) {}

  SurfaceCapabilities offered() const override { return script->capabilities; }
  // Uses up one scripted outcome per call; once the script has run out, nothing is refused.
  std::optional<std::string> next_configure_refusal() override {
    if (script->configure_outcomes.empty()) return std::nullopt;
    // Moved out before the pop, which destroys the front element.
    auto outcome = std::move(script->configure_outcomes.front());
    script->configure_outcomes.pop_front();
    return outcome;
  }
  // Reached at the end of a successful configure(), so the record holds no refused configuration.
  void accepted(const SurfaceConfiguration& c) override { script->configured.push_back(c); }
  SurfaceStatus next_status(const SurfaceConfiguration&) override {
    // Counts acquires that yield no texture too, but not those on an unconfigured surface, which
    // current_texture() answers before asking for a status.
    ++script->acquires;
    if (script->acquire_outcomes.empty()) return SurfaceStatus::Success;
    const SurfaceStatus s = script->acquire_outcomes.front();
    script->acquire_outcomes.pop_front();
    return s;
  }
  void show(const detail::TextureState& t) override {
    // The texels are copied because the same texture may serve the next frame and be drawn over.
    script->presented.push_back({t.descriptor.size, t.descriptor.format, t.data.copy()});
  }

  std::shared_ptr<FakeSurfaceScript> script;
};

std::expected<Surface, CreateSurfaceError> fake_surface(const detail::InstanceState& instance,
                                                        std::uint64_t window_id) {
  const auto& fakes = instance.descriptor.fake_surfaces;
  // An instance without fakes and an id without a script end in the same error.
  auto script = fakes ? fakes->find(window_id) : nullptr;
  if (!script)
    return std::unexpected(
        CreateSurfaceError{fmt::format("no fake surface is scripted for window {}", window_id)});
  // Each attempt uses up one outcome, whether it refuses or not. With a refusal followed by an
  // empty outcome, the first call fails, the second succeeds and surfaces_created ends at 1.
  if (!script->creation_outcomes.empty()) {
    auto refusal = std::move(script->creation_outcomes.front());
    script->creation_outcomes.pop_front();
    if (refusal) return std::unexpected(CreateSurfaceError{std::move(*refusal)});
  }
  // Must come before the next line, which moves the script away and leaves this pointer null.
  ++script->surfaces_created;
  return Surface(std::make_shared<FakeSurface>(std::move(script)));
}

}  // namespace

std::string to_string(const CreateSurfaceError& error) {
  return error.message;
}

namespace detail {

std::expected<Surface, CreateSurfaceError> create_surface_for(InstanceState& instance,
                                                              const SurfaceTarget& target) {
  using namespace plat::window;
  if (const auto* window = std::get_if<std::shared_ptr<Window>>(&target)) {
    if (!*window) return std::unexpected(CreateSurfaceError{"no window"});
    // An SDL window is recognised by its dynamic type; another kind gets a surface only if its raw
    // handle is a FakeWindow.
    if (auto sdl = std::dynamic_pointer_cast<SdlWindow>(*window))
      return Surface(std::make_shared<WindowFramebuffer>(std::move(sdl)));
    const auto handle = (*window)->raw_window_handle();
    if (handle && std::holds_alternative<FakeWindow>(*handle))
      return fake_surface(instance, std::get<FakeWindow>(*handle).id);
    return std::unexpected(CreateSurfaceError{"this kind of window has no surface"});
  }
  // A target that is not a window must hold raw handles, otherwise std::get throws.
  const auto& raw = std::get<RawHandles>(target);
  if (const auto* fake = std::get_if<FakeWindow>(&raw.window))
    return fake_surface(instance, fake->id);
  // Window and display must both be X11; a mixed pair falls through to the error that names both
  // kinds.
  if (std::holds_alternative<X11Window>(raw.window) &&
      std::holds_alternative<X11Display>(raw.display)) {
    // Opened once and kept on the instance for later handles. A failed open leaves the member
    // empty, so the next call tries again.
    if (!instance.video) {
      auto video = Video::open();
      if (!video) return std::unexpected(CreateSurfaceError{video.error()});
      instance.video = std::move(*video);
    }
    auto wrapped = SdlWindow::from_native(instance.video, raw.window);
    if (!wrapped) return std::unexpected(CreateSurfaceError{wrapped.error()});
    return Surface(std::make_shared<WindowFramebuffer>(std::move(*wrapped)));
  }
  return std::unexpected(
      CreateSurfaceError{fmt::format("raw handles of a {} window on a {} display are not supported",
                                     kind_name(raw.window), kind_name(raw.display))});
}

}  // namespace detail

SurfaceCapabilities Surface::capabilities(const Adapter&) const {
  return s_->offered();
}

void Surface::configure(const Device& device, const SurfaceConfiguration& config) const {
  // Drawn before validation, so a scripted outcome is used up even when validation then fails; if
  // both object, the validation problem is the one reported.
  auto refusal = s_->next_configure_refusal();
  const std::string problem = configuration_problem(s_->offered(), device.limits(), config);
  // Either error returns before anything is stored, so an earlier configuration, its device and
  // its spare texture stay in force.
  if (!problem.empty()) return device.state()->report_validation("configure: " + problem);
  if (refusal) return device.state()->report_validation(std::move(*refusal));
  s_->config = config;
  s_->device = device.state();
  // The spare was made for the old size, format and device; keeping it would let current_texture()
  // hand it out under the new configuration.
  s_->spare = Texture();
  s_->accepted(config);
}

SurfaceTexture Surface::current_texture() const {
  if (!s_->config) return {};
  const SurfaceConfiguration& c = *s_->config;
  const SurfaceStatus status = s_->next_status(c);
  // Suboptimal still gives a usable frame; the remaining statuses come back with an empty texture.
  if (status != SurfaceStatus::Success && status != SurfaceStatus::Suboptimal)
    return {status, Texture(), s_};
  // The last texture serves again unless a frame still holds it.
  if (!s_->spare || s_->spare.state().use_count() > 1)
    s_->spare = Device(s_->device)
                    .create_texture({.label = "surface",
                                     .size = {c.width, c.height},
                                     .format = c.format,
                                     .usage = c.usage});
  // The spare accounts for one reference and the returned frame for another, which is why a count
  // above 1 means that a frame is still out.
  return {status, s_->spare, s_};
}

void SurfaceTexture::present() {
  // The frame does not keep its surface alive; if the surface has gone, nothing is shown.
  const auto surface = from_.lock();
  if (surface && texture.valid()) surface->show(*texture.state());
  // Released even when nothing was shown, so that current_texture() can hand the same texture out
  // again.
  texture = Texture();
}

}  // namespace plat::gpu
