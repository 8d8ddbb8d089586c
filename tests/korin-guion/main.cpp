// korin-guion <script>: korin's own start-up and update over a test application that runs the
// named script after each applied tick. It prints one line per applied message ("applied 5
// Tick") and per step ("step 2 checkpoint"); a wait whose bound runs out prints its step and
// ends the process with exit code 2. Only checkpoint frames are written: SDL's dummy driver saves
// a frame on every present while SDL_VIDEO_DUMMY_SAVE_FRAMES is set, so it is set for the
// checkpoint's present only.
#include <SDL.h>
#include <fmt/format.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <optional>
#include <string>
#include <string_view>

#include "guion.hpp"
#include "korin_app_vistral/korin.hpp"
#include "vistral_ui/run.hpp"

namespace korin_guion {

namespace {

using korin_app_vistral::Korin;
using korin_app_vistral::appmodel::Handle;

void print(std::string_view line) {
  std::fwrite(line.data(), 1, line.size(), stdout);
  std::fputc('\n', stdout);
  std::fflush(stdout);
}

[[noreturn]] void leave(int code) {
  std::fflush(nullptr);
  std::_Exit(code);
}

// The script's progress; the UI thread alone touches it.
struct Runner {
  Guion steps;
  std::size_t next = 0;
  std::optional<int> left;  // ticks still to wait in the current waiting step
  bool ended = false;
  // Checkpoint: armed by the step, saving from the frame painted next, off at the frame after.
  bool armed = false;
  bool saving = false;
  // Changes the scene behind korin's opaque root at each checkpoint: the runtime presents only a
  // frame whose scene differs from the one on screen.
  unsigned generation = 0;
  // The trees of the frame on screen, for the steps that find a node.
  Shown shown;
  // Ticks the steps have waited for a checkpoint's frame.
  static constexpr int kFrameWaitBound = 400;
  int frame_waited = 0;
  // Ticks a gesture has waited for its node: the model can be a frame ahead of the screen.
  static constexpr int kNodeWaitBound = 20;
  int node_waited = 0;
  static constexpr std::chrono::milliseconds kTickPeriod{50};
  std::optional<int> entrance_left;  // ticks still to wait for a gesture's node to settle
  // Ticks queue while an update or a frame holds the loop, then arrive together: a bound counts
  // the ticks korin had time to act on, so a burst counts once.
  std::chrono::steady_clock::time_point last_counted{};
  bool tick_counts() {
    const auto now = std::chrono::steady_clock::now();
    if (now - last_counted < kTickPeriod / 2) return false;
    last_counted = now;
    return true;
  }

  void announce(const Step& s) const { print(fmt::format("step {} {}", next, s.what)); }

  // The leading Prepare steps, on the freshly started model.
  void prepare(Model& m) {
    while (next < steps.size()) {
      const auto* p = std::get_if<Prepare>(&steps[next].action);
      if (!p) break;
      announce(steps[next]);
      p->change(m);
      ++next;
    }
  }

