// The application type the runtime drives, and its two small input hooks.
//
//   int main() { vistral_ui::run<korin_app_vistral::Korin>(); }
#pragma once

#include <filesystem>
#include <optional>
#include <string_view>

#include "korin_app_vistral/appmodel.hpp"
#include "korin_app_vistral/msg.hpp"
#include "vistral_ui/app.hpp"

namespace korin_app_vistral {

struct Korin {
  using Msg = msg::Msg;
  using State = appmodel::Model;

  static std::string_view title() { return "korin"; }
  static State init(appmodel::Handle& handle);
  static State update(State state, Msg message, appmodel::Handle& handle);
  static vistral_ui::View<Msg> view(const State& state);
  static std::optional<vistral_ui::View<Msg>> view_overlay(const State& state);
  static std::optional<Msg> on_key(const State& state, const vistral_ui::KeyEvent& key);
  static std::optional<Msg> on_file_drop(const State& state, std::filesystem::path path);
  static std::optional<Msg> on_wheel(const State& state, float dx, float dy,
                                     vistral_ui::Modifiers mods);
  // Closing the window (or the system's quit) quits as the menu does: what would be lost is
  // written first.
  static std::optional<Msg> on_close_requested(const State& state);
};

// A dropped file whose name ends in a dot and "wav" in any case is imported; nothing else.
std::optional<msg::Msg> drop_message(std::filesystem::path path);

// A wheel movement nothing else took scrolls the pitch range by its vertical lines, rounded
// halves away from zero and saturated to 32 bits; none when that is 0 or Shift, Control or Alt
// is held (the logo key does not count).
std::optional<msg::Msg> wheel_message(float dy, vistral_ui::Modifiers mods);

}  // namespace korin_app_vistral
