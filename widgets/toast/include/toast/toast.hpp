// toast: transient notifications as a stack of cards in the window's bottom-right corner. The
// application keeps the list, drives expiry and removes a toast on its dismiss message; the widget
// turns the list into cards, each clickable to dismiss and animated in and out under its id.
//
//   s.toasts.push_back(toast::Toast::success(s.next_toast++, "Guardado", std::chrono::seconds(4)));
//   toast::toast_stack_view<Msg>(s.toasts, W, H, [](std::uint64_t id) { return Msg::expire(id); })
//
// The node building is compiled once (`*_core`); the templates call the dismiss constructor while
// building and type the result.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "plat/sys/clock.hpp"
#include "vistral_compositor/view.hpp"
#include "vistral_icons/icon.hpp"

namespace toast {

using vistral_compositor::Color;
using vistral_icons::Icon;

enum class ToastKind : std::uint8_t { Info = 0, Success = 1, Warning = 2, Error = 3 };

struct Toast {
  using time_point = plat::sys::MonotonicClock::time_point;
  using duration = plat::sys::MonotonicClock::duration;

  std::string title;  // bold first line; may be empty
  std::string message;
  std::vector<std::pair<std::string, std::string>> actions;  // only count for the height
  time_point expires{};
  std::uint64_t id = 0;
  ToastKind kind = ToastKind::Info;

  // Untitled, without actions, expiring `ttl` after now on the system's monotonic clock.
  static Toast error(std::uint64_t id, std::string message, duration ttl);
  static Toast success(std::uint64_t id, std::string message, duration ttl);
  // The same, expiring `ttl` after `now`.
  static Toast error(std::uint64_t id, std::string message, duration ttl, time_point now);
  static Toast success(std::uint64_t id, std::string message, duration ttl, time_point now);
  // The toast with its actions replaced.
  static Toast con_acciones(Toast toast, std::vector<std::pair<std::string, std::string>> actions);
};

Icon toast_icon(ToastKind kind);
Color toast_accent(ToastKind kind);
// 64 with both title and message, else 46; plus 34 with two or more actions.
float toast_height(const Toast& toast);
// "title. message", or whichever of them is not empty.
std::string etiqueta_accesible(const Toast& toast);

struct ActionButton {
  std::string label;
  vistral_compositor::MsgBox message;
};

vistral_compositor::ViewCore boton_accion_core(std::string_view label,
                                               vistral_compositor::MsgBox message,
                                               const Color& accent);
vistral_compositor::ViewCore single_toast_core(const Toast& toast,
                                               vistral_compositor::MsgBox dismiss,
                                               std::vector<ActionButton> actions);
// dismissals[i] is toasts[i]'s dismiss message.
vistral_compositor::ViewCore toast_stack_core(const std::vector<Toast>& toasts, float width,
                                              float height,
                                              std::vector<vistral_compositor::MsgBox> dismissals);

template <class Msg>
vistral_compositor::View<Msg> boton_accion(std::string_view label, Msg message,
                                           const Color& accent) {
  return vistral_compositor::View<Msg>(
      boton_accion_core(label, vistral_compositor::MsgBox::of(std::move(message)), accent));
}

template <class Msg>
vistral_compositor::View<Msg> single_toast_view(const Toast& toast, Msg dismiss,
                                                std::vector<std::pair<std::string, Msg>> actions) {
  std::vector<ActionButton> buttons;
  buttons.reserve(actions.size());
  for (auto& [label, m] : actions)
    buttons.push_back({std::move(label), vistral_compositor::MsgBox::of(std::move(m))});
  return vistral_compositor::View<Msg>(single_toast_core(
      toast, vistral_compositor::MsgBox::of(std::move(dismiss)), std::move(buttons)));
}

// dismiss: std::uint64_t (the toast's id) → Msg.
template <class Msg, class F>
vistral_compositor::View<Msg> toast_stack_view(const std::vector<Toast>& toasts, float width,
                                               float height, F&& dismiss) {
  std::vector<vistral_compositor::MsgBox> dismissals;
  dismissals.reserve(toasts.size());
  for (const Toast& t : toasts) dismissals.push_back(vistral_compositor::MsgBox::of(Msg(dismiss(t.id))));
  return vistral_compositor::View<Msg>(
      toast_stack_core(toasts, width, height, std::move(dismissals)));
}

}  // namespace toast
