// Window surfaces on fake surfaces: format and present-mode choice, resizing, recovery.
#include <gtest/gtest.h>

#include "banco.hpp"

namespace vistral_hal_test {
namespace {

using gpu::PresentMode;
using gpu::SurfaceStatus;
using gpu::TextureFormat;
using F = TextureFormat;

// Only the formats and modes vary between callers. Opaque is the sole alpha mode, so a test about
// alpha has to replace that list itself.
gpu::SurfaceCapabilities ofrece(std::vector<TextureFormat> formats,
                                std::vector<PresentMode> modes = {PresentMode::Fifo}) {
  return {std::move(formats), std::move(modes), {gpu::CompositeAlphaMode::Opaque}};
}

// An empty color leaves the variable unset, which is not the same as asking for srgb8: the same
// formats may be chosen, but only an explicit request is answered with a line.
struct FilaFormato {
  std::optional<std::string> color;
  std::vector<TextureFormat> formats;
  std::optional<TextureFormat> elegido;  // none: creation fails
  std::vector<std::string> lineas;
};

// The search starts at the requested tier and only goes down. For "f16" with [Bgra8Unorm,
// Rgb10a2Unorm], Rgba16Float is missing, so the rgb10 tier is tried next and wins although
// Bgra8Unorm is listed first. When no tier on the way down matches, the first offered format is
// taken; with no formats at all, creation fails.
TEST(FormatoDeSwapchain, WalksTheRequestedTiersChainAndReportsWhatItGot) {
  // "HDR" and "f16" are accepted as float16, "8" and "srgb" as srgb8. An unknown value such as
  // "xyz" writes two lines: one for the fallback to srgb8 and one for the outcome, because the
  // variable was still set.
  const std::vector<FilaFormato> filas = {
      {std::nullopt, {F::Bgra8Unorm, F::Rgba8Unorm}, F::Bgra8Unorm, {}},
      {std::nullopt, {F::Rgba8Unorm, F::Bgra8Unorm}, F::Bgra8Unorm, {}},  // the tier's order
      {std::nullopt, {F::Rgba16Float, F::Rgba8Unorm}, F::Rgba8Unorm, {}},
      {"float16",
       {F::Bgra8Unorm, F::Rgba8Unorm},
       F::Bgra8Unorm,
       {"vistral-hal[ventana]: VISTRAL_COLOR=float16 DEGRADADO a Bgra8Unorm: la surface no ofrece "
        "ninguno de [Rgba16Float]; ofrece [Bgra8Unorm, Rgba8Unorm]"}},
      {"rgb10",
       {F::Rgba16Float, F::Rgb10a2Unorm},
       F::Rgb10a2Unorm,  // never above the request
       {"vistral-hal[ventana]: VISTRAL_COLOR=rgb10 concedido: Rgb10a2Unorm"}},
      {"HDR",
       {F::Rgb10a2Unorm, F::Rgba16Float},
       F::Rgba16Float,
       {"vistral-hal[ventana]: VISTRAL_COLOR=float16 concedido: Rgba16Float"}},
      {"f16",
       {F::Bgra8Unorm, F::Rgb10a2Unorm},
       F::Rgb10a2Unorm,
       {"vistral-hal[ventana]: VISTRAL_COLOR=float16 DEGRADADO a Rgb10a2Unorm: la surface no "
        "ofrece ninguno de [Rgba16Float]; ofrece [Bgra8Unorm, Rgb10a2Unorm]"}},
      {"8",
       {F::Rgba16Float, F::Rgba8Unorm},
       F::Rgba8Unorm,
       {"vistral-hal[ventana]: VISTRAL_COLOR=srgb8 concedido: Rgba8Unorm"}},
      {std::nullopt, {F::R8Unorm, F::Rgb10a2Unorm}, F::R8Unorm, {}},  // no tier format: the first
      {"srgb",
       {F::R8Unorm},
       F::R8Unorm,
       {"vistral-hal[ventana]: VISTRAL_COLOR=srgb8 DEGRADADO a R8Unorm: la surface no ofrece "
        "ninguno de [Bgra8Unorm, Rgba8Unorm]; ofrece [R8Unorm]"}},
      {"xyz",
       {F::Bgra8Unorm},
       F::Bgra8Unorm,
       {"vistral-hal: VISTRAL_COLOR=«xyz» no reconocido; uso srgb8",
        "vistral-hal[ventana]: VISTRAL_COLOR=srgb8 concedido: Bgra8Unorm"}},
      {"rgb10",
       {},
       std::nullopt,
       {"vistral-hal[ventana]: VISTRAL_COLOR=rgb10: la surface no ofrece ningún formato"}},
  };
  for (const FilaFormato& f : filas) {
    Vars vars;
    if (f.color) vars.emplace("VISTRAL_COLOR", *f.color);
    Banco banco(vars);
    auto [window, script] = banco.ventana({4, 3}, ofrece(f.formats));
    const Hal hal = banco.hal(window);
    // Capture starts after the hal exists, so the expected lines are the ones written by
    // WindowSurface::make.
    plat::sys::CapturedLines lines;
    auto ws = WindowSurface::make(hal, window);
    const std::string what = f.color.value_or("(unset)") + " " + gpu::format_list(f.formats);
    EXPECT_EQ(lines.texts(), f.lineas) << what;
    if (!f.elegido) {
      ASSERT_FALSE(ws) << what;
      EXPECT_EQ(ws.error().kind, HalError::Kind::CreateSurface);
      // A failed row has no surface to draw with, so the remaining checks do not apply.
      continue;
    }
    ASSERT_TRUE(ws) << what << ": " << debug(ws.error());
    EXPECT_EQ(ws->config().format, *f.elegido) << what;
    // Frames reach the surface in its format.
    auto frame = ws->acquire();
    ASSERT_TRUE(frame);
    ws->present(std::move(*frame), hal);
    ASSERT_EQ(script->presented.size(), 1u);
    // The frame is drawn elsewhere and copied on present, so this shows that the copy also targets
    // the chosen format and not just that the configuration names it.
    EXPECT_EQ(script->presented[0].format, *f.elegido);
  }
}

// "immediate" against [Fifo, Mailbox] falls to Mailbox, and against [Fifo] alone to Fifo. "FIFO"
// keeps Fifo although Mailbox is offered, since a request that can be met comes before the
// preference for Mailbox. The unknown "turbo" ends up where an unset variable does.
TEST(PresentMode, TheRequestWhenOfferedElseMailboxElseFifo) {
  struct Caso {
    std::optional<std::string> pedido;
    std::vector<PresentMode> offered;
    PresentMode chosen;
  };
  const Caso casos[] = {
      {std::nullopt, {PresentMode::Fifo}, PresentMode::Fifo},
      {std::nullopt, {PresentMode::Fifo, PresentMode::Mailbox}, PresentMode::Mailbox},
      {"immediate", {PresentMode::Fifo, PresentMode::Mailbox}, PresentMode::Mailbox},
      {"immediate", {PresentMode::Fifo}, PresentMode::Fifo},
      {"novsync", {PresentMode::Fifo, PresentMode::Immediate}, PresentMode::Immediate},
      {"FIFO", {PresentMode::Mailbox, PresentMode::Fifo}, PresentMode::Fifo},
      {"fiforelaxed", {PresentMode::FifoRelaxed, PresentMode::Fifo}, PresentMode::FifoRelaxed},
      {"turbo", {PresentMode::Fifo, PresentMode::Mailbox}, PresentMode::Mailbox},
  };
  for (const Caso& c : casos) {
    Vars vars;
    if (c.pedido) vars.emplace("VISTRAL_PRESENT_MODE", *c.pedido);
    Banco banco(vars);
    auto [window, script] = banco.ventana({4, 3}, ofrece({F::Bgra8Unorm}, c.offered));
    const Hal hal = banco.hal(window);
    plat::sys::CapturedLines lines;
    auto ws = WindowSurface::make(hal, window);
    ASSERT_TRUE(ws);
    EXPECT_EQ(ws->config().present_mode, c.chosen) << c.pedido.value_or("(unset)");
    // Unlike a colour request, a present mode that is refused or not recognised is replaced
    // without a line.
    EXPECT_TRUE(lines.texts().empty());
  }
}

// Window surfaces take the first alpha mode offered, here Inherit even though Opaque is available;
// raw surfaces look for a translucent one instead.
TEST(Creacion, ConfiguresTheWindowsPixelSizeWithTheFirstAlphaMode) {
  Banco banco;
  gpu::SurfaceCapabilities caps = ofrece({F::Bgra8Unorm});
  caps.alpha_modes = {gpu::CompositeAlphaMode::Inherit, gpu::CompositeAlphaMode::Opaque};
  auto [window, script] = banco.ventana({0, 0}, caps);
  const Hal hal = banco.hal(window);
  auto ws = WindowSurface::make(hal, window);
  ASSERT_TRUE(ws);
  ASSERT_EQ(script->configured.size(), 1u);
  const auto& c = script->configured[0];
  EXPECT_EQ(c.width, 1u);  // a 0 × 0 window counts as 1 × 1
  EXPECT_EQ(c.height, 1u);
  EXPECT_EQ(c.alpha_mode, gpu::CompositeAlphaMode::Inherit);
  EXPECT_EQ(c.usage, gpu::TextureUsage::RenderAttachment);
  EXPECT_EQ(c.desired_maximum_frame_latency, 2u);
  EXPECT_EQ(hal.device.counters().textures_created, 2u);  // the two intermediates
}

// Each queued refusal is used up by the attempt it stops, so the three attempts fail at different
// points: creating the native surface, configuring it, and finding no alpha mode to configure
// with.
TEST(Creacion, RefusalsBecomeCreateSurfaceWithTheirText) {
  Banco banco;
  auto [window, script] = banco.ventana({4, 3});
  const Hal hal = banco.hal(window);
  script->creation_outcomes = {"no hay compositor"};
  const auto refused = WindowSurface::make(hal, window);
  ASSERT_FALSE(refused);
  EXPECT_EQ(to_string(refused.error()), "create_surface failed: no hay compositor");
  script->configure_outcomes = {"formato raro"};
  const auto unconfigured = WindowSurface::make(hal, window);
  ASSERT_FALSE(unconfigured);
  EXPECT_EQ(debug(unconfigured.error()), "CreateSurface(\"Validation Error: formato raro\")");
  script->capabilities.alpha_modes.clear();
  EXPECT_EQ(WindowSurface::make(hal, window).error().kind, HalError::Kind::CreateSurface);
}

// Starts each test from a 4 × 3 surface that has been configured once and has two intermediate
// textures. The tests count from there, so a total of 2 textures or 1 configuration means that a
// resize made nothing new.
class Redimension : public ::testing::Test {
 protected:
  // Creation happens here and not in a member initialiser because it can fail; a fatal failure in
  // SetUp keeps the test body from running on an empty ws.
  void SetUp() override {
    auto w = WindowSurface::make(hal, window);
    ASSERT_TRUE(w);
    ws.emplace(std::move(*w));
  }
  // Takes a frame and drops it without presenting. A failed acquire gives 0, which no caller
  // expects, so the size comparison fails as well.
  std::uint32_t frame_width() {
    auto f = ws->acquire();
    EXPECT_TRUE(f);
    return f ? f->width : 0;
  }

