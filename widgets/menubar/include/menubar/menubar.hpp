// menubar: the window's row of menu titles and, while a menu is open, an overlay with its
// dropdown (a context menu under the open title) and a copy of the bar above the backdrop, so
// titles stay clickable and moving across them switches menus. Stateless: the open menu, the
// highlighted row and the opening progress live in the application, which also drives the
// keyboard with `menubar_nav` (arrows) and `menubar_command_at` (Enter).
//
//   MenuBarSpec bar{.open = s.menu_open, .menu = s.app_menu, .theme = theme,
//                   .on_open = callback<Msg, OpenFn>([](std::optional<std::size_t> m) {
//                     return Msg::menu_open(m); }),
//                   .on_command = callback<Msg, CommandFn>([](std::string id) {
//                     return Msg::menu_command(std::move(id)); }),
//                   .window_w = 1200, .window_h = 640, .height = 30};
//   View<Msg> top = menubar::titles_row<Msg>(bar, false);
//   std::optional<View<Msg>> over = menubar::menubar_overlay<Msg>(bar, s.highlight, s.tween);
//
// Row indices are signed, −1 for none, and count the separator rows the dropdown inserts.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "app_bus/menu.hpp"
#include "context_menu/context_menu.hpp"
#include "vistral_compositor/view.hpp"
#include "vistral_theme/theme.hpp"

namespace menubar {

namespace vc = vistral_compositor;
using app_bus::menu::AppMenu;
using app_bus::menu::Menu;
using context_menu::callback;
using context_menu::ContextMenuItem;
using context_menu::kNoRow;
using context_menu::RowIndex;
using vc::MsgBox;
using vc::SharedFn;

// An index opens that menu; none closes.
using OpenFn = SharedFn<MsgBox(std::optional<std::size_t> menu)>;
using CommandFn = SharedFn<MsgBox(std::string command)>;

struct MenuBarSpec {
  std::optional<std::size_t> open;  // the open menu
  const AppMenu& menu;
  const vistral_theme::Theme& theme;
  OpenFn on_open;
  CommandFn on_command;
  float window_w = 0.f;  // the area the dropdown stays in
  float window_h = 0.f;
  float height = 30.f;  // the bar's
};

// A title's share of the bar: its text width at 13 px, plus 20 of padding and 2 of gap.
float approx_title_width(std::string_view title);

// The dropdown's colours from the theme.
context_menu::ContextMenuPalette dropdown_palette(const vistral_theme::Theme& theme);

// A menu's rows with, for each, its command id: a separator row before every item flagged
// separator-before except the first; a separator or an empty command has no id.
struct DropdownRows {
  std::vector<ContextMenuItem> items;
  std::vector<std::optional<std::string>> commands;
};
DropdownRows dropdown_items(const Menu& menu);

// The row `delta` steps from `current` (−1: none; then Down lands on the first usable row and Up
// on the last), skipping separators and disabled rows and wrapping; −1 when there is none.
RowIndex menubar_nav(const AppMenu& app_menu, std::size_t menu, RowIndex current,
                     std::int32_t delta);

// The command id of a dropdown row; none for a separator, a row or menu out of range.
std::optional<std::string> menubar_command_at(const AppMenu& app_menu, std::size_t menu,
                                              RowIndex row);

// The bar. `hover_switches`: titles other than the open one open their menu on pointer enter
// (the overlay's copy of the bar; the main view's has it off).
vc::ViewCore titles_row_core(const MenuBarSpec& spec, bool hover_switches);
// The dropdown under the open title with the bar's copy on top; none when no valid menu is open.
std::optional<vc::ViewCore> menubar_overlay_core(const MenuBarSpec& spec, RowIndex highlighted,
                                                 float progress);

template <class Msg>
vc::View<Msg> titles_row(const MenuBarSpec& spec, bool hover_switches) {
  return vc::View<Msg>(titles_row_core(spec, hover_switches));
}

template <class Msg>
std::optional<vc::View<Msg>> menubar_overlay(const MenuBarSpec& spec, RowIndex highlighted,
                                             float progress) {
  std::optional<vc::ViewCore> core = menubar_overlay_core(spec, highlighted, progress);
  if (!core) return std::nullopt;
  return vc::View<Msg>(std::move(*core));
}

}  // namespace menubar
