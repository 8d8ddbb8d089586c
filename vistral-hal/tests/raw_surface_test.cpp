// Raw surfaces: made from fake raw handles, translucent where offered, recreated from the
// handles when their native surface goes.
#include "vistral_hal/raw_surface.hpp"

#include <gtest/gtest.h>

#include "banco.hpp"

namespace vistral_hal_test {
namespace {

using gpu::CompositeAlphaMode;
using gpu::SurfaceStatus;

// Every case builds its own bench, so a script's queued answers and counters never carry over from
// one case to the next.
struct Cruda {
  // The window is 1 × 1, so a configured 5 × 4 or 3 × 3 can only have come from the size passed to
  // crear.
  explicit Cruda(std::optional<gpu::SurfaceCapabilities> caps = std::nullopt) {
    auto [w, s] = banco.ventana({1, 1}, caps);
    window = w;
    script = s;
    hal = banco.hal(window);
  }
  gpu::RawHandles handles() const {
    return {plat::window::FakeDisplay{}, plat::window::FakeWindow{window->id()}};
  }
  // Makes the first native surface from the handles, then passes the same handles on so that a
  // replacement can be made from them later. Tests queue refusals after this call; queued earlier,
  // they would be used up by the creation itself.
  std::expected<RawSurface, HalError> crear(std::uint32_t w, std::uint32_t h) {
    auto native = hal.instance.create_surface(handles());
    EXPECT_TRUE(native);
    return RawSurface::from_surface(hal, std::move(*native), handles().display, handles().window, w,
                                    h);
  }

