/*
 * Drives an ApplicationHandler from SDL's event queue. A turn of run() drains the queue,
 * translates the events, delivers posted user events and due redraws, calls about_to_wait and then
 * sleeps. Window-bound events end in send(), which drops those whose window is gone. Other threads
 * reach the loop through ProxyShared, whose wake callback pushes an SDL event to end the sleep.
 * Handler calls through ActiveLoop go to SDL at once, except redraw requests, which are merged in
 * redraws_. EventLoop::sdl checks for a display and starts video before it builds the loop.
 */
#include <SDL.h>
#include <fmt/format.h>

#include <algorithm>
#include <array>
#include <atomic>
#include <map>
#include <vector>

#include "plat/window/cursor.hpp"
#include "plat/window/event_loop.hpp"
#include "plat/window/sdl.hpp"
#include "proxy_shared.hpp"
#include "sdl_input.hpp"

namespace plat::window {

namespace {

// Set only after a loop was fully set up, so a failed attempt does not use up the process's one
// loop.
std::atomic<bool> sdl_loop_created{false};

constexpr std::string_view kNoDisplay =
    "no display reachable (SDL could only start its offscreen driver)";

// The SDL cursor closest to each icon, for when the theme has none.
constexpr std::array<SDL_SystemCursor, kCursorIconCount> kSystemCursors = {
    SDL_SYSTEM_CURSOR_ARROW,     SDL_SYSTEM_CURSOR_HAND,    SDL_SYSTEM_CURSOR_IBEAM,
    SDL_SYSTEM_CURSOR_CROSSHAIR, SDL_SYSTEM_CURSOR_SIZEALL, SDL_SYSTEM_CURSOR_HAND,
    SDL_SYSTEM_CURSOR_SIZEALL,   SDL_SYSTEM_CURSOR_NO,      SDL_SYSTEM_CURSOR_ARROW,
    SDL_SYSTEM_CURSOR_NO,        SDL_SYSTEM_CURSOR_WAIT,    SDL_SYSTEM_CURSOR_WAITARROW,
    SDL_SYSTEM_CURSOR_ARROW,     SDL_SYSTEM_CURSOR_SIZEWE,  SDL_SYSTEM_CURSOR_SIZENS,
    SDL_SYSTEM_CURSOR_SIZEWE,    SDL_SYSTEM_CURSOR_SIZENS,  SDL_SYSTEM_CURSOR_SIZENESW,
    SDL_SYSTEM_CURSOR_SIZENWSE,  SDL_SYSTEM_CURSOR_ARROW,   SDL_SYSTEM_CURSOR_ARROW,
};

// Physical pixels per logical unit of a window, per axis.
struct Scale {
  double x = 1;
  double y = 1;
};

Scale scale_of(SDL_Window* w) {
  int lw = 0, lh = 0, pw = 0, ph = 0;
  SDL_GetWindowSize(w, &lw, &lh);
  SDL_GetWindowSizeInPixels(w, &pw, &ph);
  // An axis with no logical size gets scale 1 instead of a division by zero. A window 800 units
  // wide with 1600 pixels gets x = 2.
  return {lw > 0 ? double(pw) / lw : 1.0, lh > 0 ? double(ph) / lh : 1.0};
}

Size pixel_size_of(SDL_Window* w) {
  int pw = 0, ph = 0;
  SDL_GetWindowSizeInPixels(w, &pw, &ph);
  return {static_cast<std::uint32_t>(std::max(pw, 0)), static_cast<std::uint32_t>(std::max(ph, 0))};
}

// The two extra buttons are taken as Back and Forward. Buttons beyond those all become Other, so
// they cannot be told apart afterwards.
MouseButton button_of(Uint8 button) {
  switch (button) {
    case SDL_BUTTON_LEFT:
      return MouseButton::Left;
    case SDL_BUTTON_MIDDLE:
      return MouseButton::Middle;
    case SDL_BUTTON_RIGHT:
      return MouseButton::Right;
    case SDL_BUTTON_X1:
      return MouseButton::Back;
    case SDL_BUTTON_X2:
      return MouseButton::Forward;
    default:
      return MouseButton::Other;
  }
}

class SdlEventLoop final : public EventLoop, private ActiveLoop {
 public:
  SdlEventLoop(std::shared_ptr<Video> video, Uint32 wake_type, SdlLoopOptions options)
      : video_(std::move(video)),
        wake_type_(wake_type),
        clock_(std::move(options.clock)),
        theme_(cursor_theme(options.env)),
        shared_(std::make_shared<ProxyShared>()),
        wake_pending_(std::make_shared<std::atomic<bool>>(false)) {
    // SDL_PushEvent is safe from any thread; one wake event in SDL's queue is enough.
    shared_->wake = [type = wake_type_, pending = wake_pending_] {
      // exchange() returns the old value, so only the first post since the last drain pushes an
      // event. The callback holds its own copies of the type and the flag, not a pointer to the
      // loop.
      if (pending->exchange(true)) return;
      SDL_Event e{};
      e.type = type;
      SDL_PushEvent(&e);
    };
  }

