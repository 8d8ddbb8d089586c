// Handle: how the application and any other thread reach the UI thread. A cloneable,
// thread-safe sender of one of three kinds: a proxy posting to the running loop (the only kind
// the runtime makes and the one the application receives), a detached handle that drops every
// message, and a callback handle that hands each message to a callable on the sending thread.
// Every clone shares the optional quit flag.
//
//   handle.dispatch(Msg::Save);
//   handle.spawn([] { return Msg::Loaded{leer()}; });          // one thread, one message
//   handle.spawn_periodic(50ms, [] { return Msg::Tick; });    // until the loop is gone
//
// HandleCore does the work on type-erased messages; Handle<Msg> only boxes and unboxes them.
#pragma once

#include <atomic>
#include <chrono>
#include <functional>
#include <memory>
#include <utility>

#include "plat/sys/clock.hpp"
#include "vistral_compositor/handlers.hpp"
#include "vistral_despacho/despachador.hpp"

namespace vistral_ui {

using vistral_compositor::MsgBox;

// user_event.hpp: what a proxy posts, and the loop's end it posts through.
struct UserEvent;
class Mailbox;

class HandleCore {
 public:
  enum class Kind { Proxy, Detached, Callback };
  // Receives each message on the sending thread, possibly on several threads at once.
  using OnMessage = std::function<void(MsgBox)>;
  using Task = std::move_only_function<MsgBox()>;
  using PeriodicTask = std::function<MsgBox()>;

  // Periodic threads sleep on `clock`.
  static HandleCore proxy(std::shared_ptr<Mailbox> mailbox,
                          plat::sys::MonotonicClock clock = plat::sys::system_monotonic_clock());
  static HandleCore detached(plat::sys::MonotonicClock clock = plat::sys::system_monotonic_clock());
  static HandleCore callback(OnMessage llamada,
                             plat::sys::MonotonicClock clock = plat::sys::system_monotonic_clock());
  // The same handle with a quit flag that `quit` sets; its clones share it.
  HandleCore with_quit_flag(std::shared_ptr<std::atomic<bool>> flag) const;

  Kind kind() const { return kind_; }

  // Posts, drops, or calls back, as the kind says; a closed loop drops the message silently.
  void dispatch(MsgBox mensaje) const;
  // Sets the quit flag if there is one; a proxy also asks the loop to end.
  void quit() const;
  // Posts any other event through a proxy; false when it could not (not a proxy, or a closed
  // loop).
  bool post(UserEvent event) const;
  // A detached thread runs `tarea` once and delivers its message as `dispatch` would.
  void spawn(Task tarea) const;
  // A detached thread delivers tarea() after every `periodo`; a proxy's thread ends at its first
  // post after the loop has ended, a callback's lives as long as the process. A detached handle
  // starts no thread.
  void spawn_periodic(std::chrono::nanoseconds periodo, PeriodicTask tarea) const;

 private:
  HandleCore(Kind kind, plat::sys::MonotonicClock clock) : kind_(kind), clock_(std::move(clock)) {}

  Kind kind_;
  std::shared_ptr<Mailbox> mailbox_;         // Proxy
  std::shared_ptr<const OnMessage> on_message_;  // Callback
  std::shared_ptr<std::atomic<bool>> quit_flag_;
  plat::sys::MonotonicClock clock_;
};

template <class Msg>
class Handle : public vistral_despacho::Despachador<Msg> {
 public:
  explicit Handle(HandleCore core) : core_(std::move(core)) {}

  static Handle Detached() { return Handle(HandleCore::detached()); }
  template <class F>
  static Handle Callback(F on_message) {
    return Handle(HandleCore::callback([f = std::move(on_message)](MsgBox box) {
      if (std::optional<Msg> m = box.take<Msg>()) f(std::move(*m));
    }));
  }
  Handle with_quit_flag(std::shared_ptr<std::atomic<bool>> flag) const {
    return Handle(core_.with_quit_flag(std::move(flag)));
  }

  void dispatch(Msg message) const { core_.dispatch(MsgBox::of(std::move(message))); }
  void despachar(Msg message) override { dispatch(std::move(message)); }
  void quit() const { core_.quit(); }

  template <class F>
  void spawn(F f) const {
    core_.spawn([f = std::move(f)]() mutable { return MsgBox::of(Msg(f())); });
  }
  template <class F>
  void spawn_periodic(std::chrono::nanoseconds period, F f) const {
    core_.spawn_periodic(period, [f = std::move(f)]() mutable { return MsgBox::of(Msg(f())); });
  }

  Handle clone() const { return *this; }
  const HandleCore& core() const { return core_; }

 private:
  HandleCore core_;
};

}  // namespace vistral_ui
