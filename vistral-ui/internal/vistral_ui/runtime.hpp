// The runtime of the primary window: the event loop's handler. It opens the window and its GPU
// stack when the loop resumes, draws a frame on each redraw request, and applies every message
// (from input or from other threads) to the application's state, one at a time, on the UI
// thread.
//
// It is built once for every application: the application reaches it only through the
// operations `envolver` wrapped.
//
//   auto loop = plat::window::EventLoop::scripted(script, {.clock = clock});
//   Runtime rt({.proxy = loop->proxy(), .envolver = envolver_de<Demo>, .clock = clock});
//   loop->run(rt);
#pragma once

#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <source_location>
#include <vector>

#include "plat/sys/clock.hpp"
#include "plat/window/event_loop.hpp"
#include "vistral_hal/entorno.hpp"
#include "vistral_ui/a11y.hpp"
#include "vistral_ui/envolver.hpp"
#include "vistral_ui/handle.hpp"
#include "vistral_ui/runtime_state.hpp"
#include "vistral_ui/user_event.hpp"

namespace vistral_ui {

// Hands user events to the loop's proxy; fails once the loop has ended.
class LoopMailbox final : public Mailbox {
 public:
  explicit LoopMailbox(plat::window::LoopProxy proxy) : proxy_(std::move(proxy)) {}
  bool post(UserEvent evento) override;

 private:
  plat::window::LoopProxy proxy_;
};

struct RuntimeOptions {
  plat::window::LoopProxy proxy;
  AppWrapper envolver;
  // The loop's: the runtime's only time source.
  plat::sys::MonotonicClock clock = plat::sys::system_monotonic_clock();
  plat::sys::WallClock wall = plat::sys::system_wall_clock();
  std::shared_ptr<const vistral_hal::Environment> entorno = vistral_hal::process_environment();
  a11y::CrearAdaptador crear_adaptador = a11y::crear_adaptador_nulo;
};

class Runtime final : public plat::window::ApplicationHandler {
 public:
  explicit Runtime(RuntimeOptions options);
  Runtime(plat::window::LoopProxy proxy, const AppWrapper& envolver,
          plat::sys::MonotonicClock clock);

  // Builds the window and its state unless one exists; the window is shown at the end.
  void resumed(plat::window::ActiveLoop& loop) override;
  // Drops the window and its GPU stack, keeping the application's state for the next resume.
  void suspended(plat::window::ActiveLoop& loop) override;
  void window_event(plat::window::ActiveLoop& loop, plat::window::WindowId window,
                    plat::window::WindowEvent event) override;
  void user_event(plat::window::ActiveLoop& loop, plat::window::UserPayload event) override;
  void exiting(plat::window::ActiveLoop& loop) override;
  // SIGTERM, SIGINT, the session ending: the main window's close request, as its close button.
  void quit_requested(plat::window::ActiveLoop& loop) override;

  void user_event(plat::window::ActiveLoop& loop, UserEvent event);
  // The one way a message changes the state: one update through the watchdog, then a redraw.
  // Dropped without a window state.
  void dispatch_model(plat::window::ActiveLoop& loop, MsgBox mensaje,
                      std::source_location donde = std::source_location::current());
  // A dropped file becomes the application's message, if it gives one.
  void aplicar_file_drop(plat::window::ActiveLoop& loop, std::filesystem::path path);

  // ---- Input of the main window: routing, pointer motion, touch, gestures, wheel ----------
  void handle_primary_window_event(plat::window::ActiveLoop& loop, plat::window::WindowEvent event);
  // One wheel movement in steps, with a hit-test cache present.
  // The main window asked to close: the application's hook message, else the loop ends.
  void close_requested(plat::window::ActiveLoop& loop);
  void process_wheel(plat::window::ActiveLoop& loop, float dx, float dy);

  // ---- Keyboard and idle deadlines --------------------------------------------------------
  void handle_keyboard_input(plat::window::ActiveLoop& loop, const plat::window::KeyInput& key);
  void about_to_wait(plat::window::ActiveLoop& loop) override;

