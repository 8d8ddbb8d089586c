// The SDL loop under SDL's dummy video driver, fed by events pushed into SDL's own queue.
#include <SDL.h>
#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <thread>

#include "loop_recorder.hpp"
#include "plat/window.hpp"

namespace plat_window_test {
namespace {

// Options for tests that need an ordinary loop. The driver is set without overwriting, so one
// already named in the environment wins, and it is set before Env::process() so that the loop's
// environment names it too. one_per_process is off because the tests create many loops in one
// process.
SdlLoopOptions test_options() {
  ::setenv("SDL_VIDEODRIVER", "dummy", 0);
  return {.env = plat::sys::Env::process(), .one_per_process = false};
}

// Builds a key event with no window id, which one_turn fills in. The pressed state is derived from
// the type, so the two cannot disagree. mod is the modifier state reported along with the event,
// so a press of Shift itself has to pass KMOD_LSHIFT.
SDL_Event key(Uint32 type, SDL_Keycode sym, SDL_Scancode scancode, Uint16 mod = KMOD_NONE,
              Uint8 repeat = 0) {
  SDL_Event e{};
  e.type = type;
  e.key.state = type == SDL_KEYDOWN ? SDL_PRESSED : SDL_RELEASED;
  e.key.repeat = repeat;
  // SDL_Keysym puts the scancode before the key code, the reverse of this function's parameters.
  e.key.keysym = {scancode, sym, mod, 0};
  return e;
}
SDL_Event down(SDL_Keycode sym, SDL_Scancode sc, Uint16 mod = KMOD_NONE, Uint8 repeat = 0) {
  return key(SDL_KEYDOWN, sym, sc, mod, repeat);
}
SDL_Event up(SDL_Keycode sym, SDL_Scancode sc, Uint16 mod = KMOD_NONE) {
  return key(SDL_KEYUP, sym, sc, mod);
}
SDL_Event text(const char* typed) {
  SDL_Event e{};
  e.type = SDL_TEXTINPUT;
  // The event has a fixed buffer. Longer text is cut to fit and still ends in a zero byte.
  SDL_strlcpy(e.text.text, typed, sizeof e.text.text);
  return e;
}

// Key and modifier events as one line each, so a table row reads as what a user did.
std::string describe(const WindowEvent& event) {
  if (const auto* m = std::get_if<ModifiersChanged>(&event)) {
    std::string s = "mods";
    if (m->modifiers.shift) s += " shift";
    if (m->modifiers.control) s += " control";
    if (m->modifiers.alt) s += " alt";
    if (m->modifiers.super) s += " super";
    // Compares the whole state with an empty one, so "mods none" appears only when nothing is
    // held.
    return m->modifiers == ModifierState{} ? "mods none" : s;
  }
  // std::get throws for any other kind of event, so callers must filter first, as
  // keys_and_modifiers does.
  const auto& k = std::get<KeyboardInput>(event).key;
  std::string s = fmt::format("{} {}", debug_text(k.state), debug_text(k.logical));
  // The {:?} format quotes and escapes the text, so control characters such as Enter's "\r" stay
  // readable in the expected lines.
  if (k.text) s += fmt::format(" text={:?}", *k.text);
  if (k.repeat) s += " repeat";
  return s;
}

// Runs one turn of a fresh loop with one window, after pushing `events` for that window.
LoopRecorder one_turn(std::vector<SDL_Event> events,
                      std::function<void(ActiveLoop&, WindowId)> also = nullptr) {
  auto loop = EventLoop::sdl(test_options());
  EXPECT_TRUE(loop) << loop.error();
  LoopRecorder rec;
  std::shared_ptr<Window> window;
  // The events need the id of a window, so they can be pushed only after it is created. Doing so
  // inside resumed puts them in SDL's queue before the loop first waits, and on_about_to_wait then
  // ends the run after that one turn.
  rec.on_resumed = [&](ActiveLoop& l) {
    auto w = l.create_window({.title = "prueba", .logical_size = {320, 200}});
    ASSERT_TRUE(w) << w.error();
    window = *w;
    const auto id = static_cast<Uint32>(window->id());
    for (SDL_Event e : events) {
      e.key.windowID = id;  // every event kind keeps its window id at the same offset…
      if (e.type == SDL_FINGERDOWN || e.type == SDL_FINGERMOTION || e.type == SDL_FINGERUP)
        e.tfinger.windowID = id;  // …but touches
      SDL_PushEvent(&e);
    }
    if (also) also(l, window->id());
  };
  rec.on_about_to_wait = [](ActiveLoop& l) { l.exit(); };
  EXPECT_TRUE((*loop)->run(rec));
  // Use only the recorded events and calls of the result. Its hooks capture locals of this
  // function by reference, so it must not be handed to another run.
  return rec;
}

// Leaves out other kinds of event, such as the redraw that comes with showing the window, so a
// table row has to list only what its keys caused, in order of delivery.
std::vector<std::string> keys_and_modifiers(const LoopRecorder& rec) {
  std::vector<std::string> out;
  for (const auto& d : rec.events)
    if (std::holds_alternative<KeyboardInput>(d.event) ||
        std::holds_alternative<ModifiersChanged>(d.event))
      out.push_back(describe(d.event));
  return out;
}

// One row: SDL events in the order they are pushed, and the describe() lines expected for them.
// Fewer lines than events means that some were merged or dropped.
struct KeyCase {
  const char* behaviour;
  std::vector<SDL_Event> pushed;
  std::vector<std::string> delivered;
};

TEST(SdlLoop, KeysTheirTextAndModifiers) {
  // In the Shift row five SDL events give six lines: the text joins its press, and both changes of
  // modifiers add a line. A is released after Shift, when its key code alone would give "a", so
  // the expected "A" means a release repeats the character of its press. A modifier line comes
  // only when the state changes: the A press in the Control row carries KMOD_LCTRL again and adds
  // none.
  const KeyCase cases[] = {
      {"a press and the text it types are one event",
       {down(SDLK_a, SDL_SCANCODE_A), text("a"), up(SDLK_a, SDL_SCANCODE_A)},
       {R"(Pressed Character("a") text="a")", R"(Released Character("a"))"}},
      {"Shift+A goes down and up as A, modifiers before the key that shows them",
       {down(SDLK_LSHIFT, SDL_SCANCODE_LSHIFT, KMOD_LSHIFT),
        down(SDLK_a, SDL_SCANCODE_A, KMOD_LSHIFT), text("A"), up(SDLK_LSHIFT, SDL_SCANCODE_LSHIFT),
        up(SDLK_a, SDL_SCANCODE_A)},
       {"mods shift", "Pressed Named(Shift)", R"(Pressed Character("A") text="A")", "mods none",
        "Released Named(Shift)", R"(Released Character("A"))"}},
      {"a named key keeps its name though it types",
       {down(SDLK_SPACE, SDL_SCANCODE_SPACE), text(" ")},
       {R"(Pressed Named(Space) text=" ")"}},
      {"Enter, Tab and Backspace type their control characters",
       {down(SDLK_RETURN, SDL_SCANCODE_RETURN), down(SDLK_TAB, SDL_SCANCODE_TAB),
        down(SDLK_BACKSPACE, SDL_SCANCODE_BACKSPACE)},
       {R"(Pressed Named(Enter) text="\r")", R"(Pressed Named(Tab) text="\t")",
        R"(Pressed Named(Backspace) text="\x08")"}},
      {"without text the key code gives the character",
       {down(SDLK_LCTRL, SDL_SCANCODE_LCTRL, KMOD_LCTRL), down(SDLK_a, SDL_SCANCODE_A, KMOD_LCTRL)},
       {"mods control", "Pressed Named(Control)", R"(Pressed Character("a"))"}},
      {"the GUI key is the super modifier and the Super key",
       {down(SDLK_LGUI, SDL_SCANCODE_LGUI, KMOD_LGUI),
        down(SDLK_RALT, SDL_SCANCODE_RALT, KMOD_LGUI | KMOD_RALT)},
       {"mods super", "Pressed Named(Super)", "mods alt super", "Pressed Named(Alt)"}},
      {"a system repeat is marked, and types again",
       {down(SDLK_x, SDL_SCANCODE_X), text("x"), down(SDLK_x, SDL_SCANCODE_X, KMOD_NONE, 1),
        text("x")},
       {R"(Pressed Character("x") text="x")", R"(Pressed Character("x") text="x" repeat)"}},
      {"a key SDL cannot name is known by its physical code",
       {down(SDLK_KBDILLUMUP, SDL_SCANCODE_KBDILLUMUP)},
       {fmt::format("Pressed Unidentified({})", int(SDL_SCANCODE_KBDILLUMUP))}},
      {"text with no press before it is no key", {text("é")}, {}},
      {"a release with no press seen is read from its key code",
       {up(SDLK_b, SDL_SCANCODE_B)},
       {R"(Released Character("b"))"}},
  };
  // Each row gets its own loop, so keys and modifiers still held at the end of one row do not
  // reach the next.
  for (const auto& c : cases)
    EXPECT_EQ(keys_and_modifiers(one_turn(c.pushed)), c.delivered) << c.behaviour;
}

SDL_Event finger(Uint32 type, SDL_FingerID id, float x, float y) {
  SDL_Event e{};
  e.type = type;
  e.tfinger.touchId = 1;
  e.tfinger.fingerId = id;
  e.tfinger.x = x;
  e.tfinger.y = y;
  return e;
}

TEST(SdlLoop, PointerWheelAndTouchInPixelsWithoutMadeUpMice) {
  SDL_Event motion{}, touch_click{}, click{}, wheel{}, flipped{};
  motion.type = SDL_MOUSEMOTION;
  motion.motion.x = 10;
  motion.motion.y = 20;
  // This press must disappear: the expected MouseInput list holds only the release of the right
  // button. Letting it through would report one touch twice, as a finger and as a mouse.
  touch_click.type = SDL_MOUSEBUTTONDOWN;
  touch_click.button.which = SDL_TOUCH_MOUSEID;  // SDL's mouse made up from a touch
  touch_click.button.button = SDL_BUTTON_LEFT;
  click.type = SDL_MOUSEBUTTONUP;
  click.button.button = SDL_BUTTON_RIGHT;
  wheel.type = SDL_MOUSEWHEEL;
  wheel.wheel.preciseX = 0.5f;
  wheel.wheel.preciseY = 1;
  flipped = wheel;
  // The amounts are the same as in the first wheel event, but both signs are expected reversed:
  // 0.5 and 1 arrive as -0.5 and -1.
  flipped.wheel.direction = SDL_MOUSEWHEEL_FLIPPED;

  // Every event kind keeps its window id after type and timestamp, so one_turn sets it for all.
  const auto rec =
      one_turn({motion, touch_click, click, wheel, flipped, finger(SDL_FINGERDOWN, 7, 0.25f, 0.5f),
                finger(SDL_FINGERMOTION, 7, 1, 1), finger(SDL_FINGERUP, 7, 0, 0)});
  EXPECT_EQ(rec.of_kind<PointerMoved>(), (std::vector<PointerMoved>{{10, 20}}));
  EXPECT_EQ(rec.of_kind<MouseInput>(),
            (std::vector<MouseInput>{{ElementState::Released, MouseButton::Right}}));
  EXPECT_EQ(rec.of_kind<MouseWheel>(),
            (std::vector<MouseWheel>{{LineDelta{0.5f, 1}, TouchPhase::Moved},
                                     {LineDelta{-0.5f, -1}, TouchPhase::Moved}}));
  // The dummy window is 320 × 200 pixels.
  EXPECT_EQ(rec.of_kind<Touch>(), (std::vector<Touch>{{7, TouchPhase::Started, 80, 100},
                                                      {7, TouchPhase::Moved, 320, 200},
                                                      {7, TouchPhase::Ended, 0, 0}}));
}

TEST(SdlLoop, RedrawRequestsCoalescePerWindowAndKeepTheLoopAwake) {
  auto loop = EventLoop::sdl(test_options());
  ASSERT_TRUE(loop) << loop.error();
  LoopRecorder rec;
  std::shared_ptr<Window> a, b;
  int idle = 0;
  rec.on_resumed = [&](ActiveLoop& l) {
    // The windows stay hidden, because showing one asks for a redraw by itself and would upset the
    // counts below.
    a = *l.create_window({.title = "a", .visible = false});
    b = *l.create_window({.title = "b", .visible = false});
    for (int i = 0; i < 3; ++i)
      l.request_redraw(a->id());
    l.request_redraw(b->id());
    l.request_redraw(12345);  // no such window
  };
  rec.on_about_to_wait = [&](ActiveLoop& l) {
    // The loop waits for events, but a request made now must still be served next turn.
    if (++idle == 1)
      l.request_redraw(b->id());
    else
      l.exit();
  };
  // Should the loop fall asleep, this wakes it, and the test fails on the extra user event.
  LoopProxy proxy = (*loop)->proxy();
  // Polls the proxy for up to 100 × 50 ms, about 5 s, and leaves early once the loop has closed.
  // Its post is then refused, so a run that ends in time records no "user" call.
  std::thread guard([proxy] {
    for (int i = 0; i < 100 && !proxy.closed(); ++i)
      std::this_thread::sleep_for(std::chrono::milliseconds(50));
    (void)proxy.post(UserPayload::of(0));
  });
  ASSERT_TRUE((*loop)->run(rec));
  guard.join();
  std::vector<WindowId> redrawn;
  for (const auto& d : rec.events)
    if (std::holds_alternative<RedrawRequested>(d.event)) redrawn.push_back(d.window);
  // The three requests for a become one redraw. b is served once for its request in resumed and
  // once for the one made in the first about_to_wait. The unknown id adds nothing.
  EXPECT_EQ(redrawn, (std::vector<WindowId>{a->id(), b->id(), b->id()}));
  EXPECT_EQ(std::count(rec.calls.begin(), rec.calls.end(), "user"), 0);
}

TEST(SdlLoop, ShowingAWindowAsksForItsRedraw) {
  // The hook does nothing, so the one redraw counted can come only from the window appearing.
  const auto rec = one_turn({}, [](ActiveLoop&, WindowId) {});
  ASSERT_FALSE(rec.events.empty());
  EXPECT_EQ(rec.of_kind<RedrawRequested>().size(), 1u);
}

TEST(SdlLoop, UserEventsArriveInOrderWakeTheLoopAndFailAfterTheEnd) {
  auto loop = EventLoop::sdl(test_options());
  ASSERT_TRUE(loop) << loop.error();
  LoopProxy proxy = (*loop)->proxy();
  // Posting works before run() has started. The payloads are kept and delivered in this order once
  // the loop runs.
  ASSERT_TRUE(proxy.post(UserPayload::of(std::string("uno"))));
  ASSERT_TRUE(proxy.post(UserPayload::of(std::string("dos"))));
  std::vector<std::string> got;
  std::thread poster;
  LoopRecorder rec;
  rec.on_resumed = [&](ActiveLoop& l) {
    // Posted while the loop sleeps in SDL with nothing else to wake it.
    poster = std::thread([p = l.proxy()] {
      std::this_thread::sleep_for(std::chrono::milliseconds(30));
      (void)p.post(UserPayload::of(std::string("tres")));
    });
  };
  rec.on_user_event = [&](ActiveLoop& l, UserPayload& e) {
    ASSERT_NE(e.get<std::string>(), nullptr);
    // get<T>() gives null when the payload holds another type, so a handler can probe for the type
    // it expects.
    EXPECT_EQ(e.get<int>(), nullptr);
    got.push_back(*e.get<std::string>());
    if (got.size() == 3) l.exit();
  };
  ASSERT_TRUE((*loop)->run(rec));
  // A std::thread that is still joinable when destroyed ends the program, so the join must come
  // before the test returns.
  poster.join();
  EXPECT_EQ(got, (std::vector<std::string>{"uno", "dos", "tres"}));
  EXPECT_EQ(rec.calls.back(), "exiting");

  EXPECT_TRUE(proxy.closed());
  auto late = proxy.post(UserPayload::of(std::string("tarde")));
  ASSERT_FALSE(late);
  EXPECT_EQ(*late.error().get<std::string>(), "tarde");  // handed back untouched
  loop->reset();  // SDL shuts down; the proxy still answers without it
  EXPECT_FALSE(proxy.post(UserPayload::of(1)));
  // A default-made proxy has no loop behind it, and it refuses a post instead of failing.
  EXPECT_FALSE(LoopProxy{}.post(UserPayload::of(1)));
  // reset() empties the unique_ptr inside the expected, which itself still holds a value and can
  // be read.
  EXPECT_EQ((*loop), nullptr);
}

TEST(SdlLoop, FramesGoThroughSharedMemoryNotGl) {
  auto loop = EventLoop::sdl(test_options());
  ASSERT_TRUE(loop) << loop.error();
  // Set before video started; the environment would win, and tests do not set it.
  ASSERT_EQ(std::getenv("SDL_FRAMEBUFFER_ACCELERATION"), nullptr);
  // The hint is expected to be in place as soon as EventLoop::sdl returns, with no run needed.
  EXPECT_STREQ(SDL_GetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION), "0");
}

TEST(SdlLoop, SdlsQuitEventAsksTheHandlerWhoseDefaultEndsTheLoop) {
  // The first pass leaves the answer to the default handler, the second uses the handler's own.
  // Either way the quit must be asked once and "exiting" must come last.
  for (const bool own : {false, true}) {
    auto loop = EventLoop::sdl(test_options());
    ASSERT_TRUE(loop) << loop.error();
    struct Handler : LoopRecorder {
      bool own = false;
      int quits = 0;
      void quit_requested(ActiveLoop& l) override {
        ++quits;
        if (own) {
          calls.push_back("quit");
          l.exit();
        } else {
          // LoopRecorder has no quit_requested of its own, so this reaches the default in
          // ApplicationHandler. Nothing else in this pass ends the run.
          LoopRecorder::quit_requested(l);
        }
      }
    } rec;
    rec.own = own;
    rec.on_resumed = [](ActiveLoop&) {
      SDL_Event e{};
      e.type = SDL_QUIT;  // what SDL's SIGTERM and SIGINT handlers post
      SDL_PushEvent(&e);
    };
    ASSERT_TRUE((*loop)->run(rec));
    EXPECT_EQ(rec.quits, 1);
    EXPECT_EQ(rec.calls.back(), "exiting");
  }
}

TEST(SdlLoop, AHeldRedrawWaitsForItsInstantWhileEventsAreTaken) {
  auto loop = EventLoop::sdl(test_options());
  ASSERT_TRUE(loop) << loop.error();
  LoopRecorder rec;
  std::shared_ptr<Window> w;
  Instant held;
  std::thread poster;
  std::vector<std::string> order;
  rec.on_resumed = [&](ActiveLoop& l) {
    w = *l.create_window({.title = "a", .visible = false});
    // 300 ms leaves ample room for the user event, posted after about 10 ms, to arrive while the
    // redraw is still held.
    held = l.now() + std::chrono::milliseconds(300);
    l.hold_redraws_until(w->id(), held);
    l.request_redraw(w->id());
    poster = std::thread([p = l.proxy()] {
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
      (void)p.post(UserPayload::of(1));
    });
  };
  rec.on_user_event = [&](ActiveLoop&, UserPayload&) { order.push_back("user"); };
  rec.on_window_event = [&](ActiveLoop& l, WindowId, const WindowEvent& e) {
    if (!std::holds_alternative<RedrawRequested>(e)) return;
    order.push_back("redraw");
    // Scheduling may make the redraw late, but it must not come before the held instant, so the
    // check has no upper bound.
    EXPECT_GE(l.now(), held);
    l.exit();
  };
  ASSERT_TRUE((*loop)->run(rec));
  poster.join();
  // "user" coming first shows that the hold delays only the redraw and does not keep the loop from
  // taking events.
  EXPECT_EQ(order, (std::vector<std::string>{"user", "redraw"}));
}

TEST(SdlLoop, RunsOnce) {
  auto loop = EventLoop::sdl(test_options());
  ASSERT_TRUE(loop);
  LoopRecorder rec;
  // No script runs out here, so the handler has to exit for the first run to return.
  rec.on_about_to_wait = [](ActiveLoop& l) { l.exit(); };
  ASSERT_TRUE((*loop)->run(rec));
  const auto again = (*loop)->run(rec);
  ASSERT_FALSE(again);
  EXPECT_EQ(again.error(), "the event loop has already run");
}

TEST(SdlLoop, RefusesAnOffscreenFallbackAndASecondLoop) {
  // SDL reads its driver from the process: name offscreen there, but not in the environment
  // the loop is given, as when SDL picks offscreen on its own.
  const char* before = std::getenv("SDL_VIDEODRIVER");
  // Copied into a string because a later setenv may invalidate the pointer that getenv returned.
  const std::string saved = before ? before : "";
  ::setenv("SDL_VIDEODRIVER", "offscreen", 1);
  // A display is named, yet SDL starts the offscreen driver, which the loop's environment did not
  // ask for, so the loop is refused.
  auto fallback =
      EventLoop::sdl({.env = plat::sys::Env::of({{"DISPLAY", ":99"}}), .one_per_process = false});
  auto nothing =
      EventLoop::sdl({.env = plat::sys::Env::of({{"DISPLAY", ""}}), .one_per_process = false});
  // The same driver is accepted here because this environment is the process's own and names it.
  // The call has to come before SDL_VIDEODRIVER is changed again.
  auto asked = EventLoop::sdl({.env = plat::sys::Env::process(), .one_per_process = false});
  ::setenv("SDL_VIDEODRIVER", saved.c_str(), 1);
  ASSERT_FALSE(fallback);
  EXPECT_EQ(fallback.error(), "no display reachable (SDL could only start its offscreen driver)");
  ASSERT_FALSE(nothing);
  EXPECT_EQ(nothing.error(), fallback.error()) << "no display named at all";
  EXPECT_TRUE(asked) << "offscreen named in SDL_VIDEODRIVER is used as asked";
  // Shuts SDL down before the next loop starts it again.
  asked->reset();

  auto first = EventLoop::sdl(test_options());
  ASSERT_TRUE(first);
  first->reset();
  // one_per_process keeps its default here. The check counts loops made earlier even if they were
  // created with it off and are already destroyed.
  auto second = EventLoop::sdl({.env = plat::sys::Env::process()});
  ASSERT_FALSE(second);
  EXPECT_EQ(second.error(), "an event loop was already created in this process");
}

TEST(SdlLoop, WindowOperationsAndClipboard) {
  LoopRecorder rec;
  one_turn({}, [](ActiveLoop& l, WindowId id) {
    // The loop's WindowId is SDL's own window id, which lets the test look up the real window and
    // read its flags.
    SDL_Window* w = SDL_GetWindowFromID(static_cast<Uint32>(id));
    l.set_visible(id, false);
    EXPECT_TRUE(SDL_GetWindowFlags(w) & SDL_WINDOW_HIDDEN);
    l.set_visible(id, true);
    EXPECT_FALSE(SDL_GetWindowFlags(w) & SDL_WINDOW_HIDDEN);
    l.set_fullscreen(id, true);
    // SDL_WINDOW_FULLSCREEN_DESKTOP includes the bit of SDL_WINDOW_FULLSCREEN, so the masked value
    // is compared with the whole constant. A plain truth test would also accept the other
    // fullscreen mode.
    EXPECT_EQ(SDL_GetWindowFlags(w) & SDL_WINDOW_FULLSCREEN_DESKTOP, SDL_WINDOW_FULLSCREEN_DESKTOP);
    l.set_fullscreen(id, false);
    EXPECT_FALSE(SDL_GetWindowFlags(w) & SDL_WINDOW_FULLSCREEN);
    l.set_clipboard_text("acorde · Do mayor");
    // SDL returns a copy that the caller owns and must release with SDL_free.
    char* clip = SDL_GetClipboardText();
    EXPECT_STREQ(clip, "acorde · Do mayor");
    SDL_free(clip);
    // Neither fails on the dummy driver, which has no cursors, nor on a closed window.
    l.set_cursor(id, CursorIcon::Grabbing);
    l.set_minimized(id, true);
    l.set_minimized(id, false);
    l.focus_window(id);
    l.set_cursor(99999, CursorIcon::Text);
    l.set_visible(99999, true);
  });
}

}  // namespace
}  // namespace plat_window_test

namespace plat_window_test {
namespace {

// As a program started with no display at all: SDL would start offscreen, the loop refuses,
// and says nothing of its own on standard error.
TEST(SdlLoopDeathTest, WithNoDisplayTheLoopIsNotCreated) {
  // In this style the child process starts the test binary afresh, so it does not inherit the
  // threads or the SDL state of earlier tests. It also has no earlier loop that could change which
  // error is given.
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  // The child exits with 3 only if the loop was refused with exactly this message, and with 0
  // otherwise. The variables are removed in the child alone, so the parent keeps its environment.
  // IsEmpty() checks that nothing was written to standard error.
  EXPECT_EXIT(
      {
        ::unsetenv("DISPLAY");
        ::unsetenv("WAYLAND_DISPLAY");
        ::unsetenv("SDL_VIDEODRIVER");
        auto loop = EventLoop::sdl({.env = plat::sys::Env::process()});
        std::_Exit(!loop && loop.error() ==
                                "no display reachable (SDL could only start its offscreen driver)"
                       ? 3
                       : 0);
      },
      ::testing::ExitedWithCode(3), ::testing::IsEmpty());
}

}  // namespace
}  // namespace plat_window_test
