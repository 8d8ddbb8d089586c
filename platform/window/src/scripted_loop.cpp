/*
 * Runs an ApplicationHandler against a prepared script and keeps a record of what the handler asks
 * for. Each turn delivers the script steps that are due, then posted user events, then due
 * redraws, calls about_to_wait, and finally moves the clock straight to the next instant that
 * matters. The handler calls back into the same object through ActiveLoop; redraws it requests
 * wait in redraws_ until a later pass picks them up. A loop runs once, and its proxies find it
 * closed after the run or its destruction.
 */
#include "plat/window/scripted_loop.hpp"

#include <fmt/format.h>

#include <algorithm>
#include <cmath>
#include <map>

#include "proxy_shared.hpp"

namespace plat::window {

namespace {

// Clamps before the cast, because converting an out-of-range double to an integer is undefined.
// For example, 101 at scale 1.5 is 151.5 and becomes 152.
std::uint32_t scaled(std::uint32_t logical, double scale) {
  const double px = std::round(static_cast<double>(logical) * scale);
  return px <= 0 ? 0u : px >= 4294967295.0 ? 4294967295u : static_cast<std::uint32_t>(px);
}

class ScriptedEventLoop final : public ScriptedLoop, private ActiveLoop {
 public:
  ScriptedEventLoop(Script script, ScriptedLoopOptions options)
      : script_(std::move(script)),
        options_(std::move(options)),
        shared_(std::make_shared<ProxyShared>()) {
    // take_due_steps() only looks at the front of the remaining steps, so they must be in time
    // order. The sort is stable so that steps sharing an instant keep the script's order.
    std::stable_sort(script_.steps.begin(), script_.steps.end(),
                     [](const ScriptStep& a, const ScriptStep& b) { return a.at < b.at; });
  }
  ~ScriptedEventLoop() override { shared_->close(); }

  const std::vector<Record>& records() const override { return records_; }
  const std::vector<std::shared_ptr<ScriptedWindow>>& windows() const override {
    return handed_out_;
  }
  LoopProxy proxy() const override { return LoopProxy(shared_); }

  std::expected<void, std::string> run(ApplicationHandler& handler) override {
    if (ran_) return std::unexpected("the event loop has already run");
    ran_ = true;
    auto result = turns(handler);
    // Closing here covers both outcomes of turns(), so posts fail even after the turn limit was
    // hit.
    shared_->close();
    return result;
  }

 private:
  std::expected<void, std::string> turns(ApplicationHandler& handler) {
    handler.resumed(*this);
    for (std::size_t turn = 1; !exit_; ++turn) {
      // Turns count from 1: with max_turns at 3, three turns run and the fourth fails before it
      // delivers anything. This path returns without calling exiting().
      if (turn > options_.max_turns)
        return std::unexpected(
            fmt::format("scripted loop: more than {} turns", options_.max_turns));
      take_due_steps(handler);
      // Taken after the script steps, so a PostUser step that is due arrives in this same turn.
      // The batch is fixed here: what a handler posts from user_event waits for the next turn.
      for (auto& event : shared_->take_all()) {
        if (exit_) break;
        handler.user_event(*this, std::move(event));
      }
      // The loop walks a separate vector, so a handler may request the next redraw while it draws;
      // that request goes to redraws_ and is seen next turn.
      for (const Pending p : due_redraws()) {
        if (exit_) break;
        handler.window_event(*this, p.window, RedrawRequested{.exposed = p.exposed});
      }
      if (exit_) break;
      handler.about_to_wait(*this);
      if (exit_) break;
      if (!wait()) break;
    }
    handler.exiting(*this);
    return {};
  }