  // Declared first, so it is destroyed last, after the hal built from it.
  Banco banco;
  std::shared_ptr<plat::window::ScriptedWindow> window;
  std::shared_ptr<gpu::FakeSurfaceScript> script;
  Hal hal;
};

TEST(RawSurface, PrefersATranslucentAlphaMode) {
  struct Caso {
    std::vector<CompositeAlphaMode> offered;
    CompositeAlphaMode chosen;
  };
  // The position in the offered list does not decide: Opaque comes first in two rows and loses to
  // PreMultiplied in one and to Inherit in the other. No row offers both PreMultiplied and
  // PostMultiplied, so their relative order is not pinned here.
  const Caso casos[] = {
      {{CompositeAlphaMode::Opaque, CompositeAlphaMode::PreMultiplied},
       CompositeAlphaMode::PreMultiplied},
      {{CompositeAlphaMode::Opaque}, CompositeAlphaMode::Opaque},
      {{CompositeAlphaMode::Inherit, CompositeAlphaMode::PostMultiplied},
       CompositeAlphaMode::PostMultiplied},
      {{CompositeAlphaMode::Opaque, CompositeAlphaMode::Auto, CompositeAlphaMode::Inherit},
       CompositeAlphaMode::Inherit},
  };
  for (const Caso& c : casos) {
    // Starting from the script's default capabilities leaves the alpha modes as the only
    // difference between rows.
    gpu::SurfaceCapabilities caps = gpu::FakeSurfaceScript{}.capabilities;
    caps.alpha_modes = c.offered;
    Cruda r(caps);
    auto raw = r.crear(5, 4);
    ASSERT_TRUE(raw);
    EXPECT_EQ(raw->config().alpha_mode, c.chosen);
    EXPECT_EQ(raw->config().width, 5u);
  }
}

// The native surface itself is created without trouble; the refusal comes from from_surface, once
// it finds no format to configure.
TEST(RawSurface, NoFormatBlamesTheCompositor) {
  gpu::SurfaceCapabilities caps = gpu::FakeSurfaceScript{}.capabilities;
  caps.formats.clear();
  Cruda r(caps);
  const auto raw = r.crear(5, 4);
  ASSERT_FALSE(raw);
  EXPECT_EQ(to_string(raw.error()),
            "create_surface failed: la superficie no expone formatos (adapter Soft/Cpu): el "
            "compositor no la soporta por Soft WSI");
}

TEST(RawSurface, ResizeTakesTheCallersSizeAndRecreatesWhenReconfigurationFails) {
  Cruda r;
  auto raw = r.crear(0, 0);
  ASSERT_TRUE(raw);
  EXPECT_EQ(raw->config().width, 1u);
  plat::sys::CapturedLines lines;
  raw->resize(0, 0);  // the same 1 × 1
  EXPECT_TRUE(lines.texts().empty());
  // The single refusal goes to the existing surface. The queue is then empty, so the recreated one
  // accepts 6 × 2.
  r.script->configure_outcomes = {"no"};
  raw->resize(6, 2);
  // Here the existing surface takes "no" and its replacement takes "tampoco", so both attempts
  // fail and one line carries both reasons.
  r.script->configure_outcomes = {"no", "tampoco"};
  raw->resize(7, 3);
  EXPECT_EQ(lines.texts(),
            (std::vector<std::string>{
                "vistral-hal: surface RECREADA en resize (reconfigure falló: Validation Error: no)",
                "vistral-hal: configure en resize falló (Validation Error: no); recrear también "
                "falló (Validation Error: tampoco)"}));
  // One from crear and one from each refused resize; the replacement that failed to configure
  // counts too.
  EXPECT_EQ(r.script->surfaces_created, 3u);
  auto frame = raw->acquire();
  ASSERT_TRUE(frame);
  EXPECT_EQ(frame->width, 7u);  // no old size is kept here
}

TEST(RawSurface, RecoveryRecreatesFromTheHandlesAndGivesUpAtTheSecondFailure) {
  // The three queues feed a single acquire and the recovery inside it, front entry first; an
  // exhausted queue means success. Without a frame the error must be DeviceLost, even where the
  // surface's last answer was a timeout.
  struct Caso {
    const char* que;
    std::deque<SurfaceStatus> acquires;
    std::deque<std::optional<std::string>> configures;
    std::deque<std::optional<std::string>> creations;
    bool frame;
    std::vector<std::string> lineas;
  };
  const Caso casos[] = {
      {"reconfigured", {SurfaceStatus::Lost}, {}, {}, true, {}},
      {"recreated, then outdated again",
       {SurfaceStatus::Outdated, SurfaceStatus::Outdated},
       {"no"},
       {},
       false,
       {"vistral-hal: surface RECREADA tras Outdated (reconfigure falló: Validation Error: no)"}},
      {"recreated, then a timeout",
       {SurfaceStatus::Outdated, SurfaceStatus::Timeout},
       {"no"},
       {},
       false,
       {"vistral-hal: surface RECREADA tras Outdated (reconfigure falló: Validation Error: no)"}},
      {"recreation refused",
       {SurfaceStatus::Lost},
       {"no"},
       {"sin handles"},
       false,
       {"vistral-hal: reconfigurar tras Lost falló (Validation Error: no); recrear también falló "
        "(create_surface desde handles crudos: sin handles) → DeviceLost"}},
  };
  for (const Caso& c : casos) {
    Cruda r;
    auto raw = r.crear(3, 3);
    ASSERT_TRUE(raw);
    r.script->acquire_outcomes = c.acquires;
    r.script->configure_outcomes = c.configures;
    r.script->creation_outcomes = c.creations;
    plat::sys::CapturedLines lines;
    const auto frame = raw->acquire();
    EXPECT_EQ(frame.has_value(), c.frame) << c.que;
    if (!c.frame) {
      EXPECT_EQ(frame.error().kind, SurfaceError::Kind::DeviceLost) << c.que;
    }
    EXPECT_EQ(lines.texts(), c.lineas) << c.que;
    EXPECT_TRUE(raw->acquire()) << c.que << ": the old native surface stays in place";
  }
}

// The flag stops neither acquire nor present here, whereas a WindowSurface on a lost device copies
// the frame but does not present it.
TEST(RawSurface, PresentsEvenOnALostDevice) {
  Cruda r;
  auto raw = r.crear(3, 3);
  ASSERT_TRUE(raw);
  r.hal.device.report_lost(gpu::DeviceLostReason::Unknown, "x");
  auto frame = raw->acquire();
  ASSERT_TRUE(frame);
  raw->present(std::move(*frame), r.hal);
  EXPECT_EQ(r.script->presented.size(), 1u);
}

}  // namespace
}  // namespace vistral_hal_test
