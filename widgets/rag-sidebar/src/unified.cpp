/*
 * Builds the sidebar's view tree from RagSidebarState and the host's teeth, and never changes the
 * state itself. rag_sidebar_view_core picks one of three shapes: a thin strip while hidden, the
 * rail alone, or the rail beside an open drawer with a resize divider. User actions leave as
 * messages made through on_msg, and the next view has to be built from the state those messages
 * produced. The layout card is a separate entry point that pairs its rows with the callbacks of
 * dispo_groups by position.
 */
#include "rag_sidebar/unified.hpp"

#include <algorithm>
#include <memory>

#include "plat/vector/geometry.hpp"

namespace rag_sidebar {

namespace {

namespace pv = plat::vector;
namespace lay = plat::layout;
using vc::pct;
using vc::px;

// The value of the first entry with this id; lists are short, a linear search is enough.
template <class T>
const T* first_of(const std::vector<std::pair<std::uint64_t, T>>& list, std::uint64_t id) {
  // The result points into the list, so it is valid only while the list is unchanged. When two
  // teeth share an id, the first one's icon, badge and messages serve both.
  for (const auto& [k, v] : list)
    if (k == id) return &v;
  return nullptr;
}

// An unset on_msg gives an empty MsgBox, so a view can be built with no one listening.
MsgBox send(const MsgMaker<RagSidebarMsg>& on_msg, RagSidebarMsg m) {
  return on_msg ? on_msg(std::move(m)) : MsgBox{};
}

ViewCore centred_row(float width, ViewCore child) {
  return ViewCore()
      .flex_direction(lay::FlexDirection::Row)
      .size({px(width), vc::auto_length})
      .flex_shrink(0.f)
      .align_items(lay::AlignItems::Center)
      .justify_content(lay::AlignContent::Center)
      .child(std::move(child));
}

ViewCore separator(float width, const RagSidebarPalette& p) {
  return ViewCore()
      .flex_direction(lay::FlexDirection::Column)
      .size({px(width), px(7.f)})
      .padding({.top = px(0.f), .right = px(7.f), .bottom = px(0.f), .left = px(7.f)})
      .flex_shrink(0.f)
      .align_items(lay::AlignItems::Center)
      .justify_content(lay::AlignContent::Center)
      .child(ViewCore().size({pct(100.f), px(1.f)}).flex_shrink(0.f).fill(p.line));
}

ViewCore sub_teeth_column(const std::vector<RagSubTooth>& subs, float width,
                          const RagSidebarPalette& p) {
  // Leaves 9 free on each side but never goes under 16: a rail 40 wide gives squares of 22, one 30
  // wide gives 16 rather than 12.
  const float s = std::max(width - 18.f, 16.f);
  std::vector<ViewCore> kids;
  kids.reserve(subs.size());
  for (const RagSubTooth& sub : subs)
    kids.push_back(rail_subteeth(sub, s, p));
  return ViewCore()
      .flex_direction(lay::FlexDirection::Column)
      .size({px(width), vc::auto_length})
      .padding({.top = px(3.f), .right = px(0.f), .bottom = px(3.f), .left = px(0.f)})
      .gap({.width = px(0.f), .height = px(3.f)})
      .align_items(lay::AlignItems::Center)
      .justify_content(lay::AlignContent::Center)
      .flex_shrink(0.f)
      .children(std::move(kids));
}

// The divider's drag: a movement resizes towards the content side, the release says nothing.
ViewCore resize_divider(std::uint8_t side, const RagSidebarPalette& p,
                        const MsgMaker<RagSidebarMsg>& on_msg) {
  // Top and bottom are both pinned and the height is left automatic, so the strip spans its
  // parent's full height. Side 0 has its content to the right, so the divider sits on the right
  // edge; otherwise it sits on the left.
  vc::Sides<vc::LengthOrAuto> inset{.top = px(0.f), .bottom = px(0.f)};
  if (side == 0)
    inset.right = px(0.f);
  else
    inset.left = px(0.f);
  // Makes a drag towards the content widen the drawer: a dx of 5 sends ResizeBy 5 on side 0 and
  // ResizeBy -5 on the other side, where moving right narrows it.
  const float sign = side == 0 ? 1.f : -1.f;
  return ViewCore()
      .position(lay::Position::Absolute)
      .inset(inset)
      .size({px(6.f), vc::auto_length})
      .flex_shrink(1.f)
      .hover_fill(p.accent)
      .draggable([on_msg, sign](vc::DragPhase phase, float dx, float) {
        if (phase != vc::DragPhase::Move) return MsgBox{};
        return send(on_msg, msg::ResizeBy{sign * dx});
      });
}

}  // namespace

RagTooth::RagTooth(std::uint64_t id_, std::string label_, IconPainter icon_)
    : id(id_), label(std::move(label_)), icon(std::move(icon_)) {}
RagTooth::RagTooth(std::uint64_t id_, std::string_view label_, IconPainter icon_)
    : RagTooth(id_, std::string(label_), std::move(icon_)) {}
// Needed for string literals, which convert equally well to std::string and std::string_view and
// would make the call ambiguous. The label must not be null.
RagTooth::RagTooth(std::uint64_t id_, const char* label_, IconPainter icon_)
    : RagTooth(id_, std::string(label_), std::move(icon_)) {}

// Works in three steps: gather per-tooth data into lists keyed by id, wrap the lists in handlers
// that look an id up, then interleave the entries dock_rail returns with separators, sub-teeth and
// chips. The teeth must stay unchanged during the call, since several lists point into them.
ViewCore build_rail(const RagSidebarState& state, const std::vector<RagTooth>& teeth, RailSpec rail,
                    const RagSidebarPalette& palette, const MsgMaker<RagSidebarMsg>& on_msg,
                    const vc::SharedFn<MsgBox(std::uint64_t)>& on_rail_drop,
                    const vc::SharedFn<MsgBox(std::uint64_t, std::uint64_t)>& on_reorder,
                    const std::optional<RagChip>& bottom_chip) {
  using Id = std::uint64_t;
  // Per-purpose lists, copied once. Those read only while the entries are built point into the
  // teeth; those the nodes keep for later events are shared copies.
  std::vector<dock_rail::DockRailItem> items;
  std::vector<std::pair<Id, const IconPainter*>> icons;
  std::vector<std::pair<Id, const std::optional<dock_rail::DockBadge>*>> badges;
  std::vector<std::pair<Id, const std::optional<MsgBox>*>> contexts;
  std::vector<std::pair<Id, const std::optional<std::pair<MsgBox, MsgBox>>*>> hovers;
  std::vector<std::pair<Id, const std::optional<MsgBox>*>> drop_hovers;
  using ContextAt = vc::SharedFn<MsgBox(float, float)>;
  using Drop = vc::SharedFn<MsgBox(Id)>;
  std::shared_ptr<std::vector<std::pair<Id, ContextAt>>> contexts_at;
  std::shared_ptr<std::vector<std::pair<Id, Drop>>> drops;
  // A first pass finds which features at least one tooth uses. A list then gets an entry for every
  // tooth, empty ones included, while a feature nobody uses gets neither a list nor a handler.
  bool any_badge = false, any_context = false, any_hover = false, any_drop_hover = false;
  for (const RagTooth& t : teeth) {
    any_badge |= t.badge.has_value();
    any_context |= t.context.has_value();
    any_hover |= t.hover_msgs.has_value();
    any_drop_hover |= t.drop_hover.has_value();
    if (t.context_at && !contexts_at)
      contexts_at = std::make_shared<std::vector<std::pair<Id, ContextAt>>>();
    if (t.on_drop && !drops) drops = std::make_shared<std::vector<std::pair<Id, Drop>>>();
  }
  items.reserve(teeth.size());
  icons.reserve(teeth.size());
  for (const RagTooth& t : teeth) {
    // A tooth counts as active when it is open or was the last chosen, so it stays marked after
    // its drawer closes. An explicit t.active wins over this, even when it is false.
    const bool derived = state.last_tooth == t.id || state.open_tooth == t.id;
    items.push_back({.payload = t.payload,
                     .label = t.label,
                     .bar = t.bar,
                     .id = t.id,
                     .active = t.active.value_or(derived),
                     .attention = t.attention});
    icons.emplace_back(t.id, &t.icon);
    if (any_badge) badges.emplace_back(t.id, &t.badge);
    if (any_context) contexts.emplace_back(t.id, &t.context);
    if (any_hover) hovers.emplace_back(t.id, &t.hover_msgs);
    if (any_drop_hover) drop_hovers.emplace_back(t.id, &t.drop_hover);
    if (contexts_at) contexts_at->emplace_back(t.id, t.context_at);
    if (drops) drops->emplace_back(t.id, t.on_drop);
  }

  dock_rail::DockRailHandlers h;
  if (!icons.empty()) {
    // Captures a local list by reference, as the badge, context, hover and drop_hover handlers do,
    // so none of these may be called after this function returns.
    h.icon = decltype(h.icon)([&icons](Id id, float size, Color c) -> std::optional<ViewCore> {
      const IconPainter* const* f = first_of(icons, id);
      // f points at a list entry, which is itself a pointer to the painter; the second test
      // catches a tooth whose painter is unset.
      if (!f || !**f) return std::nullopt;
      return (**f)(size, c);
    });
  }
  // Runs on_msg at the click, as the id is only known then, and so holds its own copy of on_msg.
  h.select = decltype(h.select)([on_msg](Id id) { return send(on_msg, msg::SelectTooth{id}); });
  if (any_badge) {
    h.badge = decltype(h.badge)([&badges](Id id) -> std::optional<dock_rail::DockBadge> {
      const auto* b = first_of(badges, id);
      return b ? **b : std::nullopt;
    });
  }
  if (any_context) {
    h.context = decltype(h.context)([&contexts](Id id) {
      const auto* m = first_of(contexts, id);
      // The three stars go through the list entry, the tooth's optional and its value; the test
      // before them stops at an empty optional.
      return m && **m ? ***m : MsgBox{};
    });
  }
  if (contexts_at) {
    // Captures the shared pointer by value, so the list lives as long as a node keeps this
    // handler. The message depends on the pointer position and can only be made at the event.
    h.context_at = decltype(h.context_at)([contexts_at](Id id, float x, float y) {
      const ContextAt* f = first_of(*contexts_at, id);
      return f && *f ? (*f)(x, y) : MsgBox{};
    });
  }
  if (!teeth.empty()) {
    // The message does not depend on the tooth, so on_msg runs once here, while building, and each
    // double click returns a copy of the result.
    h.double_click =
        decltype(h.double_click)([m = send(on_msg, msg::ToggleSpaceMode{})](Id) { return m; });
  }
  if (any_hover) {
    h.hover = decltype(h.hover)([&hovers](Id id, bool entered) {
      const auto* pair = first_of(hovers, id);
      if (!pair || !**pair) return MsgBox{};
      // The first message of the pair is for the pointer entering, the second for it leaving.
      return entered ? (**pair)->first : (**pair)->second;
    });
  }
  if (drops) {
    h.entry_drop = decltype(h.entry_drop)([drops](Id payload, Id id) {
      const Drop* f = first_of(*drops, id);
      return f && *f ? (*f)(payload) : MsgBox{};
    });
    // Sits inside the drops test on purpose of the data: a tooth's drop_hover has no effect unless
    // at least one tooth in the rail has an on_drop.
    if (any_drop_hover) {
      h.drop_hover = decltype(h.drop_hover)([&drop_hovers](Id id) {
        const auto* m = first_of(drop_hovers, id);
        return m && **m ? ***m : MsgBox{};
      });
    }
  }
  h.reorder = on_reorder;
  h.rail_drop = on_rail_drop;

  // The entries are built here, while the lists the build-time callbacks point at still live.
  std::vector<ViewCore> entries = dock_rail::dock_rail_entries(items, rail.side, palette.dock, h);
  std::vector<ViewCore> column;
  column.reserve(entries.size());
  // Entry i is taken to belong to tooth i, so items must keep the order of teeth. The second bound
  // guards against fewer entries than teeth; teeth beyond it lose their chips and sub-teeth too.
  for (std::size_t i = 0; i < teeth.size() && i < entries.size(); ++i) {
    const RagTooth& t = teeth[i];
    // A separator asked for by the first tooth is ignored, as nothing stands above it.
    if (t.separator && i > 0) column.push_back(separator(rail.width, palette));
    column.push_back(std::move(entries[i]));
    if (!t.sub_teeth.empty()) column.push_back(sub_teeth_column(t.sub_teeth, rail.width, palette));
    if (t.chip) {
      column.push_back(centred_row(
          rail.width, rag_encia_view(t.chip->text, t.chip->label, t.chip->message, palette)));
    }
    if (t.group_chip) {
      column.push_back(
          centred_row(rail.width, rag_encia_grupo_view(t.group_chip->text, t.group_chip->label,
                                                       t.group_chip->message, palette)));
    }
  }
  ViewCore rail_view =
      dock_rail::dock_rail_column(std::move(column), {rail.width, rail.side}, palette.dock, h);
  if (!bottom_chip) return rail_view;
  return ViewCore()
      .flex_direction(lay::FlexDirection::Column)
      .size({px(rail.width), vc::auto_length})
      .gap({.width = px(0.f), .height = px(4.f)})
      .align_items(lay::AlignItems::Center)
      .flex_shrink(1.f)
      .children(views(std::move(rail_view), rag_encia_view(bottom_chip->text, bottom_chip->label,
                                                           bottom_chip->message, palette)));
}

ViewCore rail_subteeth(const RagSubTooth& sub, float side, const RagSidebarPalette& p) {
  const Color icon = sub.active ? p.dock.accent : p.dock.muted;
  ViewCore v = ViewCore()
                   .size({px(side), px(side)})
                   .flex_shrink(0.f)
                   .radius(5.0)
                   .align_items(lay::AlignItems::Center)
                   .justify_content(lay::AlignContent::Center)
                   .hover_fill(p.dock.hover)
                   .role(vc::SemanticRole::Tab)
                   .aria_label(sub.label)
                   .aria_pressed(sub.active)
                   .tooltip(sub.label)
                   .on_click(sub.message);
  // Both buttons carry the same context message. The setters are called on a moved v and the
  // result is assigned back, so v stays usable for the next step.
  if (sub.context) v = std::move(v).on_right_click(*sub.context).on_middle_click(*sub.context);
  // The icon is 6 smaller than its square, so a square of 22 holds an icon of 16.
  if (sub.icon) v = std::move(v).child(sub.icon(side - 6.f, icon));
  if (sub.active) v = std::move(v).fill(p.dock.active_bg).border(1.5, p.dock.accent);
  return v;
}

ViewCore rail_franja(ViewCore rail, float width, const RagSidebarPalette& p) {
  return ViewCore()
      .flex_direction(lay::FlexDirection::Column)
      .size({px(width), pct(100.f)})
      .flex_shrink(0.f)
      .align_items(lay::AlignItems::Center)
      .fill(p.header_bg)
      .child(std::move(rail));
}

ViewCore control_dotted_button(float width, bool options_open, const RagSidebarPalette& p,
                               const MsgMaker<RagSidebarMsg>& on_msg) {
  // The colour is picked now and captured by value below, because the painter runs after this
  // function has returned.
  const Color dots = options_open ? p.accent : p.muted;
  return ViewCore()
      .size({px(width), px(11.f)})
      .flex_shrink(0.f)
      .align_items(lay::AlignItems::Center)
      .justify_content(lay::AlignContent::Center)
      .radius(4.0)
      .hover_fill(p.button_hover)
      .role(vc::SemanticRole::Button)
      .aria_label("Opciones de disposición")
      .tooltip("Opciones de disposición")
      .aria_pressed(options_open)
      .on_click(send(on_msg, msg::ToggleOptions{}))
      .paint_with([dots](pv::Scene& scene, vistral_text::TypesetterProsa&, vc::PaintRect r) {
        paint_dotted_line(scene, r, dots);
      });
}

void paint_dotted_line(pv::Scene& scene, vc::PaintRect rect, Color color) {
  // Written as negated comparisons so that a NaN size is turned away along with zero and negative
  // ones.
  if (!(rect.w > 0.f) || !(rect.h > 0.f)) return;
  const double y0 = double{rect.y} + double{rect.h} / 2.0 - 1.0;
  const double end = double{rect.x} + double{rect.w} - 6.0;
  // Draws dots 2 wide every 5, keeping 6 free at both ends. A width of 40 from x 0 gives six dots,
  // starting at 6, 11, 16, 21, 26 and 31; the next would end at 38, past the limit of 34. Under a
  // width of 14 nothing is drawn.
  for (double x = double{rect.x} + 6.0; x + 2.0 <= end; x += 5.0) {
    scene.fill(pv::FillRule::NonZero, pv::Affine{}, color, std::nullopt,
               pv::RoundedRect::make(pv::Rect{x, y0, x + 2.0, y0 + 2.0}, 1.0).to_path());
  }
}

// Takes view by value because the body and header_extra are moved into the drawer. They are used
// only when a tooth is open; in the other two shapes they are dropped with view.
ViewCore rag_sidebar_view_core(const RagSidebarState& state, RagSidebarView view, std::uint8_t side,
                               const RagSidebarPalette& p) {
  const MsgMaker<RagSidebarMsg>& on_msg = view.on_msg;
  // The hidden strip only needs to notice the pointer entering: Hover{true} sets hovering, so this
  // test fails on the next build and the rail appears. An open tooth keeps the sidebar shown even
  // without hovering.
  if (state.hide_mode == 1 && !state.hovering && !state.open_tooth) {
    return ViewCore()
        .size({px(5.f), pct(100.f)})
        .fill(p.line)
        .hover_fill(p.accent)
        .on_pointer_enter(send(on_msg, msg::Hover{true}));
  }
  const float rail_w = view.rail_width;
  ViewCore rail = build_rail(state, view.teeth, {rail_w, side}, p, on_msg, view.on_rail_drop,
                             view.on_reorder, view.bottom_chip);
  ViewCore out;
  // The dotted options button appears only here; with a drawer open, the same ToggleOptions
  // message is handed to the panel instead.
  if (!state.open_tooth) {
    ViewCore column =
        ViewCore()
            .flex_direction(lay::FlexDirection::Column)
            .size({px(rail_w), vc::auto_length})
            .align_items(lay::AlignItems::Center)
            .gap({.width = px(0.f), .height = px(4.f)})
            .children(views(control_dotted_button(rail_w, state.options_open, p, on_msg),
                            std::move(rail)));
    out = rail_franja(std::move(column), rail_w, p);
  } else {
    // Stays null when open_tooth names a tooth the host no longer lists. The drawer is still
    // built, with an empty title and the normal head.
    const RagTooth* open = nullptr;
    for (const RagTooth& t : view.teeth) {
      if (t.id == *state.open_tooth) {
        open = &t;
        break;
      }
    }
    // The spec borrows state.search by pointer, so state must outlive its use, while the query and
    // title are copies. The event callbacks copy on_msg, since the reference above refers to the
    // local view.
    PanelSpec spec{
        .body = std::move(view.body),
        .header_extra = std::move(view.header_extra),
        .title = open ? open->label : std::string(),
        .query = state.query,
        .groups = {},
        .close_search = send(on_msg, msg::CloseSearch{}),
        .options = send(on_msg, msg::ToggleOptions{}),
        .search = &state.search,
        .on_search_event =
            MsgMaker<text_input::TextInputEvent>([on_msg](text_input::TextInputEvent e) {
              return send(on_msg, msg::SearchInput{std::move(e)});
            }),
        .on_search_open =
            MsgMaker<bool>([on_msg](bool b) { return send(on_msg, msg::SetSearchOpen{b}); }),
        .pulse_time = view.pulse_time,
        .compact_head = open && open->compact_head,
        .search_open = state.search_open,
        .attention = view.attention,
        .options_open = state.options_open,
        .side = side,
    };
    ViewCore strip = rail_franja(std::move(rail), rail_w, p);
    // In this layout the drawer lies against the right edge, and the padding keeps its content
    // clear of the divider, which covers the last 6 there.
    const float pad_right = side == 0 && state.rail_mode == 1 ? 6.f : 0.f;
    ViewCore drawer =
        ViewCore()
            .size({px(state.width), pct(100.f)})
            .padding({.top = px(0.f), .right = px(pad_right), .bottom = px(0.f), .left = px(0.f)})
            .child(drawer_inner(std::move(spec), std::nullopt, p));
    std::vector<ViewCore> kids;
    kids.reserve(3);
    // Children run left to right. With rail_mode 0 the rail stands next to the content: after the
    // drawer on side 0, before it on side 1. With rail_mode 1 it goes to the outer edge, so the
    // order is reversed on each side.
    if (state.rail_mode == side) {
      kids.push_back(std::move(drawer));
      kids.push_back(std::move(strip));
    } else {
      kids.push_back(std::move(strip));
      kids.push_back(std::move(drawer));
    }
    // Positioned absolutely, so it takes no room in the row: a rail of 40 and a drawer of 280 give
    // exactly 320.
    kids.push_back(resize_divider(side, p, on_msg));
    out = ViewCore()
              .flex_direction(lay::FlexDirection::Row)
              .size({px(rail_w + state.width), pct(100.f)})
              .children(std::move(kids));
  }
  // Hover messages matter only to a sidebar that hides or floats, the cases in which the state may
  // close or reopen the drawer. A fixed one that is always shown gets no pointer handlers.
  if (state.hide_mode != 0 || state.space_mode == 0) {
    out = std::move(out)
              .on_pointer_enter(send(on_msg, msg::Hover{true}))
              .on_pointer_leave(send(on_msg, msg::Hover{false}));
  }
  return out;
}

// The order here is a contract with the rows of rag_multiselect_view_core: rail, space, hide,
// teeth, background. Option 1 gives 1 and every other index gives 0, so an index of 7 selects the
// first option.
std::array<MsgMaker<std::uint64_t>, 5> dispo_groups(const MsgMaker<RagSidebarMsg>& on_msg) {
  const auto byte = [](std::uint64_t i) { return static_cast<std::uint8_t>(i == 1 ? 1 : 0); };
  return {
      MsgMaker<std::uint64_t>(
          [on_msg, byte](std::uint64_t i) { return send(on_msg, msg::SetRailMode{byte(i)}); }),
      MsgMaker<std::uint64_t>(
          [on_msg, byte](std::uint64_t i) { return send(on_msg, msg::SetSpaceMode{byte(i)}); }),
      MsgMaker<std::uint64_t>(
          [on_msg, byte](std::uint64_t i) { return send(on_msg, msg::SetHideMode{byte(i)}); }),
      MsgMaker<std::uint64_t>(
          [on_msg, byte](std::uint64_t i) { return send(on_msg, msg::SetTeethMode{byte(i)}); }),
      MsgMaker<std::uint64_t>(
          [on_msg, byte](std::uint64_t i) { return send(on_msg, msg::SetBackground{byte(i)}); }),
  };
}

ViewCore rag_multiselect_view_core(const RagSidebarState& state, LayoutGroups groups,
                                   const MsgMaker<RagSidebarMsg>& on_msg,
                                   const RagSidebarPalette& palette) {
  struct Row {
    bool shown;
    std::string_view title;
    std::string_view first, second;
    std::uint8_t selected;
  };
  // Each row holds its visibility flag, title, two option labels and current value; the label
  // order matters, since the first stands for 0 and the second for 1.
  const std::array<Row, 5> rows{{
      {groups.rail, "Rail", "Adentro", "Afuera", state.rail_mode},
      {groups.space, "Espacio", "Flota", "Fijo", state.space_mode},
      {groups.hide, "Ocultar", "Nunca", "Autoesconde", state.hide_mode},
      {groups.teeth, "Dientes", "Un paso", "Dos pasos", state.teeth_mode},
      {groups.background, "Fondo", "Sólido", "Vidrio", state.background},
  }};
  std::array<MsgMaker<std::uint64_t>, 5> callbacks = dispo_groups(on_msg);
  std::vector<RagSwitchGroup> list;
  list.reserve(rows.size());
  for (std::size_t i = 0; i < rows.size(); ++i) {
    if (!rows[i].shown) continue;
    // Indexed by row, not by the length of list, so a hidden row does not shift the rest: with the
    // space row left out, the hide row still gets callback 2. Each callback is moved at most once.
    list.emplace_back(rows[i].title, std::vector<std::string_view>{rows[i].first, rows[i].second},
                      rows[i].selected, std::move(callbacks[i]));
  }
  return multiswitch_card(std::move(list), palette);
}

}  // namespace rag_sidebar
