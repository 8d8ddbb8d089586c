// The runtime driven by hand for frame benchmarks: a hidden 1200 × 640 scripted window on a
// fake surface of the soft GPU, and a loop that only answers the runtime's calls. A message runs
// its update; `redraw` draws and presents one frame. `Pantalla` is the 2,000-node screen with one
// label that Abrir moves on (bench/ui_frame, bench/sidebar).
//
//   ui_bench::BancoDe<MyApp> b;
//   for (auto _ : st) { b.mensaje(Msg::Tick{}); b.redraw(); }
#pragma once

#include <memory>
#include <string>
#include <utility>

#include "compositor_screen.hpp"
#include "plat/gpu/instance.hpp"
#include "plat/gpu/surface.hpp"
#include "plat/sys/diag.hpp"
#include "plat/window/scripted.hpp"
#include "vistral_ui/runtime.hpp"

namespace ui_bench {

namespace pw = plat::window;
namespace lay = plat::layout;

// Abrir moves the label on by one; Cerrar leaves the state as it is.
struct Pantalla {
  using Msg = bench_screen::Msg;
  using V = bench_screen::V;
  using State = int;
  static std::string_view title() { return "bench"; }
  static State init(vistral_ui::Handle<Msg>&) { return 0; }
  static State update(State s, Msg m, vistral_ui::Handle<Msg>&) {
    return m == Msg::Abrir ? s + 1 : s;
  }
  static V view(const State& s) {
    return V()
        .size({lay::pct(100), lay::pct(100)})
        .children(bench_screen::views(bench_screen::screen().flex_grow(1),
                                      V().position(lay::Position::Absolute)
                                          .text("n " + std::to_string(s), 12, bench_screen::kInk)));
  }
  static std::optional<V> view_overlay(const State&) { return std::nullopt; }
  static std::optional<Msg> on_key(const State&, const vistral_ui::KeyEvent&) {
    return std::nullopt;
  }
  static std::optional<Msg> on_file_drop(const State&, std::filesystem::path) {
    return std::nullopt;
  }
  static std::optional<Msg> on_wheel(const State&, float, float, vistral_ui::Modifiers) {
    return std::nullopt;
  }
};


// Just enough of a loop for calling the runtime's handlers directly.
class LoopQuieto final : public pw::ActiveLoop {
 public:
  explicit LoopQuieto(std::shared_ptr<pw::ScriptedWindow> w) : window_(std::move(w)) {}
  std::expected<std::shared_ptr<pw::Window>, std::string> create_window(
      const pw::WindowAttributes&) override {
    return window_;
  }
  void request_redraw(pw::WindowId) override {}
  void pre_present_notify(pw::WindowId) override {}
  void hold_redraws_until(pw::WindowId, pw::Instant) override {}
  void set_cursor(pw::WindowId, pw::CursorIcon) override {}
  void set_visible(pw::WindowId, bool v) override { window_->set_hidden(!v); }
  void set_minimized(pw::WindowId, bool) override {}
  void set_fullscreen(pw::WindowId, bool) override {}
  void focus_window(pw::WindowId) override {}
  void set_clipboard_text(const std::string&) override {}
  void set_control_flow(pw::ControlFlow) override {}
  pw::ControlFlow control_flow() const override { return pw::Wait{}; }
  void exit() override {}
  bool exiting() const override { return false; }
  pw::Instant now() const override { return plat::sys::system_monotonic_clock().now(); }
  pw::LoopProxy proxy() const override { return {}; }

 private:
  std::shared_ptr<pw::ScriptedWindow> window_;
};

template <class App>
struct BancoDe {
  BancoDe() {
    window->set_hidden(true);
    auto fakes = std::make_shared<plat::gpu::FakeSurfaces>();
    auto script = std::make_shared<plat::gpu::FakeSurfaceScript>();
    fakes->add(window->id(), script);
    surface = script;
    auto e = std::make_shared<vistral_hal::Environment>();
    e->create_instance = [fakes](const plat::gpu::InstanceDescriptor& d) {
      auto con = d;
      con.fake_surfaces = fakes;
      return plat::gpu::Instance::create(con);
    };
    e->loss_simulation = std::make_shared<vistral_hal::DeviceLossSimulation>(e->env);
    runtime = std::make_unique<vistral_ui::Runtime>(vistral_ui::RuntimeOptions{
        .envolver =
            [](vistral_ui::HandleCore h) { return vistral_ui::envolver<App>(std::move(h)); },
        .entorno = e});
    plat::sys::CapturedLines quiet;
    runtime->resumed(loop);
    redraw();
  }
  void redraw() {
    runtime->window_event(loop, window->id(), pw::RedrawRequested{});
    surface->presented.clear();  // keep memory flat
  }
  void mensaje(typename App::Msg m) {
    runtime->user_event(
        loop,
        vistral_ui::UserEvent{vistral_ui::UserEvent::Msg{vistral_ui::MsgBox::of(std::move(m))}});
  }

  std::shared_ptr<pw::ScriptedWindow> window =
      std::make_shared<pw::ScriptedWindow>(pw::Size{1200, 640});
  std::shared_ptr<plat::gpu::FakeSurfaceScript> surface;
  LoopQuieto loop{window};
  std::unique_ptr<vistral_ui::Runtime> runtime;
};

using Banco = BancoDe<Pantalla>;

}  // namespace ui_bench
