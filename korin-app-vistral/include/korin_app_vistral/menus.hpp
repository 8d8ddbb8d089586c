// The application menu: the five menus of the menubar, the description the menubar views are
// handed, and the window size those views estimate (the overlay is never told the real one).
//
//   app_bus::menu::AppMenu menu = menus::app_menu();
//   menubar::MenuBarSpec bar = menus::menubar_spec(menu, model);
//   View<Msg> row = menubar::titles_row<Msg>(bar, false);
#pragma once

#include "app_bus/menu.hpp"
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

}  // namespace korin_app_vistral::menus