  ~SdlEventLoop() override {
    // Closing comes first because it clears wake under the lock: a proxy that is still alive then
    // cannot push into SDL once video is gone. The cursors are freed here in the body, while
    // video_ still holds the subsystem.
    shared_->close();
    for (SDL_Cursor*& c : cursors_)
      if (c) SDL_FreeCursor(c);
  }

  LoopProxy proxy() const override { return LoopProxy(shared_); }

  std::expected<void, std::string> run(ApplicationHandler& handler) override {
    if (ran_) return std::unexpected("the event loop has already run");
    ran_ = true;
    handler.resumed(*this);
    std::vector<SDL_Event> events;
    while (!exit_) {
      events.clear();
      SDL_Event e;
      // The whole queue is drained before anything is delivered, so key_event() can look ahead for
      // the text input that follows a press. SDL events caused by the handler wait for the next
      // turn.
      while (SDL_PollEvent(&e))
        events.push_back(e);
      // Must sit between the drain and take_all(). A post that saw the flag still set has already
      // queued its event, which is taken below; a post after this line pushes a fresh wake event.
      // Clearing later, after take_all(), could lose a wake-up.
      wake_pending_->store(false);
      // deliver() returns the last index it used, and ++i moves past it: a key press at 4 with its
      // text at 5 returns 5, so 6 comes next. The loop goes on after exit() because dropped files
      // must still be freed.
      for (std::size_t i = 0; i < events.size(); ++i)
        i = deliver(handler, events, i);
      for (auto& event : shared_->take_all()) {
        if (exit_) break;
        handler.user_event(*this, std::move(event));
      }
      // The window is looked up again before each redraw, because an earlier handler call may have
      // destroyed it since the request was made.
      for (const Pending p : due_redraws()) {
        if (exit_) break;
        if (SDL_GetWindowFromID(static_cast<Uint32>(p.window)))
          handler.window_event(*this, p.window, RedrawRequested{.exposed = p.exposed});
      }
      if (exit_) break;
      handler.about_to_wait(*this);
      if (exit_) break;
      wait();
    }
    handler.exiting(*this);
    // Posts fail from here on, before SDL can be shut down by whoever drops the loop.
    shared_->close();
    return {};
  }

 private:
  struct Pending {
    WindowId window = 0;
    bool exposed = false;
  };

  // Takes the requests whose windows are not held past now.
  std::vector<Pending> due_redraws() {
    std::vector<Pending> due;
    if (redraws_.empty()) return due;
    // Read once, so all windows are judged against the same instant.
    const Instant now = clock_.now();
    std::erase_if(redraws_, [&](const Pending& p) {
      if (held_until(p.window) > now) return false;
      due.push_back(p);
      return true;
    });
    return due;
  }
  Instant held_until(WindowId window) const {
    const auto it = held_.find(window);
    // The default Instant stands for no hold, so such a request is due as soon as the clock has
    // reached that value.
    return it == held_.end() ? Instant{} : it->second;
  }

  void wait() {
    if (std::holds_alternative<Poll>(flow_)) return;
    // A held redraw wakes the loop at its instant; events are taken while it waits.
    std::optional<Instant> deadline;
    // Finds the earliest instant among pending requests. One made in about_to_wait for a window
    // without a hold yields the default Instant, which is normally long past, so the loop does not
    // sleep.
    for (const Pending& p : redraws_)
      if (!deadline || held_until(p.window) < *deadline) deadline = held_until(p.window);
    // The control flow's deadline can only bring the wake-up forward, never push a held redraw
    // back.
    if (const auto* until = std::get_if<WaitUntil>(&flow_))
      deadline = deadline ? std::min(*deadline, until->deadline) : until->deadline;
    {
      std::lock_guard lock(shared_->mutex);
      // An event posted since take_all() asks for another turn at once. The lock is released
      // before sleeping, since post() needs it; a post from then on ends the sleep through its
      // wake event.
      if (!shared_->queue.empty()) return;
    }
    if (deadline) {
      const auto left = *deadline - clock_.now();
      if (left <= decltype(left)::zero()) return;
      // Rounded up: waking a little early would only spin once more.
      const auto ms = std::chrono::ceil<std::chrono::milliseconds>(left).count();
      // The null pointer leaves the event in SDL's queue for the next drain. The cap keeps the
      // timeout within int; waking early because of it only costs a turn, as the deadline is then
      // worked out anew.
      SDL_WaitEventTimeout(nullptr, static_cast<int>(std::min<decltype(ms)>(ms, 1 << 30)));
      return;
    }
    SDL_WaitEvent(nullptr);
  }