  void take_due_steps(ApplicationHandler& handler) {
    const Instant now = options_.clock.now();
    while (next_step_ < script_.steps.size() && script_.steps[next_step_].at <= now && !exit_) {
      // The index moves on before the handler runs, and the payload is moved out below, so a step
      // is delivered at most once.
      ScriptAction& action = script_.steps[next_step_++].action;
      if (auto* w = std::get_if<ToWindow>(&action)) {
        handler.window_event(*this, w->window, std::move(w->event));
      } else if (auto* p = std::get_if<PostUser>(&action)) {
        (void)LoopProxy(shared_).post(std::move(p->event));
      } else if (std::holds_alternative<Quit>(action)) {
        handler.quit_requested(*this);
      } else if (std::holds_alternative<Suspend>(action)) {
        // A second suspend in a row is ignored, as is a resume without a suspend, so the handler
        // sees the two calls alternate.
        if (!suspended_) {
          suspended_ = true;
          handler.suspended(*this);
        }
      } else if (suspended_) {
        suspended_ = false;
        handler.resumed(*this);
      }
    }
  }

  struct Pending {
    WindowId window = 0;
    bool exposed = false;
  };

  // Takes the requests whose windows are not held past now.
  std::vector<Pending> due_redraws() {
    std::vector<Pending> due;
    std::erase_if(redraws_, [&](const Pending& p) {
      // A held request stays in redraws_, where next_held() finds it and turns its instant into a
      // wake-up time.
      if (held_until(p.window) > options_.clock.now()) return false;
      due.push_back(p);
      return true;
    });
    return due;
  }
  Instant held_until(WindowId window) const {
    const auto it = held_.find(window);
    // A window without a hold gets the default Instant, so its requests count as due once the
    // clock has reached that value.
    return it == held_.end() ? Instant{} : it->second;
  }
  // The earliest instant a held request becomes due; none when nothing waits.
  std::optional<Instant> next_held() const {
    std::optional<Instant> first;
    for (const Pending& p : redraws_)
      if (!first || held_until(p.window) < *first) first = held_until(p.window);
    return first;
  }

  // Moves the clock as the control flow says; false when the script has ended the loop.
  bool wait() {
    const Instant now = options_.clock.now();
    const std::optional<Instant> redraw_at = next_held();
    // Work that is ready now turns the wait into a poll: the next turn handles it at the same
    // clock time, whatever flow_ says.
    const bool busy = (redraw_at && *redraw_at <= now) || queued();
    ControlFlow flow = busy ? ControlFlow{Poll{}} : flow_;
    // A held redraw wakes the loop at its instant, however the control flow would sleep.
    if (!busy && redraw_at) {
      if (const auto* until = std::get_if<WaitUntil>(&flow))
        flow = WaitUntil{std::min(until->deadline, *redraw_at)};
      else
        flow = WaitUntil{*redraw_at};
    }
    // Logged before the clock moves, so the record carries the instant the sleep began and the
    // flow actually used, not the one the handler set.
    records_.push_back({now, 0, Waited{flow}});
    std::optional<Instant> next_step;
    if (next_step_ < script_.steps.size()) next_step = script_.steps[next_step_].at;
    if (std::holds_alternative<Poll>(flow)) return true;
    if (const auto* until = std::get_if<WaitUntil>(&flow)) {
      // A script step may cut the sleep short. At time 10 with a deadline of 50 and a step at 30,
      // the clock advances by 20 and the next turn delivers the step.
      const Instant target = next_step ? std::min(until->deadline, *next_step) : until->deadline;
      options_.clock.advance(target - now);
      return true;
    }
    // Plain Wait has no deadline of its own, so the next step alone decides how far the clock
    // jumps.
    if (next_step) {
      options_.clock.advance(*next_step - now);
      return true;
    }
    if (script_.at_end == ScriptEnd::Exit) return false;
    std::unique_lock lock(shared_->mutex);
    // The script is used up and nothing is timed, so the thread really blocks until a proxy posts.
    // post() pushes under this mutex, so no event can slip in between the check and the sleep.
    shared_->posted.wait(lock, [&] { return !shared_->queue.empty(); });
    return true;
  }

  bool queued() const {
    std::lock_guard lock(shared_->mutex);
    return !shared_->queue.empty();
  }

  ScriptedWindow* find(WindowId id) const {
    for (const auto& w : handed_out_)
      if (w->id() == id) return w.get();
    return nullptr;
  }

  void record(WindowId window, RecordedAction what) {
    records_.push_back({options_.clock.now(), window, std::move(what)});
  }

  // ---- ActiveLoop ----

