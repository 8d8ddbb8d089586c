// Instances and adapters: the soft adapter, or the ones a test scripts.
#include "plat/gpu/instance.hpp"

#include <fmt/format.h>

#include <algorithm>
#include <atomic>

#include "state.hpp"
#include "surface_state.hpp"

namespace plat::gpu {

namespace detail {

// Filled by position in request_adapter, so the order of these fields matters.
struct AdapterState {
  AdapterInfo info;
  Limits limits;
  std::optional<std::string> refuse_device;
  // When set, request_device still succeeds, but the device starts out lost with this message.
  std::optional<std::string> lose_device;
};

}  // namespace detail

namespace {

// Lower is better. Without either preference every adapter ranks 0, and the first one that passes
// the filters wins.
int preference_rank(DeviceType type, PowerPreference preference) {
  if (preference == PowerPreference::HighPerformance)
    return type == DeviceType::DiscreteGpu ? 0 : type == DeviceType::IntegratedGpu ? 1 : 2;
  if (preference == PowerPreference::LowPower)
    return type == DeviceType::IntegratedGpu ? 0 : type == DeviceType::DiscreteGpu ? 1 : 2;
  return 0;
}

}  // namespace

std::string to_string(const RequestDeviceError& error) {
  return error.message;
}

Limits soft_limits() {
  Limits l;
  l.max_texture_dimension_1d = 16384;
  l.max_texture_dimension_2d = 16384;
  return l;
}

const AdapterInfo& Adapter::info() const {
  return s_->info;
}

const Limits& Adapter::limits() const {
  return s_->limits;
}

// A scripted refusal is answered before the limits are looked at, and no device state is made
// until both checks pass.
std::expected<std::pair<Device, Queue>, RequestDeviceError> Adapter::request_device(
    const DeviceDescriptor& descriptor) const {
  if (s_->refuse_device) return std::unexpected(RequestDeviceError{*s_->refuse_device});
  if (const auto beyond = first_limit_beyond(descriptor.required_limits, s_->limits))
    return std::unexpected(RequestDeviceError{
        fmt::format("the limit {} asked for is beyond what the adapter offers", *beyond)});
  auto state = std::make_shared<detail::DeviceState>(descriptor);
  // Set before any handle to the state exists, so no other thread can see it and the mutex isn't
  // needed.
  if (s_->lose_device) state->lost = DeviceLost{DeviceLostReason::Unknown, *s_->lose_device};
  // Both handles get the same state, so the queue and the device see the same loss, error scopes
  // and counters.
  return std::pair{Device(state), Queue(state)};
}

Instance Instance::create(InstanceDescriptor descriptor) {
  auto s = std::make_shared<detail::InstanceState>();
  s->descriptor = std::move(descriptor);
  // Being of type Cpu, this adapter also passes when a fallback adapter is forced.
  s->adapters.push_back({{"plat-gpu soft", Backend::Soft, DeviceType::Cpu}, soft_limits(), {}});
  return Instance(std::move(s));
}

Instance Instance::scripted(InstanceDescriptor descriptor, std::vector<ScriptedAdapter> adapters) {
  auto s = std::make_shared<detail::InstanceState>();
  s->descriptor = std::move(descriptor);
  s->adapters = std::move(adapters);
  return Instance(std::move(s));
}

Backends Instance::backends() const {
  return s_->descriptor.backends;
}

std::optional<Adapter> Instance::request_adapter(const RequestAdapterOptions& options) const {
  // Relaxed is enough because this is a plain tally that orders no other data.
  s_->requests.fetch_add(1, std::memory_order_relaxed);
  const ScriptedAdapter* best = nullptr;
  int best_rank = 0;
  for (const ScriptedAdapter& a : s_->adapters) {
    if (!contains(s_->descriptor.backends, bit(a.info.backend))) continue;
    if (options.force_fallback_adapter && a.info.device_type != DeviceType::Cpu) continue;
    const int rank = preference_rank(a.info.device_type, options.power_preference);
    // The strict comparison keeps the earlier adapter on a tie. Under HighPerformance, a list of
    // Cpu, IntegratedGpu, DiscreteGpu ranks 2, 1, 0 and the last is taken; of two discrete ones,
    // the first stays.
    if (!best || rank < best_rank) {
      best = &a;
      best_rank = rank;
    }
  }
  if (!best) return std::nullopt;
  // The entry's fields are copied, so the adapter doesn't point into the instance's list.
  return Adapter(std::make_shared<detail::AdapterState>(best->info, best->limits,
                                                        best->refuse_device, best->lose_device));
}

std::expected<Surface, CreateSurfaceError> Instance::create_surface(
    const SurfaceTarget& target) const {
  return detail::create_surface_for(*s_, target);
}

// Requests that found no adapter are included, as the count rises before the search.
unsigned Instance::adapter_requests() const {
  return s_->requests.load();
}

}  // namespace plat::gpu
