// Device loss end to end: the flag, the frame that is copied but not shown, the rebuild, and a
// diagnostic stream that went away.
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <csignal>
#include <cstdio>
#include <thread>

#include "banco.hpp"
#include "vistral_hal/aviso.hpp"

namespace vistral_hal_test {
namespace {

TEST(Perdida, MarkedFromAnotherThreadEvenWhenItsLineCannotBeWrittenThenRebuilt) {
  Banco banco;
  auto [window, script] = banco.ventana({4, 3});
  const Hal hal = banco.hal(window);
  auto ws = WindowSurface::make(hal, window);
  ASSERT_TRUE(ws);

  {
    auto failing = plat::sys::set_line_sink(
        [](plat::sys::Stream, std::string_view) { return plat::sys::WriteStatus::Failed; });
    std::thread([&] {
      hal.device.report_lost(gpu::DeviceLostReason::Unknown, "driver reset");
    }).join();
    plat::sys::set_line_sink(std::move(failing));
  }
  EXPECT_TRUE(hal.device_lost->load());

  plat::sys::CapturedLines lines;
  auto frame = ws->acquire();  // nothing has looked at the flag yet
  ASSERT_TRUE(frame);
  pintar(hal, *frame, {10, 20, 30, 255});
  const gpu::Texture image = frame->surface_texture.texture;
  ws->present(std::move(*frame), hal);
  EXPECT_TRUE(script->presented.empty());
  EXPECT_EQ(gpu::read_back(image).at(0, 0), (gpu::Rgba{10 / 255.f, 20 / 255.f, 30 / 255.f, 1.f}))
      << "the copy still ran";
  EXPECT_EQ(lines.texts(), std::vector<std::string>{
                               "vistral-hal: device perdido — no presento este frame; DeviceLost "
                               "en el próximo acquire"});
  EXPECT_EQ(ws->acquire().error().kind, SurfaceError::Kind::DeviceLost);

  // The runtime's rebuild: release the native surface, then a whole new stack for the window.
  ws->soltar_vk_surface();
  auto rebuilt = Hal::recreate_for_window(window, banco.environment);
  ASSERT_TRUE(rebuilt) << debug(rebuilt.error());
  auto& [hal2, ws2] = *rebuilt;
  EXPECT_NE(hal2.device, hal.device);
  auto again = ws2.acquire();
  ASSERT_TRUE(again);
  ws2.present(std::move(*again), hal2);
  EXPECT_EQ(script->presented.size(), 1u);
}

TEST(Perdida, ALateReportFromAReplacedDeviceLeavesTheNewStackAlone) {
  Banco banco;
  auto [window, script] = banco.ventana({4, 3});
  const Hal old = banco.hal(window);
  auto old_surface = WindowSurface::make(old, window);
  ASSERT_TRUE(old_surface);
  old_surface->soltar_vk_surface();
  auto rebuilt = Hal::recreate_for_window(window, banco.environment);
  ASSERT_TRUE(rebuilt);
  auto& [hal, ws] = *rebuilt;

  plat::sys::CapturedLines lines;
  old.device.report_lost(gpu::DeviceLostReason::Destroyed, "tarde");
  auto frame = ws.acquire();
  ASSERT_TRUE(frame);
  ws.present(std::move(*frame), hal);
  EXPECT_EQ(script->presented.size(), 1u);
  EXPECT_TRUE(ws.acquire());
  EXPECT_EQ(lines.texts(),
            std::vector<std::string>{"vistral-hal: DEVICE PERDIDO (Destroyed): tarde"});
}

TEST(Perdida, TheRebuildReportsWhatFailed) {
  Banco banco(Vars{{"VISTRAL_GPU_BACKEND", "vulkan"}});
  auto [window, script] = banco.ventana({4, 3});
  EXPECT_EQ(Hal::recreate_for_window(window, banco.environment).error(), HalError::no_adapter());

  Banco refusing;
  auto [w2, s2] = refusing.ventana({4, 3});
  s2->creation_outcomes = {"sin ventana"};
  EXPECT_EQ(Hal::recreate_for_window(w2, refusing.environment).error(),
            HalError::create_surface("sin ventana"));
  // Nothing requested: the primary set has no adapter, so a second instance and surface are made.
  s2->creation_outcomes = {std::nullopt, "tampoco la segunda"};
  EXPECT_EQ(Hal::recreate_for_window(w2, refusing.environment).error(),
            HalError::create_surface("tampoco la segunda"));
  EXPECT_TRUE(Hal::recreate_for_window(w2, refusing.environment));
  EXPECT_EQ(refusing.instancias.back().backends(), gpu::Backends::All);
}

// In a child whose standard error is a pipe nobody reads (SIGPIPE ignored): the writer goes
// quiet, the program goes on, and a loss reported meanwhile still marks the device.
int hijo_con_stderr_cerrado() {
  int fds[2];
  if (::pipe(fds) != 0) return 10;
  ::close(fds[0]);
  if (::dup2(fds[1], 2) < 0) return 11;
  std::signal(SIGPIPE, SIG_IGN);
  if (aviso::enmudecido()) return 12;
  aviso::escribir("vistral-hal: nadie lee esto");
  if (!aviso::enmudecido()) return 13;
  Banco banco;
  auto [window, script] = banco.ventana({2, 2});
  auto hal = Hal::new_con_display(window, nullptr, banco.environment);
  if (!hal) return 14;
  std::thread([&] { hal->device.report_lost(gpu::DeviceLostReason::Unknown, "x"); }).join();
  if (!hal->device_lost->load()) return 15;
  aviso::escribir("vistral-hal: ni esto");
  return 0;
}

TEST(Aviso, AClosedStandardErrorSilencesTheWriterAndNothingStops) {
  std::fflush(nullptr);
  const pid_t pid = ::fork();
  ASSERT_GE(pid, 0);
  if (pid == 0) std::_Exit(hijo_con_stderr_cerrado());
  int status = 0;
  ASSERT_EQ(::waitpid(pid, &status, 0), pid);
  ASSERT_TRUE(WIFEXITED(status)) << "the child was killed";
  EXPECT_EQ(WEXITSTATUS(status), 0);
}

}  // namespace
}  // namespace vistral_hal_test
