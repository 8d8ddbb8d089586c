// Back ends, adapters and device requests.
#include <gtest/gtest.h>

#include "soft_gpu.hpp"

namespace plat_gpu_test {
namespace {

// Checks how an instance narrows its adapters by back-end set and request options, and how the
// chosen adapter then answers a device request. Instances from create offer the built-in software
// adapter, while those from scripted choose among adapters that the test lists. Both go through
// request_adapter, which gives an empty optional when nothing fits, and then request_device, which
// gives a device and queue pair or an error. A device can also arrive already lost, which shows on
// the device and not as an error.
TEST(Instance, TheSoftAdapterBelongsToTheSoftBackEndOnly) {
  struct Case {
    Backends set;
    bool adapter;
  };
  for (const Case c :
       {Case{Backends::All, true}, Case{Backends::Soft, true}, Case{Backends::Primary, false},
        Case{Backends::Vulkan, false}, Case{Backends::Gl, false}}) {
    const auto instance = Instance::create({.backends = c.set});
    const auto adapter = instance.request_adapter({});
    EXPECT_EQ(adapter.has_value(), c.adapter) << to_string(c.set);
    // The request is counted even when it finds no adapter.
    EXPECT_EQ(instance.adapter_requests(), 1u);
    // Without this, the checks below would dereference an empty optional for the sets that leave
    // out the soft back end.
    if (!adapter) continue;
    EXPECT_EQ(adapter->info(), (AdapterInfo{"plat-gpu soft", Backend::Soft, DeviceType::Cpu}));
    EXPECT_EQ(adapter->limits().max_texture_dimension_2d, 16384u);
  }
}

TEST(Instance, BackEndSetsReadAsTheirMembersNames) {
  EXPECT_EQ(to_string(Backends::Primary), "Vulkan | Metal | Dx12 | BrowserWebGpu");
  EXPECT_EQ(to_string(Backends::Gl), "Gl");
  EXPECT_EQ(to_string(Backends::All), "Vulkan | Metal | Dx12 | Gl | BrowserWebGpu | Soft");
  EXPECT_EQ(to_string(Backends::None), "(none)");
}

TEST(Instance, ScriptedAdaptersAnswerByBackEndAndPowerPreference) {
  // The order matters: llvmpipe comes first so that a request with no preference has a clear
  // answer, and igpu precedes dgpu so that HighPerformance cannot pass by taking the first Vulkan
  // entry.
  const std::vector<ScriptedAdapter> adapters = {
      {{"llvmpipe", Backend::Gl, DeviceType::Cpu}, soft_limits(), {}},
      {{"igpu", Backend::Vulkan, DeviceType::IntegratedGpu}, soft_limits(), {}},
      {{"dgpu", Backend::Vulkan, DeviceType::DiscreteGpu}, soft_limits(), {}},
  };
  struct Case {
    Backends set;
    RequestAdapterOptions options;
    std::optional<std::string> chosen;
  };
  const Case cases[] = {
      {Backends::All, {.power_preference = PowerPreference::HighPerformance}, "dgpu"},
      {Backends::All, {.power_preference = PowerPreference::LowPower}, "igpu"},
      {Backends::All, {.power_preference = PowerPreference::None}, "llvmpipe"},
      {Backends::All, {.force_fallback_adapter = true}, "llvmpipe"},
      {Backends::Gl, {}, "llvmpipe"},
      {Backends::Dx12, {}, std::nullopt},
  };
  for (const Case& c : cases) {
    const auto adapter =
        Instance::scripted({.backends = c.set}, adapters).request_adapter(c.options);
    EXPECT_EQ(adapter ? std::optional(adapter->info().name) : std::nullopt, c.chosen);
  }
}

TEST(Adapter, DeviceRequestsRefusedWithTheirText) {
  Limits small = soft_limits();
  small.max_texture_dimension_2d = 4096;
  const auto instance = Instance::scripted(
      {}, {{{"a", Backend::Vulkan, DeviceType::DiscreteGpu}, small, "sin memoria de video"},
           {{"b", Backend::Metal, DeviceType::IntegratedGpu}, small, {}}});
  // With no preference the first entry, a, answers, and the text in its last field refuses the
  // request.
  const auto refusing = instance.request_adapter({});
  const auto refused = refusing->request_device({.label = "d"});
  ASSERT_FALSE(refused);
  EXPECT_EQ(to_string(refused.error()), "sin memoria de video");

  const auto small_one = instance.request_adapter({.power_preference = PowerPreference::LowPower});
  Limits wanted = small;
  // 8192 lies above this adapter's 4096 but below the 16384 of soft_limits, so the refusal has to
  // come from the adapter's own limits.
  wanted.max_texture_dimension_2d = 8192;
  const auto beyond = small_one->request_device({.label = "d", .required_limits = wanted});
  ASSERT_FALSE(beyond);
  EXPECT_EQ(beyond.error().message,
            "the limit max_texture_dimension_2d asked for is beyond what the adapter offers");
  const auto ok = small_one->request_device(
      {.label = "d", .required_limits = small, .memory_hints = MemoryHints::MemoryUsage});
  ASSERT_TRUE(ok);
  EXPECT_EQ(ok->first.descriptor().memory_hints, MemoryHints::MemoryUsage);
  EXPECT_EQ(ok->first.limits().max_texture_dimension_2d, 4096u);
}

TEST(Adapter, AnAdapterThatLosesItsDevicesGivesThemAlreadyLost) {
  ScriptedAdapter perdedor{{"c", Backend::Soft, DeviceType::Cpu}, soft_limits(), {}};
  // The request still succeeds; the loss is read from lost() on the device that comes back.
  perdedor.lose_device = "driver caído";
  const auto adapter = Instance::scripted({}, {perdedor}).request_adapter({});
  const auto made = adapter->request_device({.label = "d"});
  ASSERT_TRUE(made);
  ASSERT_TRUE(made->first.lost());
  EXPECT_EQ(made->first.lost()->message, "driver caído");
  // The counterpart: a device from an ordinary instance starts out not lost.
  EXPECT_FALSE(Instance::create({}).request_adapter({})->request_device({})->first.lost());
}

}  // namespace
}  // namespace plat_gpu_test