  std::expected<std::shared_ptr<Window>, std::string> create_window(
      const WindowAttributes& attributes) override {
    std::shared_ptr<ScriptedWindow> w;
    // Windows supplied by the script are handed out first, in order, and keep their own pixel
    // size; the scale factor only applies to windows made here.
    if (next_supplied_ < script_.windows.size()) {
      w = script_.windows[next_supplied_++];
    } else {
      w = std::make_shared<ScriptedWindow>(
          Size{scaled(attributes.logical_size.width, options_.scale_factor),
               scaled(attributes.logical_size.height, options_.scale_factor)});
    }
    w->set_hidden(!attributes.visible);
    handed_out_.push_back(w);
    record(w->id(), WindowCreated{attributes});
    return w;
  }

  void request_redraw(WindowId window) override { request(window, false); }
  void request(WindowId window, bool exposed) {
    // Recorded before the lookup, so a request for an unknown window still shows in the records
    // though it never leads to a redraw.
    record(window, RedrawRequest{});
    if (!find(window)) return;
    // A window has at most one pending request. Repeats merge into it, and once one of them was
    // exposed the merged request stays exposed.
    const auto it = std::find_if(redraws_.begin(), redraws_.end(),
                                 [&](const Pending& p) { return p.window == window; });
    if (it == redraws_.end())
      redraws_.push_back({window, exposed});
    else
      it->exposed |= exposed;
  }
  void pre_present_notify(WindowId window) override { record(window, PrePresent{}); }
  void hold_redraws_until(WindowId window, Instant instant) override {
    record(window, RedrawsHeld{instant});
    held_[window] = instant;
  }
  void set_cursor(WindowId window, CursorIcon icon) override { record(window, CursorSet{icon}); }
  void set_visible(WindowId window, bool visible) override {
    record(window, VisibleSet{visible});
    if (ScriptedWindow* w = find(window)) {
      // Read before set_hidden() overwrites the old state: only the change from hidden to visible
      // asks for a redraw, not showing a window that is already visible.
      const bool shown = w->hidden() && visible;
      w->set_hidden(!visible);
      // As on a desktop, a window that appears asks to be drawn.
      if (shown) request(window, true);
    }
  }
  void set_minimized(WindowId window, bool minimized) override {
    record(window, MinimizedSet{minimized});
    if (ScriptedWindow* w = find(window)) {
      // As in set_visible(), the old state is read first, so only a real restore requests a
      // redraw.
      const bool restored = w->minimized() && !minimized;
      w->set_minimized(minimized);
      if (restored) request(window, true);
    }
  }
  void set_fullscreen(WindowId window, bool fullscreen) override {
    record(window, FullscreenSet{fullscreen});
  }
  void focus_window(WindowId window) override { record(window, FocusRequest{}); }
  // The clipboard belongs to no window, so it is filed under 0, which Waited records use too;
  // scripted ids start at 1.
  void set_clipboard_text(const std::string& text) override { record(0, ClipboardSet{text}); }

  void set_control_flow(ControlFlow flow) override { flow_ = flow; }
  ControlFlow control_flow() const override { return flow_; }
  void exit() override { exit_ = true; }
  bool exiting() const override { return exit_; }
  Instant now() const override { return options_.clock.now(); }

  Script script_;
  ScriptedLoopOptions options_;
  std::shared_ptr<ProxyShared> shared_;
  std::size_t next_step_ = 0;
  std::size_t next_supplied_ = 0;
  std::vector<std::shared_ptr<ScriptedWindow>> handed_out_;
  std::vector<Record> records_;
  std::vector<Pending> redraws_;
  // Entries are replaced but not erased: a hold whose instant has passed simply no longer delays
  // anything.
  std::map<WindowId, Instant> held_;
  ControlFlow flow_ = Wait{};
  bool ran_ = false;
  bool exit_ = false;
  bool suspended_ = false;
};

}  // namespace

std::unique_ptr<ScriptedLoop> EventLoop::scripted(Script script, ScriptedLoopOptions options) {
  return std::make_unique<ScriptedEventLoop>(std::move(script), std::move(options));
}

}  // namespace plat::window
