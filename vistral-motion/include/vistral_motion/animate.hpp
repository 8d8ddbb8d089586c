// animate: keeps the UI loop redrawing for a while by sending a message at a fixed rate from a
// short-lived thread. Each message runs one update, and every update asks for a redraw, which is
// what keeps frames coming while a tween runs.
//
//   animate(handle, 80ms, [] { return Msg::MenuFrame; }, clock);   // ≤ 8 messages, 112 ms
//
// The handle is any copyable sender with `dispatch(message)`: the runtime's Handle posts to the
// loop, drops, or calls back on the sending thread, as its kind says; a message the loop can no
// longer take is simply lost. The thread owns its copy of the handle and releases it at the end.
#pragma once

#include <chrono>
#include <concepts>
#include <functional>
#include <utility>

#include "plat/sys/clock.hpp"

namespace vistral_motion {

// One message per frame, the first at once.
inline constexpr std::chrono::milliseconds kFramePeriod{16};
// How long the thread runs past the duration.
inline constexpr std::chrono::milliseconds kExtraTime{32};

// Starts a detached thread and returns at once. The thread notes the clock's time, then, while
// no more than duration + kExtraTime has passed, sends make_message() through `handle` and
// sleeps kFramePeriod on the clock; it always runs its full time, whatever the handle does with
// the messages. A negative duration counts as zero. A duration too large to add kExtraTime to,
// or a thread that cannot be created, stops the process.
template <class Handle, class MakeMessage>
requires std::copy_constructible<Handle> && std::invocable<MakeMessage&> &&
    requires(Handle& h, MakeMessage& make) {
  h.dispatch(make());
}
void animate(const Handle& handle, std::chrono::nanoseconds duration, MakeMessage make_message,
             plat::sys::MonotonicClock clock = plat::sys::system_monotonic_clock());

// The thread itself, once: `frame` sends one message.
void animate_frames(std::chrono::nanoseconds duration, std::move_only_function<void()> frame,
                    plat::sys::MonotonicClock clock);

template <class Handle, class MakeMessage>
requires std::copy_constructible<Handle> && std::invocable<MakeMessage&> &&
    requires(Handle& h, MakeMessage& make) {
  h.dispatch(make());
}
void animate(const Handle& handle, std::chrono::nanoseconds duration, MakeMessage make_message,
             plat::sys::MonotonicClock clock) {
  animate_frames(
      duration, [h = handle, make = std::move(make_message)]() mutable { h.dispatch(make()); },
      std::move(clock));
}

}  // namespace vistral_motion
