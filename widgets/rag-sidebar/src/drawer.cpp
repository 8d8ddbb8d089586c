/*
 * Builds the sidebar drawer's node tree and paints its two decorations. drawer_inner picks the
 * header's size and mode, assembles the title or search field with the two buttons, and stacks
 * header, body and, while options are open, the card of switch groups. State goes in through
 * PanelSpec and comes back only as messages attached to the nodes, so nothing here changes the
 * sidebar's state. The spec is taken by value and emptied piece by piece: the helpers that read it
 * must run before the parts they need are moved out. Colours come from one RagSidebarPalette
 * derived from the theme.
 */
#include "rag_sidebar/drawer.hpp"

#include <algorithm>
#include <cmath>
#include <numbers>

#include "plat/vector/brush.hpp"
#include "plat/vector/geometry.hpp"
#include "vistral_icons/icon_view.hpp"

namespace rag_sidebar {

namespace {

namespace pv = plat::vector;
namespace lay = plat::layout;
using vc::pct;
using vc::px;
using vistral_icons::Icon;

// The box fits inside the smallest header button, whose side is never under 20.
constexpr float kIconBox = 18.f;
constexpr float kIconStroke = 1.9f;

// An absent constructor yields no message.
MsgBox open_search(const PanelSpec& spec) {
  return spec.on_search_open ? spec.on_search_open(true) : MsgBox{};
}

// Shrinking is off so that a narrow row cannot squash the icon.
ViewCore icon_box(Icon icon, Color color) {
  return ViewCore()
      .size({px(kIconBox), px(kIconBox)})
      .flex_shrink(0.f)
      .child(vistral_icons::icon_view_core(icon, color, kIconStroke));
}

// The fill shows whether the button's function is on; the caller adds label, message and icon.
ViewCore header_button(float side, bool on, const RagSidebarPalette& p) {
  return ViewCore()
      .size({px(side), px(side)})
      .flex_shrink(0.f)
      .align_items(lay::AlignItems::Center)
      .justify_content(lay::AlignContent::Center)
      .radius(8.0)
      .fill(on ? p.button_active : p.button_bg)
      .hover_fill(p.button_hover)
      .role(vc::SemanticRole::Button);
}

// The options button, with its halo behind the icon.
ViewCore mutable_control(const PanelSpec& spec, float side, const RagSidebarPalette& p) {
  // Attention colours only the icon and its halo. The button's fill and pressed state follow
  // options_open alone, so a drawer asking for attention does not look as if its card were open.
  const Color icon = spec.attention || spec.options_open ? p.accent : p.muted;
  // The paint closure holds its own copies of the time and colour, so it does not depend on the
  // spec or palette still existing when it runs.
  return header_button(side, spec.options_open, p)
      .aria_label("Opciones de disposición")
      .aria_pressed(spec.options_open)
      .on_click(spec.options)
      .paint_with(
          [t = spec.pulse_time, icon](pv::Scene& scene, vistral_text::TypesetterProsa&,
                                      vc::PaintRect r) { paint_pulse_halo(scene, r, t, icon); })
      .child(icon_box(Icon::settings, icon));
}

// The search field: focused while the search is open, otherwise a field whose press opens it.
ViewCore search_box(const PanelSpec& spec, float header, const RagSidebarPalette& p) {
  // A copy of the palette is resized to suit the header: a 40 px header gives min(28, 34) = 28, a
  // compact 28 px one gives 22. The theme's own field height and radius are replaced here.
  text_input::TextInputPalette pal = p.input;
  pal.radius = 7.f;
  pal.height = std::min(28.f, std::max(20.f, header - 6.f));
  const float field_h = pal.height;
  // Stands in when the caller gives no search state. It is static because the builder receives a
  // reference, which must not point at a temporary.
  static const text_input::TextInputState kEmpty;
  const text_input::TextInputState& state = spec.search ? *spec.search : kEmpty;
  // An open search forwards each input event to the caller. A closed one, still visible when the
  // query has text, carries a single fixed message that asks to open the search.
  text_input::TextInputHandler handler =
      spec.search_open
          ? text_input::TextInputHandler{text_input::TextInputHandler::Callback{
                spec.on_search_event}}
          : text_input::TextInputHandler{text_input::TextInputHandler::Message{open_search(spec)}};
  // A zero base width with grow 1 makes the field take what the buttons leave, while the 60 px
  // minimum keeps it usable in a narrow drawer.
  return ViewCore()
      .aria_label("Buscar")
      .size({pct(0.f), px(field_h)})
      .flex_grow(1.f)
      .min_size({px(60.f), vc::auto_length})
      .align_items(lay::AlignItems::Center)
      .child(text_input::build_input_core(state, "Buscar…", spec.search_open, pal,
                                          std::move(handler)));
}

// The header row, glossed.
ViewCore strip(float height, const RagSidebarPalette& p) {
  // Both header buttons and the title or field sit in this row. The sheen's radius is 0 because
  // the row has square corners.
  return ViewCore()
      .flex_direction(lay::FlexDirection::Row)
      .size({pct(100.f), px(height)})
      .flex_shrink(0.f)
      .padding({.top = px(0.f), .right = px(8.f), .bottom = px(0.f), .left = px(8.f)})
      .gap({.width = px(6.f), .height = px(0.f)})
      .align_items(lay::AlignItems::Center)
      .fill(p.header_bg)
      .paint_with([](pv::Scene& scene, vistral_text::TypesetterProsa&, vc::PaintRect r) {
        paint_sheen(scene, r, 0.0, 12, 14);
      });
}

// Shared by both rail chips. The label serves as accessible name and tooltip, since the visible
// text may be a bare symbol such as "＋".
ViewCore chip(std::string_view text, std::string_view label, MsgBox message, float w, float h,
              double radius, Color edge, Color fg, const RagSidebarPalette& p) {
  return ViewCore()
      .size({px(w), px(h)})
      .flex_shrink(0.f)
      .align_items(lay::AlignItems::Center)
      .justify_content(lay::AlignContent::Center)
      .radius(radius)
      .border(1.0, edge)
      .hover_fill(p.button_hover)
      .role(vc::SemanticRole::Button)
      .aria_label(std::string(label))
      .tooltip(std::string(label))
      .on_click(std::move(message))
      .text(std::string(text), 13.f, fg);
}

}  // namespace

RagSidebarPalette RagSidebarPalette::from_theme(const vistral_theme::Theme& t) {
  RagSidebarPalette p;
  p.dock = dock_rail::DockRailPalette::from_theme(t);
  p.input.bg = t.bg_input;
  p.input.bg_focus = t.bg_input_focus;
  p.input.border = t.border;
  p.input.border_focus = t.border_focus;
  p.input.text = t.fg_text;
  p.input.placeholder = t.fg_placeholder;
  p.input.caret = t.fg_text;
  p.input.selection = t.bg_selected;
  p.input.shadow_blur = 4.0;
  p.input.shadow_alpha = 44;
  p.input.shadow_offset_y = 1.5;
  // These are the general field measures; search_box overrides radius and height for the header.
  p.input.radius = 8.f;
  p.input.height = 34.f;
  p.input.show_caret = true;
  p.input.elevated = true;
  p.panel_bg = t.bg_panel;
  p.header_bg = t.bg_panel_alt;
  p.input_bg = t.bg_input;
  p.input_bg_focus = t.bg_input_focus;
  p.button_bg = t.bg_button;
  p.button_hover = t.bg_button_hover;
  p.button_active = t.bg_selected;
  p.text = t.fg_text;
  p.muted = t.fg_muted;
  p.line = t.border;
  p.accent = t.accent;
  // The selected segment takes the panel's colour, which sets it apart from the button-coloured
  // track.
  p.segments = {.track = t.bg_button,
                .selected = t.bg_panel,
                .selected_text = t.fg_text,
                .text = t.fg_muted,
                .hover = t.bg_row_hover};
  return p;
}

// Copies the title and options into owned strings, so the caller's views need to live only until
// the constructor returns.
RagSwitchGroup::RagSwitchGroup(std::string_view title_,
                               const std::vector<std::string_view>& options_,
                               std::uint64_t selected_, MsgMaker<std::uint64_t> on_select_)
    : title(title_), on_select(std::move(on_select_)), selected(selected_) {
  options.reserve(options_.size());
  for (std::string_view o : options_)
    options.emplace_back(o);
}

// With the 27 px row of a compact header this gives 22; with the 39 px row of a full one, 34 is
// capped to 26.
float boton_lado(float h) {
  return std::min(26.f, std::max(20.f, h - 5.f));
}

ViewCore drawer_inner(PanelSpec spec, std::optional<DrawerSize> size, const RagSidebarPalette& p) {
  // The height includes the 1 px separator below the row, which is why the row and its contents
  // are sized from header − 1.
  const float header = spec.compact_head ? 28.f : 40.f;
  const float button = boton_lado(header - 1.f);
  // Text left in the query keeps the field on screen after the search is closed, so a filter still
  // in force stays visible and can be closed from the button.
  const bool searching = spec.search_open || !spec.query.empty();

  ViewCore title;
  if (searching) {
    title = search_box(spec, header, p);
  } else if (spec.compact_head) {
    // A compact header shows no title, but this empty growing node still pushes the buttons to
    // their end of the row.
    title = ViewCore().size({pct(0.f), px(header - 1.f)}).flex_grow(1.f);
  } else {
    title = ViewCore()
                .size({pct(0.f), px(header - 1.f)})
                .flex_grow(1.f)
                .align_items(lay::AlignItems::Center)
                .child(ViewCore().text_aligned(std::move(spec.title), 13.f, p.text,
                                               vc::TextAlign::Start));
  }
  const Color search_icon = searching ? p.accent : p.muted;
  // One button does both jobs: while searching it sends close_search, otherwise the message that
  // opens the search.
  ViewCore search_button = header_button(button, searching, p)
                               .aria_label(searching ? "Cerrar el buscador" : "Buscar")
                               .aria_pressed(searching)
                               .on_click(searching ? spec.close_search : open_search(spec))
                               .child(icon_box(Icon::search, search_icon));
  ViewCore options_button = mutable_control(spec, button, p);

  std::vector<ViewCore> row;
  row.reserve(4);
  const bool extra = !searching && spec.header_extra.has_value();
  // The buttons go at the end facing the window's middle: last for a left sidebar, first for a
  // right one. The extra content follows the title on both sides.
  if (spec.side == 0) {
    row.push_back(std::move(title));
    if (extra) row.push_back(std::move(*spec.header_extra));
    row.push_back(std::move(search_button));
    row.push_back(std::move(options_button));
  } else {
    row.push_back(std::move(options_button));
    row.push_back(std::move(search_button));
    row.push_back(std::move(title));
    if (extra) row.push_back(std::move(*spec.header_extra));
  }
  ViewCore head =
      ViewCore()
          .flex_direction(lay::FlexDirection::Column)
          .size({pct(100.f), px(header)})
          .flex_shrink(0.f)
          .children(views(strip(header - 1.f, p).children(std::move(row)),
                          ViewCore().size({pct(100.f), px(1.f)}).flex_shrink(0.f).fill(p.line)));

  // With a known size the body gets the exact remainder, never below zero: a 30 px drawer under a
  // 40 px header gives 0, not −10. Without one, it grows to fill the column.
  ViewCore body =
      ViewCore()
          .flex_direction(lay::FlexDirection::Column)
          .size({pct(100.f), size ? px(std::max(size->height - header, 0.f)) : vc::auto_length})
          .flex_grow(1.f)
          .fill(p.panel_bg)
          .child(ViewCore().size({pct(100.f), pct(100.f)}).child(std::move(spec.body)));

  std::vector<ViewCore> kids;
  kids.reserve(3);
  kids.push_back(std::move(head));
  kids.push_back(std::move(body));
  // The card is positioned absolutely, so opening it does not push the body down. It starts 2 px
  // below the header, at 42 for a full header and 30 for a compact one. With no groups there is no
  // card, even while options are open.
  if (spec.options_open && !spec.groups.empty()) {
    kids.push_back(ViewCore()
                       .position(lay::Position::Absolute)
                       .inset({.top = px(header + 2.f), .right = px(8.f)})
                       .child(multiswitch_card(std::move(spec.groups), p)));
  }
  return ViewCore()
      .flex_direction(lay::FlexDirection::Column)
      .size(size ? vc::Size<vc::LengthOrAuto>{px(size->width), px(size->height)}
                 : vc::Size<vc::LengthOrAuto>{pct(100.f), pct(100.f)})
      .fill(p.panel_bg)
      .children(std::move(kids));
}

ViewCore multiswitch_card(std::vector<RagSwitchGroup> groups, const RagSidebarPalette& p) {
  std::vector<ViewCore> rows;
  rows.reserve(groups.size() + 1);
  rows.push_back(
      ViewCore()
          .size({pct(100.f), px(18.f)})
          .flex_shrink(0.f)
          .align_items(lay::AlignItems::Center)
          .child(ViewCore().text_aligned("Disposición", 11.f, p.muted, vc::TextAlign::Start)));
  for (RagSwitchGroup& g : groups) {
    // One message per option, in display order, so that position i in the control matches index i.
    // Without on_select the entries are empty but their number still agrees with the options.
    std::vector<MsgBox> messages;
    messages.reserve(g.options.size());
    for (std::uint64_t i = 0; i < g.options.size(); ++i)
      messages.push_back(g.on_select ? g.on_select(i) : MsgBox{});
    // The fixed label width lines up the controls of all rows; the control takes the rest.
    ViewCore label = ViewCore()
                         .size({px(60.f), px(22.f)})
                         .flex_shrink(0.f)
                         .align_items(lay::AlignItems::Center)
                         .child(ViewCore().text_aligned(std::move(g.title), 11.5f, p.muted,
                                                        vc::TextAlign::Start));
    ViewCore control = ViewCore()
                           .size({pct(0.f), px(22.f)})
                           .flex_grow(1.f)
                           .child(segmented::segmented_core(g.options, g.selected,
                                                            std::move(messages), p.segments));
    rows.push_back(ViewCore()
                       .flex_direction(lay::FlexDirection::Row)
                       .size({pct(100.f), px(22.f)})
                       .flex_shrink(0.f)
                       .gap({.width = px(8.f), .height = px(0.f)})
                       .align_items(lay::AlignItems::Center)
                       .children(views(std::move(label), std::move(control))));
  }
  return ViewCore()
      .flex_direction(lay::FlexDirection::Column)
      .size({px(238.f), vc::auto_length})
      .padding({.top = px(8.f), .right = px(10.f), .bottom = px(10.f), .left = px(10.f)})
      .gap({.width = px(0.f), .height = px(7.f)})
      .fill(p.header_bg)
      .radius(10.0)
      .border(1.0, p.line)
      .paint_with([](pv::Scene& scene, vistral_text::TypesetterProsa&, vc::PaintRect r) {
        // The radius repeats the card's own 10, so the gloss follows its rounded corners.
        paint_sheen(scene, r, 10.0, 14, 16);
      })
      .children(std::move(rows));
}

ViewCore rag_encia_view(std::string_view text, std::string_view label, MsgBox message,
                        const RagSidebarPalette& p) {
  return chip(text, label, std::move(message), 30.f, 18.f, 5.0, p.line, p.muted, p);
}

ViewCore rag_encia_grupo_view(std::string_view text, std::string_view label, MsgBox message,
                              const RagSidebarPalette& p) {
  // Edge and text both use the dock palette's accent, not the sidebar palette's.
  return chip(text, label, std::move(message), 40.f, 20.f, 6.0, p.dock.accent, p.dock.accent, p);
}

void paint_sheen(pv::Scene& scene, vc::PaintRect rect, double radius, std::uint8_t top_alpha,
                 std::uint8_t bottom_alpha) {
  // Written as a negated comparison so that a NaN size is turned away along with zero and negative
  // ones.
  if (!(rect.w > 0.f) || !(rect.h > 0.f)) return;
  const double x = rect.x, y = rect.y, w = rect.w, h = rect.h;
  // The radius is made positive and limited to half the shorter side: 10 on a rect 12 px high
  // becomes 6.
  const double r = std::min(std::fabs(radius), std::min(w, h) / 2.0);
  // The middle stop is transparent white, not transparent black, so the upper half fades out
  // without turning grey.
  pv::Gradient g{.kind = pv::LinearGradient{{x, y}, {x, y + h}},
                 .extend = pv::Extend::Pad,
                 .stops = {{0.f, {1.f, 1.f, 1.f, static_cast<float>(top_alpha) / 255.f}},
                           {0.5f, {1.f, 1.f, 1.f, 0.f}},
                           {1.f, {0.f, 0.f, 0.f, static_cast<float>(bottom_alpha) / 255.f}}}};
  scene.fill(pv::FillRule::NonZero, pv::Affine{}, g, std::nullopt,
             pv::RoundedRect::make(pv::Rect{x, y, x + w, y + h}, r).to_path());
}

void paint_pulse_halo(pv::Scene& scene, vc::PaintRect rect, double t, Color color) {
  if (!(rect.w > 0.f) || !(rect.h > 0.f)) return;
  // One breath takes two seconds, with k between 0.35 and 0.75. In a 26 px button the radius is
  // 7.15 at t = 0 and peaks at 9.75 at t = 0.5.
  const double k = 0.55 + 0.2 * std::sin(2.0 * std::numbers::pi * 0.5 * t);
  const double radius = std::min(double{rect.w}, double{rect.h}) * 0.5 * k;
  // Alpha is cut down to a whole step of 255: at t = 0, 90 × 0.55 = 49.5 becomes 49/255. It
  // replaces the alpha of the colour passed in, which is ignored.
  const double alpha = std::trunc(std::clamp(90.0 * k, 0.0, 255.0)) / 255.0;
  const pv::Ellipse disc{
      {double{rect.x} + double{rect.w} / 2.0, double{rect.y} + double{rect.h} / 2.0},
      {radius, radius}};
  scene.fill(pv::FillRule::NonZero, pv::Affine{},
             Color{color.r, color.g, color.b, static_cast<float>(alpha)}, std::nullopt,
             disc.to_path());
}

}  // namespace rag_sidebar
