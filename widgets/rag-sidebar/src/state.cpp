/*
 * Applies sidebar messages to RagSidebarState, which holds the open and last chosen tooth, the
 * layout modes, the width and the search text. The other update methods end in update_en and
 * differ in where the clipboard and the time come from; update_en visits the message and changes
 * the state in place. The search text is held twice, in search and in query, so a handler that
 * changes one must bring the other along.
 */
#include "rag_sidebar/state.hpp"

#include <algorithm>
#include <type_traits>
#include <utility>

namespace rag_sidebar {

namespace {

// Joins the call operators of several lambdas into one visitor. With no catch-all lambda in
// update_en, a new message type without a handler there fails to compile.
template <class... F>
struct Overloaded : F... {
  using F::operator()...;
};

// Hover(false) and Dismiss: a floating or auto-hiding sidebar closes its drawer unless the
// search box is open. Tests hide_mode for 1 exactly, unlike SetHideMode and Hover(true).
void close_rule(RagSidebarState& s) {
  if ((s.space_mode == 0 || s.hide_mode == 1) && !s.search_open) s.open_tooth.reset();
}

// With teeth_mode 0 one click opens a tooth and a second closes and forgets it. Otherwise, with
// nothing chosen, clicking tooth 3 only sets last_tooth, the next click opens it, and a third
// closes it but keeps last_tooth, so a fourth opens it at once. While a drawer is open, clicking
// another tooth switches directly.
void select_tooth(RagSidebarState& s, std::uint64_t id) {
  s.hovering = true;
  const bool same = s.open_tooth == id;
  if (s.teeth_mode == 0) {
    if (same) {
      s.open_tooth.reset();
      s.last_tooth.reset();
    } else {
      s.open_tooth = id;
      s.last_tooth = id;
    }
    return;
  }
  if (same) {
    s.open_tooth.reset();
    s.last_tooth = id;
  } else if (s.open_tooth.has_value() || s.last_tooth == id) {
    s.open_tooth = id;
    s.last_tooth = id;
  } else {
    s.last_tooth = id;  // selected only: a second click opens it
  }
}

void search_input(RagSidebarState& s, const text_input::TextInputEvent& e,
                  text_editor_core::Clipboard& clipboard,
                  std::optional<RagSidebarState::TimePoint> time) {
  using E = text_input::TextInputEvent;
  // Without a time only key and IME events reach the field; other events change nothing.
  if (time) {
    s.search.handle_at(e, clipboard, *time);
  } else if (const auto* key = std::get_if<E::Key>(&e.value)) {
    s.search.apply_key_with_clipboard(key->event, clipboard);
  } else if (const auto* ime = std::get_if<E::Ime>(&e.value)) {
    s.search.apply_ime(ime->event);
  }
  s.query = s.search.text();
}

}  // namespace

void RagSidebarState::update_en(RagSidebarMsg m, text_editor_core::Clipboard& clipboard,
                                std::optional<TimePoint> time) {
  auto& s = *this;
  std::visit(Overloaded{
                 [&](msg::SelectTooth& v) { select_tooth(s, v.id); },
                 [&](msg::SetRailMode& v) { s.rail_mode = v.value; },
                 [&](msg::SetSpaceMode& v) { s.space_mode = v.value; },
                 [&](msg::ToggleSpaceMode&) { s.space_mode = s.space_mode == 0 ? 1 : 0; },
                 [&](msg::SetHideMode& v) {
                   s.hide_mode = v.value;
                   if (v.value != 0) {
                     // Closes the drawer even with the search box open, unlike close_rule.
                     s.open_tooth.reset();
                     s.hovering = false;
                   } else {
                     s.hovering = true;
                   }
                 },
                 [&](msg::SetTeethMode& v) { s.teeth_mode = v.value; },
                 [&](msg::SetBackground& v) { s.background = v.value; },
                 [&](msg::ResizeBy& v) {
                   // A NaN sum comes out as kMinWidth, because std::max returns its first argument
                   // when the comparison fails.
                   s.width = std::min(kMaxWidth, std::max(kMinWidth, s.width + v.delta));
                 },
                 [&](msg::ToggleOptions&) { s.options_open = !s.options_open; },
                 [&](msg::SetSearchOpen& v) { s.search_open = v.open; },
                 [&](msg::SetQuery& v) {
                   // Must come before the move, which leaves v.text unspecified.
                   s.search.set_text(v.text);
                   s.query = std::move(v.text);
                 },
                 [&](msg::SearchInput& v) { search_input(s, v.event, clipboard, time); },
                 [&](msg::CloseSearch&) {
                   s.search.clear();
                   s.query.clear();
                   s.search_open = false;
                 },
                 [&](msg::Hover& v) {
                   if (v.entered) {
                     s.hovering = true;
                     // Reopens the last chosen tooth only when the sidebar neither floats nor
                     // stays shown; with last_tooth empty the drawer stays closed.
                     if (s.space_mode != 0 && s.hide_mode != 0 && !s.open_tooth)
                       s.open_tooth = s.last_tooth;
                   } else {
                     s.hovering = false;
                     close_rule(s);
                   }
                 },
                 [&](msg::Dismiss&) {
                   s.options_open = false;
                   s.hovering = false;
                   close_rule(s);
                 },
             },
             m);
}

void RagSidebarState::update(RagSidebarMsg m) {
  update(std::move(m), plat::sys::system_monotonic_clock());
}

void RagSidebarState::update(RagSidebarMsg m, const plat::sys::MonotonicClock& clock) {
  // This clipboard object lives only for this call; a caller who needs one that outlasts a message
  // passes its own to update_con_portapapeles.
  text_editor_core::MemClipboard clipboard;
  update_en(std::move(m), clipboard, clock.now());
}

void RagSidebarState::update_con_portapapeles(RagSidebarMsg m,
                                              text_editor_core::Clipboard& clipboard) {
  update_con_portapapeles(std::move(m), clipboard, plat::sys::system_monotonic_clock());
}

void RagSidebarState::update_con_portapapeles(RagSidebarMsg m,
                                              text_editor_core::Clipboard& clipboard,
                                              const plat::sys::MonotonicClock& clock) {
  update_en(std::move(m), clipboard, clock.now());
}

}  // namespace rag_sidebar
