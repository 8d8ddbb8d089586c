// Building the stack: back-end requests and the retry, device requests, memory hints, limits,
// and the device's handlers.
#include <gtest/gtest.h>

#include <thread>

#include "banco.hpp"

namespace vistral_hal_test {
namespace {

// Builds a scripted adapter with the soft device's limits, of which only the 2D texture size is
// replaced, so a test can vary that one limit.
gpu::ScriptedAdapter adaptador(std::string name, gpu::Backend backend, gpu::DeviceType type,
                               std::uint32_t max_2d = 16384) {
  gpu::Limits l = gpu::soft_limits();
  l.max_texture_dimension_2d = max_2d;
  return {{std::move(name), backend, type}, l, std::nullopt};
}

// A set named by the variable is binding: when it has no adapter, building fails at once and does
// not fall back to other back ends.
TEST(Construccion, ARequestedSetWithoutAdapterIsNoAdapterAfterOneRequest) {
  for (const char* value : {"vk", "gl"}) {  // neither back end exists on this machine
    Banco banco(Vars{{"VISTRAL_GPU_BACKEND", value}});
    auto [window, script] = banco.ventana({4, 4});
    const auto hal = Hal::new_con_display(window, nullptr, banco.environment);
    // The assertion stops the test here on success, because error() is only meaningful when there
    // is no Hal.
    ASSERT_FALSE(hal);
    EXPECT_EQ(hal.error(), HalError::no_adapter());
    EXPECT_EQ(to_string(hal.error()), "no GPU adapter available");
    // Banco records each instance its environment creates, so a size of 1 shows there was no
    // retry. It is asserted first because the next line indexes the list.
    ASSERT_EQ(banco.instancias.size(), 1u) << value;
    EXPECT_EQ(banco.instancias[0].adapter_requests(), 1u);
  }
}

// The primary set does not contain Soft, so the first instance finds no adapter here and a second
// one is made with every back end.
TEST(Construccion, NothingRequestedRetriesWithEveryBackEndAndKeepsTheSecondInstance) {
  Banco banco;
  auto [window, script] = banco.ventana({4, 4});
  // Installed before the Hal is built, so the check at the end also covers the retry, which must
  // write nothing.
  plat::sys::CapturedLines lines;
  const Hal hal = banco.hal(window);
  ASSERT_EQ(banco.instancias.size(), 2u);
  EXPECT_EQ(banco.instancias[0].backends(), gpu::Backends::Primary);
  EXPECT_EQ(banco.instancias[1].backends(), gpu::Backends::All);
  EXPECT_EQ(hal.instance, banco.instancias[1]);
  EXPECT_EQ(hal.adapter.info().backend, gpu::Backend::Soft);
  EXPECT_EQ(hal.device.descriptor().label, "vistral-hal-device");
  EXPECT_EQ(hal.device.descriptor().memory_hints, gpu::MemoryHints::MemoryUsage);  // a CPU adapter
  EXPECT_TRUE(lines.texts().empty());
}

// "all" includes Soft from the start, so the first instance already finds the adapter and no
// second one is made.
TEST(Construccion, SoftIsInTheAllSetAndAskedForByName) {
  Banco banco(Vars{{"VISTRAL_GPU_BACKEND", "all"}});
  auto [window, script] = banco.ventana({4, 4});
  const Hal hal = banco.hal(window);
  EXPECT_EQ(banco.instancias.size(), 1u);
  EXPECT_EQ(hal.adapter.info().device_type, gpu::DeviceType::Cpu);
}

TEST(Construccion, ARefusedDeviceGivesItsText) {
  auto refusing = adaptador("dgpu", gpu::Backend::Vulkan, gpu::DeviceType::DiscreteGpu);
  // The quotes inside the text tell the two forms of the error apart: to_string passes them
  // through, debug escapes them.
  refusing.refuse_device = "sin memoria \"de video\"";
  Banco banco({}, std::vector{refusing});
  auto [window, script] = banco.ventana({4, 4});
  const auto hal = Hal::new_con_display(window, nullptr, banco.environment);
  ASSERT_FALSE(hal);
  EXPECT_EQ(to_string(hal.error()), "request_device failed: sin memoria \"de video\"");
  EXPECT_EQ(debug(hal.error()), "RequestDevice(\"sin memoria \\\"de video\\\"\")");
  EXPECT_EQ(banco.instancias.size(), 1u);  // the primary set had the adapter
}

TEST(Construccion, TheMemoryHintComesFromTheVariableElseTheAdapter) {
  struct Caso {
    gpu::DeviceType type;
    std::optional<std::string> mem;
    gpu::MemoryHints hint;
  };
  // The first three rows leave the variable unset and show the choice by adapter type; the last
  // two set it against that choice and must win.
  const Caso casos[] = {
      {gpu::DeviceType::DiscreteGpu, std::nullopt, gpu::MemoryHints::Performance},
      {gpu::DeviceType::IntegratedGpu, std::nullopt, gpu::MemoryHints::Performance},
      {gpu::DeviceType::Cpu, std::nullopt, gpu::MemoryHints::MemoryUsage},
      {gpu::DeviceType::DiscreteGpu, "ram", gpu::MemoryHints::MemoryUsage},
      {gpu::DeviceType::Cpu, "perf", gpu::MemoryHints::Performance},
  };
  for (const Caso& c : casos) {
    Vars vars;
    if (c.mem) vars.emplace("VISTRAL_GPU_MEM", *c.mem);
    Banco banco(vars, std::vector{adaptador("a", gpu::Backend::Vulkan, c.type)});
    auto [window, script] = banco.ventana({4, 4});
    // The temporary Hal lives until the comparison has been made, so its descriptor can be read
    // straight from it.
    EXPECT_EQ(banco.hal(window).device.descriptor().memory_hints, c.hint);
  }
}

TEST(Construccion, The2DLimitIsRoundedDownToAPowerOfTwo) {
  // 12288 and 15000 both lie between 8192 and 16384 and go down to 8192. A power of two stays as
  // it is, and 0 stays 0, having no power of two below it.
  for (const auto& [offered, asked] : {std::pair{16384u, 16384u}, std::pair{12288u, 8192u},
                                       std::pair{15000u, 8192u}, std::pair{0u, 0u}}) {
    Banco banco({}, std::vector{adaptador("a", gpu::Backend::Vulkan, gpu::DeviceType::DiscreteGpu,
                                          offered)});
    auto [window, script] = banco.ventana({4, 4});
    const Hal hal = banco.hal(window);
    // Only the 2D limit follows the offered size; the others must come out the same for every row.
    const gpu::Limits& l = hal.device.limits();
    EXPECT_EQ(l.max_texture_dimension_2d, asked) << offered;
    EXPECT_EQ(l.max_texture_dimension_1d, 16384u);
    EXPECT_EQ(l.max_bind_groups, 4u);
    EXPECT_EQ(l.max_buffer_size, 268435456u);
    EXPECT_EQ(l.min_uniform_buffer_offset_alignment, 256u);
    EXPECT_EQ(l.max_multiview_view_count, 0u);
  }
}

TEST(Handlers, AnUncapturedErrorWritesItsLineAndNothingElseHappens) {
  Banco banco;
  auto [window, script] = banco.ventana({4, 4});
  const Hal hal = banco.hal(window);
  plat::sys::CapturedLines lines;
  // A texture of size 0 × 0 fails validation outside any error scope, so the error reaches the
  // handler installed on the device. The returned handle is invalid and nothing is thrown.
  const auto texture = hal.device.create_texture(
      {.label = "x", .size = {0, 0}, .usage = gpu::TextureUsage::CopyDst});
  EXPECT_FALSE(texture.valid());
  EXPECT_EQ(lines.texts(),
            std::vector<std::string>{"vistral-hal: error gpu no capturado (no fatal, ignorado): "
                                     "Validation Error: texture \"x\" has an empty size 0x0"});
  EXPECT_EQ(hal.device.counters().textures_created, 0u);
  EXPECT_FALSE(hal.device_lost->load());
}

TEST(Handlers, ALostDeviceSetsItsOwnFlagAndWritesItsLine) {
  Banco banco;
  auto [window, script] = banco.ventana({4, 4});
  const Hal hal = banco.hal(window);
  // A second Hal on the same window and environment, there to show that the lost flag belongs to
  // one device and is not shared.
  const Hal otro = banco.hal(window);
  plat::sys::CapturedLines lines;
  // Reports the loss from another thread. The join comes before the checks, so the flag and the
  // line are complete when they are read.
  std::thread([&] { hal.device.report_lost(gpu::DeviceLostReason::Destroyed, "adiós"); }).join();
  EXPECT_TRUE(hal.device_lost->load());
  EXPECT_FALSE(otro.device_lost->load());
  EXPECT_EQ(lines.texts(),
            std::vector<std::string>{"vistral-hal: DEVICE PERDIDO (Destroyed): adiós"});
}

// debug puts the text in quotes inside the variant's name, and an error without text is the bare
// name.
TEST(Errores, DisplayAndDebugForms) {
  EXPECT_EQ(debug(HalError::no_adapter()), "NoAdapter");
  EXPECT_EQ(to_string(HalError::create_surface("x")), "create_surface failed: x");
  EXPECT_EQ(debug(HalError::create_surface("x")), "CreateSurface(\"x\")");
}

}  // namespace
}  // namespace vistral_hal_test
