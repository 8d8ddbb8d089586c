// What other threads post to the UI thread, and the channel end they post through. Messages
// travel type-erased (the compositor's MsgBox), so everything that carries them is compiled once.
#pragma once

#include <cstdint>
#include <filesystem>
#include <future>
#include <memory>
#include <optional>
#include <string>
#include <variant>

#include "vistral_compositor/handlers.hpp"
#include "vistral_ui/a11y_accion.hpp"

namespace vistral_ui {

using vistral_compositor::MsgBox;

// What the accessibility bridge reports.
struct AccessibilityEvent {
  struct InitialTreeRequested {};
  struct ActionRequested {
    std::uint64_t node = 0;
    a11y::Accion action = a11y::Accion::Click;
  };
  struct Disabled {};
  std::variant<InitialTreeRequested, ActionRequested, Disabled> value;
};

struct UserEvent {
  struct Msg {
    MsgBox message;
  };
  struct Quit {};
  struct OpenWindow {
    std::uint64_t id = 0;
    std::string title;
    std::uint32_t width = 0;  // logical pixels
    std::uint32_t height = 0;
  };
  struct CloseWindow {
    std::uint64_t id = 0;
  };
  struct SetMinimized {
    bool minimized = false;
  };
  struct SetFullscreen {
    bool fullscreen = false;
  };
  struct Wake {};
  struct Accessibility {
    AccessibilityEvent event;
  };
  struct FileDrop {
    std::filesystem::path path;
  };
  struct PickFile {
    std::shared_ptr<std::promise<std::optional<std::filesystem::path>>> reply;
  };

  std::variant<Msg, Quit, OpenWindow, CloseWindow, SetMinimized, SetFullscreen, Wake, Accessibility,
               FileDrop, PickFile>
      value;
};

// The loop's end of the user-event channel: queues the event and wakes the loop. False once the
// loop has ended; the event is then dropped. Safe from any thread.
class Mailbox {
 public:
  virtual ~Mailbox() = default;
  virtual bool post(UserEvent evento) = 0;
};

}  // namespace vistral_ui
