// dock_rail: the narrow column of icon entries at a sidebar's outer edge. Each entry is a 42 px
// row with a 3 px strip on the window edge (filled when active or asking for attention, with an
// optional progress bar), an icon and an optional badge; the active entry's fill is rounded on
// the inner side only. Stateless: rebuilt every frame from the entries and callbacks keyed by id.
//
//   DockRailCallbacks<Msg> cb{.icon = SharedFn<...>(icon_of), .select = SharedFn<Msg(u64)>(pick)};
//   View<Msg> rail = dock_rail_view_core_at<Msg>(items, 44.f, 0, DockRailPalette::from_theme(t),
//   cb);
//
// The node building is compiled once (`dock_rail_core`); the typed builders only erase the
// callbacks' message type.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <utility>
#include <variant>
#include <vector>

#include "badge/badge.hpp"
#include "plat/vector/scene.hpp"
#include "vistral_compositor/view.hpp"
#include "vistral_theme/theme.hpp"

namespace dock_rail {

namespace vc = vistral_compositor;
using badge::BadgeTone;
using vc::Color;
using vc::MsgBox;
using vc::SharedFn;

struct DockRailItem {
  std::optional<std::uint64_t> payload;        // carried when dragged; none: the id
  std::optional<std::string> label;            // accessible label
  std::optional<std::pair<float, Color>> bar;  // progress fraction and colour in the edge strip
  std::uint64_t id = 0;
  bool active = false;
  bool attention = false;  // tinted towards the accent while not active
};

struct DockBadge {
  struct Count {
    std::uint32_t count = 0;
    BadgeTone tone = BadgeTone::Info;
    bool operator==(const Count&) const = default;
  };
  struct Dot {
    BadgeTone tone = BadgeTone::Info;
    bool operator==(const Dot&) const = default;
  };
  std::variant<Count, Dot> value;
  bool operator==(const DockBadge&) const = default;
};

struct DockRailPalette {
  std::optional<double> glow;  // the sheen's clock, seconds; none: no sheen
  Color bg;
  Color active_bg;
  Color hover;
  Color accent;
  Color muted;
  std::optional<Color> idle_bg;
  std::optional<std::array<Color, 5>> active_stops;  // gradient of the active entry's fill
  float glass_blur = 0.f;  // > 0: translucent active fill with this backdrop blur, clear rail

