// The event loop: one per program, on the thread that runs it. Each turn it delivers the window
// events and the user events that arrived, serves the coalesced redraw requests, calls the idle
// callback, then polls, waits until an instant or waits for the next event.
//
//   struct Runner : plat::window::ApplicationHandler { ... };
//   auto loop = plat::window::EventLoop::sdl({});           // or EventLoop::scripted(...)
//   if (!loop) return fail(loop.error());
//   auto proxy = (*loop)->proxy();                          // hand to other threads
//   Runner runner;
//   auto ended = (*loop)->run(runner);
//
// Another thread: `proxy.post(UserPayload::of(msg))` queues a value and wakes the loop; once the
// loop has ended the post fails and hands the value back.
#pragma once

#include <chrono>
#include <cstdint>
#include <expected>
#include <memory>
#include <string>
#include <typeinfo>
#include <utility>
#include <variant>

#include "plat/sys/clock.hpp"
#include "plat/sys/env.hpp"
#include "plat/window/events.hpp"
#include "plat/window/window.hpp"

namespace plat::window {

using Instant = plat::sys::MonotonicClock::time_point;

// ---- how the loop waits after its idle callback -----------------------------------------------

struct Poll {  // run the next turn at once
  bool operator==(const Poll&) const = default;
};
struct WaitUntil {  // sleep until this instant (SDL: rounded up to whole milliseconds) or an event
  Instant deadline;
  bool operator==(const WaitUntil&) const = default;
};
struct Wait {  // sleep until the next event
  bool operator==(const Wait&) const = default;
};
using ControlFlow = std::variant<Poll, WaitUntil, Wait>;

// ---- user events ------------------------------------------------------------------------------

// Any movable value another thread sends to the loop's handler, boxed on the way.
class UserPayload {
 public:
  UserPayload() = default;
  template <class T>
  static UserPayload of(T value) {
    UserPayload p;
    p.box_ = std::make_unique<Holder<T>>(std::move(value));
    return p;
  }
  bool empty() const { return box_ == nullptr; }
  // The value when it is a T; null otherwise.
  template <class T>
  T* get() {
    auto* h = dynamic_cast<Holder<T>*>(box_.get());
    return h ? &h->value : nullptr;
  }

 private:
  struct Base {
    virtual ~Base() = default;
  };
  template <class T>
  struct Holder final : Base {
    explicit Holder(T v) : value(std::move(v)) {}
    T value;
  };
  std::unique_ptr<Base> box_;
};

struct ProxyShared;

// The loop's sending end: copyable, safe from any thread, never blocks for long. A proxy does not
// keep the loop alive.
class LoopProxy {
 public:
  LoopProxy() = default;  // bound to no loop: every post fails
  explicit LoopProxy(std::shared_ptr<ProxyShared> shared) : shared_(std::move(shared)) {}

  // Queues the event and wakes the loop. When the loop has ended (or never existed) the event
  // comes back untouched. Events from one thread arrive in the order they were posted.
  std::expected<void, UserPayload> post(UserPayload event) const;
  // True once the loop has ended.
  bool closed() const;

 private:
  std::shared_ptr<ProxyShared> shared_;
};

// ---- what callbacks may do --------------------------------------------------------------------

struct WindowAttributes {
  std::string title;
  Size logical_size{800, 600};  // inner size in logical pixels
  bool visible = true;          // false: created hidden, shown later with set_visible
};

// The loop as its callbacks see it. The reference stays valid for the whole run, so a handler
// may keep it. Operations on an id the loop does not know (a closed window) do nothing.
class ActiveLoop {
 public:
  virtual ~ActiveLoop() = default;

  // A new window; it closes when the last shared_ptr to it goes.
  virtual std::expected<std::shared_ptr<Window>, std::string> create_window(
      const WindowAttributes& attributes) = 0;

