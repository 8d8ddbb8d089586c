// What the GPU layer takes from its process: the environment switches, how instances are made,
// and the simulated device loss. Tests build their own Environment; the program uses the process's.
//
// Every switch reads its variable at each call (the loss period excepted): absent or not valid
// UTF-8 is its default, silently; otherwise the value is trimmed of Unicode white space and its
// ASCII letters lower-cased before it is compared with the accepted words.
#pragma once

#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>

#include "plat/gpu/instance.hpp"
#include "plat/sys/env.hpp"

namespace vistral_hal {

// The swapchain colour depth a user can ask for.
enum class ColorTarget : std::uint8_t { Srgb8, Rgb10, Float16 };
// "srgb8", "rgb10", "float16".
std::string_view name(ColorTarget target);

// VISTRAL_SIMULATE_DEVICE_LOSS: every period-th check trips, counted across every surface that
// shares this object. The period is read once, on the first check.
class DeviceLossSimulation {
 public:
  explicit DeviceLossSimulation(plat::sys::Env env) : env_(std::move(env)) {}

  // True when this acquire must report a lost device.
  bool trip();
  std::optional<std::uint64_t> period();
  std::uint64_t count() const { return count_.load(); }

 private:
  plat::sys::Env env_;
  std::once_flag read_once_;
  std::optional<std::uint64_t> period_;
  std::atomic<std::uint64_t> count_{0};
};

struct Environment {
  plat::sys::Env env = plat::sys::Env::of({});  // none set unless given
  std::function<plat::gpu::Instance(const plat::gpu::InstanceDescriptor&)> create_instance;
  std::shared_ptr<DeviceLossSimulation> loss_simulation;
};

// The process's environment, the machine's back ends and one loss simulation for the process.
std::shared_ptr<const Environment> process_environment();

// VISTRAL_GPU_BACKEND: the back ends asked for, or none. Writes "backend … pedido por …" for a
// set, the warning for anything else (the empty value included).
std::optional<plat::gpu::Backends> backend_override(const plat::sys::Env& env);
// VISTRAL_GPU_POWER: high performance unless low power is asked for.
plat::gpu::PowerPreference power_preference_override(const plat::sys::Env& env);
// VISTRAL_GPU_MEM, else from the adapter: memory usage for a CPU adapter, performance otherwise.
plat::gpu::MemoryHints resolver_memory_hint(const plat::sys::Env& env,
                                            const plat::gpu::AdapterInfo& adapter);
// VISTRAL_COLOR: the tier asked for (srgb8 for a value not understood, after a warning).
std::optional<ColorTarget> objetivo_pedido(const plat::sys::Env& env);
// VISTRAL_PRESENT_MODE: the mode asked for, or none; never a warning.
std::optional<plat::gpu::PresentMode> present_mode_override(const plat::sys::Env& env);

}  // namespace vistral_hal