  // Delivers events[i] (and the text input it pairs with); returns the last index it used.
  std::size_t deliver(ApplicationHandler& handler, std::vector<SDL_Event>& events, std::size_t i) {
    SDL_Event& e = events[i];
    // Handled before the exit check because the string belongs to the receiver of the event and
    // must be freed even when the loop is ending. Dropped text is freed without being delivered.
    if (e.type == SDL_DROPFILE || e.type == SDL_DROPTEXT) {
      if (!exit_ && e.type == SDL_DROPFILE && e.drop.file)
        send(handler, e.drop.windowID, DroppedFile{e.drop.file});
      SDL_free(e.drop.file);
      return i;
    }
    if (exit_) return i;
    switch (e.type) {
      case SDL_WINDOWEVENT:
        window_event(handler, e.window);
        break;
      case SDL_KEYDOWN:
      case SDL_KEYUP:
        return key_event(handler, events, i);
      case SDL_MOUSEMOTION: {
        // Skips mouse events that SDL makes up from touches; those reach the handler through
        // touch_event(), and would otherwise count twice.
        if (e.motion.which == SDL_TOUCH_MOUSEID) break;
        SDL_Window* w = SDL_GetWindowFromID(e.motion.windowID);
        if (!w) break;
        // SDL gives the pointer in logical units while the handler gets physical pixels: x = 100
        // at scale 2 is sent as 200.
        const Scale s = scale_of(w);
        send(handler, e.motion.windowID, PointerMoved{e.motion.x * s.x, e.motion.y * s.y});
        break;
      }
      case SDL_MOUSEBUTTONDOWN:
      case SDL_MOUSEBUTTONUP:
        if (e.button.which == SDL_TOUCH_MOUSEID) break;
        send(handler, e.button.windowID,
             MouseInput{
                 e.type == SDL_MOUSEBUTTONDOWN ? ElementState::Pressed : ElementState::Released,
                 button_of(e.button.button)});
        break;
      case SDL_MOUSEWHEEL: {
        if (e.wheel.which == SDL_TOUCH_MOUSEID) break;
        // A flipped wheel reports amounts with the opposite sign, so they are negated back: a
        // preciseY of 1 is sent as -1.
        const float sign = e.wheel.direction == SDL_MOUSEWHEEL_FLIPPED ? -1.0f : 1.0f;
        send(handler, e.wheel.windowID,
             MouseWheel{LineDelta{sign * e.wheel.preciseX, sign * e.wheel.preciseY},
                        TouchPhase::Moved});
        break;
      }
      case SDL_FINGERDOWN:
      case SDL_FINGERMOTION:
      case SDL_FINGERUP:
        touch_event(handler, e.tfinger);
        break;
      // SIGTERM, SIGINT or the session ending, as SDL's signal handlers report them.
      case SDL_QUIT:
        // Quitting concerns no single window, so this calls the handler directly instead of going
        // through send().
        handler.quit_requested(*this);
        break;
      // The loop's own wake event ends up here. It has done its work by ending the sleep, and the
      // posted events are taken after this pass.
      default:
        break;
    }
    return i;
  }