  // The members below are initialised from the ones above them: the window and script from v, and
  // hal from banco and window. Reordering them would read members that are not yet built.
  Banco banco;
  std::pair<std::shared_ptr<plat::window::ScriptedWindow>, std::shared_ptr<gpu::FakeSurfaceScript>>
      v = banco.ventana({4, 3});
  std::shared_ptr<plat::window::ScriptedWindow> window = v.first;
  std::shared_ptr<gpu::FakeSurfaceScript> script = v.second;
  Hal hal = banco.hal(window);
  std::optional<WindowSurface> ws;
};

TEST_F(Redimension, ANewSizeMakesNewIntermediatesAndReconfigures) {
  plat::sys::CapturedLines lines;
  ws->resize(8, 6);
  // Two textures from creation plus two for 8 × 6.
  EXPECT_EQ(hal.device.counters().textures_created, 4u);
  ASSERT_EQ(script->configured.size(), 2u);
  EXPECT_EQ(script->configured[1].width, 8u);
  EXPECT_EQ(frame_width(), 8u);
  // Zero is raised to 1 in each dimension, as at creation.
  ws->resize(0, 0);
  EXPECT_EQ(ws->config().width, 1u);
  EXPECT_EQ(ws->config().height, 1u);
  EXPECT_TRUE(lines.texts().empty());
}

TEST_F(Redimension, TheSameSizeMakesAndWritesNothing) {
  plat::sys::CapturedLines lines;
  ws->resize(4, 3);
  EXPECT_EQ(hal.device.counters().textures_created, 2u);
  EXPECT_EQ(script->configured.size(), 1u);
  EXPECT_TRUE(lines.texts().empty());
}

// The intermediates are made before anything else changes. At 20000 wide they exceed the 16384
// limit, so the native surface is not reconfigured and the old 4 × 3 set goes on serving frames.
TEST_F(Redimension, IntermediatesBeyondTheDeviceLimitKeepTheOldSize) {
  plat::sys::CapturedLines lines;
  ws->resize(20000, 10);
  EXPECT_EQ(lines.texts(), std::vector<std::string>{
                               "vistral-hal: no se pudo crear la textura intermedia 20000x10 "
                               "(Validation Error: texture \"vistral-intermediate\" of 20000x10 "
                               "exceeds the 2-D limit 16384); me quedo en 4x3"});
  EXPECT_EQ(ws->config().width, 4u);
  EXPECT_EQ(script->configured.size(), 1u);
  EXPECT_EQ(frame_width(), 4u);
}

// By the time the native surface refuses, the 6 × 5 intermediates are in place, so frames already
// have the new size. A raw surface reports a recreation at this point; here only the refusal is
// written.
TEST_F(Redimension, ARefusedReconfigurationIsWrittenAndTheNewSizeKept) {
  script->configure_outcomes = {"se fue la surface"};
  plat::sys::CapturedLines lines;
  ws->resize(6, 5);
  EXPECT_EQ(lines.texts(),
            std::vector<std::string>{"vistral-hal: configure en resize falló (surface perdida?): "
                                     "Validation Error: se fue la surface"});
  EXPECT_EQ(frame_width(), 6u);
}

// One acquire after a script of surface answers; the frame or the error, and the lines.
struct FilaRecuperacion {
  const char* que;
  // Answers are taken from the front: the first goes to the acquire itself, the second to the
  // retry after recovery. Once the queue is empty, an acquire succeeds.
  std::deque<SurfaceStatus> acquires;
  std::deque<std::optional<std::string>> configures;  // after the creation's own
  std::deque<std::optional<std::string>> creations;   // after the creation's own
  std::optional<SurfaceError::Kind> error;            // none: a frame
  std::vector<std::string> lineas;
  // Defaults to false, so only the rows where recreation fails need to give it.
  bool sin_surface = false;  // the window surface is left without a native surface
};

// Recovery has two steps, and each retry gets one chance. A surface that is outdated again after a
// successful reconfiguration is reported as DeviceLost, but a timeout on that retry stays a
// Timeout. Timeout, Occluded and Validation as first answers skip recovery and write nothing.
TEST(Recuperacion, OutdatedOrLostIsReconfiguredElseRecreatedElseDeviceLost) {
  using K = SurfaceError::Kind;
  // In the row with {"no", "tampoco"}, the old surface refuses first and its replacement second.
  // In both rows where recreation fails the window surface ends up with no native surface, while a
  // raw surface in the same position keeps its old one.
  const std::vector<FilaRecuperacion> filas = {
      {"outdated, reconfigured: a frame", {SurfaceStatus::Outdated}, {}, {}, std::nullopt, {}},
      {"outdated again after a reconfiguration",
       {SurfaceStatus::Outdated, SurfaceStatus::Outdated},
       {},
       {},
       K::DeviceLost,
       {}},
      {"lost, reconfiguration refused, recreated",
       {SurfaceStatus::Lost},
       {"no"},
       {},
       std::nullopt,
       {"vistral-hal: WindowSurface RECREADA tras Lost (reconfigure falló: Validation Error: no)"}},
      {"outdated, refused, recreation refused",
       {SurfaceStatus::Outdated},
       {"no"},
       {"tampoco"},
       K::DeviceLost,
       {"vistral-hal: reconfigurar tras Outdated falló (Validation Error: no); recrear también "
        "falló (create_surface: tampoco) → DeviceLost"},
       true},
      {"outdated, refused, the new surface refuses its configuration",
       {SurfaceStatus::Outdated},
       {"no", "tampoco"},
       {},
       K::DeviceLost,
       {"vistral-hal: reconfigurar tras Outdated falló (Validation Error: no); recrear también "
        "falló (Validation Error: tampoco) → DeviceLost"},
       true},
      {"timeout", {SurfaceStatus::Timeout}, {}, {}, K::Timeout, {}},
      {"occluded", {SurfaceStatus::Occluded}, {}, {}, K::Occluded, {}},
      {"validation", {SurfaceStatus::Validation}, {}, {}, K::Other, {}},
      {"outdated, then a timeout",
       {SurfaceStatus::Outdated, SurfaceStatus::Timeout},
       {},
       {},
       K::Timeout,
       {}},
      {"suboptimal is a frame", {SurfaceStatus::Suboptimal}, {}, {}, std::nullopt, {}},
  };
  for (const FilaRecuperacion& f : filas) {
    Banco banco;
    auto [window, script] = banco.ventana({4, 3});
    const Hal hal = banco.hal(window);
    auto ws = WindowSurface::make(hal, window);
    ASSERT_TRUE(ws);
    // Queued after make, so the creation and configuration done there do not use up the row's
    // answers.
    script->acquire_outcomes = f.acquires;
    script->configure_outcomes = f.configures;
    script->creation_outcomes = f.creations;
    plat::sys::CapturedLines lines;
    const auto frame = ws->acquire();
    EXPECT_EQ(lines.texts(), f.lineas) << f.que;
    if (f.error) {
      ASSERT_FALSE(frame) << f.que;
      EXPECT_EQ(frame.error().kind, *f.error) << f.que;
    } else {
      // The text after << is evaluated only when the check fails, so error() is not read from a
      // frame that was obtained.
      EXPECT_TRUE(frame) << f.que << ": " << debug(frame.error());
    }
    EXPECT_EQ(ws->has_surface(), !f.sin_surface) << f.que;
    if (f.sin_surface) {
      // Waiting for a rebuild: a resize does nothing, an acquire says the device is lost.
      const auto textures = hal.device.counters().textures_created;
      // With a native surface this size would make two new intermediates; the unchanged counter
      // shows that the call returned early.
      ws->resize(9, 9);
      EXPECT_EQ(hal.device.counters().textures_created, textures);
      EXPECT_EQ(ws->acquire().error().kind, K::DeviceLost);
      // Still the single line from the failed recovery: neither the resize nor the second acquire
      // repeats it.
      EXPECT_EQ(lines.texts().size(), 1u);
    }
  }
}

// Only Other carries its detail into the text; the remaining kinds have fixed wording. The debug
// form prints the kind's name and adds the quoted detail for Other.
TEST(Recuperacion, ErrorTexts) {
  using K = SurfaceError::Kind;
  EXPECT_EQ(to_string({K::Occluded, {}}), "ventana tapada (no es falla: saltear el cuadro)");
  EXPECT_EQ(to_string({K::DeviceLost, {}}), "device lost (full GPU-stack rebuild required)");
  EXPECT_EQ(to_string({K::Other, "Validation"}), "surface error: Validation");
  EXPECT_EQ(to_string({K::OutOfMemory, {}}), "surface out of memory");
  EXPECT_EQ(debug({K::Other, "Validation"}), "Other(\"Validation\")");
  EXPECT_EQ(debug({K::Timeout, {}}), "Timeout");
}

// The count lives in the shared environment, so acquires on both surfaces advance it and every
// second check trips: a takes 1, b takes 2, a takes 3 and 4. A simulated loss does not mark the
// surface, which is why b can still deliver a frame afterwards.
TEST(SimulacionDePerdida, CountsAcrossSurfacesAndNotOnceASurfaceIsLost) {
  Banco banco(Vars{{"VISTRAL_SIMULATE_DEVICE_LOSS", "+2"}});
  auto [w1, s1] = banco.ventana({4, 3});
  auto [w2, s2] = banco.ventana({4, 3});
  const Hal hal = banco.hal(w1);
  auto a = WindowSurface::make(hal, w1);
  auto b = WindowSurface::make(hal, w2);
  ASSERT_TRUE(a && b);
  EXPECT_TRUE(a->acquire());
  EXPECT_EQ(b->acquire().error().kind, SurfaceError::Kind::DeviceLost);  // check 2
  EXPECT_TRUE(a->acquire());
  EXPECT_EQ(a->acquire().error().kind, SurfaceError::Kind::DeviceLost);  // check 4
  EXPECT_EQ(s2->acquires, 0u);  // tripped before touching the native surface
  // Checks 1 and 3 reached the native surface; check 4 tripped before it.
  EXPECT_EQ(s1->acquires, 2u);
  // A surface marked lost answers at once and leaves the count alone.
  hal.device.report_lost(gpu::DeviceLostReason::Unknown, "x");
  // This is check 5, so it passes, and acquire does not look at the device's flag. The present
  // that follows does, and marks b as lost.
  auto frame = b->acquire();
  ASSERT_TRUE(frame);
  b->present(std::move(*frame), hal);
  // Read after the present, so that only the acquire on the marked surface lies between the two
  // readings.
  const auto count = banco.environment->loss_simulation->count();
  EXPECT_EQ(b->acquire().error().kind, SurfaceError::Kind::DeviceLost);
  EXPECT_EQ(banco.environment->loss_simulation->count(), count);
}

}  // namespace
}  // namespace vistral_hal_test
