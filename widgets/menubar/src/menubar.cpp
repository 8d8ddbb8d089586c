/*
 * Builds the bar of menu titles and the overlay shown while a menu is open, and answers the
 * keyboard's questions about the same dropdown. The dropdown, the arrow keys and Enter all take
 * their rows from one expansion of the menu, separators included, so a row index means the same
 * thing in each. Nothing is kept between calls: the spec says which menu is open, and clicks come
 * back as messages made by its two callbacks. The dropdown's x is computed from text widths and
 * not read from the layout, so the bar's paddings and gap must agree with that sum.
 */
#include "menubar/menubar.hpp"

#include <memory>

#include "button/button.hpp"
#include "vistral_text/draw.hpp"

namespace menubar {

namespace {

using plat::layout::AlignContent;
using plat::layout::AlignItems;
using vc::pct;
using vc::px;

// Shared by the row's side padding and the dropdown's x, so the first dropdown lines up with the
// first title.
constexpr float kBarPadding = 6.f;  // also where the first title starts

bool usable(const ContextMenuItem& item) {
  return item.enabled && !item.separator;
}

// `index` must be below the number of menus; it is used unchecked to read the title.
vc::ViewCore title_button(const MenuBarSpec& spec, std::size_t index, bool hover_switches) {
  const vistral_theme::Theme& t = spec.theme;
  // An empty `open` equals no index, and one past the last menu matches no title, so in both cases
  // the whole bar is drawn closed.
  const bool open = spec.open == index;
  vc::Style style;
  style.size = {vc::auto_length, px(24.f)};
  style.padding = {.top = px(0.f), .right = px(10.f), .bottom = px(0.f), .left = px(10.f)};
  style.align_items = AlignItems::Center;
  style.justify_content = AlignContent::Center;
  // Titles keep their natural width in a narrow window; shrinking them would move them away from
  // the x computed for the dropdown.
  style.flex_shrink = 0.f;
  const button::ButtonPalette palette =
      open ? button::ButtonPalette{.bg = t.accent,
                                   .bg_hover = t.accent,
                                   .fg = t.bg_panel,
                                   .radius = 5.0}
           : button::ButtonPalette{
                 .bg = t.bg_button, .bg_hover = t.bg_button_hover, .fg = t.fg_text, .radius = 5.0};
  // The open title closes its menu; any other opens (or switches to) its own.
  const std::optional<std::size_t> target = open ? std::nullopt : std::optional<std::size_t>(index);
  vc::ViewCore title =
      button::button_styled_core(spec.menu.menus[index].title, std::move(style),
                                 vc::TextAlign::Center, palette, spec.on_open(target))
          .role(vc::SemanticRole::MenuItem)
          .aria_expanded(open);
  // The open title gets no enter handler, since entering it would only ask for the menu that is
  // already open.
  if (hover_switches && !open) title = std::move(title).on_pointer_enter(spec.on_open(index));
  return title;
}

}  // namespace

// The 20 is the 10 px padding on each side in title_button and the 2 is the gap in
// titles_row_core; change them together or dropdowns drift from their titles.
float approx_title_width(std::string_view title) {
  return vistral_text::text_width(title, 13.f) + 20.f + 2.f;
}

context_menu::ContextMenuPalette dropdown_palette(const vistral_theme::Theme& t) {
  // The backdrop is the one colour not taken from the theme: black at about a quarter opacity.
  return {.row_hover = t.bg_row_hover,
          .row_highlight = t.bg_selected,
          .text = t.fg_text,
          .text_highlight = t.fg_text,
          .text_muted = t.fg_muted,
          .text_disabled = t.fg_muted,
          .text_danger = t.fg_destructive,
          .header_text = t.fg_muted,
          .icon_idle = t.fg_muted,
          .accent = t.accent,
          .panel_bg = t.border,
          .separator_line = t.border,
          .backdrop = {0.f, 0.f, 0.f, 64.f / 255.f},
          .panel = {.bg = t.bg_panel,
                    .line = t.accent,
                    .radius = 10.0,
                    .line_strength = 0.f,
                    .spread = 0.03f},
          .radius = 10.0};
}

// Both vectors grow in step, so items[r] and commands[r] describe the same row. The reserve covers
// the items alone; separators may make the vectors grow further.
DropdownRows dropdown_items(const Menu& menu) {
  DropdownRows out;
  out.items.reserve(menu.items.size());
  out.commands.reserve(menu.items.size());
  for (std::size_t i = 0; i < menu.items.size(); ++i) {
    const app_bus::menu::MenuItem& item = menu.items[i];
    // A flag on the first item is ignored, as there is nothing above it to separate.
    if (item.separator_before && i > 0) {
      out.items.push_back(ContextMenuItem{.enabled = false, .separator = true});
      out.commands.emplace_back();
    }
    out.items.push_back(ContextMenuItem{.label = item.label,
                                        .shortcut = item.shortcut,
                                        .icon = item.icon,
                                        .enabled = item.enabled});
    out.commands.push_back(item.command.empty() ? std::nullopt
                                                : std::optional<std::string>(item.command));
  }
  return out;
}

RowIndex menubar_nav(const AppMenu& app_menu, std::size_t menu, RowIndex current,
                     std::int32_t delta) {
  if (menu >= app_menu.menus.size()) return kNoRow;
  const DropdownRows rows = dropdown_items(app_menu.menus[menu]);
  const auto n = static_cast<RowIndex>(rows.items.size());
  if (n == 0) return kNoRow;
  // With no current row the walk starts just outside the list, so the first step lands on an end:
  // with 3 rows, Up goes from 3 to 2 and Down from −1 to 0.
  RowIndex r = current >= 0 ? current : (delta < 0 ? n : kNoRow);
  // At most n steps, so a menu with nothing usable ends in kNoRow instead of looping. With a delta
  // of ±1 the last step returns to the starting row, so a single usable row leads back to itself.
  for (RowIndex step = 0; step < n; ++step) {
    r += delta;
    if (r < 0)
      r = n - 1;
    else if (r >= n)
      r = 0;
    if (usable(rows.items[static_cast<std::size_t>(r)])) return r;
  }
  return kNoRow;
}

std::optional<std::string> menubar_command_at(const AppMenu& app_menu, std::size_t menu,
                                              RowIndex row) {
  if (menu >= app_menu.menus.size()) return std::nullopt;
  DropdownRows rows = dropdown_items(app_menu.menus[menu]);
  // The negative test must come before the cast to size_t, which would turn −1 into a huge index.
  if (row < 0 || row >= static_cast<RowIndex>(rows.commands.size())) return std::nullopt;
  return std::move(rows.commands[static_cast<std::size_t>(row)]);
}

vc::ViewCore titles_row_core(const MenuBarSpec& spec, bool hover_switches) {
  std::vector<vc::ViewCore> titles;
  titles.reserve(spec.menu.menus.size());
  for (std::size_t i = 0; i < spec.menu.menus.size(); ++i)
    titles.push_back(title_button(spec, i, hover_switches));
  return vc::ViewCore()
      .size({pct(100.f), px(spec.height)})
      .padding(
          {.top = px(0.f), .right = px(kBarPadding), .bottom = px(0.f), .left = px(kBarPadding)})
      .gap({.width = px(2.f), .height = px(0.f)})
      .align_items(AlignItems::Center)
      .flex_shrink(0.f)
      .fill(spec.theme.bg_panel_alt)
      .role(vc::SemanticRole::MenuBar)
      .children(std::move(titles));
}

std::optional<vc::ViewCore> menubar_overlay_core(const MenuBarSpec& spec, RowIndex highlighted,
                                                 float progress) {
  if (!spec.open || *spec.open >= spec.menu.menus.size()) return std::nullopt;
  const std::size_t open = *spec.open;
  // Adds up the titles left of the open one: for menu 1 this is 6 + the first title's text width +
  // 22.
  float x = kBarPadding;
  for (std::size_t i = 0; i < open; ++i)
    x += approx_title_width(spec.menu.menus[i].title);

  // The commands move into the pick callback and the items into the dropdown; they still match by
  // index.
  DropdownRows rows = dropdown_items(spec.menu.menus[open]);
  // A row without a command id closes the menu.
  auto ids =
      std::make_shared<const std::vector<std::optional<std::string>>>(std::move(rows.commands));
  // One close message serves both a dismissal and a picked row that has no command.
  const MsgBox close = spec.on_open(std::nullopt);
  // Captures by value and through the shared pointer, so a click handled after this function
  // returns needs neither `rows` nor `spec`.
  context_menu::PickFn pick([ids, close, on_command = spec.on_command](RowIndex i) {
    if (i >= 0 && i < static_cast<RowIndex>(ids->size()) && (*ids)[static_cast<std::size_t>(i)])
      return on_command(*(*ids)[static_cast<std::size_t>(i)]);
    return close;
  });
  vc::ViewCore dropdown = context_menu::context_menu_core({.items = std::move(rows.items),
                                                           .header = spec.menu.menus[open].title,
                                                           .on_dismiss = close,
                                                           .on_pick = std::move(pick),
                                                           .x = x,
                                                           .y = spec.height,
                                                           .window_w = spec.window_w,
                                                           .window_h = spec.window_h,
                                                           .highlighted = highlighted,
                                                           .palette = dropdown_palette(spec.theme)},
                                                          {.progress = progress});
  // This copy is placed absolutely at the top left, so it covers the main bar exactly and takes no
  // room from the dropdown's layer.
  vc::ViewCore bar = vc::ViewCore()
                         .position(plat::layout::Position::Absolute)
                         .inset({.top = px(0.f), .left = px(0.f)})
                         .size({pct(100.f), px(spec.height)})
                         .child(titles_row_core(spec, true));
  // The bar is added after the dropdown so that it lies above the backdrop and its titles still
  // get the pointer.
  return vc::ViewCore()
      .size({pct(100.f), pct(100.f)})
      .child(std::move(dropdown))
      .child(std::move(bar));
}

}  // namespace menubar
