// The scripted loop: a manual clock that only the loop moves, steps at instants, records.
#include "plat/window/scripted_loop.hpp"

#include <gtest/gtest.h>

#include <thread>

#include "loop_recorder.hpp"
#include "plat/window/pacing.hpp"

namespace plat_window_test {
namespace {

using namespace std::chrono_literals;

// Shared ground for the loop tests: a manual clock, its start instant, one window for the script
// to supply, and a recorder. clock must stay declared before t0, because t0 is initialised from
// it.
struct ScriptedFixture : ::testing::Test {
  plat::sys::ManualClock clock;
  Instant t0 = clock.now();
  std::shared_ptr<ScriptedWindow> win = std::make_shared<ScriptedWindow>(Size{1200, 640});
  LoopRecorder rec;

  // Steps without user events copy, so a test can list them in braces.
  struct Step {
    Instant at;
    std::variant<ToWindow, Suspend, Resume> action;
  };
  Script script_with(std::vector<Step> steps) {
    Script s;
    // Unwraps each action from the three-way variant and wraps it again as a ScriptAction.
    // PostUser and Quit are not in that variant, so tests push those steps onto the returned
    // script themselves.
    for (auto& step : steps)
      s.steps.push_back(
          {step.at, std::visit([](auto a) -> ScriptAction { return a; }, std::move(step.action))});
    // The first create_window call is given this window. A later call gets a newly made one, as
    // the suspend test shows.
    s.windows = {win};
    return s;
  }
  // Creates the supplied window on resume, as a runtime would.
  void create_on_resume() {
    // A failed ASSERT leaves only this lambda, not the test, so the loop would still go on
    // running.
    rec.on_resumed = [this](ActiveLoop& l) { ASSERT_TRUE(l.create_window({.title = "k"})); };
  }
  std::vector<Instant> instants_of_events() const {
    std::vector<Instant> out;
    for (const auto& d : rec.events)
      out.push_back(d.at);
    return out;
  }
};

TEST_F(ScriptedFixture, WaitingJumpsToTheNextStepOrTheDeadlineWhicheverComesFirst) {
  create_on_resume();
  // The handler asks to be woken at t0 + 30 ms until then, and afterwards waits for events.
  std::vector<Instant> idle_at;
  rec.on_about_to_wait = [&](ActiveLoop& l) {
    idle_at.push_back(l.now());
    // At t0 the deadline is 30 ms, but the pointer step is due at 10 ms, so the clock stops there
    // first. At 10 ms the same deadline is next. At 30 ms the comparison is false, and Wait{}
    // leaves only the steps at 100 ms to jump to.
    l.set_control_flow(l.now() < t0 + 30ms ? ControlFlow{WaitUntil{t0 + 30ms}}
                                           : ControlFlow{Wait{}});
  };
  auto loop = EventLoop::scripted(
      script_with({{t0 + 100ms, ToWindow{win->id(), Focused{true}}},
                   {t0 + 10ms, ToWindow{win->id(), PointerMoved{1, 2}}},  // listed late, due first
                   {t0 + 100ms, ToWindow{win->id(), Focused{false}}}}),
      {.clock = clock});
  // Nothing here calls exit(): the run ends with success by itself once the script is spent and
  // the handler only waits for events.
  ASSERT_TRUE(loop->run(rec));
  EXPECT_EQ(rec.events.size(), 3u);
  EXPECT_EQ(instants_of_events(), (std::vector<Instant>{t0 + 10ms, t0 + 100ms, t0 + 100ms}));
  // Steps due at the same instant keep their listed order, and they share one turn, which is why
  // idle_at holds 100 ms only once.
  EXPECT_EQ(rec.of_kind<Focused>(), (std::vector<Focused>{{true}, {false}}));
  // Turns ran at the start, at the pointer step, at the deadline and at the focus steps.
  EXPECT_EQ(idle_at, (std::vector<Instant>{t0, t0 + 10ms, t0 + 30ms, t0 + 100ms}));
  EXPECT_EQ(clock.now(), t0 + 100ms);
  EXPECT_EQ(rec.calls.back(), "exiting");
}

TEST_F(ScriptedFixture, RedrawRequestsCoalesceAndAPendingOneMeansNoWait) {
  create_on_resume();
  int idle = 0;
  rec.on_window_event = [](ActiveLoop& l, WindowId id, const WindowEvent& e) {
    if (std::holds_alternative<Focused>(e)) {
      l.request_redraw(id);
      l.request_redraw(id);
    }
  };
  // The flow is WaitUntil{t0 + 1s} on every turn. The first wait is cut short by the step at 5 ms,
  // the second turn has a redraw pending and so does not sleep, and the third sleeps towards 1 s.
  rec.on_about_to_wait = [&](ActiveLoop& l) {
    // A frame that asks for the next one while the loop would wait a long time.
    if (++idle == 2) l.request_redraw(win->id());
    l.set_control_flow(WaitUntil{t0 + 1s});
  };
  auto loop = EventLoop::scripted(script_with({{t0 + 5ms, ToWindow{win->id(), Focused{true}}}}),
                                  {.clock = clock, .max_turns = 10});
  // Once the clock stands at 1 s the deadline is already past on each turn, so only max_turns
  // stops the run, and it does so with an error value.
  const auto ended = loop->run(rec);
  ASSERT_FALSE(ended);  // WaitUntil forever: the turn limit ends it
  EXPECT_EQ(ended.error(), "scripted loop: more than 10 turns");
  const auto redraws = [&] {
    std::vector<Instant> at;
    for (const auto& d : rec.events)
      if (std::holds_alternative<RedrawRequested>(d.event)) at.push_back(d.at);
    return at;
  }();
  // One redraw for the two requests at 5 ms, served in the same turn; the next one without
  // any wait.
  EXPECT_EQ(redraws, (std::vector<Instant>{t0 + 5ms, t0 + 5ms}));
  std::vector<ControlFlow> waits;
  // A Waited record holds the flow the loop really used, not the one asked for. That is how the
  // pending redraw becomes visible: the handler set WaitUntil, the record says Poll{}.
  for (const auto& r : loop->records())
    if (const auto* w = std::get_if<Waited>(&r.what)) waits.push_back(w->flow);
  ASSERT_GE(waits.size(), 3u);
  EXPECT_EQ(waits[0], ControlFlow{WaitUntil{t0 + 1s}});
  EXPECT_EQ(waits[1], ControlFlow{Poll{}});
  EXPECT_EQ(waits[2], ControlFlow{WaitUntil{t0 + 1s}});
}

TEST_F(ScriptedFixture, PollingRunsAgainWithoutTimeMoving) {
  create_on_resume();
  int idle = 0;
  // Turns one and two ask for Poll{} and the third exits. Polling must not move the manual clock,
  // so the step at 1 s stays out of reach.
  rec.on_about_to_wait = [&](ActiveLoop& l) {
    if (++idle < 3)
      l.set_control_flow(Poll{});
    else
      l.exit();
  };
  auto loop = EventLoop::scripted(script_with({{t0 + 1s, ToWindow{win->id(), Focused{true}}}}),
                                  {.clock = clock});
  ASSERT_TRUE(loop->run(rec));
  EXPECT_EQ(idle, 3);
  EXPECT_EQ(clock.now(), t0);
  EXPECT_TRUE(rec.events.empty()) << "exit came before the step was due";
}

TEST_F(ScriptedFixture, SuspendAndResumeAtTheirInstants) {
  int resumes = 0;
  // Both resumes create a window, so the second call finds the supplied one already taken.
  rec.on_resumed = [&](ActiveLoop& l) {
    ++resumes;
    ASSERT_TRUE(l.create_window({.title = "k"}));
  };
  auto loop = EventLoop::scripted(script_with({{t0 + 1s, Suspend{}},
                                               {t0 + 1s, Suspend{}},  // already suspended
                                               {t0 + 2s, Resume{}},
                                               {t0 + 3s, Resume{}}}),  // already running
                                  {.clock = clock, .scale_factor = 2});
  ASSERT_TRUE(loop->run(rec));
  // Each "idle" closes one turn, at 0, 1, 2 and 3 s. The two Suspend steps share a turn and give
  // one call. The Resume at 3 s still causes a turn but no second "resumed", hence two idles in a
  // row.
  EXPECT_EQ(rec.calls, (std::vector<std::string>{"resumed", "idle", "suspended", "idle", "resumed",
                                                 "idle", "idle", "exiting"}));
  // The supplied window first, then a new one at the logical size times the scale factor.
  ASSERT_EQ(loop->windows().size(), 2u);
  EXPECT_EQ(loop->windows()[0], win);
  // No size was asked for, so this is the default logical size of 800 × 600 doubled by the scale
  // factor of 2.
  EXPECT_EQ(loop->windows()[1]->pixel_size(), (Size{1600, 1200}));
}

TEST_F(ScriptedFixture, UserEventsFromTheScriptAndFromThreads) {
  create_on_resume();
  std::vector<int> got;
  rec.on_user_event = [&](ActiveLoop& l, UserPayload& e) {
    got.push_back(*e.get<int>());
    // With WaitForPosts the script does not end the run, so the handler has to exit after the
    // third event.
    if (got.size() == 3) l.exit();
  };
  Script s = script_with({});
  s.steps.push_back({t0 + 50ms, PostUser{UserPayload::of(1)}});
  // Without this the run would end after the step at 50 ms, perhaps before the thread has posted
  // anything.
  s.at_end = ScriptEnd::WaitForPosts;
  auto loop = EventLoop::scripted(std::move(s), {.clock = clock});
  LoopProxy proxy = loop->proxy();
  std::thread poster([proxy] {
    // Only once the script is spent does the loop block for posts.
    std::this_thread::sleep_for(20ms);
    (void)proxy.post(UserPayload::of(2));
    (void)proxy.post(UserPayload::of(3));
  });
  ASSERT_TRUE(loop->run(rec));
  poster.join();
  ASSERT_EQ(got.size(), 3u);
  // The manual clock jumps to 50 ms without real waiting, while the thread sleeps 20 ms of real
  // time, so the scripted event is expected first.
  EXPECT_EQ(got[0], 1);
  // Only the sum 2 + 3 is checked, which leaves the order of the two posts open.
  EXPECT_EQ(got[1] + got[2], 5);
  // The loop object still exists here. Having finished its run is enough for the proxy to refuse
  // posts.
  EXPECT_FALSE(proxy.post(UserPayload::of(4)));
  EXPECT_TRUE(proxy.closed());
}

TEST_F(ScriptedFixture, WhatTheHandlerAsksIsRecorded) {
  rec.on_resumed = [&](ActiveLoop& l) {
    // Created hidden, so that set_visible(id, true) below is a real change and brings a redraw
    // request with it.
    auto w = l.create_window({.title = "korin", .logical_size = {1200, 640}, .visible = false});
    ASSERT_TRUE(w);
    const WindowId id = (*w)->id();
    l.set_cursor(id, CursorIcon::ColResize);
    l.set_clipboard_text("Do mayor");
    l.set_visible(id, true);  // appearing asks for a redraw
    l.set_minimized(id, true);
    l.set_minimized(id, false);  // so does coming back
    l.set_fullscreen(id, true);
    l.focus_window(id);
    l.pre_present_notify(id);
    l.hold_redraws_until(id, l.now() + 1s);
    l.exit();
  };
  auto loop = EventLoop::scripted(script_with({}), {.clock = clock});
  ASSERT_TRUE(loop->run(rec));
  std::vector<std::string> seen;
  for (const auto& r : loop->records()) {
    // The clipboard belongs to no window, so its record carries id 0. The other records in this
    // test name the supplied window.
    EXPECT_EQ(r.window, std::holds_alternative<ClipboardSet>(r.what) ? 0 : win->id());
    // Turns each record into a short word so that the whole sequence can be compared at once. The
    // branches must be `if constexpr`, since they read members that only one record type has, such
    // as a.icon. A type without a branch becomes "wait" and would show up as an extra entry.
    seen.push_back(std::visit(
        [](const auto& a) -> std::string {
          using A = std::decay_t<decltype(a)>;
          if constexpr (std::is_same_v<A, WindowCreated>) return "created " + a.attributes.title;
          if constexpr (std::is_same_v<A, CursorSet>) return std::string(css_keyword(a.icon));
          if constexpr (std::is_same_v<A, ClipboardSet>) return "clipboard " + a.text;
          if constexpr (std::is_same_v<A, VisibleSet>) return a.visible ? "show" : "hide";
          if constexpr (std::is_same_v<A, MinimizedSet>)
            return a.minimized ? "minimise" : "restore";
          if constexpr (std::is_same_v<A, FullscreenSet>) return "fullscreen";
          if constexpr (std::is_same_v<A, FocusRequest>) return "focus";
          if constexpr (std::is_same_v<A, PrePresent>) return "pre-present";
          if constexpr (std::is_same_v<A, RedrawsHeld>) return "held";
          if constexpr (std::is_same_v<A, RedrawRequest>) return "redraw";
          return "wait";
        },
        r.what));
  }
  EXPECT_EQ(seen, (std::vector<std::string>{"created korin", "col-resize", "clipboard Do mayor",
                                            "show", "redraw", "minimise", "restore", "redraw",
                                            "fullscreen", "focus", "pre-present", "held"}));
  // Besides being recorded, the requests must change the window itself: shown after starting
  // hidden, and restored after being minimised.
  EXPECT_FALSE(win->hidden());
  EXPECT_FALSE(win->minimized());
  EXPECT_EQ(rec.of_kind<RedrawRequested>().size(), 0u) << "the loop ended before serving it";
}

TEST(FramePacer, KeepsToTheRefreshGridUnlessAPresentIsLate) {
  using namespace std::chrono_literals;
  const Instant t0{};
  const auto period = 16ms;
  struct Case {
    const char* behaviour;
    std::vector<std::chrono::milliseconds> presents;  // after t0
    Instant next;
  };
  // With a period of 16 ms, a present at 0 makes 16 the next slot. One at 20 is 4 ms late, so the
  // slot after is 16 + 16 = 32. One at 40 is 24 ms late, more than a period, so the grid restarts
  // at 40 + 16 = 56. One at 5 is early and restarts it at 5 + 16 = 21.
  const Case cases[] = {
      {"the first present starts the grid", {0ms}, t0 + 16ms},
      {"a present late within a period keeps the grid", {0ms, 20ms}, t0 + 32ms},
      {"one late by a period or more starts a new grid", {0ms, 40ms}, t0 + 56ms},
      {"an early present (not paced) starts a new grid", {0ms, 5ms}, t0 + 21ms},
  };
  for (const Case& c : cases) {
    // The pacer remembers its grid between presents, so each case needs a new one.
    FramePacer pacer;
    Instant next;
    for (auto at : c.presents)
      next = pacer.presented(t0 + at, period);
    EXPECT_EQ(next, c.next) << c.behaviour;
  }
  ScriptedWindow w({10, 10});
  // Periods are rounded to the nearest nanosecond: 1e9 / 60 = 16666666.67 becomes 16666667, and
  // 1e9 / 144 = 6944444.44 becomes 6944444.
  EXPECT_EQ(refresh_period(w), std::chrono::nanoseconds(16'666'667)) << "60 Hz when unknown";
  w.set_refresh_rate(144);
  EXPECT_EQ(refresh_period(w), std::chrono::nanoseconds(6'944'444));
  w.set_refresh_rate(0);
  EXPECT_EQ(refresh_period(w), std::chrono::nanoseconds(16'666'667)) << "nonsense is unknown";
}

TEST_F(ScriptedFixture, HeldRedrawsWaitForTheirInstantWhileEventsAreTaken) {
  create_on_resume();
  rec.on_window_event = [&](ActiveLoop& l, WindowId id, const WindowEvent& e) {
    // Each frame presents and holds the next one for a refresh.
    if (std::holds_alternative<RedrawRequested>(e) && l.now() < t0 + 40ms) {
      // The redraws at 0, 16 and 32 ms each ask for another 16 ms later. The one at 48 ms is past
      // the 40 ms limit and asks for nothing, which lets the run end.
      l.hold_redraws_until(id, l.now() + 16ms);
      l.request_redraw(id);
    }
  };
  rec.on_resumed = [&](ActiveLoop& l) {
    auto w = l.create_window({.title = "k"});
    ASSERT_TRUE(w);
    l.request_redraw((*w)->id());
  };
  auto loop = EventLoop::scripted(script_with({{t0 + 5ms, ToWindow{win->id(), Focused{true}}}}),
                                  {.clock = clock});
  ASSERT_TRUE(loop->run(rec));
  std::vector<std::pair<Instant, bool>> seen;  // instant, and whether it was a redraw
  for (const auto& d : rec.events)
    seen.push_back({d.at, std::holds_alternative<RedrawRequested>(d.event)});
  EXPECT_EQ(
      seen,
      (std::vector<std::pair<Instant, bool>>{
          {t0, true}, {t0 + 5ms, false}, {t0 + 16ms, true}, {t0 + 32ms, true}, {t0 + 48ms, true}}));
  // The loop slept until the held instant, not until the next event only.
  std::vector<ControlFlow> waits;
  for (const auto& r : loop->records())
    if (const auto* w = std::get_if<Waited>(&r.what)) waits.push_back(w->flow);
  ASSERT_GE(waits.size(), 2u);
  // The first wait aims at the held redraw at 16 ms, although the focus step at 5 ms then cuts it
  // short.
  EXPECT_EQ(waits[0], ControlFlow{WaitUntil{t0 + 16ms}});
}

TEST_F(ScriptedFixture, AQuitStepAsksTheHandlerWhoseDefaultEndsTheLoop) {
  create_on_resume();
  Script s = script_with({{t0 + 1s, ToWindow{win->id(), Focused{true}}}});
  // Listed after the focus step but due before it. LoopRecorder does not override quit_requested,
  // so the default of ApplicationHandler answers, and that ends the run.
  s.steps.push_back({t0 + 10ms, Quit{}});
  auto loop = EventLoop::scripted(std::move(s), {.clock = clock});
  ASSERT_TRUE(loop->run(rec));
  EXPECT_EQ(clock.now(), t0 + 10ms);
  EXPECT_TRUE(rec.events.empty()) << "nothing after the quit";
  EXPECT_EQ(rec.calls.back(), "exiting");
}

TEST_F(ScriptedFixture, RunsOnce) {
  rec.on_about_to_wait = [](ActiveLoop& l) { l.exit(); };
  auto loop = EventLoop::scripted(script_with({}), {.clock = clock});
  ASSERT_TRUE(loop->run(rec));
  // A loop is used up by its first run even if that run succeeded. The second call reports this as
  // an error value.
  const auto again = loop->run(rec);
  ASSERT_FALSE(again);
  EXPECT_EQ(again.error(), "the event loop has already run");
}

}  // namespace
}  // namespace plat_window_test
