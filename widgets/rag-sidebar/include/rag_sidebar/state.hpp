// rag_sidebar state: the model of a rail-and-drawer sidebar. The application owns one
// RagSidebarState per sidebar; every handler of the sidebar's views yields a RagSidebarMsg, and
// the state changes only through the update functions below.
//
//   RagSidebarState left;
//   left.update(msg::SelectTooth{3});           // one step: the drawer opens on tooth 3
//   left.update(msg::ResizeBy{-20.f});          // width 240, never outside 150..680
//   text_editor_core::MemClipboard clip;
//   left.update_con_portapapeles(msg::SearchInput{event}, clip);
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <variant>

#include "plat/sys/clock.hpp"
#include "text_editor_core/clipboard.hpp"
#include "text_input/text_input.hpp"

namespace rag_sidebar {

inline constexpr float kMinWidth = 150.0f;
inline constexpr float kMaxWidth = 680.0f;

// The message's variants; their order in RagSidebarMsg is its tag, part of the application's
// message format. Copying copies SetQuery's string and SearchInput's event.
namespace msg {
struct SelectTooth {
  std::uint64_t id = 0;
  bool operator==(const SelectTooth&) const = default;
};
struct SetRailMode {
  std::uint8_t value = 0;
  bool operator==(const SetRailMode&) const = default;
};
struct SetSpaceMode {
  std::uint8_t value = 0;
  bool operator==(const SetSpaceMode&) const = default;
};
struct ToggleSpaceMode {
  bool operator==(const ToggleSpaceMode&) const = default;
};
struct SetHideMode {
  std::uint8_t value = 0;
  bool operator==(const SetHideMode&) const = default;
};
struct SetTeethMode {
  std::uint8_t value = 0;
  bool operator==(const SetTeethMode&) const = default;
};
struct SetBackground {
  std::uint8_t value = 0;
  bool operator==(const SetBackground&) const = default;
};
struct ResizeBy {
  float delta = 0.f;
  bool operator==(const ResizeBy&) const = default;
};
struct ToggleOptions {
  bool operator==(const ToggleOptions&) const = default;
};
struct SetSearchOpen {
  bool open = false;
  bool operator==(const SetSearchOpen&) const = default;
};
struct SetQuery {
  std::string text;
  bool operator==(const SetQuery&) const = default;
};
struct SearchInput {
  text_input::TextInputEvent event;
  bool operator==(const SearchInput&) const = default;
};
struct CloseSearch {
  bool operator==(const CloseSearch&) const = default;
};
struct Hover {
  bool entered = false;
  bool operator==(const Hover&) const = default;
};
struct Dismiss {
  bool operator==(const Dismiss&) const = default;
};
}  // namespace msg

using RagSidebarMsg =
    std::variant<msg::SelectTooth, msg::SetRailMode, msg::SetSpaceMode, msg::ToggleSpaceMode,
                 msg::SetHideMode, msg::SetTeethMode, msg::SetBackground, msg::ResizeBy,
                 msg::ToggleOptions, msg::SetSearchOpen, msg::SetQuery, msg::SearchInput,
                 msg::CloseSearch, msg::Hover, msg::Dismiss>;

struct RagSidebarState {
  using TimePoint = plat::sys::MonotonicClock::time_point;

  std::optional<std::uint64_t> open_tooth;  // none: the drawer is closed
  std::optional<std::uint64_t> last_tooth;  // remembered while the drawer is closed
  text_input::TextInputState search;
  std::string query;  // the search box's text after every search message
  float width = 260.0f;
  std::uint8_t rail_mode = 0;   // "Rail": 0 "Adentro", 1 "Afuera"
  std::uint8_t space_mode = 1;  // "Espacio": 0 "Flota", 1 "Fijo"
  std::uint8_t hide_mode = 0;   // "Ocultar": 0 "Nunca", 1 "Autoesconde"
  std::uint8_t teeth_mode = 0;  // "Dientes": 0 "Un paso", 1 "Dos pasos"
  std::uint8_t background = 0;  // "Fondo": 0 "Sólido", 1 "Vidrio"
  bool options_open = false;
  bool search_open = false;  // an open search also keeps the drawer from closing
  bool hovering = false;

  // Applies the message. Without a time the search box takes only key and input-method events;
  // clicks, drags and context menus need the time for their click counting.
  void update_en(RagSidebarMsg m, text_editor_core::Clipboard& clipboard,
                 std::optional<TimePoint> time);
  // With a fresh, empty in-process clipboard and the clock's time (the system's by default).
  void update(RagSidebarMsg m);
  void update(RagSidebarMsg m, const plat::sys::MonotonicClock& clock);
  // With the caller's clipboard and the clock's time.
  void update_con_portapapeles(RagSidebarMsg m, text_editor_core::Clipboard& clipboard);
  void update_con_portapapeles(RagSidebarMsg m, text_editor_core::Clipboard& clipboard,
                               const plat::sys::MonotonicClock& clock);
};

}  // namespace rag_sidebar
