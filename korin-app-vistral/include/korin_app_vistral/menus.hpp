// The application menu: the five menus of the menubar, the description the menubar views are
// handed, and the window size those views estimate (the overlay is never told the real one).
//
//   app_bus::menu::AppMenu menu = menus::app_menu();
//   menubar::MenuBarSpec bar = menus::menubar_spec(menu, model);
//   View<Msg> row = menubar::titles_row<Msg>(bar, false);
//   menus::handle_menu_command("file.save", handle);   // posts Msg::Save for a later update
//   menus::SelectionMenu sel = menus::selection_menu(model);  // sel.ids[5] == "edit.delete"
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "app_bus/menu.hpp"
#include "context_menu/context_menu.hpp"
#include "korin_app_vistral/appmodel.hpp"
#include "menubar/menubar.hpp"

namespace korin_app_vistral::menus {

// "Archivo", "Editar", the playback menu, "Ver" and "Ayuda", every item enabled, none with an
// icon; the catalog's labels are looked up on every call.
app_bus::menu::AppMenu app_menu();

struct WindowSize {
  float width = 0.f;
  float height = 0.f;
  bool operator==(const WindowSize&) const = default;
};

// 1200 × 640 until a canvas has been pressed; then the canvas plus the frame around it (92 wide,
// 68 high) plus the drawers that take room beside it: the left one whenever it is fixed and not
// auto-hiding, the right one only while a tooth of it is open as well.
WindowSize estimated_window_size(const appmodel::Model& model);

// The menubar description: the open menu, `menu`, the theme, `MenuOpen` and `MenuCommand` as
// the callbacks, the estimated window size and a 30 px bar. It refers to `menu` and to the
// model's theme, which must outlive it.
menubar::MenuBarSpec menubar_spec(const app_bus::menu::AppMenu& menu, const appmodel::Model& model);

// The message a command id stands for, the ids compared as exact bytes; none for "help.about",
// the empty id and any id the menus do not carry.
std::optional<msg::Msg> command_message(std::string_view id);

// Posts the id's message through `handle`, so that it runs in a later update, after the menu
// has closed; posts nothing when the id has none.
void handle_menu_command(std::string_view id, const appmodel::Handle& handle);

// The selection's context menu: its header, its six rows and, beside them, each row's id (empty
// for the separator).
struct SelectionMenu {
  std::string header;
  std::vector<context_menu::ContextMenuItem> items;
  std::vector<std::string> ids;
};

// "nota midi {pitch}" while the selection points at an existing note, else the catalog's
// selection text; Copiar, Cortar, Duplicar, the paste row (usable only with a note on the
// clipboard), a separator and the danger row Borrar.
SelectionMenu selection_menu(const appmodel::Model& model);

}  // namespace korin_app_vistral::menus
