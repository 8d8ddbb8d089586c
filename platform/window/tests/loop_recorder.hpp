// A loop handler for tests: keeps every call it gets, and runs whatever hooks a test sets.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "plat/window/event_loop.hpp"

namespace plat_window_test {

using namespace plat::window;

struct Delivered {
  WindowId window = 0;
  WindowEvent event;
  Instant at;
};

class LoopRecorder : public ApplicationHandler {
 public:
  std::function<void(ActiveLoop&)> on_resumed;
  std::function<void(ActiveLoop&, WindowId, const WindowEvent&)> on_window_event;
  std::function<void(ActiveLoop&, UserPayload&)> on_user_event;
  std::function<void(ActiveLoop&)> on_about_to_wait;

  std::vector<Delivered> events;
  std::vector<std::string> calls;  // "resumed", "suspended", "user", "idle", "exiting"

  void resumed(ActiveLoop& loop) override {
    calls.push_back("resumed");
    if (on_resumed) on_resumed(loop);
  }
  void suspended(ActiveLoop&) override { calls.push_back("suspended"); }
  void window_event(ActiveLoop& loop, WindowId window, WindowEvent event) override {
    events.push_back({window, event, loop.now()});
    if (on_window_event) on_window_event(loop, window, event);
  }
  void user_event(ActiveLoop& loop, UserPayload event) override {
    calls.push_back("user");
    if (on_user_event) on_user_event(loop, event);
  }
  void about_to_wait(ActiveLoop& loop) override {
    calls.push_back("idle");
    if (on_about_to_wait) on_about_to_wait(loop);
  }
  void exiting(ActiveLoop&) override { calls.push_back("exiting"); }

  // The delivered events of one kind, in order.
  template <class E>
  std::vector<E> of_kind() const {
    std::vector<E> out;
    for (const auto& d : events)
      if (const auto* e = std::get_if<E>(&d.event)) out.push_back(*e);
    return out;
  }
};

}  // namespace plat_window_test
