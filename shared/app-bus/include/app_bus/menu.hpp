// app_bus::menu — the menu model every suite application gives its menu bar, built by value with
// chained builders, and the standard menu an application can start from.
//
//   AppMenu m = AppMenu{}.menu(Menu{"Archivo"}
//                                  .item(shortcut(MenuItem::make("Nuevo", "file.new"), "Ctrl+N"))
//                                  .item(MenuItem::make("Cerrar", "file.close")));
//
// Command ids are an area, a dot and a verb ("file.new"); the menu bar reports a chosen item by
// its id. Shortcut texts are shown beside the label and never parsed here.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace app_bus::menu {

struct MenuItem {
  std::string label;
  std::string command;
  std::optional<std::string> shortcut;
  std::optional<std::string> icon;  // a glyph; no builder sets it
  bool enabled = true;
  bool separator_before = false;  // a separator line is drawn before the item

  // Enabled, with no shortcut, no icon and no separator.
  static MenuItem make(std::string label, std::string_view command);

  bool operator==(const MenuItem&) const = default;
};

// The item with its shortcut text replaced by `text`. A free function: the field holds the name.
MenuItem shortcut(MenuItem item, std::string_view text);

struct Menu {
  std::string title;
  std::vector<MenuItem> items;  // in display order

  // The menu with `item` appended.
  Menu item(MenuItem item) &&;
  Menu item(MenuItem item) const&;

  bool operator==(const Menu&) const = default;
};

struct AppMenu {
  std::vector<Menu> menus;  // in menu bar order

  // The application menu with `menu` appended.
  AppMenu menu(Menu menu) &&;
  AppMenu menu(Menu menu) const&;

  // "Archivo", "Editar" and "Ayuda" with the usual commands, Spanish labels and shortcut texts.
  static AppMenu standard();

  bool operator==(const AppMenu&) const = default;
};

}  // namespace app_bus::menu
