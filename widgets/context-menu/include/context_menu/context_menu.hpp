// context_menu: a popup menu for the overlay layer. A full-window backdrop that closes the menu
// when clicked, one panel of rows at a requested position kept 4 px inside the window, and
// optionally a second panel with the open submenu of one row. Stateless: the highlighted row,
// the open submenu and the opening progress come in on every redraw; every click and hover goes
// out through the caller's callbacks.
//
//   ContextMenuSpec spec{.items = {ContextMenuItem{.label = "Copiar"}.with_shortcut("Ctrl+C")},
//                        .header = "nota midi 60",
//                        .on_dismiss = MsgBox::of(Msg::MenuClose),
//                        .on_pick = callback<Msg, PickFn>([](RowIndex i) { return pick(i); }),
//                        .x = 400, .y = 300, .window_w = 1200, .window_h = 640,
//                        .highlighted = s.highlight, .palette = palette};
//   View<Msg> overlay = context_menu_view_ex<Msg>(std::move(spec), {.progress = s.tween.value()});
//
// Row indices are signed, −1 for none. The node building is compiled once; the typed builder
// only names the message type.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <type_traits>
#include <utility>
#include <vector>

#include "panel/panel.hpp"
#include "vistral_compositor/view.hpp"

namespace context_menu {

namespace vc = vistral_compositor;
using vc::Color;
using vc::MsgBox;
using vc::SharedFn;

// A row of a panel; −1 stands for no row.
using RowIndex = std::int64_t;
inline constexpr RowIndex kNoRow = -1;

struct ContextMenuItem {
  std::string label;
  std::vector<ContextMenuItem> children;  // a submenu; non-empty shows "›"
  std::optional<std::string> shortcut;    // right-aligned hint
  std::optional<std::string> icon;        // a glyph for the leading column, unless `checked`
  bool enabled = true;                    // false: dimmed, no handlers, no hover
  bool separator = false;                 // a separator line; the other fields are ignored
  bool danger = false;                    // label in the danger colour
  std::optional<bool> checked;            // present: a check column ("✓" when true)

  ContextMenuItem with_shortcut(std::string_view text) &&;
  // The children replaced (the previous ones released).
  ContextMenuItem submenu(std::vector<ContextMenuItem> items) &&;
};

struct ContextMenuPalette {
  Color row_hover;       // an enabled row under the pointer
  Color row_highlight;   // the highlighted enabled row
  Color text;            // labels
  Color text_highlight;  // label and shortcut of the highlighted row
  Color text_muted;      // shortcuts
  Color text_disabled;   // everything of a disabled row
  Color text_danger;     // a danger row's label, highlighted or not
  Color header_text;
  Color icon_idle;  // check or icon of a row neither checked nor highlighted
  Color accent;     // check or icon of a checked or highlighted row; the marker
  Color panel_bg;   // the panel's outer box, seen as a 1 px frame
  Color separator_line;
  Color backdrop;
  panel::PanelStyle panel;  // the panel body's look
  double radius = 0.0;      // the outer box's corners
};

// The caller's callbacks with the message type erased; an empty one is an absent callback.
using PickFn = SharedFn<MsgBox(RowIndex row)>;
using PickSubFn = SharedFn<MsgBox(RowIndex parent, RowIndex child)>;
using HoverFn = SharedFn<MsgBox(bool has_children, RowIndex row)>;

struct ContextMenuSpec {
  std::vector<ContextMenuItem> items;
  std::optional<std::string> header;  // a title row, drawn upper-cased
  MsgBox on_dismiss;                  // a click on the backdrop
  PickFn on_pick;                     // a click on an enabled main-panel row
  float x = 0.f;                      // requested top-left corner of the main panel
  float y = 0.f;
  float window_w = 0.f;  // the area the menu stays in
  float window_h = 0.f;
  RowIndex highlighted = kNoRow;
  ContextMenuPalette palette;
};

struct ContextMenuExtras {
  RowIndex open_submenu = kNoRow;  // the row whose submenu is shown
  PickSubFn on_pick_sub;           // the submenu is shown only with this
  HoverFn on_hover;                // pointer entering an enabled main-panel row
  float progress = 1.f;            // opening, clamped to 0..1
};

// The panel's width, 268, and height: 40 with a header, 14 without, plus 9 per separator and 32
// per other row.
struct PanelSize {
  float width = 0.f;
  float height = 0.f;
};
PanelSize panel_size(bool has_header, const std::vector<ContextMenuItem>& items);

// One panel at (x, y), 268 wide and `height` high, clipping the rows it holds.
vc::ViewCore panel_container(float x, float y, float height, std::vector<vc::ViewCore> rows,
                             const ContextMenuPalette& palette);

// What makes a row a submenu row: its parent row and the callback its clicks go to.
struct SubmenuParent {
  RowIndex parent = kNoRow;
  PickSubFn on_pick_sub;
};

// One row. A submenu row's click yields on_pick_sub(parent, index), a main-panel row's
// on_pick(index); on_hover (may be empty) is the pointer-enter message of a main-panel row.
vc::ViewCore item_view(RowIndex index, const std::optional<SubmenuParent>& parent,
                       const ContextMenuItem& item, bool highlighted, const PickFn& on_pick,
                       const HoverFn& on_hover, const ContextMenuPalette& palette);

// The next usable row after `current` (−1: none, search from row 1) whose label starts with `c`,
// ASCII letters compared without case; the current row is tried last. −1 when none.
RowIndex type_ahead(const std::vector<ContextMenuItem>& items, RowIndex current, char32_t c);

// The first enabled non-separator row from the start, or from the end; −1 when none.
RowIndex edge_active(const std::vector<ContextMenuItem>& items, bool from_end);

// The pick callback of submenu rows, which never call it: a call writes one line and aborts.
[[noreturn]] MsgBox dummy_pick(RowIndex row);

// The overlay: the backdrop with the main panel and, when shown, the submenu panel.
vc::ViewCore context_menu_core(ContextMenuSpec spec, ContextMenuExtras extras);

template <class Msg>
vc::View<Msg> context_menu_view_ex(ContextMenuSpec spec, ContextMenuExtras extras) {
  return vc::View<Msg>(context_menu_core(std::move(spec), std::move(extras)));
}

namespace detail {
template <class Fn>
struct Erase;
template <class... A>
struct Erase<SharedFn<MsgBox(A...)>> {
  template <class Msg, class F>
  static SharedFn<MsgBox(A...)> make(F f) {
    using R = std::invoke_result_t<const F&, A...>;
    static_assert(std::is_same_v<R, Msg> || std::is_same_v<R, std::optional<Msg>>,
                  "a menu callback returns Msg or std::optional<Msg>");
    return SharedFn<MsgBox(A...)>([f = std::move(f)](A... a) { return MsgBox::of(f(a...)); });
  }
};
}  // namespace detail

// The application's callable as one of the callbacks above (PickFn, PickSubFn, HoverFn, or the
// menubar's): `f` takes the callback's arguments and returns Msg or std::optional<Msg>.
template <class Msg, class Fn, class F>
Fn callback(F f) {
  return detail::Erase<Fn>::template make<Msg>(std::move(f));
}

}  // namespace context_menu