  void window_event(ApplicationHandler& handler, const SDL_WindowEvent& we) {
    SDL_Window* w = SDL_GetWindowFromID(we.windowID);
    if (!w) return;
    const Uint32 id = we.windowID;
    const Uint32 flags = SDL_GetWindowFlags(w);
    const bool occluded = (flags & (SDL_WINDOW_HIDDEN | SDL_WINDOW_MINIMIZED)) != 0;
    switch (we.event) {
      case SDL_WINDOWEVENT_SIZE_CHANGED:
        // The size is read from the window, not the event, because the handler needs physical
        // pixels. If several size changes are drained together, each reports the newest size.
        send(handler, id, Resized{pixel_size_of(w)});
        break;
      case SDL_WINDOWEVENT_CLOSE:
        send(handler, id, CloseRequested{});
        break;
      case SDL_WINDOWEVENT_FOCUS_GAINED: {
        // Modifiers pressed while another window had the keyboard show only in SDL's state.
        const ModifierState mods = sdl_input::modifiers(static_cast<Uint16>(SDL_GetModState()));
        if (mods != modifiers_) {
          modifiers_ = mods;
          send(handler, id, ModifiersChanged{mods});
        }
        // Sent after ModifiersChanged, so the handler already knows the modifiers when it learns
        // of the focus.
        send(handler, id, Focused{true});
        break;
      }
      case SDL_WINDOWEVENT_FOCUS_LOST:
        send(handler, id, Focused{false});
        break;
      case SDL_WINDOWEVENT_ENTER:
        send(handler, id, PointerEntered{});
        break;
      case SDL_WINDOWEVENT_LEAVE:
        send(handler, id, PointerLeft{});
        break;
      case SDL_WINDOWEVENT_HIDDEN:
      case SDL_WINDOWEVENT_MINIMIZED:
        send(handler, id, Occluded{true});
        break;
      // A window that comes into view has nothing on screen until it is drawn again.
      case SDL_WINDOWEVENT_SHOWN:
      case SDL_WINDOWEVENT_RESTORED:
        send(handler, id, Occluded{false});
        request(id, true);
        break;
      case SDL_WINDOWEVENT_EXPOSED:
        // A hidden or minimized window has nothing to repair. Its redraw is requested when it is
        // shown or restored.
        if (!occluded) request(id, true);
        break;
      default:
        break;
    }
  }

  // Handles a press or release and returns the last index it used, which is i + 1 when a press
  // took the text input after it.
  std::size_t key_event(ApplicationHandler& handler, std::vector<SDL_Event>& events,
                        std::size_t i) {
    const SDL_KeyboardEvent& k = events[i].key;
    const bool pressed = k.type == SDL_KEYDOWN;
    std::size_t last = i;
    std::optional<std::string> text;
    if (pressed) {
      // SDL reports what a press types as a separate event right after it.
      if (i + 1 < events.size() && events[i + 1].type == SDL_TEXTINPUT) {
        // Only a text input directly behind the press, in the same drained batch, is paired with
        // it. Without one, keys such as Enter still get their control character from
        // control_text().
        text = events[i + 1].text.text;
        last = i + 1;
      } else {
        text = sdl_input::control_text(k.keysym.sym);
      }
    }
    const ModifierState mods = sdl_input::modifiers(k.keysym.mod);
    // Sent ahead of the key itself, so the handler already has the right modifiers when
    // KeyboardInput arrives. Comparing first keeps unchanged modifiers quiet.
    if (mods != modifiers_) {
      modifiers_ = mods;
      send(handler, k.windowID, ModifiersChanged{mods});
    }
    // The handler may have called exit() while taking ModifiersChanged.
    if (exit_) return last;
    KeyInput input;
    input.state = pressed ? ElementState::Pressed : ElementState::Released;
    input.repeat = k.repeat != 0;
    input.physical = static_cast<std::uint32_t>(k.keysym.scancode);
    if (pressed) {
      // logical_key() must read the text before the next statement moves it away.
      input.logical = sdl_input::logical_key(k.keysym.sym, k.keysym.scancode, text);
      input.text = std::move(text);
      // Remembered by physical key for the release. If Shift+A is pressed and Shift is let go
      // first, the release of A still reports "A". A repeat just stores the value again.
      keys_held_[input.physical] = input.logical;
    } else if (auto held = keys_held_.extract(input.physical)) {
      // A release types nothing: it keeps what its press meant, whatever the modifiers now.
      input.logical = std::move(held.mapped());
    } else {
      // No press is on record, for instance because the key went down while another window had the
      // keyboard. The key code alone decides then.
      input.logical = sdl_input::logical_key(k.keysym.sym, k.keysym.scancode, std::nullopt);
    }
    send(handler, k.windowID, KeyboardInput{std::move(input)});
    return last;
  }

