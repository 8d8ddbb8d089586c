// Keyboard routing: every key event the runtime hands over becomes at most one message. In a
// fixed order the open dialog, the recording keyboard, a sidebar's search box, the open dropdown
// and the screen's shortcuts get the key; the first that is there takes it.
//
//   std::optional<Msg> m = keys::route(model, event);             // what Korin::on_key returns
//   keys::record_key(model, event);                               // RecordNoteOn 60 for z
//   keys::sidebar_search_key(event, "b", msg::ctor::SidebarLeft);  // SetQuery "ba" for a
#pragma once

#include <optional>
#include <string_view>

#include "korin_app_vistral/appmodel.hpp"
#include "korin_app_vistral/msg.hpp"
#include "rag_sidebar/state.hpp"
#include "vistral_entrada/teclado.hpp"

namespace korin_app_vistral::keys {

using vistral_entrada::KeyEvent;

// The whole routing. Only reads the model.
std::optional<msg::Msg> route(const appmodel::Model& model, const KeyEvent& key);

// While a take runs: Escape stops it, Space toggles the backing, the up and down arrows move the
// octave; a layout key's press (not a repeat, without Control or Alt) starts its note, its
// release (whatever the modifiers) ends the note its press started, whatever octave it was.
std::optional<msg::Msg> record_key(const appmodel::Model& model, const KeyEvent& key);

using SidebarCtor = msg::Msg (*)(rag_sidebar::RagSidebarMsg);

// A sidebar's search box: Enter or Escape hides it (the text stays), Backspace removes the last
// character, a key producing text without control characters appends it; anything else none.
// `query` is the box's text now; the result is wrapped by `wrap`.
std::optional<msg::Msg> sidebar_search_key(const KeyEvent& key, std::string_view query,
                                           SidebarCtor wrap);

}  // namespace korin_app_vistral::keys
