// The dock rail through a mounted, laid-out probe, and its painters through the commands they
// leave in a scene.
#include "dock_rail/dock_rail.hpp"

#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "support/scene_commands.hpp"
#include "support/view_probe.hpp"
#include "vistral_theme/acento.hpp"

namespace dock_rail::test {
namespace {

using vc::View;
using vistral_test::commands;
using vistral_test::ViewProbe;
using U64 = std::uint64_t;

// Records which callback answered and with what arguments, so one equality check covers both.
// Arguments a callback does not have stay 0.
struct Msg {
  std::string what;
  U64 a = 0;
  U64 b = 0;
  bool operator==(const Msg&) const = default;
};

// GoogleTest uses this to print messages when a comparison fails.
std::ostream& operator<<(std::ostream& os, const Msg& m) {
  return os << m.what << "(" << m.a << ", " << m.b << ")";
}

// Differs from the accent in all four channels, alpha included, so a swapped or half-blended
// colour shows up.
constexpr Color kMuted{0.4f, 0.4f, 0.4f, 0.9f};
constexpr Color kAccent{0.9f, 0.2f, 0.1f, 0.8f};

// Sets only the plain colours; glass, glow, idle background and gradient stops keep their
// defaults, and tests that need them change the returned copy.
DockRailPalette palette() {
  DockRailPalette p;
  p.bg = {0.1f, 0.1f, 0.12f, 1.f};
  p.active_bg = {0.2f, 0.3f, 0.5f, 1.f};
  p.hover = {0.3f, 0.3f, 0.3f, 1.f};
  p.accent = kAccent;
  p.muted = kMuted;
  return p;
}

// What the icon callback was given, by id.
struct Icons {
  // Shared because the icon callback keeps its own copy of the pointer: what it writes during the
  // build can be read by the test afterwards, and the map also survives a temporary Icons.
  std::shared_ptr<std::map<U64, Color>> colors = std::make_shared<std::map<U64, Color>>();
};

// The common set of callbacks. Drop, reorder and context_at are left out, so tests about them
// start from an entry without them.
DockRailCallbacks<Msg> callbacks(const Icons& icons = {}) {
  using Opt = std::optional<Msg>;
  DockRailCallbacks<Msg> cb;
  // decltype names the field's own wrapper type, so the lambda is converted without spelling out
  // its signature.
  cb.icon = decltype(cb.icon)([colors = icons.colors](U64 id, float size, Color c) {
    (*colors)[id] = c;
    return std::optional<View<Msg>>(View<Msg>().size({vc::px(size), vc::px(size)}).fill(c));
  });
  cb.select = decltype(cb.select)([](U64 id) { return Msg{"select", id}; });
  // Gives id 1 a dot and id 2 a count, so both kinds are built; other ids get no badge and have
  // one child fewer.
  cb.badge = decltype(cb.badge)([](U64 id) -> std::optional<DockBadge> {
    if (id == 1) return DockBadge{DockBadge::Dot{BadgeTone::Danger}};
    if (id == 2) return DockBadge{DockBadge::Count{7, BadgeTone::Info}};
    return std::nullopt;
  });
  cb.context = decltype(cb.context)([](U64 id) { return Opt(Msg{"context", id}); });
  return cb;
}

// The first entry has no payload and must fall back to its id; the second has a payload unlike its
// id, so a test can tell which of the two a handler received.
std::vector<DockRailItem> two_entries() {
  return {DockRailItem{.label = "uno", .id = 1, .active = true},
          DockRailItem{.payload = 77, .label = "dos", .id = 2}};
}

// Entry nodes are the rail's Tab nodes; a node's children follow it in pre-order.
std::vector<std::size_t> entries(const ViewProbe& probe) {
  std::vector<std::size_t> out;
  for (std::size_t i = 0; i < probe.size(); ++i) {
    const auto& n = probe.node(i);
    if (n.semantics && n.semantics->role == vc::SemanticRole::Tab) out.push_back(i);
  }
  return out;
}

std::vector<std::size_t> children(const ViewProbe& probe, std::size_t i) {
  std::vector<std::size_t> out;
  // subtree_end is the index just past a node's last descendant, so jumping to it goes from one
  // direct child to the next without visiting grandchildren.
  for (std::size_t j = i + 1; j < probe.node(i).subtree_end; j = probe.node(j).subtree_end)
    out.push_back(j);
  return out;
}

TEST(DockRail, SidesPlaceStripBadgeAndInnerRadii) {
  struct Case {
    std::uint8_t side;
    float strip_x;     // the edge strip's left edge in the 44 px rail
    bool badge_right;  // the badge holder 2 px from the right edge, else from the left
    vc::CornerRadii radii;
  };
  // On side 1 the strip starts at 44 - 3 = 41.
  for (const Case& c : {Case{0, 0.f, true, {0, 8, 8, 0}}, Case{1, 41.f, false, {8, 0, 0, 8}}}) {
    SCOPED_TRACE(int(c.side));
    ViewProbe probe(
        dock_rail_view_core_at<Msg>(two_entries(), 44.f, c.side, palette(), callbacks()), 44.f,
        200.f);
    const auto e = entries(probe);
    ASSERT_EQ(e.size(), 2u);
    for (std::size_t k = 0; k < 2; ++k) {
      const auto kids = children(probe, e[k]);
      ASSERT_EQ(kids.size(), 4u);  // strip or spacer, icon row, spacer or strip, badge
      // The row is mirrored on side 1, so the strip is the third child there; the badge is last on
      // both sides.
      const std::size_t strip = c.side == 0 ? kids[0] : kids[2];
      EXPECT_FLOAT_EQ(probe.rect(strip).x, c.strip_x);
      EXPECT_FLOAT_EQ(probe.rect(strip).w, 3.f);
      // 44 minus a 3 px strip and a 3 px spacer.
      EXPECT_FLOAT_EQ(probe.rect(kids[1]).w, 38.f);
      EXPECT_FLOAT_EQ(probe.rect(e[k]).h, 42.f);
      const auto holder = probe.rect(kids[3]);
      // Only the holder's edge is checked, at 44 - 2 = 42, because the badge's width does not
      // matter here.
      if (c.badge_right)
        EXPECT_FLOAT_EQ(holder.x + holder.w, 42.f);
      else
        EXPECT_FLOAT_EQ(holder.x, 2.f);
      // Measured from the entry's own top, since the second entry lies lower in the rail.
      EXPECT_FLOAT_EQ(holder.y - probe.rect(e[k]).y, 2.f);
    }
    EXPECT_EQ(probe.node(e[0]).raro().radii, c.radii);
    // An inactive entry without an idle background gets no radii.
    EXPECT_FALSE(probe.node(e[1]).raro().radii.has_value());
    EXPECT_EQ(probe.node(e[0]).semantics->pressed, true);
    EXPECT_EQ(probe.node(e[1]).semantics->pressed, false);
    EXPECT_EQ(*probe.node(e[1]).semantics->label, "dos");
  }
}

TEST(DockRail, AttentionTintsIconAndStripAt42Percent) {
  Icons icons;
  // The first entry is both active and in need of attention, which shows that active wins. The
  // third has only a bar, which must not tint its icon.
  std::vector<DockRailItem> items = {DockRailItem{.id = 1, .active = true, .attention = true},
                                     DockRailItem{.id = 2, .attention = true},
                                     DockRailItem{.bar = std::pair(0.5f, kAccent), .id = 3}};
  ViewProbe probe(dock_rail_view_core_at<Msg>(items, 44.f, 0, palette(), callbacks(icons)), 44.f,
                  200.f);
  // Comes to (0.61, 0.316, 0.274) with the muted alpha. The checks allow a tiny rounding
  // difference in the blended channels but want the alpha exact.
  const Color tinted{0.4f + 0.5f * 0.42f, 0.4f - 0.2f * 0.42f, 0.4f - 0.3f * 0.42f, 0.9f};
  EXPECT_EQ((*icons.colors)[1], kAccent);
  EXPECT_NEAR((*icons.colors)[2].r, tinted.r, 1e-6);
  EXPECT_NEAR((*icons.colors)[2].g, tinted.g, 1e-6);
  EXPECT_NEAR((*icons.colors)[2].b, tinted.b, 1e-6);
  EXPECT_EQ((*icons.colors)[2].a, kMuted.a);
  EXPECT_EQ((*icons.colors)[3], kMuted);

  const auto e = entries(probe);
  // The probe is built for side 0, where the strip is an entry's first child.
  const auto strip = [&](std::size_t k) -> const auto& {
    return probe.node(children(probe, e[k])[0]);
  };
  EXPECT_EQ(strip(0).fill, kAccent);
  // The strip keeps the full accent hue and fades only in alpha, 0.8 * 0.42, unlike the icon,
  // which blends colours.
  EXPECT_EQ(strip(1).fill, (Color{kAccent.r, kAccent.g, kAccent.b, kAccent.a * 0.42f}));
  EXPECT_EQ(strip(1).radius, 2.0);
  // A bar is painted, not filled, so the node itself has no fill.
  EXPECT_FALSE(strip(2).fill.has_value());
  EXPECT_FALSE(strip(1).paint_with);
  EXPECT_TRUE(strip(2).paint_with);  // the bar
}

TEST(DockRail, EdgeBarShowsAtLeastTwoPixelsAndAtMostTheStrip) {
  struct Case {
    float fraction;
    double top;  // the fill's top in a 3 × 40 strip at (10, 20)
  };
  // The strip's bottom is at 60. Fractions 0 and -1 leave the 2 px minimum, 60 - 2 = 58; one half
  // gives 60 - 20 = 40; 1.5 is clamped to the full height, 60 - 40 = 20.
  for (const Case& c : {Case{0.f, 58.0}, Case{-1.f, 58.0}, Case{0.5f, 40.0}, Case{1.5f, 20.0}}) {
    SCOPED_TRACE(c.fraction);
    plat::vector::Scene scene;
    auto engine = vistral_test::engine();
    barra_del_borde(kAccent, c.fraction)(scene, engine, {10.f, 20.f, 3.f, 40.f});
    const auto cmds = commands(scene);
    // The faint track comes first and the level is drawn over it, so the order of the two commands
    // matters.
    ASSERT_EQ(cmds.size(), 2u);
    EXPECT_EQ(cmds[0].color, (Color{kAccent.r, kAccent.g, kAccent.b, kAccent.a * 0.16f}));
    EXPECT_NEAR(cmds[0].bounds->y0, 20.0, 1e-4);
    EXPECT_NEAR(cmds[0].bounds->y1, 60.0, 1e-4);
    EXPECT_EQ(cmds[1].color, kAccent);
    EXPECT_NEAR(cmds[1].bounds->y0, c.top, 1e-4);
    EXPECT_NEAR(cmds[1].bounds->y1, 60.0, 1e-4);
  }
  plat::vector::Scene empty;
  auto engine = vistral_test::engine();
  // Zero width must leave the scene empty, without even a track.
  barra_del_borde(kAccent, 1.f)(empty, engine, {0.f, 0.f, 0.f, 40.f});
  EXPECT_TRUE(commands(empty).empty());
}

TEST(DockRail, GlassMakesTheActiveFillTranslucentAndTheRailClear) {
  // The same entries are built with glass on and off, so both branches of the active fill and of
  // the column are covered.
  for (const float glass : {3.f, 0.f}) {
    SCOPED_TRACE(glass);
    DockRailPalette p = palette();
    p.glass_blur = glass;
    ViewProbe probe(dock_rail_view_core_at<Msg>(two_entries(), 44.f, 0, p, callbacks()), 44.f,
                    200.f);
    const auto& active = probe.node(entries(probe)[0]);
    // The active alpha of 1 is multiplied by 0.55 under glass; the colour itself stays.
    const Color want = glass > 0.f ? Color{0.2f, 0.3f, 0.5f, 0.55f} : p.active_bg;
    EXPECT_EQ(active.fill, want);
    EXPECT_EQ(active.raro().backdrop_blur, glass > 0.f ? std::optional<float>(3.f) : std::nullopt);
    // Node 0 is the column, whose background turns fully clear under glass.
    EXPECT_EQ(probe.node(0).fill->a, glass > 0.f ? 0.f : 1.f);
    EXPECT_FALSE(probe.node(entries(probe)[1]).fill.has_value());
  }
}

TEST(DockRail, Handlers) {
  using Opt = std::optional<Msg>;
  DockRailCallbacks<Msg> cb = callbacks();
  cb.context_at = decltype(cb.context_at)([](U64 id, float x, float y) {
    // Packs both coordinates into one field: x = 300 and y = 40 become 300040.
    return Opt(Msg{"at", id, U64(x) * 1000 + U64(y)});
  });
  ViewProbe probe(dock_rail_view_full_at_doble_hover<Msg>(
                      two_entries(), 44.f, 0, palette(), cb, SharedFn<Opt(U64)>([](U64 id) {
                        // Answers for id 1 only, so the second entry shows what an empty answer
                        // leaves behind.
                        return id == 1 ? Opt(Msg{"double", id}) : Opt();
                      }),
                      SharedFn<Opt(U64, bool)>([](U64 id, bool in) {
                        // Answers on enter and stays empty on leave, so the two must be wired
                        // separately.
                        return in ? Opt(Msg{"enter", id}) : Opt();
                      })),
                  44.f, 200.f);
  const auto e = entries(probe);
  EXPECT_EQ(probe.click_at<Msg>(e[1], 5.f, 5.f), (Msg{"select", 2}));
  // Reads the message stored on the node; it was fetched when the view was built, so no click is
  // needed.
  EXPECT_EQ(probe.node(e[1]).raro().on_right_click.copy<Msg>(), (Msg{"context", 2}));
  EXPECT_EQ(probe.node(e[1]).raro().on_middle_click.copy<Msg>(), (Msg{"context", 2}));
  // This one goes through the event, because the message depends on the screen position.
  EXPECT_EQ(probe.right_click_screen<Msg>(e[1], 300.f, 40.f), (Msg{"at", 2, 300040}));
  EXPECT_EQ(probe.node(e[0]).raro().on_double_tap.copy<Msg>(), (Msg{"double", 1}));
  EXPECT_TRUE(probe.node(e[0]).raro().double_tap_exclusive);
  EXPECT_FALSE(probe.node(e[1]).raro().on_double_tap.has_value());
  // An entry without a double-tap message must not be marked exclusive either.
  EXPECT_FALSE(probe.node(e[1]).raro().double_tap_exclusive);
  EXPECT_EQ(probe.pointer_enter<Msg>(e[1]), (Msg{"enter", 2}));
  EXPECT_EQ(probe.pointer_leave<Msg>(e[1]), std::nullopt);
  // Every entry drags its payload, the id when it has none, and the drag itself says nothing.
  EXPECT_EQ(probe.node(e[0]).raro().drag_payload, 1u);
  EXPECT_EQ(probe.node(e[1]).raro().drag_payload, 77u);
  EXPECT_EQ(probe.drag_at<Msg>(e[1], vc::DragPhase::Move, 3.f, 4.f, 5.f, 5.f), std::nullopt);
}

TEST(DockRail, Drops) {
  using Opt = std::optional<Msg>;
  // No entry drop and no reorder: drops fall through to the rail.
  {
    ViewProbe probe(dock_rail_view_core_at<Msg>(two_entries(), 44.f, 0, palette(), callbacks()),
                    44.f, 200.f);
    for (const std::size_t e : entries(probe)) {
      EXPECT_FALSE(probe.node(e).raro().on_drop);
      EXPECT_FALSE(probe.node(e).raro().drop_hover_fill.has_value());
    }
    // The column still handles the drop but has no callback to ask, so no message results.
    EXPECT_EQ(probe.drop<Msg>(0, 5), std::nullopt);  // no rail drop callback
    EXPECT_EQ(probe.node(0).raro().drop_hover_fill, palette().hover);
  }
  DockRailCallbacks<Msg> cb = callbacks();
  cb.entry_drop = decltype(cb.entry_drop)([](U64 p, U64 target) {
    // Refuses target 2 with an empty message, which is what lets the drop reach reorder.
    return target == 1 ? Opt(Msg{"drop", p, target}) : Opt();
  });
  cb.reorder = decltype(cb.reorder)([](U64 p, U64 target) {
    return Opt(Msg{"reorder", p, target});
  });
  cb.drop_hover = decltype(cb.drop_hover)([](U64 id) { return Opt(Msg{"over", id}); });
  cb.rail_drop = decltype(cb.rail_drop)([](U64 p) { return Opt(Msg{"rail", p}); });
  ViewProbe probe(dock_rail_view_core_at<Msg>(two_entries(), 44.f, 0, palette(), cb), 44.f, 200.f);
  const auto e = entries(probe);
  // Reorder would also have answered here, so this shows that entry_drop comes first and ends the
  // search.
  EXPECT_EQ(probe.drop<Msg>(e[0], 9), (Msg{"drop", 9, 1}));
  EXPECT_EQ(probe.drop<Msg>(e[1], 9), (Msg{"reorder", 9, 77}));  // the target's payload
  EXPECT_EQ(probe.node(e[1]).raro().drop_hover_fill, palette().hover);
  EXPECT_EQ(probe.node(e[1]).raro().on_drop_hover.copy<Msg>(), (Msg{"over", 2}));
  // A drop on the column itself goes to rail_drop with the payload alone.
  EXPECT_EQ(probe.drop<Msg>(0, 9), (Msg{"rail", 9}));
}

TEST(DockRail, AnEmptyListIsTheRoundedFilledColumnAlone) {
  DockRailCallbacks<Msg> cb = callbacks();
  cb.rail_drop = decltype(cb.rail_drop)([](U64 p) { return std::optional<Msg>(Msg{"rail", p}); });
  // The probe is 100 px wide on purpose: the column must keep its 44 px and not stretch to fill
  // it.
  ViewProbe probe(dock_rail_view_core_at<Msg>({}, 44.f, 0, palette(), cb), 100.f, 200.f);
  ASSERT_EQ(probe.size(), 1u);
  EXPECT_FLOAT_EQ(probe.rect(0).w, 44.f);
  EXPECT_EQ(probe.node(0).radius, 5.0);
  EXPECT_EQ(probe.node(0).fill, palette().bg);
  EXPECT_EQ(probe.drop<Msg>(0, 4), (Msg{"rail", 4}));
}

TEST(DockRail, SheenSweepsDuringTheFirstPointNineSecondsOfSix) {
  const std::array<double, 4> radii{0, 8, 8, 0};
  // Paints into a fresh scene for each time, so the command lists do not add up.
  const auto paint = [&](double t) {
    plat::vector::Scene scene;
    paint_brillo(scene, {0.f, 0.f, 44.f, 42.f}, t, radii);
    return scene;
  };
  // Half of the 0.9 sweep, where the sine peaks and the middle stop reaches 70 of 255.
  const auto mid = paint(0.45);
  ASSERT_EQ(commands(mid).size(), 1u);
  const auto& stops = mid.encoding().resources.color_stops;
  ASSERT_EQ(stops.size(), 3u);
  EXPECT_FLOAT_EQ(stops[1].color.a, 70.f / 255.f);
  EXPECT_EQ(stops[0].color.a, 0.f);
  EXPECT_EQ(stops[2].color.a, 0.f);
  // One time just after the sweep and one deep in the pause.
  for (const double t : {0.95, 5.0})
    EXPECT_TRUE(commands(paint(t)).empty()) << t;
  // Both fall at 0.45 within the period: 6.45 - 6 and -5.55 + 6. The second covers negative time.
  for (const double t : {6.45, -5.55}) {
    SCOPED_TRACE(t);
    const auto again = paint(t);
    EXPECT_EQ(again.encoding().resources.color_stops, stops);
    // The path depends only on the box and the radii, so it must match exactly, while the
    // gradient's geometry may differ by rounding from the wrapped time and is compared with a
    // tolerance.
    EXPECT_EQ(again.encoding().path_data, mid.encoding().path_data);
    const auto& a = again.encoding().draw_data;
    const auto& b = mid.encoding().draw_data;
    ASSERT_EQ(a.size(), b.size());
    for (std::size_t i = 0; i < a.size(); ++i)
      EXPECT_NEAR(vistral_test::word_f(a[i]), vistral_test::word_f(b[i]), 1e-3) << i;
  }
  plat::vector::Scene empty;
  paint_brillo(empty, {0.f, 0.f, 0.f, 42.f}, 0.45, radii);
  EXPECT_TRUE(commands(empty).empty());
}

TEST(DockRail, ChevronPointsDownOrRight) {
  struct Case {
    bool down;
    plat::vector::Rect box;  // around the centre (20, 10)
  };
  // The rectangle at (10, 0) of 20 × 20 has its centre at (20, 10). Pointing down, the box spans
  // 20 ± 3.4 across and 10 - 1.87 to 10 + 2.89 in height; pointing right, those offsets change
  // axes.
  for (const Case& c :
       {Case{true, {16.6, 8.13, 23.4, 12.89}}, Case{false, {18.13, 6.6, 22.89, 13.4}}}) {
    SCOPED_TRACE(c.down);
    plat::vector::Scene scene;
    paint_chevron(scene, {10.f, 0.f, 20.f, 20.f}, c.down, kAccent);
    const auto cmds = commands(scene);
    ASSERT_EQ(cmds.size(), 1u);
    EXPECT_EQ(cmds[0].color, kAccent);
    EXPECT_NEAR(cmds[0].bounds->x0, c.box.x0, 1e-4);
    EXPECT_NEAR(cmds[0].bounds->y0, c.box.y0, 1e-4);
    EXPECT_NEAR(cmds[0].bounds->x1, c.box.x1, 1e-4);
    EXPECT_NEAR(cmds[0].bounds->y1, c.box.y1, 1e-4);
  }
}

TEST(DockRail, MoverGrupo) {
  struct Case {
    std::vector<U64> order;
    U64 moved, target;
    std::vector<U64> want;
  };
  // The last four rows return the input order: equal ids, an unknown moved id, an unknown target
  // and an empty list.
  const Case cases[] = {
      {{1, 2, 3, 4}, 1, 3, {2, 3, 1, 4}},  // downwards: after the target
      {{1, 2, 3, 4}, 4, 2, {1, 4, 2, 3}},  // upwards: before it
      {{1, 2, 3, 4}, 1, 4, {2, 3, 4, 1}},
      {{1, 2, 3, 4}, 2, 2, {1, 2, 3, 4}},
      {{1, 2, 3, 4}, 9, 2, {1, 2, 3, 4}},
      {{1, 2, 3, 4}, 2, 9, {1, 2, 3, 4}},
      {{}, 1, 2, {}},
  };
  for (const Case& c : cases)
    EXPECT_EQ(mover_grupo(c.order, c.moved, c.target), c.want);
}

TEST(DockRail, PaletteFromTheme) {
  const auto dark = vistral_theme::Theme::by_name("Dark");
  ASSERT_TRUE(dark.has_value());
  const DockRailPalette p = DockRailPalette::from_theme(*dark);
  EXPECT_EQ(p.bg, dark->bg_panel_alt);
  EXPECT_EQ(p.active_bg, dark->bg_selected);
  EXPECT_EQ(p.hover, dark->bg_row_hover);
  EXPECT_EQ(p.accent, dark->accent);
  EXPECT_EQ(p.muted, dark->fg_muted);
  // No gradient is published yet, so the stops must be absent along with the fields the theme does
  // not set.
  EXPECT_FALSE(p.glow || p.idle_bg || p.active_stops);
  EXPECT_EQ(p.glass_blur, 0.f);

  const std::array<Color, 5> stops{Color{1, 0, 0, 1}, Color{0, 1, 0, 1}, Color{0, 0, 1, 1},
                                   Color{1, 1, 1, 1}, Color{0, 0, 0, 1}};
  // Changes state shared by the whole process. It is cleared right after the palette is made and
  // before the next ASSERT, because a failing ASSERT leaves the test at once and would keep the
  // gradient on for later tests.
  vistral_theme::publicar_acento_gradiente(stops);
  const DockRailPalette lit = DockRailPalette::from_theme(*dark);
  vistral_theme::publicar_acento_gradiente({});  // off again for the rest of the process
  ASSERT_TRUE(lit.active_stops.has_value());
  EXPECT_FALSE(vistral_theme::relleno_activo(dark->bg_selected).has_value());
  const Color bg = dark->bg_selected;
  for (std::size_t i = 0; i < 5; ++i) {
    SCOPED_TRACE(i);
    // Each published stop arrives mixed half and half with the selected background; the tolerance
    // is one step of an 8-bit channel. The alpha is the background's own.
    EXPECT_NEAR((*lit.active_stops)[i].r, (stops[i].r + bg.r) / 2.f, 1.f / 255.f);
    EXPECT_NEAR((*lit.active_stops)[i].g, (stops[i].g + bg.g) / 2.f, 1.f / 255.f);
    EXPECT_NEAR((*lit.active_stops)[i].b, (stops[i].b + bg.b) / 2.f, 1.f / 255.f);
    EXPECT_EQ((*lit.active_stops)[i].a, bg.a);
  }

  // The active entry is filled with the five stops at quarter steps across itself.
  DockRailPalette with = palette();
  // Set directly and without glass, so the alpha factor is 1 and the stops reach the node unmixed.
  with.active_stops = stops;
  ViewProbe probe(dock_rail_view_core_at<Msg>(two_entries(), 44.f, 0, with, callbacks()), 44.f,
                  200.f);
  const auto& g = probe.node(entries(probe)[0]).raro().fill_gradient;
  ASSERT_TRUE(g.has_value());
  ASSERT_EQ(g->stops.size(), 5u);
  // The third of five stops: 0.25 * 2.
  EXPECT_EQ(g->stops[2].offset, 0.5f);
  EXPECT_EQ(g->stops[2].color, stops[2]);
  const auto* lin = std::get_if<plat::vector::LinearGradient>(&g->kind);
  ASSERT_NE(lin, nullptr);
  // No span is in force, so the line ends at 1 in the entry's own unit width.
  EXPECT_EQ(lin->end.x, 1.0);
  EXPECT_FALSE(probe.node(entries(probe)[1]).raro().fill_gradient.has_value());
}

}  // namespace
}  // namespace dock_rail::test
