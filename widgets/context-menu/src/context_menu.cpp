/*
 * Builds a menu's node tree from its description and keeps no state between calls.
 * context_menu_core measures the main panel, fixes its place in the window, makes each row with
 * item_view and wraps them with panel_container under the backdrop. An open submenu goes through
 * the same two functions, placed from the main panel's settled position plus the heights of the
 * rows above its parent. Measuring and row building share the height constants, which keeps
 * offsets and layout in step. The caller's pick and hover callbacks run during building, and the
 * nodes keep the resulting messages.
 */
#include "context_menu/context_menu.hpp"

#include <algorithm>
#include <cstdlib>

#include "plat/sys/diag.hpp"
#include "plat/unicode/text.hpp"
#include "vistral_icons/icon_view.hpp"

namespace context_menu {

namespace {

using plat::layout::AlignContent;
using plat::layout::AlignItems;
using plat::layout::FlexDirection;
using vc::pct;
using vc::px;

// Shared by layout and placement: the clamp at the right edge and the submenu's side both assume
// panels of this width.
constexpr float kPanelWidth = 268.f;
constexpr float kEdge = 4.f;     // kept free at every window edge
constexpr float kSlide = 8.f;    // how far the panel rises while opening
constexpr float kOverlap = 6.f;  // submenu over the main panel
constexpr float kRowHeight = 32.f;
constexpr float kSeparatorHeight = 9.f;
constexpr float kHeaderHeight = 26.f;
// Must stay the sum of the two paddings set in panel_container. Panel heights and the submenu's
// vertical offset are computed from it, not read back from the layout.
constexpr float kInset = 7.f;  // outer padding 1 + body padding 6

float row_height(const ContextMenuItem& item) {
  return item.separator ? kSeparatorHeight : kRowHeight;
}

// A plain sum is enough because the panel body sets no gap between rows. An empty list gives 0.
float rows_height(const std::vector<ContextMenuItem>& items) {
  float h = 0.f;
  for (const ContextMenuItem& item : items)
    h += row_height(item);
  return h;
}

// Both tests are needed: a separator has `enabled` true unless its creator clears it.
bool usable(const ContextMenuItem& item) {
  return item.enabled && !item.separator;
}

// Characters outside A to Z pass through unchanged, so É and é stay different.
char32_t ascii_lower(char32_t c) {
  return c >= U'A' && c <= U'Z' ? c - U'A' + U'a' : c;
}

struct RowColors {
  Color label;
  Color shortcut;
  Color icon;
};

// The order of the tests sets the priority. Disabled beats everything; danger then keeps its label
// and shortcut colours even when highlighted, and just the icon turns to the accent.
RowColors row_colors(const ContextMenuItem& item, bool highlighted, const ContextMenuPalette& p) {
  const bool checked = item.checked.value_or(false);
  if (!item.enabled) return {p.text_disabled, p.text_disabled, p.text_disabled};
  if (item.danger)
    return {p.text_danger, p.text_muted, highlighted || checked ? p.accent : p.icon_idle};
  if (highlighted) return {p.text_highlight, p.text_highlight, p.accent};
  return {p.text, p.text_muted, checked ? p.accent : p.icon_idle};
}

// Carries no role, fill or handler. Centring the 1 px line in 9 px leaves 4 px above and below it.
vc::ViewCore separator_row(const ContextMenuPalette& palette) {
  return vc::ViewCore()
      .size({pct(100.f), px(kSeparatorHeight)})
      .flex_shrink(0.f)
      .padding({.top = px(0.f), .right = px(12.f), .bottom = px(0.f), .left = px(39.f)})
      .flex_direction(FlexDirection::Column)
      .justify_content(AlignContent::Center)
      .child(vc::ViewCore().size({pct(100.f), px(1.f)}).fill(palette.separator_line));
}

vc::ViewCore leading_column(const ContextMenuItem& item, const Color& color) {
  std::string glyph;
  // The presence of `checked` decides, not its value: an unchecked row leaves the column empty
  // even if it also has an icon.
  if (item.checked)
    glyph = *item.checked ? "✓" : "";
  else if (item.icon)
    glyph = *item.icon;
  vc::ViewCore column = vc::ViewCore()
                            .size({px(24.f), vc::auto_length})
                            .align_items(AlignItems::Center)
                            .justify_content(AlignContent::Center);
  // Glyphs known to the icon set are drawn as a 15 px icon; others, such as "Ж", fall through to
  // text. The column is 24 px wide either way, so labels line up.
  if (const auto icon = vistral_icons::Icon::from_glyph(glyph))
    return std::move(column).child(vc::ViewCore()
                                       .size({px(15.f), px(15.f)})
                                       .child(vistral_icons::icon_view_core(*icon, color, 1.6f)));
  return std::move(column).text(std::move(glyph), 13.f, color);
}

// The 2 px top padding lowers the text slightly: its centre is at 2 + (26 - 2) / 2 = 14 px instead
// of 13.
vc::ViewCore header_row(const std::string& header, const ContextMenuPalette& palette) {
  return vc::ViewCore()
      .size({pct(100.f), px(kHeaderHeight)})
      .flex_shrink(0.f)
      .padding({.top = px(2.f), .right = px(12.f), .bottom = px(0.f), .left = px(41.f)})
      .align_items(AlignItems::Center)
      // The text in a child: the compositor draws a start-aligned text at its node's top-left
      // corner, whatever the node's padding.
      .child(vc::ViewCore().flex_grow(1.f).flex_shrink(1.f).text_aligned(
          plat::unicode::to_upper(header), 9.5f, palette.header_text, vc::TextAlign::Start));
}

}  // namespace

// Callable on temporaries or moved items only, so calls can be chained without copying the item. A
// second call replaces the earlier shortcut.
ContextMenuItem ContextMenuItem::with_shortcut(std::string_view text) && {
  shortcut = std::string(text);
  return std::move(*this);
}

ContextMenuItem ContextMenuItem::submenu(std::vector<ContextMenuItem> items) && {
  children = std::move(items);
  return std::move(*this);
}

// For two rows and a separator the rows take 32 + 9 + 32 = 73, giving 87 without a header and 113
// with one. This is the natural height; fitting it to the window is left to context_menu_core.
PanelSize panel_size(bool has_header, const std::vector<ContextMenuItem>& items) {
  return {kPanelWidth,
          (has_header ? 2.f * kInset + kHeaderHeight : 2.f * kInset) + rows_height(items)};
}

// Two nested boxes: the outer one's 1 px padding lets its fill show as a frame, and the body's
// radius is 1 smaller to follow the inner edge of that frame. The clip sits on the outer box,
// since rows keep their height and may overflow a shortened panel.
vc::ViewCore panel_container(float x, float y, float height, std::vector<vc::ViewCore> rows,
                             const ContextMenuPalette& palette) {
  vc::ViewCore body = vc::ViewCore()
                          .size({pct(100.f), pct(100.f)})
                          .padding(px(6.f))
                          .flex_direction(FlexDirection::Column)
                          .flex_grow(1.f)
                          .flex_shrink(1.f)
                          .radius(palette.radius - 1.0)
                          .paint_with(panel::panel_signature_painter(palette.panel))
                          .children(std::move(rows));
  return vc::ViewCore()
      .position(plat::layout::Position::Absolute)
      .inset({.top = px(y), .left = px(x)})
      .size({px(kPanelWidth), px(height)})
      .padding(px(1.f))
      .fill(palette.panel_bg)
      .radius(palette.radius)
      .shadow({.color = {0.f, 0.f, 0.f, 56.f / 255.f},
               .blur = 18.0,
               .offset_x = 0.0,
               .offset_y = 7.0,
               .spread = -2.0})
      .clip()
      .child(std::move(body));
}

vc::ViewCore item_view(RowIndex index, const std::optional<SubmenuParent>& parent,
                       const ContextMenuItem& item, bool highlighted, const PickFn& on_pick,
                       const HoverFn& on_hover, const ContextMenuPalette& palette) {
  if (item.separator) return separator_row(palette);
  const RowColors colors = row_colors(item, highlighted, palette);
  const bool has_children = !item.children.empty();
  // A highlight index may point at a disabled row, which must not get the marker.
  const bool marked = item.enabled && highlighted;

  // Children gathered first: one allocation for the list instead of one per added child.
  std::vector<vc::ViewCore> kids;
  kids.reserve(4);
  // The marker node is added to unmarked rows too, without a fill. Leaving it out would shift the
  // other columns whenever the highlight moved.
  kids.push_back(vc::ViewCore()
                     .size({px(3.f), pct(55.f)})
                     .flex_shrink(0.f)
                     .when(marked, [&](vc::ViewCore&& v) -> vc::ViewCore&& {
                       return std::move(v).fill(palette.accent).radius(2.0);
                     }));
  kids.push_back(leading_column(item, colors.icon));
  kids.push_back(vc::ViewCore().flex_grow(1.f).flex_shrink(1.f).text_aligned(
      item.label, 12.5f, colors.label, vc::TextAlign::Start));
  // One trailing column serves both uses, and a submenu arrow hides the shortcut.
  if (has_children || item.shortcut)
    kids.push_back(vc::ViewCore()
                       .min_size({px(58.f), vc::auto_length})
                       .text_aligned(has_children ? std::string("›") : *item.shortcut, 11.f,
                                     has_children ? colors.label : colors.shortcut,
                                     vc::TextAlign::End));
  vc::ViewCore row =
      vc::ViewCore()
          .size({pct(100.f), px(kRowHeight)})
          .flex_shrink(0.f)  // a menu taller than the window is cut, its rows keep their height
          .padding({.top = px(0.f), .right = px(12.f), .bottom = px(0.f), .left = px(10.f)})
          .gap({.width = px(10.f), .height = px(0.f)})
          .align_items(AlignItems::Center)
          .radius(6.0)
          .role(vc::SemanticRole::MenuItem)
          .aria_label(item.label)
          .aria_disabled(!item.enabled)
          .children(std::move(kids));
  // Leaves after role, label and disabled flag are set, so a disabled row is still described to
  // accessibility but gets no fill or handler.
  if (!item.enabled) return row;

  row = std::move(row).hover_fill(palette.row_hover);
  if (highlighted) row = std::move(row).fill(palette.row_highlight);
  // The callbacks are called here, while the row is built, and not at the click: each enabled row
  // asks for its message in advance. With a parent given, `on_pick` and `on_hover` are not touched
  // at all.
  if (parent) {
    if (parent->on_pick_sub)
      row = std::move(row).on_click(parent->on_pick_sub(parent->parent, index));
  } else {
    if (on_pick) row = std::move(row).on_click(on_pick(index));
    if (on_hover) row = std::move(row).on_pointer_enter(on_hover(has_children, index));
  }
  return row;
}

RowIndex type_ahead(const std::vector<ContextMenuItem>& items, RowIndex current, char32_t c) {
  const auto n = static_cast<RowIndex>(items.size());
  // Also keeps the modulo below from dividing by zero.
  if (n == 0) return kNoRow;
  const char32_t target = ascii_lower(c);
  const RowIndex start = current >= 0 ? current : 0;
  for (RowIndex k = 1; k <= n; ++k) {
    // k runs from 1 to n, so each row is visited once and the starting row last. With 3 rows and
    // current = 1 the order is 2, 0, 1. The inner modulo brings a `current` past the end back into
    // range.
    const RowIndex i = (start % n + k) % n;
    const ContextMenuItem& item = items[static_cast<std::size_t>(i)];
    if (!usable(item) || item.label.empty()) continue;
    if (ascii_lower(plat::unicode::next_scalar(item.label).value) == target) return i;
  }
  return kNoRow;
}

RowIndex edge_active(const std::vector<ContextMenuItem>& items, bool from_end) {
  const auto n = static_cast<RowIndex>(items.size());
  for (RowIndex k = 0; k < n; ++k) {
    // With 3 rows, searching from the end visits 2, 1, 0.
    const RowIndex i = from_end ? n - 1 - k : k;
    if (usable(items[static_cast<std::size_t>(i)])) return i;
  }
  return kNoRow;
}

MsgBox dummy_pick(RowIndex) {
  plat::sys::write_line(plat::sys::Stream::Err,
                        "context-menu: submenu item usa on_pick_sub, no on_pick");
  std::abort();
}

vc::ViewCore context_menu_core(ContextMenuSpec spec, ContextMenuExtras extras) {
  // A reference into `spec`, which therefore has to stay in place until the last panel is built;
  // its members are moved out one at a time.
  const ContextMenuPalette& palette = spec.palette;
  const bool has_header = spec.header.has_value();
  const float n = panel_size(has_header, spec.items).height;

  // Where the main panel goes: inside the window by 4 px, sliding up into place while opening.
  const float max_x = std::max(spec.window_w - kPanelWidth - kEdge, kEdge);
  const float x = std::max(std::min(spec.x, max_x), kEdge);
  const float max_h = spec.window_h - 2.f * kEdge;
  // 20 rows need 654 px; a 640 px window leaves 632, and the panel's clip cuts the rest.
  const float h = std::min(n, max_h);
  const float max_y = std::max(spec.window_h - h - kEdge, kEdge);
  const float p = std::clamp(extras.progress, 0.f, 1.f);
  const float slide = (1.f - p) * kSlide;
  // The resting position, without the slide. The submenu is placed from this value and adds the
  // slide itself.
  const float v = std::max(std::min(spec.y, max_y), kEdge);
  // Clamped again after adding the slide: a panel resting at the bottom limit of 526 would
  // otherwise start at 534, inside the gap kept free.
  const float y = std::max(std::min(v + slide, max_y), kEdge);

  std::vector<vc::ViewCore> rows;
  rows.reserve(spec.items.size() + (has_header ? 1 : 0));
  if (has_header) rows.push_back(header_row(*spec.header, palette));
  for (std::size_t i = 0; i < spec.items.size(); ++i) {
    const auto index = static_cast<RowIndex>(i);
    // Indices start at 0, so a `highlighted` of -1 matches no row.
    rows.push_back(item_view(index, std::nullopt, spec.items[i], index == spec.highlighted,
                             spec.on_pick, extras.on_hover, palette));
  }

  vc::ViewCore backdrop = vc::ViewCore()
                              .size({pct(100.f), pct(100.f)})
                              .fill(palette.backdrop)
                              .alpha(p)
                              .role(vc::SemanticRole::Button)
                              .aria_label("Cerrar el menú")
                              .on_click(std::move(spec.on_dismiss))
                              .child(panel_container(x, y, h, std::move(rows), palette));

  const RowIndex k = extras.open_submenu;
  // The range check has to come before the indexing below, since the open row's index comes from
  // the caller and may not match the current items.
  if (!extras.on_pick_sub || k < 0 || k >= static_cast<RowIndex>(spec.items.size()))
    return backdrop;
  const ContextMenuItem& parent = spec.items[static_cast<std::size_t>(k)];
  if (parent.children.empty()) return backdrop;

  // The submenu beside row k, overlapping the main panel by 6 px, on the left when the right
  // side has no room.
  float offset = has_header ? kInset + kHeaderHeight : kInset;
  // Adds up what lies above row k. For row, separator, row, separator without a header: 7 + 32 + 9
  // + 32 + 9 = 89.
  for (RowIndex i = 0; i < k; ++i)
    offset += row_height(spec.items[static_cast<std::size_t>(i)]);
  const float h2 = std::min(rows_height(parent.children) + 2.f * kInset, max_h);
  float x2 = x + kPanelWidth - kOverlap;
  // With x = 900 the right side would need 1162 + 268 + 4 = 1434 px of a 1200 px window, so the
  // panel goes to 900 - 268 + 6 = 638. If the left has no room either, the clamp below pushes it
  // over the main panel.
  if (spec.window_w < kPanelWidth + x2 + kEdge) x2 = x - kPanelWidth + kOverlap;
  x2 = std::max(std::min(x2, max_x), kEdge);
  const float max_y2 = std::max(spec.window_h - h2 - kEdge, kEdge);
  // Same two steps as the main panel: clamp the resting place, add the slide, clamp again. Both
  // panels thus move together unless one meets a limit.
  const float y2 =
      std::max(std::min(slide + std::max(std::min(v + offset, max_y2), kEdge), max_y2), kEdge);

  const std::optional<SubmenuParent> sub{SubmenuParent{k, extras.on_pick_sub}};
  // item_view requires a pick callback, but with `sub` set it takes the other branch. dummy_pick
  // aborts if that ever changes.
  const PickFn never(&dummy_pick);
  std::vector<vc::ViewCore> sub_rows;
  sub_rows.reserve(parent.children.size());
  for (std::size_t j = 0; j < parent.children.size(); ++j)
    sub_rows.push_back(item_view(static_cast<RowIndex>(j), sub, parent.children[j], false, never,
                                 HoverFn(), palette));
  // Added after the main panel, so it is the backdrop's second child.
  return std::move(backdrop).child(panel_container(x2, y2, h2, std::move(sub_rows), palette));
}

}  // namespace context_menu