  // ---- Presses, gestures, drags, selection ------------------------------------------------
  void handle_left_press(plat::window::ActiveLoop& loop);
  void handle_left_release(plat::window::ActiveLoop& loop);
  void handle_right_press(plat::window::ActiveLoop& loop);
  void handle_right_release(plat::window::ActiveLoop& loop);
  void handle_middle_press(plat::window::ActiveLoop& loop);
  // The drag step of one pointer move, after the new position is stored.
  void drag_step(plat::window::ActiveLoop& loop, double prev_x, double prev_y);
  // Extends a selection being dragged to the pointer and publishes its text.
  void selection_drag_step(plat::window::ActiveLoop& loop);
  // The window lost focus: an active drag ends without a drop.
  void cancel_drag(plat::window::ActiveLoop& loop);
  // A left press starts a drag at the stored pointer position, replacing any drag in progress.
  void start_drag(plat::window::ActiveLoop& loop, DragHandlerKind handler,
                  std::optional<std::uint64_t> payload,
                  std::shared_ptr<const vistral_compositor::CargaArrastre> load);
  // The start of a left release, before its click and selection: the cursor a drag set goes
  // back to the one of the node under the pointer, and the hand-off flag is cleared.
  void release_drag_cursor(plat::window::ActiveLoop& loop);
  // The end of a left release: the payload drops onto the target under the pointer, then the
  // handler gets its end call.
  void end_drag(plat::window::ActiveLoop& loop);
  // A left press on selectable text starts a selection there; a press elsewhere, or with the
  // hit-test cache stale, removes the selection. Either change leaves the cache stale.
  void press_selection(plat::window::ActiveLoop& loop);
  // A left release: the selection stops following the pointer and its text is published.
  void end_selection(plat::window::ActiveLoop& loop);
  // Fires the long press and the released deferred click that are due at `now`; the earliest
  // instant still pending, if any.
  std::optional<plat::window::Instant> fire_due_gestures(plat::window::ActiveLoop& loop,
                                                         plat::window::Instant now);

  // ---- Secondary windows and device-loss recovery -----------------------------------------
  std::optional<std::size_t> secondary_index(plat::window::WindowId window) const;
  void handle_secondary_event(plat::window::ActiveLoop& loop, std::size_t index,
                              plat::window::WindowEvent event);
  void open_window(plat::window::ActiveLoop& loop, UserEvent::OpenWindow request);
  void close_window(plat::window::ActiveLoop& loop, std::uint64_t id);
  void rebuild_gpu_after_device_loss(plat::window::ActiveLoop& loop);
  // A retried rebuild that falls due at `now` requests its redraw; the next attempt's instant.
  std::optional<plat::window::Instant> rebuild_deadline(plat::window::ActiveLoop& loop,
                                                        plat::window::Instant now);
  // Paints and presents one secondary window with the primary window's GPU stack.
  void render_secondary(plat::window::ActiveLoop& loop, std::size_t index);
  // Applies the message, then repaints the window if it is still open.
  void dispatch_and_render_secondary(plat::window::ActiveLoop& loop, std::size_t index,
                                     MsgBox message);
  // Open secondary windows, in the order they were opened.
  std::vector<SecondaryState>& secondaries() { return secondaries_; }

  // ---- Accessibility ----------------------------------------------------------------------
  // After a full frame that stored a fresh hit-test cache, and on an initial-tree request.
  void push_a11y_tree(plat::window::ActiveLoop& loop);
  void handle_accessibility(plat::window::ActiveLoop& loop, AccessibilityEvent evento);

  // The handle every handle the application sees is a clone of.
  const HandleCore& handle() const { return handle_; }
  // The window state; none before the first resume and while suspended.
  std::optional<RuntimeState>& state() { return state_; }
  const std::optional<Estado>& saved_model() const { return saved_model_; }

 private:
  // Steps 2 to 6 of applying a message; the state exists.
  void aplicar(plat::window::ActiveLoop& loop, MsgBox mensaje, std::source_location donde);
  // A secondary window's pointer move, left press and left release.
  void secondary_pointer_moved(plat::window::ActiveLoop& loop, std::size_t index, double x, double y);
  void secondary_left_pressed(plat::window::ActiveLoop& loop, std::size_t index);
  void secondary_left_released(plat::window::ActiveLoop& loop, std::size_t index);

  RuntimeOptions o_;
  std::shared_ptr<Mailbox> mailbox_;
  HandleCore handle_;
  AppOps app_;
  std::optional<RuntimeState> state_;
  std::optional<Estado> saved_model_;
  // The finger that acts as the left button of the main window.
  std::optional<std::uint64_t> active_touch_;
  std::vector<SecondaryState> secondaries_;
};

}  // namespace vistral_ui
