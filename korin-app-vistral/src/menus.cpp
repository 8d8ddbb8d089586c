#include "korin_app_vistral/menus.hpp"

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
    menu = std::move(menu).item(std::move(item));
  }
  return menu;
}

std::string t(std::string_view id) {
  return loqen_localize::t(id);
}

}  // namespace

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

WindowSize estimated_window_size(const appmodel::Model& model) {
  if (!model.canvas_size) return {1200.f, 640.f};
  const auto [canvas_w, canvas_h] = *model.canvas_size;
  // `space_mode` 1 ("Fijo") is the drawer that takes layout space rather than floating.
  const auto takes_room = [](const rag_sidebar::RagSidebarState& s) {
    return s.space_mode == 1 && s.hide_mode != 1;
  };
  float width = canvas_w + 92.f;
  if (takes_room(model.sidebar_izq)) width += model.sidebar_izq.width;
  if (takes_room(model.sidebar_der) && model.sidebar_der.open_tooth)
    width += model.sidebar_der.width;
  return {width, canvas_h + 68.f};
}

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

}  // namespace korin_app_vistral::menus
