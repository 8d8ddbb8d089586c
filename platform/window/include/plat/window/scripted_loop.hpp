// The scripted event loop: window events, user events, suspensions and resumptions at instants of
// a manual clock, which the loop itself advances. Waiting jumps to the deadline or to the next
// scripted step, whichever is first; nothing sleeps. What the handler asks of the loop (redraws,
// cursors, clipboard, window operations, and how each turn waited) is recorded.
//
//   plat::sys::ManualClock clock;
//   auto win = std::make_shared<plat::window::ScriptedWindow>(plat::window::Size{1200, 640});
//   const auto t0 = clock.now();
//   plat::window::Script script;
//   script.windows = {win};                                   // create_window hands these out
//   script.steps.push_back({t0 + 10ms, plat::window::ToWindow{win->id(),
//   plat::window::Focused{true}}}); auto loop =
//   plat::window::EventLoop::scripted(std::move(script), {.clock = clock}); loop->run(handler);
//   loop->records();                                          // what the handler asked for
#pragma once

#include <cstddef>
#include <memory>
#include <string>
#include <variant>
#include <vector>

#include "plat/sys/clock.hpp"
#include "plat/window/event_loop.hpp"
#include "plat/window/scripted.hpp"

namespace plat::window {

// ---- the script -------------------------------------------------------------------------------

struct ToWindow {
  WindowId window = 0;
  WindowEvent event;
};
// Posted through the loop's proxy at the step's instant, as another thread would.
struct PostUser {
  UserPayload event;
};
struct Suspend {};
struct Resume {};
// The system asks the program to end, as SDL reports SIGTERM.
struct Quit {};
using ScriptAction = std::variant<ToWindow, PostUser, Suspend, Resume, Quit>;

struct ScriptStep {
  Instant at;  // steps are taken in order of instant, and in list order at one instant
  ScriptAction action;
};

// What the loop does when it would wait with no step left and nothing queued.
enum class ScriptEnd : std::uint8_t {
  Exit,          // end normally (`exiting` is called)
  WaitForPosts,  // block until another thread posts a user event
};

struct Script {
  std::vector<ScriptStep> steps;
  // create_window hands these out in order (so a test knows their ids beforehand, e.g. to give
  // them fake surfaces); after them it makes new ones of the asked size × scale factor.
  std::vector<std::shared_ptr<ScriptedWindow>> windows;
  ScriptEnd at_end = ScriptEnd::Exit;
};

struct ScriptedLoopOptions {
  plat::sys::ManualClock clock;
  double scale_factor = 1;
  // A handler that polls forever would never let the script end: past this many turns `run`
  // fails with "scripted loop: more than N turns".
  std::size_t max_turns = 100000;
};

// ---- what was recorded ------------------------------------------------------------------------

struct WindowCreated {
  WindowAttributes attributes;
};
struct RedrawRequest {};
struct PrePresent {};
struct RedrawsHeld {
  Instant until;
};
struct CursorSet {
  CursorIcon icon{};
};
struct VisibleSet {
  bool visible = false;
};
struct MinimizedSet {
  bool minimized = false;
};
struct FullscreenSet {
  bool fullscreen = false;
};
struct FocusRequest {};
struct ClipboardSet {
  std::string text;
};
// How a turn ended: the control flow the loop then followed.
struct Waited {
  ControlFlow flow;
};
using RecordedAction =
    std::variant<WindowCreated, RedrawRequest, PrePresent, RedrawsHeld, CursorSet, VisibleSet,
                 MinimizedSet, FullscreenSet, FocusRequest, ClipboardSet, Waited>;

struct Record {
  Instant at;
  WindowId window = 0;  // 0 for what belongs to no window (clipboard, waits)
  RecordedAction what;
};

class ScriptedLoop : public EventLoop {
 public:
  // Everything recorded so far, in order.
  virtual const std::vector<Record>& records() const = 0;
  // The windows create_window has handed out, in order.
  virtual const std::vector<std::shared_ptr<ScriptedWindow>>& windows() const = 0;
};

}  // namespace plat::window