  // Asks for one RedrawRequested; requests made before it is served are served by that one.
  // A pending request keeps the loop from waiting.
  virtual void request_redraw(WindowId window) = 0;
  // Tells the loop a frame is about to be presented to the window.
  virtual void pre_present_notify(WindowId window) = 0;
  // Frame pacing: the window's redraws wait until `instant` (requests made meanwhile are served
  // then, as one), while every other event is still delivered and the loop sleeps no longer
  // than its control flow says. A later call replaces the instant.
  virtual void hold_redraws_until(WindowId window, Instant instant) = 0;
  virtual void set_cursor(WindowId window, CursorIcon icon) = 0;
  virtual void set_visible(WindowId window, bool visible) = 0;
  virtual void set_minimized(WindowId window, bool minimized) = 0;
  // Borderless fullscreen on the window's display (true) or windowed (false).
  virtual void set_fullscreen(WindowId window, bool fullscreen) = 0;
  // Brings the window to the front, only when it is visible, not minimised and not in front.
  virtual void focus_window(WindowId window) = 0;
  // Puts text on the system clipboard; failures are ignored.
  virtual void set_clipboard_text(const std::string& text) = 0;

  virtual void set_control_flow(ControlFlow flow) = 0;
  virtual ControlFlow control_flow() const = 0;
  // Ends the loop after the current callback; `exiting` follows.
  virtual void exit() = 0;
  virtual bool exiting() const = 0;

  // The loop's clock: the monotonic clock, or the scripted loop's manual one.
  virtual Instant now() const = 0;
  virtual LoopProxy proxy() const = 0;
};

// What the loop calls, all on the loop's thread, one call at a time.
class ApplicationHandler {
 public:
  virtual ~ApplicationHandler() = default;
  // Windows may be created: once at the start, and after each suspension.
  virtual void resumed(ActiveLoop& loop) = 0;
  // Windows should be dropped until the next `resumed` (scripted back end only).
  virtual void suspended(ActiveLoop& /*loop*/) {}
  virtual void window_event(ActiveLoop& loop, WindowId window, WindowEvent event) = 0;
  virtual void user_event(ActiveLoop& /*loop*/, UserPayload /*event*/) {}
  // Every pending event has been delivered; the loop is about to wait as its control flow says.
  virtual void about_to_wait(ActiveLoop& /*loop*/) {}
  // The system asks the program to end (SIGTERM, SIGINT, the session closing). Default: end the
  // loop.
  virtual void quit_requested(ActiveLoop& loop) { loop.exit(); }
  // The loop is ending normally; nothing is delivered after this.
  virtual void exiting(ActiveLoop& /*loop*/) {}
};

// ---- the loop ---------------------------------------------------------------------------------

struct SdlLoopOptions {
  // Read for SDL_VIDEODRIVER: unset, SDL's fallback to its offscreen driver is refused.
  plat::sys::Env env = plat::sys::Env::process();
  plat::sys::MonotonicClock clock = plat::sys::system_monotonic_clock();
  // SDL allows one loop per process: a second creation fails. Tests that make many turn it off.
  bool one_per_process = true;
};

struct Script;
class ScriptedLoop;
struct ScriptedLoopOptions;

class EventLoop {
 public:
  virtual ~EventLoop() = default;

  // Opens SDL's video subsystem and registers the wake event. Fails with a clear text when no
  // video driver starts, when SDL could only fall back to its offscreen driver, or when a loop
  // was already created in this process.
  static std::expected<std::unique_ptr<EventLoop>, std::string> sdl(SdlLoopOptions options);
  // A loop that plays a script on a manual clock (see scripted_loop.hpp).
  static std::unique_ptr<ScriptedLoop> scripted(Script script, ScriptedLoopOptions options);

  // The sending end for other threads; valid before `run`.
  virtual LoopProxy proxy() const = 0;
  // Runs until `ActiveLoop::exit` (or, scripted, the script's end). Starts with Wait. Runs once;
  // when it returns, every proxy is closed.
  virtual std::expected<void, std::string> run(ApplicationHandler& handler) = 0;
};

}  // namespace plat::window
