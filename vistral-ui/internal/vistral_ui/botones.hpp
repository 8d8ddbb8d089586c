// Mouse buttons of the main window. A left press feeds, in order, focus, text selection, double
// tap, long press, ripple, dragging and clicking; its click becomes a message at the release, or
// after a short deferral that leaves room for a double tap on nodes that ask for one. Right
// clicks come at the release, middle clicks at the press. The handlers are `Runtime`'s
// (`handle_left_press` and the others); this header holds their rules.
//
//   if (double_tap_qualifies(state.input.last_tap, now, x, y)) ...  // second tap of a pair
#pragma once

#include <chrono>
#include <optional>

#include "vistral_ui/runtime_state.hpp"

namespace vistral_ui {

// Both limits are inclusive.
inline constexpr std::chrono::nanoseconds kDoubleTapWindow = std::chrono::milliseconds(400);
inline constexpr double kDoubleTapDistance = 16.0;
inline constexpr std::chrono::nanoseconds kLongPressDelay = std::chrono::milliseconds(500);
// A single click on a node whose double tap is exclusive waits this long for a second tap.
inline constexpr std::chrono::nanoseconds kClickDeferral = std::chrono::milliseconds(400);
// A narrower node gives its `on_click_screen` handler the pointer instead of its rectangle.
inline constexpr float kMinClickScreenWidth = 0.5f;

// Whether a press at (x, y) at `now` completes a double tap with the last tap: at most 400 ms
// later (a clock that went backwards counts as no time) and at most 16 px away.
bool double_tap_qualifies(const std::optional<LastTap>& last,
                          std::chrono::steady_clock::time_point now, double x, double y);

// What an `on_click_screen` handler receives: the node's rectangle when it is wider than half a
// pixel, else the pointer with no size.
vistral_layout::Rect click_screen_rect(const std::optional<vistral_layout::Rect>& node, float x,
                                       float y);

// ORVENA_CLICK_DIAG: a left press prints where it landed and what it hit.
bool click_diag_enabled();

}  // namespace vistral_ui
