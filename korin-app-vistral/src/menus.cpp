/*
 * Defines the menubar's entries, the message behind each command id, the selection's context menu
 * and the window size estimate given to popups. A chosen row comes back as a MenuCommand holding
 * its id, and command_message() finds the message for it in the table. The id string is the only
 * link between a menu row and its action, so the two lists must be changed together.
 */
#include "korin_app_vistral/menus.hpp"

#include <fmt/format.h>

#include <array>
#include <string>
#include <utility>

#include "loqen_localize/korin_ids.hpp"
#include "loqen_localize/localize.hpp"

namespace korin_app_vistral::menus {

namespace {

namespace ids = loqen_localize::korin_ids;
using app_bus::menu::AppMenu;
using app_bus::menu::Menu;
using app_bus::menu::MenuItem;

// The command and shortcut are views, so they must refer to text that outlives the call; app_menu
// passes literals. The label owns its text because some labels are produced at run time by t().
struct Row {
  std::string label;
  std::string_view command;
  std::string_view shortcut;  // empty: none
  bool separator_before = false;
};

Menu menu_of(std::string title, std::initializer_list<Row> rows) {
  Menu menu{.title = std::move(title), .items = {}};
  for (const Row& r : rows) {
    MenuItem item = MenuItem::make(r.label, r.command);
    if (!r.shortcut.empty()) item = app_bus::menu::shortcut(std::move(item), r.shortcut);
    item.separator_before = r.separator_before;
    // The builder is consumed by each call, so its result has to be stored back before the next
    // row is added.
    menu = std::move(menu).item(std::move(item));
  }
  return menu;
}

std::string t(std::string_view id) {
  return loqen_localize::t(id);
}

using korin_editor_core::EditCommand;
using msg::Msg;

struct CommandRow {
  std::string_view id;
  Msg message;
};

// Every id the menus carry and the message it posts; "help.about" has none.
const std::array<CommandRow, 21>& command_table() {
  // Built on the first call and kept from then on. The array is const, so callers get copies of
  // the messages and the stored ones stay intact.
  static const std::array<CommandRow, 21> rows{{
      {"file.save", Msg::Save{}},
      {"file.export_midi", Msg::ExportMidi{}},
      {"file.export_wav", Msg::ExportWav{}},
      {"file.quit", Msg::Quit{}},
      {"edit.undo", Msg::Undo{}},
      {"edit.redo", Msg::Redo{}},
      {"edit.copy", Msg::Edit{{EditCommand::Copy{}}}},
      {"edit.cut", Msg::Edit{{EditCommand::Cut{}}}},
      {"edit.paste", Msg::PasteAtPlayhead{}},
      {"edit.duplicate", Msg::Edit{{EditCommand::DuplicateSelected{}}}},
      {"edit.delete", Msg::Edit{{EditCommand::DeleteSelected{}}}},
      {"edit.new_track", Msg::Edit{{EditCommand::AddTrack{}}}},
      {"edit.cycle_track", Msg::Edit{{EditCommand::NextTrack{}}}},
      {"edit.delete_track", Msg::Edit{{EditCommand::DeleteActiveTrack{}}}},
      {"play.toggle", Msg::PlayToggle{}},
      {"play.countin", Msg::PlayCountIn{}},
      {"play.metronome", Msg::ToggleMetronome{}},
      {"play.loop", Msg::ToggleLoop{}},
      {"view.snap", Msg::CycleSnap{}},
      {"view.snap_key", Msg::Edit{{EditCommand::ToggleSnapToKey{}}}},
      {"view.acordes", Msg::ToggleAcordes{}},
  }};
  return rows;
}

}  // namespace

// Builds the whole menu anew on each call, so the labels from t() are looked up again every time.
// A trailing true in a row puts a separator before it, which is how the groups are formed.
AppMenu app_menu() {
  return AppMenu{}
      .menu(menu_of("Archivo", {{"Guardar", "file.save", "S"},
                                {"Exportar MIDI…", "file.export_midi", "Ctrl+E"},
                                {"Exportar WAV…", "file.export_wav", "Ctrl+R"},
                                {"Salir", "file.quit", "Esc", true}}))
      .menu(menu_of("Editar", {{"Deshacer", "edit.undo", "Ctrl+Z"},
                               {"Rehacer", "edit.redo", "Ctrl+Y"},
                               {"Copiar", "edit.copy", "Ctrl+C", true},
                               {"Cortar", "edit.cut", "Ctrl+X"},
                               {"Pegar", "edit.paste", "Ctrl+V"},
                               {"Duplicar", "edit.duplicate", "Ctrl+D"},
                               {t(ids::delete_selection), "edit.delete", "Del", true},
                               {t(ids::new_track_item), "edit.new_track", "N"},
                               {"Ciclar pista", "edit.cycle_track", "Tab"},
                               {t(ids::delete_track), "edit.delete_track", ""}}))
      .menu(menu_of(t(ids::playback), {{"Tocar / Detener", "play.toggle", "Space"},
                                       {t(ids::play_countin), "play.countin", "Ctrl+Space"},
                                       {t(ids::metronome), "play.metronome", "M", true},
                                       {"Loop", "play.loop", "L"}}))
      .menu(menu_of("Ver", {{"Ciclar snap", "view.snap", "Q"},
                            {"Snap a tonalidad", "view.snap_key", "Alt+K"},
                            {t(ids::chords_rhythms), "view.acordes", "", true}}))
      .menu(menu_of("Ayuda", {{"Acerca de", "help.about", ""}}));
}

// Works backwards from the canvas to the whole window by adding fixed margins and the drawers that
// take up room. A 1000 by 600 canvas with no such drawer gives 1092 by 668, and a 240 wide fixed
// left drawer raises the width to 1332. Until a canvas size is known, a default stands in.
WindowSize estimated_window_size(const appmodel::Model& model) {
  if (!model.canvas_size) return {1200.f, 640.f};
  const auto [canvas_w, canvas_h] = *model.canvas_size;
  // `space_mode` 1 ("Fijo") is the drawer that takes layout space rather than floating.
  const auto takes_room = [](const rag_sidebar::RagSidebarState& s) {
    // Hide mode 1 cancels the claim on space even for a fixed drawer.
    return s.space_mode == 1 && s.hide_mode != 1;
  };
  float width = canvas_w + 92.f;
  // The left drawer counts on its modes alone, while the right one also needs an open tooth before
  // its width is added.
  if (takes_room(model.sidebar_izq)) width += model.sidebar_izq.width;
  if (takes_room(model.sidebar_der) && model.sidebar_der.open_tooth)
    width += model.sidebar_der.width;
  return {width, canvas_h + 68.f};
}

// Bundles the menu, the open state and the size estimate for the menubar. Both the row of titles
// and the dropdown overlay are built from this spec, so they agree on theme, size and callbacks.
menubar::MenuBarSpec menubar_spec(const AppMenu& menu, const appmodel::Model& model) {
  const WindowSize size = estimated_window_size(model);
  return menubar::MenuBarSpec{
      .open = model.menu_open,
      .menu = menu,
      .theme = model.theme,
      .on_open = menubar::callback<msg::Msg, menubar::OpenFn>(
          [](std::optional<std::size_t> index) { return msg::Msg(msg::Msg::MenuOpen{index}); }),
      .on_command = menubar::callback<msg::Msg, menubar::CommandFn>(
          [](std::string id) { return msg::Msg(msg::Msg::MenuCommand{std::move(id)}); }),
      .window_w = size.width,
      .window_h = size.height,
      .height = 30.f};
}

// A linear search by exact id. An id outside the table, which includes the empty one and
// "help.about", yields nothing.
std::optional<Msg> command_message(std::string_view id) {
  for (const CommandRow& row : command_table())
    if (row.id == id) return row.message;
  return std::nullopt;
}

void handle_menu_command(std::string_view id, const appmodel::Handle& handle) {
  // An unknown id is dropped here without a dispatch. The message can be moved because the lookup
  // returned its own copy.
  if (std::optional<Msg> message = command_message(id)) handle.dispatch(std::move(*message));
}

SelectionMenu selection_menu(const appmodel::Model& model) {
  using context_menu::ContextMenuItem;
  const korin_editor_core::EditorState& ed = model.editor;
  std::optional<std::uint8_t> pitch;
  // The selection may name a track or note that no longer exists, so both indices are checked
  // before the note is read. If either fails, the header falls back to the general selection text.
  if (ed.selected && ed.selected->track < ed.score.tracks.size() &&
      ed.selected->note < ed.score.tracks[ed.selected->track].notes.size())
    pitch = ed.score.tracks[ed.selected->track].notes[ed.selected->note].pitch.number;

  SelectionMenu menu;
  // For a selected note with pitch number 60 the header reads "nota midi 60".
  menu.header = pitch ? fmt::format("nota midi {}", *pitch) : t(ids::selection);
  // Paste is the one command whose state depends on the model: it is disabled while the clipboard
  // is empty.
  menu.items = {
      ContextMenuItem{.label = "Copiar"}.with_shortcut("Ctrl+C"),
      ContextMenuItem{.label = "Cortar"}.with_shortcut("Ctrl+X"),
      ContextMenuItem{.label = "Duplicar"}.with_shortcut("Ctrl+D"),
      ContextMenuItem{.label = t(ids::paste_playhead), .enabled = !ed.clipboard.empty()}
          .with_shortcut("Ctrl+V"),
      ContextMenuItem{.enabled = false, .separator = true},
      ContextMenuItem{.label = "Borrar", .danger = true}.with_shortcut("Del"),
  };
  // Runs parallel to the items, since a pick comes back as a row index. The separator needs its
  // own empty entry at index 4, or "edit.delete" would no longer line up with row 5.
  menu.ids = {"edit.copy", "edit.cut", "edit.duplicate", "edit.paste", "", "edit.delete"};
  return menu;
}

}  // namespace korin_app_vistral::menus
