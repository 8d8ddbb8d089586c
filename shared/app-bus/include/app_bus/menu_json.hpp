// The menu records in JSON: objects keyed by field name (or arrays of the fields in order).
// "shortcut" and "icon" may be left out or null, "enabled" defaults to true and "separator_before"
// to false; a value of the wrong shape is "… expected struct MenuItem" (or Menu, AppMenu).
//
//   auto menus = plat::json::from_text<app_bus::menu::AppMenu>(text);
#pragma once

#include "app_bus/menu.hpp"
#include "plat/json.hpp"

template <>
struct plat::json::Record<app_bus::menu::MenuItem> {
  using T = app_bus::menu::MenuItem;
  static constexpr std::string_view name = "MenuItem";
  static constexpr auto fields = std::tuple{
      field("label", &T::label),           field("command", &T::command),
      field("shortcut", &T::shortcut),     field("icon", &T::icon),
      field("enabled", &T::enabled, true), field("separator_before", &T::separator_before, false),
  };
};

template <>
struct plat::json::Record<app_bus::menu::Menu> {
  using T = app_bus::menu::Menu;
  static constexpr std::string_view name = "Menu";
  static constexpr auto fields = std::tuple{field("title", &T::title), field("items", &T::items)};
};

template <>
struct plat::json::Record<app_bus::menu::AppMenu> {
  using T = app_bus::menu::AppMenu;
  static constexpr std::string_view name = "AppMenu";
  static constexpr auto fields = std::tuple{field("menus", &T::menus)};
};
