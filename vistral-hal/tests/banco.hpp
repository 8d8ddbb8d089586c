// A test bench for the GPU layer: an Environment with the test's variables, fake surfaces for
// scripted windows, and either the soft back end or scripted adapters; it keeps every instance
// it made.
#pragma once

#include <map>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "plat/gpu.hpp"
#include "plat/sys/diag.hpp"
#include "plat/window/scripted.hpp"
#include "vistral_hal/hal.hpp"
#include "vistral_hal/surface.hpp"

namespace vistral_hal_test {

using namespace vistral_hal;
namespace gpu = plat::gpu;

using Vars = std::map<std::string, std::string, std::less<>>;

struct Banco {
  explicit Banco(Vars vars = {},
                 std::optional<std::vector<gpu::ScriptedAdapter>> adapters = std::nullopt)
      : adapters(std::move(adapters)) {
    auto e = std::make_shared<Environment>();
    e->env = plat::sys::Env::of(std::move(vars));
    e->create_instance = [this](const gpu::InstanceDescriptor& d) {
      auto with_fakes = d;
      with_fakes.fake_surfaces = fakes;
      auto i = this->adapters ? gpu::Instance::scripted(with_fakes, *this->adapters)
                              : gpu::Instance::create(with_fakes);
      instancias.push_back(i);
      return i;
    };
    e->loss_simulation = std::make_shared<DeviceLossSimulation>(e->env);
    environment = std::move(e);
  }
  Banco(const Banco&) = delete;
  Banco& operator=(const Banco&) = delete;

  // A scripted window of this size with a fake surface offering `caps`.
  std::pair<std::shared_ptr<plat::window::ScriptedWindow>, std::shared_ptr<gpu::FakeSurfaceScript>>
  ventana(plat::window::Size size, std::optional<gpu::SurfaceCapabilities> caps = std::nullopt) {
    auto w = std::make_shared<plat::window::ScriptedWindow>(size);
    auto s = std::make_shared<gpu::FakeSurfaceScript>();
    if (caps) s->capabilities = *caps;
    fakes->add(w->id(), s);
    return {w, s};
  }

  Hal hal(const std::shared_ptr<plat::window::Window>& display) {
    auto h = Hal::new_con_display(display, nullptr, environment);
    EXPECT_TRUE(h) << (h ? "" : debug(h.error()));
    return std::move(*h);
  }

  std::optional<std::vector<gpu::ScriptedAdapter>> adapters;
  std::shared_ptr<gpu::FakeSurfaces> fakes = std::make_shared<gpu::FakeSurfaces>();
  std::vector<gpu::Instance> instancias;
  std::shared_ptr<const Environment> environment;
};

// Fills the frame's intermediate with one colour, so a present has something to copy.
inline void pintar(const Hal& hal, const Frame& frame, std::array<std::uint8_t, 4> rgba) {
  std::vector<std::uint8_t> px;
  for (std::uint32_t i = 0; i < frame.width * frame.height; ++i)
    px.insert(px.end(), rgba.begin(), rgba.end());
  const gpu::Texture& t = frame.intermediate_view.texture();
  if (t.format() == gpu::TextureFormat::Bgra8Unorm)
    for (std::size_t i = 0; i < px.size(); i += 4)
      std::swap(px[i], px[i + 2]);
  hal.queue.write_texture({t}, std::as_bytes(std::span(px)), {0, frame.width * 4, frame.height},
                          {frame.width, frame.height});
}

}  // namespace vistral_hal_test
