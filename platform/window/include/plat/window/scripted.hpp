// A window without a display: tests set its pixel size and visibility. Its raw handles are the
// fake kind, which the GPU layer's fake surfaces recognise by the window's id.
#pragma once

#include <atomic>

#include "plat/window/window.hpp"

namespace plat::window {

class ScriptedWindow final : public Window {
 public:
  explicit ScriptedWindow(Size pixel_size);

  void set_pixel_size(Size size) { size_ = size; }
  void set_minimized(bool minimized) { minimized_ = minimized; }
  void set_hidden(bool hidden) { hidden_ = hidden; }
  void set_refresh_rate(std::optional<double> hz) { refresh_rate_ = hz; }

  std::uint64_t id() const override { return id_; }
  Size pixel_size() const override { return size_; }
  bool minimized() const override { return minimized_; }
  bool hidden() const override { return hidden_; }
  std::optional<RawWindowHandle> raw_window_handle() const override { return FakeWindow{id_}; }
  std::optional<RawDisplayHandle> raw_display_handle() const override { return FakeDisplay{}; }
  std::optional<double> refresh_rate() const override { return refresh_rate_; }

 private:
  std::uint64_t id_;
  Size size_;
  bool minimized_ = false;
  bool hidden_ = false;
  std::optional<double> refresh_rate_;
};

}  // namespace plat::window