  void touch_event(ApplicationHandler& handler, const SDL_TouchFingerEvent& f) {
    // SDL may not name a window for a touch. The window with mouse focus stands in, and the touch
    // is dropped if there is none.
    SDL_Window* w = f.windowID ? SDL_GetWindowFromID(f.windowID) : SDL_GetMouseFocus();
    if (!w) return;
    // Finger positions are fractions of the window, so they are multiplied by the pixel size: 0.5
    // across 1600 pixels gives 800.
    const Size px = pixel_size_of(w);
    const TouchPhase phase = f.type == SDL_FINGERDOWN ? TouchPhase::Started
                             : f.type == SDL_FINGERUP ? TouchPhase::Ended
                                                      : TouchPhase::Moved;
    send(handler, SDL_GetWindowID(w),
         Touch{static_cast<std::uint64_t>(f.fingerId), phase, double(f.x) * px.width,
               double(f.y) * px.height});
  }

  // Events of windows that no longer exist (SDL may still hold some) go nowhere.
  void send(ApplicationHandler& handler, Uint32 window, WindowEvent event) {
    // The exit check makes every send after exit() a no-op, so a helper that sends two events need
    // not test in between.
    if (exit_ || !SDL_GetWindowFromID(window)) return;
    handler.window_event(*this, window, std::move(event));
  }

  SDL_Window* find(WindowId id) const {
    // WindowId can be wider than SDL's 32-bit ids. Without the check, 0x100000001 would be cut to
    // 1 and could hit an unrelated window.
    return id > 0xffffffffu ? nullptr : SDL_GetWindowFromID(static_cast<Uint32>(id));
  }

  SDL_Cursor* cursor(CursorIcon icon) {
    // A reference into the cache, so the assignments below fill it and each icon is loaded once.
    // If both the theme and SDL fail, the slot stays null and the next call tries again.
    SDL_Cursor*& slot = cursors_[static_cast<std::size_t>(icon)];
    if (slot) return slot;
    if (auto image = load_cursor_image(icon, theme_)) {
      // The surface borrows the image's pixels without copying them, so image must live until the
      // cursor is made. Four bytes per pixel give the row length: a width of 24 makes 96 bytes.
      SDL_Surface* surface = SDL_CreateRGBSurfaceWithFormatFrom(
          image->pixels.data(), static_cast<int>(image->width), static_cast<int>(image->height), 32,
          static_cast<int>(image->width * 4), SDL_PIXELFORMAT_ARGB8888);
      if (surface) {
        slot = SDL_CreateColorCursor(surface, static_cast<int>(image->hot_x),
                                     static_cast<int>(image->hot_y));
        // The cursor does not depend on the surface once it is created, so the surface is freed
        // whether or not that worked.
        SDL_FreeSurface(surface);
      }
    }
    if (!slot) slot = SDL_CreateSystemCursor(kSystemCursors[static_cast<std::size_t>(icon)]);
    return slot;
  }

  // ---- ActiveLoop ----

  std::expected<std::shared_ptr<Window>, std::string> create_window(
      const WindowAttributes& attributes) override {
    auto w = SdlWindow::create(
        video_, {.title = attributes.title, .logical_size = attributes.logical_size});
    if (!w) return std::unexpected(w.error());
    // SdlWindow::create leaves the window hidden. Showing it makes SDL report it as shown, which
    // window_event() turns into the first redraw request.
    if (attributes.visible) (*w)->show();
    // The loop keeps no reference of its own, so a window can vanish when its owners drop it. That
    // is why the methods below look ids up in SDL each time.
    return std::shared_ptr<Window>(std::move(*w));
  }

