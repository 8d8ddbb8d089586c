// What other threads post to the UI thread, and the channel end they post through. Messages
// travel type-erased (the compositor's MsgBox), so everything that carries them is compiled once.
// Light on purpose, as the handle that includes it: a file is named by its path's bytes, and the
// answer channel of a file pick lives in file_reply.hpp.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <variant>

#include "vistral_compositor/handlers.hpp"
#include "vistral_ui/a11y_accion.hpp"

namespace vistral_ui {

using vistral_compositor::MsgBox;

// file_reply.hpp: where the answer to a file pick goes.
struct FileReply;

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
    std::string path;  // the path's bytes, as std::filesystem::path::native() holds them
  };
  struct PickFile {
    std::shared_ptr<FileReply> reply;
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
