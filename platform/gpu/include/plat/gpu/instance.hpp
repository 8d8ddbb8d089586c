// Instances and adapters. The soft back end is the one adapter this machine has (device type
// Cpu); the other back ends are known by name and have none. Scripted instances answer with the
// adapters a test gives them.
#pragma once

#include <expected>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "plat/gpu/device.hpp"
#include "plat/gpu/surface.hpp"
#include "plat/gpu/types.hpp"
#include "plat/window/handles.hpp"

namespace plat::gpu {

namespace detail {
struct InstanceState;
struct AdapterState;
}  // namespace detail

struct RequestDeviceError {
  std::string message;
  bool operator==(const RequestDeviceError&) const = default;
};
std::string to_string(const RequestDeviceError& error);

class Adapter {
 public:
  Adapter() = default;
  const AdapterInfo& info() const;
  // The limits a device of this adapter may ask for.
  const Limits& limits() const;
  // A device and its queue; refused when a required limit is beyond the adapter's.
  std::expected<std::pair<Device, Queue>, RequestDeviceError> request_device(
      const DeviceDescriptor& descriptor) const;
  bool operator==(const Adapter& o) const { return s_ == o.s_; }

  explicit Adapter(std::shared_ptr<detail::AdapterState> s) : s_(std::move(s)) {}

 private:
  std::shared_ptr<detail::AdapterState> s_;
};

struct InstanceDescriptor {
  Backends backends = Backends::All;
  std::optional<plat::window::RawDisplayHandle> display;
  // Scripts for the scripted windows this instance may make surfaces for.
  std::shared_ptr<FakeSurfaces> fake_surfaces;
};

struct RequestAdapterOptions {
  PowerPreference power_preference = PowerPreference::HighPerformance;
  bool force_fallback_adapter = false;
  const Surface* compatible_surface = nullptr;
};

// An adapter a scripted instance offers when its back end is in the instance's set.
struct ScriptedAdapter {
  AdapterInfo info;
  Limits limits;
  std::optional<std::string> refuse_device;  // a device request fails with this text
  // Its devices are lost as soon as they are made, with this text: a driver that drops them.
  std::optional<std::string> lose_device;
};

// The soft adapter's limits: 2-D textures up to 16384, WebGPU's defaults otherwise.
Limits soft_limits();

class Instance {
 public:
  Instance() = default;
  // The machine's back ends limited to the descriptor's set: the soft adapter when it holds Soft.
  static Instance create(InstanceDescriptor descriptor);
  // Offers `adapters` instead (those whose back end is in the set); their devices are soft ones.
  static Instance scripted(InstanceDescriptor descriptor, std::vector<ScriptedAdapter> adapters);

  Backends backends() const;
  // High performance prefers a discrete GPU, low power an integrated one; then the first.
  std::optional<Adapter> request_adapter(const RequestAdapterOptions& options) const;
  std::expected<Surface, CreateSurfaceError> create_surface(const SurfaceTarget& target) const;
  // How many adapter requests this instance has answered.
  unsigned adapter_requests() const;

  bool operator==(const Instance& o) const { return s_ == o.s_; }
  explicit operator bool() const { return s_ != nullptr; }

 private:
  explicit Instance(std::shared_ptr<detail::InstanceState> s) : s_(std::move(s)) {}
  std::shared_ptr<detail::InstanceState> s_;
};

}  // namespace plat::gpu