  // The theme's panel, selection, row hover, accent and muted colours; the active stops while
  // the suite publishes an accent gradient.
  static DockRailPalette from_theme(const vistral_theme::Theme& theme);
};

// The callbacks with the message type erased; an empty SharedFn is an absent callback.
struct DockRailHandlers {
  SharedFn<std::optional<vc::ViewCore>(std::uint64_t id, float size, Color color)> icon;
  SharedFn<MsgBox(std::uint64_t id)> select;
  SharedFn<std::optional<DockBadge>(std::uint64_t id)> badge;
  SharedFn<MsgBox(std::uint64_t id)> context;                       // right and middle click
  SharedFn<MsgBox(std::uint64_t id, float x, float y)> context_at;  // screen position
  SharedFn<MsgBox(std::uint64_t id)> double_click;
  SharedFn<MsgBox(std::uint64_t id, bool entered)> hover;
  SharedFn<MsgBox(std::uint64_t payload, std::uint64_t target_id)> entry_drop;
  SharedFn<MsgBox(std::uint64_t id)> drop_hover;
  SharedFn<MsgBox(std::uint64_t payload, std::uint64_t target_payload)> reorder;
  SharedFn<MsgBox(std::uint64_t payload)> rail_drop;
};

struct DockRailGeometry {
  float width = 0.f;      // the rail's width
  std::uint8_t side = 0;  // 0: at the window's left edge; any other: right edge
};

vc::ViewCore dock_rail_core(const std::vector<DockRailItem>& items, DockRailGeometry geometry,
                            const DockRailPalette& palette, const DockRailHandlers& handlers);
// The same in two steps, for a caller that puts rows of its own between the entries (the
// sidebar's rail of teeth): the entry nodes in order, then the rail column around any children.
std::vector<vc::ViewCore> dock_rail_entries(const std::vector<DockRailItem>& items,
                                            std::uint8_t side, const DockRailPalette& palette,
                                            const DockRailHandlers& handlers);
vc::ViewCore dock_rail_column(std::vector<vc::ViewCore> children, DockRailGeometry geometry,
                              const DockRailPalette& palette, const DockRailHandlers& handlers);

// The typed callbacks; icon, select, badge and context are required (badge and context may
// always answer none).
template <class Msg>
struct DockRailCallbacks {
  SharedFn<std::optional<vc::View<Msg>>(std::uint64_t, float, Color)> icon;
  SharedFn<Msg(std::uint64_t)> select;
  SharedFn<std::optional<DockBadge>(std::uint64_t)> badge;
  SharedFn<std::optional<Msg>(std::uint64_t)> context;
  SharedFn<std::optional<Msg>(std::uint64_t, float, float)> context_at;
  SharedFn<std::optional<Msg>(std::uint64_t, std::uint64_t)> entry_drop;
  SharedFn<std::optional<Msg>(std::uint64_t)> drop_hover;
  SharedFn<std::optional<Msg>(std::uint64_t, std::uint64_t)> reorder;
  SharedFn<std::optional<Msg>(std::uint64_t)> rail_drop;
};

namespace detail {
// The callback with its result boxed; empty stays empty.
template <class... A, class R>
SharedFn<MsgBox(A...)> boxed(const SharedFn<R(A...)>& f) {
  if (!f) return {};
  return SharedFn<MsgBox(A...)>([f](A... a) { return MsgBox::of(f(a...)); });
}

template <class Msg>
DockRailHandlers handlers(const DockRailCallbacks<Msg>& cb) {
  DockRailHandlers h;
  if (cb.icon) {
    h.icon = SharedFn<std::optional<vc::ViewCore>(std::uint64_t, float, Color)>(
        [f = cb.icon](std::uint64_t id, float size, Color c) -> std::optional<vc::ViewCore> {
          std::optional<vc::View<Msg>> v = f(id, size, c);
          if (!v) return std::nullopt;
          return std::move(*v).take_core();
        });
  }
  h.select = boxed(cb.select);
  h.badge = cb.badge;
  h.context = boxed(cb.context);
  h.context_at = boxed(cb.context_at);
  h.entry_drop = boxed(cb.entry_drop);
  h.drop_hover = boxed(cb.drop_hover);
  h.reorder = boxed(cb.reorder);
  h.rail_drop = boxed(cb.rail_drop);
  return h;
}
}  // namespace detail

template <class Msg>
vc::View<Msg> dock_rail_view_core_at(const std::vector<DockRailItem>& items, float width,
                                     std::uint8_t side, const DockRailPalette& palette,
                                     const DockRailCallbacks<Msg>& callbacks) {
  return vc::View<Msg>(dock_rail_core(items, {width, side}, palette, detail::handlers(callbacks)));
}

// The same with a double-click and a hover callback on every entry.
template <class Msg>
vc::View<Msg> dock_rail_view_full_at_doble_hover(
    const std::vector<DockRailItem>& items, float width, std::uint8_t side,
    const DockRailPalette& palette, const DockRailCallbacks<Msg>& callbacks,
    SharedFn<std::optional<Msg>(std::uint64_t)> double_click,
    SharedFn<std::optional<Msg>(std::uint64_t, bool)> hover) {
  DockRailHandlers h = detail::handlers(callbacks);
  h.double_click = detail::boxed(double_click);
  h.hover = detail::boxed(hover);
  return vc::View<Msg>(dock_rail_core(items, {width, side}, palette, h));
}

// The edge strip's progress bar: a capsule track at 16 % alpha and, from the bottom, the
// fraction (clamped to 0..1) of the height, never under 2 px.
vc::Painter barra_del_borde(Color color, float fraction);

// The sheen sweep over the active entry: a soft white diagonal band crossing during the first
// 0.9 s of every 6 s of `t`, at most 70/255 strong. Radii: top-left, top-right, bottom-right,
// bottom-left.
void paint_brillo(plat::vector::Scene& scene, vc::PaintRect rect, double t,
                  const std::array<double, 4>& radii);

// A small filled disclosure triangle centred in the rect, pointing down or right.
void paint_chevron(plat::vector::Scene& scene, vc::PaintRect rect, bool down, Color color);

// `order` with `moved` taken out and put at the index `target` had: after the target when moved
// downwards, before it when moved upwards. Unchanged when either is missing or they are equal.
std::vector<std::uint64_t> mover_grupo(const std::vector<std::uint64_t>& order, std::uint64_t moved,
                                       std::uint64_t target);

}  // namespace dock_rail
