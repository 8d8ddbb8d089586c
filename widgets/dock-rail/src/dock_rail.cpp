/*
 * Builds a dock rail as a tree of ViewCore nodes and paints its small decorations straight into a
 * vector scene. Data runs from items and a palette through dock_rail_core, which turns each item
 * into an entry and wraps the entries in the coloured column. The icon, badge, context,
 * double_click, hover and drop_hover handlers are called while the tree is built, so their answers
 * stay fixed until the next build. The select, context_at, entry_drop, reorder and rail_drop
 * handlers are copied into closures and run when the event arrives. The painters draw nothing for
 * a rectangle without a positive width and height.
 */
#include "dock_rail/dock_rail.hpp"

#include <algorithm>
#include <cmath>
#include <numbers>

#include "plat/vector/brush.hpp"
#include "plat/vector/geometry.hpp"
#include "vistral_theme/acento.hpp"

namespace dock_rail {

namespace {

namespace pv = plat::vector;
namespace lay = plat::layout;
using vc::px;
using vc::ViewCore;

constexpr float kEntryHeight = 42.f;
constexpr float kStripWidth = 3.f;
constexpr float kStripHeight = 40.f;
constexpr float kIconSize = 20.f;
// Used twice: as the distance the icon colour moves from muted towards accent, and as the factor
// on the accent's alpha in the strip.
constexpr float kAttention = 0.42f;
// Multiplies the alpha of the active fill and of its gradient, and only while glass_blur is above
// zero.
constexpr float kGlassAlpha = 0.55f;

Color with_alpha(Color c, float a) {
  c.a = a;
  return c;
}

// Active wins over attention. The blend touches red, green and blue and keeps the muted alpha: red
// 0.4 towards 0.9 gives 0.4 + 0.5 * 0.42 = 0.61.
Color icon_color(const DockRailItem& item, const DockRailPalette& p) {
  if (item.active) return p.accent;
  if (!item.attention) return p.muted;
  return {p.muted.r + (p.accent.r - p.muted.r) * kAttention,
          p.muted.g + (p.accent.g - p.muted.g) * kAttention,
          p.muted.b + (p.accent.b - p.muted.b) * kAttention, p.muted.a};
}

// Only the corners on the content side are round.
std::array<double, 4> inner_radii(std::uint8_t side) {
  // The same four values shape both the entry's fill and the sheen drawn over it, so the two
  // outlines agree. A side other than 0 counts as the mirrored one.
  if (side == 0) return {0.0, 8.0, 8.0, 0.0};
  return {8.0, 0.0, 0.0, 8.0};
}

// The node keeps its size even when it has no fill or bar, so an entry's icon does not shift when
// its state changes.
ViewCore edge_strip(const DockRailItem& item, const DockRailPalette& p) {
  ViewCore strip = ViewCore().size({px(kStripWidth), px(kStripHeight)}).flex_shrink(0.f);
  if (item.active) {
    strip = std::move(strip).fill(p.accent).radius(2.0);
  } else if (item.attention) {
    strip = std::move(strip).fill(with_alpha(p.accent, p.accent.a * kAttention)).radius(2.0);
  }
  // The bar is independent of the active and attention fills. The item stores the fraction first
  // and the colour second, while the painter takes them the other way round.
  if (item.bar)
    strip = std::move(strip).paint_with(barra_del_borde(item.bar->second, item.bar->first));
  return strip;
}

// Absolute positioning takes the badge out of the row's flow, so it does not narrow the icon area.
// It sits 2 px from the top and 2 px from the edge opposite the strip.
ViewCore badge_holder(const DockBadge& b, std::uint8_t side) {
  ViewCore view = std::visit(
      [](const auto& v) -> ViewCore {
        if constexpr (std::is_same_v<std::decay_t<decltype(v)>, DockBadge::Count>)
          return badge::count_badge_core(v.count, v.tone);
        else
          return badge::dot_badge_core(v.tone);
      },
      b.value);
  vc::Sides<vc::LengthOrAuto> inset{.top = px(2.f)};
  if (side == 0)
    inset.right = px(2.f);
  else
    inset.left = px(2.f);
  return ViewCore().position(lay::Position::Absolute).inset(inset).child(std::move(view));
}

// Spaces the five stops at 0, 0.25, 0.5, 0.75 and 1. Without a span the line runs from (0, 0) to
// (1, 0), left to right across the entry itself; with one it uses the span's own ends.
pv::Gradient active_gradient(const std::array<Color, 5>& stops, float alpha_factor,
                             const std::optional<vistral_theme::SpanEnds>& span) {
  pv::Gradient g;
  g.kind = span ? pv::LinearGradient{span->start, span->end}
                : pv::LinearGradient{{0.0, 0.0}, {1.0, 0.0}};
  for (std::size_t i = 0; i < stops.size(); ++i) {
    g.stops.push_back(
        {0.25f * static_cast<float>(i), with_alpha(stops[i], stops[i].a * alpha_factor)});
  }
  return g;
}

ViewCore entry(const DockRailItem& item, std::uint8_t side, const DockRailPalette& p,
               const DockRailHandlers& h) {
  const std::uint64_t id = item.id;
  // Dragging identifies an entry by its payload, which falls back to the id. The other handlers
  // keep receiving the id.
  const std::uint64_t payload = item.payload.value_or(id);

  std::optional<ViewCore> icon;
  if (h.icon) icon = h.icon(id, kIconSize, icon_color(item, p));
  // Starts from zero width and grows into what the two side pieces leave: 38 px in a 44 px rail.
  // Without an icon an empty node holds the place.
  ViewCore icon_row = ViewCore()
                          .flex_direction(lay::FlexDirection::Row)
                          .size({vc::pct(0.f), px(kEntryHeight)})
                          .flex_grow(1.f)
                          .flex_shrink(1.f)
                          .align_items(lay::AlignItems::Center)
                          .justify_content(lay::AlignContent::Center)
                          .child(icon ? std::move(*icon) : ViewCore());
  // As wide as the strip, so the icon is centred in the whole entry and not in the part beside the
  // strip.
  ViewCore spacer = ViewCore().size({px(kStripWidth), px(kStripHeight)}).flex_shrink(0.f);

  ViewCore e = ViewCore()
                   .flex_direction(lay::FlexDirection::Row)
                   .size({vc::pct(100.f), px(kEntryHeight)})
                   .flex_shrink(0.f)
                   .align_items(lay::AlignItems::Center)
                   .hover_fill(p.hover)
                   .role(vc::SemanticRole::Tab)
                   .aria_pressed(item.active);
  // Strip, icon row, spacer (mirrored on the right side), then the badge.
  std::vector<ViewCore> kids;
  kids.reserve(4);
  if (side == 0) {
    kids.push_back(edge_strip(item, p));
    kids.push_back(std::move(icon_row));
    kids.push_back(std::move(spacer));
  } else {
    kids.push_back(std::move(spacer));
    kids.push_back(std::move(icon_row));
    kids.push_back(edge_strip(item, p));
  }
  if (h.badge) {
    if (std::optional<DockBadge> b = h.badge(id)) kids.push_back(badge_holder(*b, side));
  }
  e = std::move(e).children(std::move(kids));
  if (item.label) e = std::move(e).aria_label(*item.label);

  if (h.select) {
    e = std::move(e).on_click_at(
        [select = h.select, id](float, float, float, float) { return select(id); });
  }
  // One message, fetched now, serves both the right and the middle button. An empty one leaves
  // both unset.
  if (h.context) {
    if (MsgBox m = h.context(id)) e = std::move(e).on_right_click(m).on_middle_click(m);
  }
  // Unlike context, this needs the pointer position, so it can only be asked at the click.
  if (h.context_at) {
    e = std::move(e).on_right_click_screen(
        [f = h.context_at, id](float x, float y, float, float) { return f(id, x, y); });
  }
  // The exclusive flag is set only together with a message, so an entry without a double-click
  // action does not carry it.
  if (h.double_click) {
    if (MsgBox m = h.double_click(id))
      e = std::move(e).on_double_tap(std::move(m)).double_tap_exclusive();
  }
  // Enter and leave are asked for separately, and either may be empty on its own.
  if (h.hover) {
    if (MsgBox m = h.hover(id, true)) e = std::move(e).on_pointer_enter(std::move(m));
    if (MsgBox m = h.hover(id, false)) e = std::move(e).on_pointer_leave(std::move(m));
  }
  // Every entry can be dragged; the drag itself says nothing, so one handler serves them all.
  static const vc::DragAtHandler kSilentDrag(
      [](vc::DragPhase, float, float, float, float) { return MsgBox{}; });
  e = std::move(e).draggable_at(kSilentDrag).drag_payload(payload);
  // With neither handler the entry takes no drops at all, which leaves them to the column's own
  // on_drop.
  if (h.entry_drop || h.reorder) {
    e = std::move(e)
            .on_drop([drop = h.entry_drop, reorder = h.reorder, id, payload](std::uint64_t p) {
              // entry_drop goes first and receives the target's id; an empty answer passes the
              // drop on to reorder, which receives the target's payload. Dropping 9 on an entry
              // with id 2 and payload 77 calls drop(9, 2), then reorder(9, 77).
              if (drop) {
                if (MsgBox m = drop(p, id)) return m;
              }
              if (reorder) return reorder(p, payload);
              return MsgBox{};
            })
            .drop_hover_fill(p.hover);
  }
  if (h.entry_drop && h.drop_hover) {
    if (MsgBox m = h.drop_hover(id)) e = std::move(e).on_drop_hover(std::move(m));
  }

  const auto radii = inner_radii(side);
  if (item.active) {
    e = std::move(e).radius_corners(radii[0], radii[1], radii[2], radii[3]);
    if (p.glass_blur > 0.f) {
      e = std::move(e)
              .fill(with_alpha(p.active_bg, p.active_bg.a * kGlassAlpha))
              .backdrop_blur(p.glass_blur);
    } else {
      e = std::move(e).fill(p.active_bg);
    }
    // The gradient is set in addition to the solid fill and takes the same glass factor, so both
    // fade alike. The span decides which fill call is used, because its ends are not relative to
    // the entry.
    if (p.active_stops) {
      const float factor = p.glass_blur > 0.f ? kGlassAlpha : 1.f;
      const auto span = vistral_theme::puntas_en_superficie();
      pv::Gradient g = active_gradient(*p.active_stops, factor, span);
      e = span ? std::move(e).fill_gradient_superficie(std::move(g))
               : std::move(e).fill_gradient(std::move(g));
    }
    if (p.glow) {
      // The time is copied in at build, so the sheen advances only when the view is built again
      // with a new glow value.
      e = std::move(e).paint_with(
          [t = *p.glow, radii](pv::Scene& scene, vistral_text::TypesetterProsa&, vc::PaintRect r) {
            paint_brillo(scene, r, t, radii);
          });
    }
  } else if (p.idle_bg) {
    e = std::move(e).radius_corners(radii[0], radii[1], radii[2], radii[3]).fill(*p.idle_bg);
  }
  return e;
}

}  // namespace

// Leaves glow, idle_bg and glass_blur at their defaults.
DockRailPalette DockRailPalette::from_theme(const vistral_theme::Theme& theme) {
  DockRailPalette p;
  p.bg = theme.bg_panel_alt;
  p.active_bg = theme.bg_selected;
  p.hover = theme.bg_row_hover;
  p.accent = theme.accent;
  p.muted = theme.fg_muted;
  // Must follow the assignment of active_bg, which is its input. The result is empty when no
  // accent gradient is published.
  p.active_stops = vistral_theme::relleno_activo(p.active_bg);
  return p;
}

std::vector<ViewCore> dock_rail_entries(const std::vector<DockRailItem>& items, std::uint8_t side,
                                        const DockRailPalette& palette,
                                        const DockRailHandlers& handlers) {
  std::vector<ViewCore> kids;
  kids.reserve(items.size());
  for (const DockRailItem& item : items)
    kids.push_back(entry(item, side, palette, handlers));
  return kids;
}

ViewCore dock_rail_column(std::vector<ViewCore> children, DockRailGeometry geometry,
                          const DockRailPalette& palette, const DockRailHandlers& handlers) {
  // With glass on, the column's own background becomes fully transparent.
  const Color bg = with_alpha(palette.bg, palette.glass_blur > 0.f ? 0.f : palette.bg.a);
  ViewCore rail = ViewCore()
                      .flex_direction(lay::FlexDirection::Column)
                      .size({px(geometry.width), vc::auto_length})
                      .flex_shrink(0.f)
                      .radius(5.0)
                      .fill(bg)
                      .drop_hover_fill(palette.hover)
                      .on_drop([drop = handlers.rail_drop](std::uint64_t p) {
                        // The column accepts drops even without a handler and then answers with an
                        // empty message.
                        return drop ? drop(p) : MsgBox{};
                      });
  return std::move(rail).children(std::move(children));
}

ViewCore dock_rail_core(const std::vector<DockRailItem>& items, DockRailGeometry geometry,
                        const DockRailPalette& palette, const DockRailHandlers& handlers) {
  return dock_rail_column(dock_rail_entries(items, geometry.side, palette, handlers), geometry,
                          palette, handlers);
}

vc::Painter barra_del_borde(Color color, float fraction) {
  return vc::Painter(
      [color, fraction](pv::Scene& scene, vistral_text::TypesetterProsa&, vc::PaintRect r) {
        // Written as a negated comparison so that NaN sizes are rejected too.
        if (!(r.w > 0.f) || !(r.h > 0.f)) return;
        const double x = r.x, y = r.y, w = r.w, h = r.h;
        const double track_r = std::min(std::fabs(w / 2.0), std::min(w, h) / 2.0);
        scene.fill(pv::FillRule::NonZero, pv::Affine{}, with_alpha(color, color.a * 0.16f),
                   std::nullopt,
                   pv::RoundedRect::make(pv::Rect{x, y, x + w, y + h}, track_r).to_path());
        const double f = std::clamp(double{fraction}, 0.0, 1.0);
        // Keeps at least 2 px visible but never more than the strip: at 40 px high, fraction 0
        // gives 2, 0.5 gives 20 and 1.5 gives 40.
        const double hf = std::min(h, std::max(f * h, 2.0));
        // Uses the filled height, so a 2 px fill in a 3 px strip gets radius 1 instead of the
        // track's 1.5. The fill is anchored at the bottom and grows upwards.
        const double fill_r = std::min(std::fabs(w / 2.0), std::min(w, hf) / 2.0);
        scene.fill(pv::FillRule::NonZero, pv::Affine{}, color, std::nullopt,
                   pv::RoundedRect::make(pv::Rect{x, y + h - hf, x + w, y + h}, fill_r).to_path());
      });
}

// Draws a diagonal band of white light that crosses the rectangle in the first 0.9 of each 6 units
// of t and draws nothing for the rest.
void paint_brillo(pv::Scene& scene, vc::PaintRect rect, double t,
                  const std::array<double, 4>& radii) {
  if (!(rect.w > 0.f) || !(rect.h > 0.f)) return;
  // fmod keeps the sign of t, so a negative remainder is moved up one period: -5.55 becomes 0.45.
  double q = std::fmod(t, 6.0);
  if (q < 0.0) q += 6.0;
  const double p = q / 0.9;
  if (!(p < 1.0)) return;
  // Half a sine wave: opacity rises from 0 to 70 of 255 halfway through and falls back, so the
  // band does not pop in or out.
  const double s = std::clamp(std::sin(std::numbers::pi * p), 0.0, 1.0) * 70.0;
  const auto a = static_cast<std::uint8_t>(std::clamp(s, 0.0, 255.0));
  if (a == 0) return;
  const double x = rect.x, y = rect.y, w = rect.w, h = rect.h;
  const double d = (w + h) * 0.55;
  const pv::Point m{w + 2.0 * d, h + 2.0 * d};
  // The band's centre starts d outside the top-left corner and ends d outside the bottom-right
  // one. For 44 × 42, d is 47.3 and at p = 0.5 the centre is exactly the middle of the box.
  const pv::Point o{x - d + p * m.x, y - d + p * m.y};
  const double len = std::max(std::hypot(m.x, m.y), 1.0);
  const pv::Point u{m.x / len, m.y / len};
  const double hb = d / 2.0;
  // The band is d long along its path. Pad extends the transparent end stops, so the rest of the
  // box stays untouched.
  pv::Gradient g{.kind = pv::LinearGradient{{o.x - hb * u.x, o.y - hb * u.y},
                                            {o.x + hb * u.x, o.y + hb * u.y}},
                 .extend = pv::Extend::Pad,
                 .stops = {{0.f, {1.f, 1.f, 1.f, 0.f}},
                           {0.5f, {1.f, 1.f, 1.f, static_cast<float>(a) / 255.f}},
                           {1.f, {1.f, 1.f, 1.f, 0.f}}}};
  const pv::Rect box{x, y, x + w, y + h};
  // No corner may be rounder than half the shorter side.
  const double cap = std::min(w, h) / 2.0;
  auto r = [&](double v) { return std::min(std::fabs(v), cap); };
  scene.fill(
      pv::FillRule::NonZero, pv::Affine{}, g, std::nullopt,
      pv::RoundedRect::make(box, {r(radii[0]), r(radii[1]), r(radii[2]), r(radii[3])}).to_path());
}

// Fills a triangle of fixed size, 6.8 across the base and 4.76 deep. The rectangle only sets its
// centre; the right-pointing form is the same shape with the axes swapped.
void paint_chevron(pv::Scene& scene, vc::PaintRect rect, bool down, Color color) {
  if (!(rect.w > 0.f) || !(rect.h > 0.f)) return;
  const double cx = double{rect.x} + double{rect.w} / 2.0;
  const double cy = double{rect.y} + double{rect.h} / 2.0;
  pv::BezPath path;
  if (down) {
    path.move_to({cx - 3.4, cy - 1.87});
    path.line_to({cx + 3.4, cy - 1.87});
    path.line_to({cx, cy + 2.89});
  } else {
    path.move_to({cx - 1.87, cy - 3.4});
    path.line_to({cx + 2.89, cy});
    path.line_to({cx - 1.87, cy + 3.4});
  }
  path.close_path();
  scene.fill(pv::FillRule::NonZero, pv::Affine{}, color, std::nullopt, path);
}

// Moves an id to the index the target held before the move, so it lands after the target going
// down and before it going up. Equal ids or a missing one return the order unchanged; with
// duplicates the first match counts.
std::vector<std::uint64_t> mover_grupo(const std::vector<std::uint64_t>& order, std::uint64_t moved,
                                       std::uint64_t target) {
  std::vector<std::uint64_t> out = order;
  if (moved == target) return out;
  const auto i = std::find(out.begin(), out.end(), moved);
  const auto j = std::find(out.begin(), out.end(), target);
  if (i == out.end() || j == out.end()) return out;
  // Positions are kept as indexes because erase invalidates the iterators.
  const auto from = static_cast<std::size_t>(i - out.begin());
  const auto to = static_cast<std::size_t>(j - out.begin());
  out.erase(out.begin() + static_cast<std::ptrdiff_t>(from));
  // Uses the target's old index after the erase: in {1, 2, 3, 4}, moving 1 to 3 erases to {2, 3,
  // 4} and inserts at 2, giving {2, 3, 1, 4}. The index is at most the shortened size, so
  // inserting at the end is valid.
  out.insert(out.begin() + static_cast<std::ptrdiff_t>(to), moved);
  return out;
}

}  // namespace dock_rail