  // Runs steps until one has to wait for later ticks.
  void after_tick(const Model& m, const Handle& h) {
    while (!ended && next < steps.size()) {
      // A loaded machine can apply several ticks before a checkpoint's frame is painted: the
      // steps after it wait for that frame, so that none changes what it shows (Quit included).
      if (armed) {
        if (++frame_waited > kFrameWaitBound) {
          print(fmt::format("step {} ran out of ticks: the kept frame was never painted", next));
          leave(2);
        }
        return;
      }
      frame_waited = 0;
      Step& s = steps[next];
      if (auto* w = std::get_if<WaitTicks>(&s.action)) {
        if (!left) {
          announce(s);
          left = w->ticks;
        } else {
          --*left;
        }
        if (*left > 0) return;
        left.reset();
        ++next;
        continue;
      }
      if (auto* u = std::get_if<WaitUntil>(&s.action)) {
        if (waits(s, u->bound, u->holds(m))) return;
        continue;
      }
      if (auto* u = std::get_if<WaitShown>(&s.action)) {
        if (!left) announce(s);  // before the lookup, so a failing one names its step
        const auto [width, height] = window_size();
        if (waits(s, u->bound, u->holds(shown, width, height))) return;
        continue;
      }
      if (const auto* at = std::get_if<AtNode>(&s.action)) {
        const auto [width, height] = window_size();
        if (!shown.find(at->node, width, height)) {
          if (tick_counts()) ++node_waited;
          if (node_waited <= kNodeWaitBound) return;
        }
        node_waited = 0;
        // Ticks come every 50 ms at the soonest: one more than the entrance lasts.
        if (!entrance_left) {
          const auto lasts = shown.find(at->node, width, height)
                                 ? shown.entrance(at->node, width, height)
                                 : std::chrono::nanoseconds{0};
          entrance_left = lasts.count() > 0 ? static_cast<int>(lasts / kTickPeriod) + 2 : 0;
        }
        if (*entrance_left > 0) {
          --*entrance_left;
          return;
        }
        entrance_left.reset();
      }
      announce(s);
      ++next;
      if (auto* p = std::get_if<Post>(&s.action)) {
        h.dispatch(p->message);
      } else if (auto* push = std::get_if<Push>(&s.action)) {
        push_events(*push);
      } else if (auto* at = std::get_if<AtNode>(&s.action)) {
        push_at_node(*at);
      } else if (auto* box = std::get_if<ReportBox>(&s.action)) {
        const Box b = must_find(box->node);
        print(fmt::format("box {} {} {} {} {}", box->node.what, b.x, b.y, b.w, b.h));
      } else if (std::holds_alternative<Checkpoint>(s.action)) {
        armed = true;
        ++generation;
      } else if (std::holds_alternative<End>(s.action)) {
        ended = true;
        h.dispatch(Msg::Quit{});
      } else if (std::holds_alternative<Prepare>(s.action)) {
        print(fmt::format("step {} prepares after the first frame; not run", next - 1));
      }
    }
  }

  // korin has one window: the first id SDL gave out.
  static SDL_Window* window() {
    SDL_Window* w = nullptr;
    for (Uint32 id = 1; id < 16 && !w; ++id)
      w = SDL_GetWindowFromID(id);
    return w;
  }

  static void push_events(const Push& push) {
    SDL_Window* w = window();
    if (!w) return;
    for (SDL_Event e : push.events(SDL_GetWindowID(w)))
      SDL_PushEvent(&e);
  }

  // A wait step's tick: true while it goes on waiting; past its bound the run ends with 2.
  bool waits(const Step& s, int bound, bool holds) {
    if (!left) {
      if (!std::holds_alternative<WaitShown>(s.action)) announce(s);
      left = bound;
      last_counted = std::chrono::steady_clock::now();
    } else if (tick_counts()) {
      --*left;
    }
    if (holds) {
      left.reset();
      ++next;
      return false;
    }
    if (*left <= 0) {
      print(fmt::format("step {} ran out of ticks: {}", next, s.what));
      leave(2);
    }
    return true;
  }

  static std::pair<float, float> window_size() {
    int width = 0, height = 0;
    if (SDL_Window* w = window()) SDL_GetWindowSize(w, &width, &height);
    return {static_cast<float>(width), static_cast<float>(height)};
  }

  Box must_find(const Node& node) {
    const auto [width, height] = window_size();
    const auto box = shown.find(node, width, height);
    if (!box) {
      print(fmt::format("step {} found no node {}", next - 1, node.what));
      leave(2);
    }
    return *box;
  }

  void push_at_node(const AtNode& at) {
    SDL_Window* w = window();
    if (!w) return;
    const Box b = must_find(at.node);
    const float x = at.offset ? b.x + at.offset->first : b.x + b.w / 2.f;
    const float y = at.offset ? b.y + at.offset->second : b.y + b.h / 2.f;
    for (SDL_Event e : gesture_events(at, SDL_GetWindowID(w), x, y))
      SDL_PushEvent(&e);
  }