  void request_redraw(WindowId window) override { request(window, false); }
  void request(WindowId window, bool exposed) {
    if (!find(window)) return;
    // Requests for one window merge into a single entry, so it is drawn once per turn however
    // often it asked; exposed stays set once any request had it.
    const auto it = std::find_if(redraws_.begin(), redraws_.end(),
                                 [&](const Pending& p) { return p.window == window; });
    if (it == redraws_.end())
      redraws_.push_back({window, exposed});
    else
      it->exposed |= exposed;
  }
  // SDL's framebuffer has no frame callback to arm.
  void pre_present_notify(WindowId) override {}
  void hold_redraws_until(WindowId window, Instant instant) override {
    // A new hold replaces the old one. Holds delay delivery only: requests made meanwhile are
    // kept, not refused.
    if (find(window)) held_[window] = instant;
  }
  void set_cursor(WindowId window, CursorIcon icon) override {
    if (!find(window)) return;
    // SDL has one current cursor for the whole program, so the window id only decides whether the
    // call is honored.
    if (SDL_Cursor* c = cursor(icon)) SDL_SetCursor(c);
  }
  void set_visible(WindowId window, bool visible) override {
    // Nothing is requested here: the redraw follows from the shown event SDL sends, handled in
    // window_event().
    if (SDL_Window* w = find(window)) visible ? SDL_ShowWindow(w) : SDL_HideWindow(w);
  }
  void set_minimized(WindowId window, bool minimized) override {
    if (SDL_Window* w = find(window)) minimized ? SDL_MinimizeWindow(w) : SDL_RestoreWindow(w);
  }
  void set_fullscreen(WindowId window, bool fullscreen) override {
    // The desktop variant covers the screen without switching the display mode; 0 returns to a
    // normal window.
    if (SDL_Window* w = find(window))
      SDL_SetWindowFullscreen(w, fullscreen ? SDL_WINDOW_FULLSCREEN_DESKTOP : 0);
  }
  void focus_window(WindowId window) override {
    SDL_Window* w = find(window);
    if (!w) return;
    const Uint32 flags = SDL_GetWindowFlags(w);
    // Only a visible window without keyboard focus is raised; for the others the request is
    // ignored.
    if (flags & (SDL_WINDOW_HIDDEN | SDL_WINDOW_MINIMIZED | SDL_WINDOW_INPUT_FOCUS)) return;
    SDL_RaiseWindow(w);
  }
  void set_clipboard_text(const std::string& text) override {
    (void)SDL_SetClipboardText(text.c_str());
  }

  void set_control_flow(ControlFlow flow) override { flow_ = flow; }
  ControlFlow control_flow() const override { return flow_; }
  void exit() override { exit_ = true; }
  bool exiting() const override { return exit_; }
  Instant now() const override { return clock_.now(); }

  // Declared first and so destroyed last: the other members go while SDL video is still up.
  std::shared_ptr<Video> video_;
  Uint32 wake_type_;
  plat::sys::MonotonicClock clock_;
  CursorTheme theme_;
  std::shared_ptr<ProxyShared> shared_;
  // Shared with the wake callback, which therefore never refers to the loop object itself.
  std::shared_ptr<std::atomic<bool>> wake_pending_;
  std::vector<Pending> redraws_;
  std::map<WindowId, Instant> held_;               // redraws of each paced window wait until then
  std::map<std::uint32_t, LogicalKey> keys_held_;  // logical key of each physical key held down
  // The modifiers last reported to the handler, updated by key events and by a focus gain.
  ModifierState modifiers_;
  std::array<SDL_Cursor*, kCursorIconCount> cursors_{};
  ControlFlow flow_ = Wait{};
  bool ran_ = false;
  bool exit_ = false;
};

}  // namespace

std::expected<std::unique_ptr<EventLoop>, std::string> EventLoop::sdl(SdlLoopOptions options) {
  if (options.one_per_process && sdl_loop_created.load())
    return std::unexpected("an event loop was already created in this process");
  // Touches are reported as touches, never also as a made-up mouse; closing the last window is
  // a close request like any other, not a quit.
  const auto set = [&](std::string_view name) {
    const auto value = options.env.raw(name);
    // A variable that is set but empty counts as not set.
    return value && !value->empty();
  };
  // With no display named and no driver asked for, there is nothing to show a window on; SDL's
  // attempts would only print their own complaints before starting offscreen.
  if (!set("SDL_VIDEODRIVER") && !set("DISPLAY") && !set("WAYLAND_DISPLAY"))
    return std::unexpected(std::string(kNoDisplay));
  // The hints are set before video starts and only after the display check, so a refused call
  // leaves SDL untouched.
  SDL_SetHint(SDL_HINT_TOUCH_MOUSE_EVENTS, "0");
  SDL_SetHint(SDL_HINT_MOUSE_TOUCH_EVENTS, "0");
  SDL_SetHint(SDL_HINT_QUIT_ON_LAST_WINDOW_CLOSE, "0");
  auto video = Video::open();
  if (!video) return std::unexpected(video.error());
  // With no display and no driver asked for, SDL starts its offscreen driver: a window nobody
  // can see. A driver named in SDL_VIDEODRIVER (dummy in tests) is used as asked.
  if (!set("SDL_VIDEODRIVER") && (*video)->driver() == "offscreen")
    return std::unexpected(std::string(kNoDisplay));
  const Uint32 wake_type = SDL_RegisterEvents(1);
  if (wake_type == static_cast<Uint32>(-1))
    return std::unexpected("SDL has no user event type left for waking the loop");
  sdl_loop_created.store(true);
  return std::make_unique<SdlEventLoop>(std::move(*video), wake_type, std::move(options));
}

}  // namespace plat::window