  // Called while a frame is painted, right before its present.
  void painting() {
    if (saving) {
      ::unsetenv("SDL_VIDEO_DUMMY_SAVE_FRAMES");
      saving = false;
    }
    if (armed) {
      ::setenv("SDL_VIDEO_DUMMY_SAVE_FRAMES", "1", 1);
      armed = false;
      saving = true;
    }
  }
};

Runner g_runner;

// Korin with the script around it: every operation forwards to Korin.
struct Harness {
  using Msg = Korin::Msg;
  using State = Korin::State;

  static std::string_view title() { return Korin::title(); }

  static State init(Handle& h) {
    State s = Korin::init(h);
    g_runner.prepare(s);
    return s;
  }

  static State update(State s, Msg m, Handle& h) {
    const std::size_t index = m.index();
    std::string line =
        fmt::format("applied {} {}", index, korin_app_vistral::msg::variant_name(index));
    // A menu's index, so that a script's click on a title can be checked.
    if (const auto* open = m.get_if<Msg::MenuOpen>())
      line += open->index ? fmt::format(" {}", *open->index) : std::string(" none");
    print(line);
    s = Korin::update(std::move(s), std::move(m), h);
    if (index == korin_app_vistral::msg::index_of<Msg::Tick>) g_runner.after_tick(s, h);
    return s;
  }

  // korin's view behind a layer that tells when a frame is painted, and that changes (unseen) at
  // a checkpoint so that the frame is presented.
  static vistral_ui::View<Msg> view(const State& s) {
    namespace lay = plat::layout;
    // The same tree again for the steps' lookups: a view is consumed when it is mounted.
    g_runner.shown.show_main(Korin::view(s).take_core());
    return vistral_ui::View<Msg>()
        .size({lay::pct(100.f), lay::pct(100.f)})
        .fill({0.f, 0.f, 0.f, g_runner.generation % 2 == 0 ? 1.f : 0.5f})
        .paint_with([](plat::vector::Scene&, vistral_text::TypesetterProsa&,
                       vistral_compositor::PaintRect) { g_runner.painting(); })
        .children(vistral_compositor::views(Korin::view(s)));
  }

  static std::optional<vistral_ui::View<Msg>> view_overlay(const State& s) {
    auto again = Korin::view_overlay(s);
    g_runner.shown.show_overlay(again ? std::optional(std::move(*again).take_core())
                                      : std::nullopt);
    return Korin::view_overlay(s);
  }
  static std::optional<Msg> on_key(const State& s, const vistral_ui::KeyEvent& e) {
    return Korin::on_key(s, e);
  }
  static std::optional<Msg> on_file_drop(const State& s, std::filesystem::path p) {
    return Korin::on_file_drop(s, std::move(p));
  }
  static std::optional<Msg> on_wheel(const State& s, float dx, float dy,
                                     vistral_ui::Modifiers mods) {
    return Korin::on_wheel(s, dx, dy, mods);
  }
  static std::optional<Msg> on_close_requested(const State& s) {
    return Korin::on_close_requested(s);
  }
};
static_assert(vistral_ui::App<Harness> && vistral_ui::HasCloseHook<Harness>);

}  // namespace

}  // namespace korin_guion

int main(int argc, char** argv) {
  using namespace korin_guion;
  const std::string_view name = argc > 1 ? argv[1] : "";
  for (const Script& s : scripts()) {
    if (s.name != name) continue;
    ::unsetenv("SDL_VIDEO_DUMMY_SAVE_FRAMES");
    g_runner.steps = s.make();
    vistral_ui::run<Harness>();
    leave(0);
  }
  std::string known;
  for (const Script& s : scripts())
    known += fmt::format(" {}", s.name);
  std::fprintf(stderr, "korin-guion: no script \"%.*s\"; scripts:%s\n",
               static_cast<int>(name.size()), name.data(), known.c_str());
  return 64;
}
