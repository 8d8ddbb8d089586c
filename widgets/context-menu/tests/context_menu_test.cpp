// The popup menu laid out through the view probe: where its panels land, what each row holds and
// sends, and the keyboard helpers over rows.
#include "context_menu/context_menu.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "support/scene_commands.hpp"
#include "support/view_probe.hpp"

namespace context_menu::test {
namespace {

using vistral_test::ViewProbe;
using Role = vc::SemanticRole;

// `a` is the row, or the parent row for a submenu click, and `b` the child. Both default to -1, so
// a message without an index differs from one about row 0.
struct Msg {
  std::string what;
  RowIndex a = kNoRow;
  RowIndex b = kNoRow;
  bool operator==(const Msg&) const = default;
};

// Every colour told apart by its red channel.
Color shade(int i) {
  // Sixteenths are exact in binary floating point, so the tests can compare colours with plain
  // equality.
  return {static_cast<float>(i) / 16.f, 0.25f, 0.5f, 1.f};
}
// Each entry has its own shade number, 1 to 14, so a row drawn with the wrong palette entry fails
// instead of matching by chance.
const ContextMenuPalette kPalette{.row_hover = shade(1),
                                  .row_highlight = shade(2),
                                  .text = shade(3),
                                  .text_highlight = shade(4),
                                  .text_muted = shade(5),
                                  .text_disabled = shade(6),
                                  .text_danger = shade(7),
                                  .header_text = shade(8),
                                  .icon_idle = shade(9),
                                  .accent = shade(10),
                                  .panel_bg = shade(11),
                                  .separator_line = shade(12),
                                  .backdrop = shade(13),
                                  .panel = {.bg = shade(14), .radius = 10.0, .spread = 0.03f},
                                  .radius = 10.0};

ContextMenuItem row(std::string label) {
  return ContextMenuItem{.label = std::move(label)};
}
// Also disabled, although the `separator` flag alone decides how the row is built and skipped.
ContextMenuItem separator() {
  return ContextMenuItem{.enabled = false, .separator = true};
}
// Labels are distinct, so find_label can pick out one row. Heights follow from the count: 3 rows
// make a 110 px panel, 20 rows 654 px.
std::vector<ContextMenuItem> rows(int n) {
  std::vector<ContextMenuItem> out;
  for (int i = 0; i < n; ++i)
    out.push_back(row("fila " + std::to_string(i)));
  return out;
}

// The 1200 by 640 window stands behind all the placement numbers below: the largest x is 928 and
// the tallest panel 632. Row 0 upwards answers with "pick" and its index, the backdrop with
// "cerrar".
ContextMenuSpec spec(std::vector<ContextMenuItem> items, float x = 100.f, float y = 100.f) {
  return {.items = std::move(items),
          .on_dismiss = MsgBox::of(Msg{"cerrar"}),
          .on_pick = callback<Msg, PickFn>([](RowIndex i) {
            return Msg{"pick", i};
          }),
          .x = x,
          .y = y,
          .window_w = 1200.f,
          .window_h = 640.f,
          .palette = kPalette};
}

// Supplies the callback together with the index, because the submenu is shown only when both are
// there.
ContextMenuExtras with_submenu(RowIndex k, float progress = 1.f) {
  return {.open_submenu = k,
          .on_pick_sub = callback<Msg, PickSubFn>([](RowIndex parent, RowIndex child) {
            return Msg{"sub", parent, child};
          }),
          .progress = progress};
}

ViewProbe probe(ContextMenuSpec s, ContextMenuExtras e = {}) {
  // Read before the spec is moved away in the next statement. The probe gets the same window size
  // as the spec, so layout and placement agree on the edges.
  const float w = s.window_w, h = s.window_h;
  return ViewProbe(context_menu_view_ex<Msg>(std::move(s), std::move(e)), w, h);
}

// Nodes are stored depth first, and `subtree_end` is the index just past a node's last descendant.
// The first child is therefore i + 1, and each child's `subtree_end` leads to its next sibling. A
// leaf ends at i + 1, which gives an empty list.
std::vector<std::size_t> children(const ViewProbe& p, std::size_t i) {
  std::vector<std::size_t> out;
  for (std::size_t j = i + 1; j < p.node(i).subtree_end; j = p.node(j).subtree_end)
    out.push_back(j);
  return out;
}

// The panels are the backdrop's children; a panel's rows are its body's children.
std::vector<std::size_t> panels(const ViewProbe& p) {
  return children(p, 0);
}
std::vector<std::size_t> rows_of(const ViewProbe& p, std::size_t panel) {
  // A panel holds a single child, its body. at(0) throws if that is missing, rather than reading
  // out of range.
  return children(p, children(p, panel).at(0));
}

TEST(ContextMenuPlacement, KeepsThePanelInsideTheWindowAndSlidesWhileOpening) {
  struct Case {
    const char* name;
    std::vector<ContextMenuItem> items;
    float x, y, progress;
    float want_x, want_y, want_h;
  };
  // The expected numbers follow from the window: 1200 - 268 - 4 = 928 on the right, 640 - 110 - 4
  // = 526 at the bottom, 640 - 8 = 632 for the tallest panel. The slide is (1 - progress) * 8, so
  // half open adds 4. In the last case 526 + 8 is clamped back to 526.
  const Case cases[] = {
      {"where asked", rows(3), 100.f, 100.f, 1.f, 100.f, 100.f, 110.f},
      {"pushed left of the right edge", rows(3), 1000.f, 100.f, 1.f, 928.f, 100.f, 110.f},
      {"kept off the left and top edges", rows(3), -50.f, -20.f, 1.f, 4.f, 4.f, 110.f},
      {"lifted off the bottom edge", rows(3), 100.f, 600.f, 1.f, 100.f, 640.f - 110.f - 4.f, 110.f},
      {"taller than the window: cut, at the top", rows(20), 100.f, 300.f, 1.f, 100.f, 4.f, 632.f},
      {"closed: 8 px lower", rows(3), 100.f, 100.f, 0.f, 100.f, 108.f, 110.f},
      {"half open", rows(3), 100.f, 100.f, 0.5f, 100.f, 104.f, 110.f},
      {"below 0 reads as 0", rows(3), 100.f, 100.f, -1.f, 100.f, 108.f, 110.f},
      {"above 1 reads as 1", rows(3), 100.f, 100.f, 2.f, 100.f, 100.f, 110.f},
      {"the slide never leaves the bottom gap", rows(3), 100.f, 600.f, 0.f, 100.f, 526.f, 110.f},
  };
  for (const Case& c : cases) {
    // A fresh probe for each case; the items are copied because the case table is const.
    ViewProbe p = probe(spec(c.items, c.x, c.y), {.progress = c.progress});
    ASSERT_EQ(panels(p).size(), 1u) << c.name;
    const auto r = p.rect(panels(p)[0]);
    EXPECT_EQ(r.x, c.want_x) << c.name;
    EXPECT_EQ(r.y, c.want_y) << c.name;
    EXPECT_EQ(r.h, c.want_h) << c.name;
    EXPECT_EQ(r.w, 268.f) << c.name;
    // The backdrop's alpha uses the same clamped progress as the slide, so -1 reads as 0 and 2 as
    // 1.
    EXPECT_EQ(p.node(0).alpha, std::clamp(c.progress, 0.f, 1.f)) << c.name;
  }
}

// Without flex_shrink(0) on the rows, the layout would be free to squeeze 640 px of rows into the
// shortened panel.
TEST(ContextMenuPlacement, ATallMenuClipsItsLastRowsRatherThanSqueezingThem) {
  ViewProbe p = probe(spec(rows(20)));
  const std::size_t panel = panels(p)[0];
  EXPECT_TRUE(p.node(panel).clip);
  const auto r = rows_of(p, panel);
  for (const std::size_t row : r)
    EXPECT_EQ(p.rect(row).h, 32.f);
  // The panel covers 4 to 636. The last row starts at 4 + 7 + 19 * 32 = 619 and ends at 651, so it
  // crosses the lower edge.
  EXPECT_GT(p.rect(r.back()).y + 32.f, p.rect(panel).y + p.rect(panel).h);
}

TEST(ContextMenuPlacement, PanelSizeCountsHeaderSeparatorsAndRows) {
  const std::vector<ContextMenuItem> items{row("a"), separator(), row("b")};
  // 14 is the padding above and below, 73 the rows: 32 + 9 + 32. The header adds 26, which makes
  // the 40 in the next check.
  EXPECT_EQ(panel_size(false, items).height, 14.f + 73.f);
  EXPECT_EQ(panel_size(true, items).height, 40.f + 73.f);
  EXPECT_EQ(panel_size(true, {}).width, 268.f);
  EXPECT_EQ(panel_size(false, rows(20)).height, 654.f);
}

TEST(ContextMenuPlacement, SubmenuBesideItsRowOrOnTheLeftAtTheEdge) {
  // Two children, so the submenu is 2 * 32 + 14 = 78 px high in each case.
  const auto parent = row("Exportar").submenu({row("WAV"), row("MIDI")});
  struct Case {
    const char* name;
    std::vector<ContextMenuItem> items;
    std::optional<std::string> header;
    float x;
    RowIndex open;
    float want_x, want_y;
  };
  const std::vector<ContextMenuItem> after_separators{row("a"), separator(), row("b"), separator(),
                                                      parent};
  // On the right x is 100 + 268 - 6 = 362, on the left 900 - 268 + 6 = 638. The submenu's top
  // meets its row's top: 100 + 7 for the first row, 100 + 89 after row, separator, row, separator,
  // and 26 more under a header.
  const Case cases[] = {
      {"on the right, overlapping 6 px", {parent}, std::nullopt, 100.f, 0, 362.f, 107.f},
      {"on the left near the right edge", {parent}, std::nullopt, 900.f, 0, 638.f, 107.f},
      {"after two separators", after_separators, std::nullopt, 100.f, 4, 362.f, 100.f + 89.f},
      {"after two separators, under a header", after_separators, "Editar", 100.f, 4, 362.f,
       100.f + 115.f},
  };
  for (const Case& c : cases) {
    ContextMenuSpec s = spec(c.items, c.x, 100.f);
    s.header = c.header;
    ViewProbe p = probe(std::move(s), with_submenu(c.open));
    // Asserted because the next line reads the second panel.
    ASSERT_EQ(panels(p).size(), 2u) << c.name;
    const auto sub = p.rect(panels(p)[1]);
    EXPECT_EQ(sub.x, c.want_x) << c.name;
    EXPECT_EQ(sub.y, c.want_y) << c.name;
    EXPECT_EQ(sub.h, 2.f * 32.f + 14.f) << c.name;
  }
  // While opening it slides with the main panel.
  ViewProbe closed = probe(spec({parent}), with_submenu(0, 0.f));
  // 100 + 7 for the row plus the full 8 px slide at progress 0.
  EXPECT_EQ(closed.rect(panels(closed)[1]).y, 115.f);
}

// Row 0 has no children and row 1 has, so each case breaks one of the conditions for a submenu
// while the others hold, apart from the missing index, which has no row to look at.
TEST(ContextMenuPlacement, NoSecondPanelWithoutChildrenIndexOrCallback) {
  const auto parent = row("Exportar").submenu({row("WAV")});
  struct Case {
    const char* name;
    ContextMenuExtras extras;
  };
  ContextMenuExtras no_callback = with_submenu(1);
  // Row 1 would otherwise open; the empty callback is the sole reason it does not.
  no_callback.on_pick_sub = {};
  const Case cases[] = {
      {"row without children", with_submenu(0)},
      {"index past the rows", with_submenu(2)},
      {"no open submenu", with_submenu(kNoRow)},
      {"no on_pick_sub", no_callback},
  };
  for (const Case& c : cases) {
    ViewProbe p = probe(spec({row("Copiar"), parent}), c.extras);
    EXPECT_EQ(panels(p).size(), 1u) << c.name;
  }
}

// "ß" becomes "SS", one letter longer, so the check catches a conversion that maps character by
// character. "ñ" covers letters outside ASCII.
TEST(ContextMenuHeader, UpperCasedInFullAboveTheRows) {
  for (const auto& [header, shown] :
       {std::pair{"straße 1", "STRASSE 1"}, std::pair{"ñandú", "ÑANDÚ"}}) {
    ContextMenuSpec s = spec(rows(2));
    s.header = header;
    ViewProbe p = probe(std::move(s));
    const auto title = p.find_text(shown);
    // ASSERT guards the dereferences of `title` that follow.
    ASSERT_TRUE(title) << header;
    EXPECT_EQ(p.node(*title).text->size, 9.5f);
    EXPECT_EQ(p.node(*title).text->color, kPalette.header_text);
    EXPECT_EQ(p.node(*title).text->align, vc::TextAlign::Start);
    // Its row: 26 px high, the text 41 px in and centred on the row's height.
    const auto band = p.rect(*title - 1);
    EXPECT_EQ(band.h, 26.f);
    EXPECT_EQ(p.rect(*title).x - band.x, 41.f);
    // The row's 2 px top padding moves the centre to 2 + 24 / 2 = 14. Half a pixel of tolerance
    // absorbs layout rounding.
    EXPECT_NEAR(p.rect(*title).y + p.rect(*title).h / 2.f, band.y + 14.f, 0.5f);
    // The first row starts under it: 1 + 6 + 26 below the panel's top.
    const auto first = p.find_label("fila 0");
    ASSERT_TRUE(first);
    EXPECT_EQ(p.rect(*first).y - p.rect(panels(p)[0]).y, 33.f);
  }
}

TEST(ContextMenuRows, BackdropDismissesAndClicksPickTheirRow) {
  ViewProbe p = probe(spec(rows(3)));
  // Node 0 is the backdrop, the root of the tree.
  EXPECT_EQ(p.click<Msg>(0), Msg{"cerrar"});
  EXPECT_EQ(*p.node(0).semantics->label, "Cerrar el menú");
  EXPECT_EQ(p.node(0).semantics->role, Role::Button);
  EXPECT_EQ(p.node(0).fill, kPalette.backdrop);
  const auto r = rows_of(p, panels(p)[0]);
  ASSERT_EQ(r.size(), 3u);
  for (RowIndex i = 0; i < 3; ++i) {
    const std::size_t n = r[static_cast<std::size_t>(i)];
    // The index in the message has to be the row's own, which shows that each row got its message
    // for its own position.
    EXPECT_EQ(p.click<Msg>(n), (Msg{"pick", i}));
    EXPECT_EQ(p.node(n).semantics->role, Role::MenuItem);
    EXPECT_EQ(p.rect(n).h, 32.f);
    EXPECT_EQ(p.pointer_enter<Msg>(n), std::nullopt) << "no hover callback given";
  }
}

// Opens row 1 rather than row 0, so a parent index left at its default or mixed up with the
// child's shows in the messages.
TEST(ContextMenuRows, SubmenuRowsSendParentAndChildAndHoverTellsChildren) {
  const auto parent = row("Exportar").submenu({row("WAV"), row("MIDI")});
  ContextMenuExtras e = with_submenu(1);
  // Puts the `has_children` flag into the text, so one comparison checks both arguments.
  e.on_hover = callback<Msg, HoverFn>([](bool kids, RowIndex i) {
    return Msg{kids ? "hover+" : "hover", i};
  });
  ViewProbe p = probe(spec({row("Copiar"), parent}), std::move(e));
  const auto main = rows_of(p, panels(p)[0]);
  EXPECT_EQ(p.pointer_enter<Msg>(main[0]), (Msg{"hover", 0}));
  EXPECT_EQ(p.pointer_enter<Msg>(main[1]), (Msg{"hover+", 1}));
  const auto sub = rows_of(p, panels(p)[1]);
  ASSERT_EQ(sub.size(), 2u);
  EXPECT_EQ(p.click<Msg>(sub[0]), (Msg{"sub", 1, 0}));
  EXPECT_EQ(p.click<Msg>(sub[1]), (Msg{"sub", 1, 1}));
  // The hover callback is set for the main panel, yet submenu rows must not report entering.
  EXPECT_EQ(p.pointer_enter<Msg>(sub[1]), std::nullopt);
  EXPECT_FALSE(p.node(sub[0]).fill) << "submenu rows are never highlighted";
}

// A row's children: marker, leading column, label, then the trailing column when there is one.
struct RowParts {
  std::size_t row, marker, leading, label;
  std::optional<std::size_t> trailing;
};
// Relies on item_view adding marker, leading column and label in that order to each row that is no
// separator. A separator has a single child, so at(1) would throw; callers pass ordinary rows.
RowParts parts(const ViewProbe& p, std::size_t row) {
  const auto c = children(p, row);
  return {row, c.at(0), c.at(1), c.at(2),
          c.size() > 3 ? std::optional<std::size_t>(c[3]) : std::nullopt};
}

TEST(ContextMenuRows, MarkerOnlyOnTheEnabledHighlightedRow) {
  ContextMenuItem off = row("Pegar");
  off.enabled = false;
  // Highlights in turn the enabled row, the disabled one, the separator and none. The marker and
  // fill may appear in the first case alone.
  for (const RowIndex h : {RowIndex{0}, RowIndex{1}, RowIndex{2}, kNoRow}) {
    ContextMenuSpec s = spec({row("Copiar"), off, separator()});
    s.highlighted = h;
    ViewProbe p = probe(std::move(s));
    const auto r = rows_of(p, panels(p)[0]);
    // Stops before the separator, which has no parts to take apart and is checked below.
    for (std::size_t i = 0; i < 2; ++i) {
      const RowParts rp = parts(p, r[i]);
      const bool marked = h == 0 && i == 0;
      EXPECT_EQ(p.node(rp.marker).fill.has_value(), marked) << h << " " << i;
      EXPECT_EQ(p.rect(rp.marker).w, 3.f);
      // 55 % of 32 is 17.6, hence the tolerance.
      EXPECT_NEAR(p.rect(rp.marker).h, 32.f * 0.55f, 0.5f);  // rounded to the pixel
      EXPECT_EQ(p.node(r[i]).fill.has_value(), marked);
    }
    // The separator: a 9 px row holding only its 1 px line, no role, nothing to send.
    EXPECT_EQ(p.rect(r[2]).h, 9.f);
    ASSERT_EQ(children(p, r[2]).size(), 1u);
    EXPECT_EQ(p.node(children(p, r[2])[0]).fill, kPalette.separator_line);
    EXPECT_EQ(p.rect(children(p, r[2])[0]).h, 1.f);
    // Also holds when h is 2: a highlighted separator looks like any other.
    EXPECT_FALSE(p.node(r[2]).semantics);
    EXPECT_FALSE(p.node(r[2]).on_click);
    EXPECT_FALSE(p.node(r[2]).fill);
  }
}

TEST(ContextMenuRows, DisabledRowHasNoFillHandlersOrHover) {
  ContextMenuItem off = row("Pegar");
  off.enabled = false;
  ContextMenuSpec s = spec({off});
  // The row is highlighted and both callbacks are set, so whatever is missing below is missing
  // because the row is disabled.
  s.highlighted = 0;
  ContextMenuExtras e;
  e.on_hover = callback<Msg, HoverFn>([](bool, RowIndex i) { return Msg{"hover", i}; });
  ViewProbe p = probe(std::move(s), std::move(e));
  const std::size_t r = rows_of(p, panels(p)[0])[0];
  EXPECT_FALSE(p.node(r).fill);
  EXPECT_FALSE(p.node(r).hover_fill);
  EXPECT_FALSE(p.node(r).on_click);
  EXPECT_EQ(p.pointer_enter<Msg>(r), std::nullopt);
  // The row is still announced with its label, marked as disabled.
  EXPECT_EQ(p.node(r).semantics->disabled, true);
  EXPECT_EQ(*p.node(r).semantics->label, "Pegar");
}

// The colour a row's leading column is drawn in: its text's, or the icon's stroke.
Color leading_color(ViewProbe& p, std::size_t leading) {
  // Text glyphs carry their colour on the node itself. An icon has to be painted into a scene to
  // learn its colour.
  if (p.node(leading).text) return p.node(leading).text->color;
  const std::size_t icon = leading + 2;  // the 15 px box, then the icon
  plat::vector::Scene scene;
  p.node(icon).paint_with(scene, p.text_engine(), {0.f, 0.f, 15.f, 15.f});
  const auto cmds = vistral_test::commands(scene);
  // A fatal ASSERT cannot be used in a function that returns a value, so the failure is recorded
  // here and the next line avoids indexing an empty list.
  EXPECT_FALSE(cmds.empty());
  return cmds.empty() ? Color{} : cmds[0].color;
}

TEST(ContextMenuRows, LeadingColumnShowsCheckIconGlyphOrNothing) {
  struct Case {
    const char* name;
    ContextMenuItem item;
    bool icon_box;
    std::string text;
  };
  // The third case gives both an icon and `checked = false`: the empty check column must win, so
  // the text is empty and the gear is not drawn.
  const Case cases[] = {
      {"checked: the check mark's icon", ContextMenuItem{.label = "a", .checked = true}, true, ""},
      {"unchecked: empty", ContextMenuItem{.label = "a", .checked = false}, false, ""},
      {"check column wins over an icon",
       ContextMenuItem{.label = "a", .icon = "⚙️", .checked = false}, false, ""},
      {"glyph of the icon set", ContextMenuItem{.label = "a", .icon = "⚙️"}, true, ""},
      {"glyph without an icon: text", ContextMenuItem{.label = "a", .icon = "Ж"}, false, "Ж"},
      {"neither: empty", ContextMenuItem{.label = "a"}, false, ""},
  };
  for (const Case& c : cases) {
    ViewProbe p = probe(spec({c.item}));
    const RowParts rp = parts(p, rows_of(p, panels(p)[0])[0]);
    EXPECT_EQ(p.rect(rp.leading).w, 24.f) << c.name;
    // An icon makes the column a parent: the 15 px box at leading + 1, the painted icon at leading
    // + 2. Otherwise the column is itself the text node, even when the text is empty.
    if (c.icon_box) {
      ASSERT_EQ(children(p, rp.leading).size(), 1u) << c.name;
      const auto box = p.rect(rp.leading + 1);
      EXPECT_EQ(box.w, 15.f) << c.name;
      EXPECT_EQ(box.h, 15.f) << c.name;
      EXPECT_TRUE(p.node(rp.leading + 2).paint_with) << c.name;
    } else {
      ASSERT_TRUE(p.node(rp.leading).text) << c.name;
      EXPECT_EQ(p.node(rp.leading).text->text, c.text) << c.name;
      EXPECT_EQ(p.node(rp.leading).text->size, 13.f) << c.name;
    }
  }
}

TEST(ContextMenuRows, TrailingColumnShowsSubmenuArrowOverShortcut) {
  struct Case {
    const char* name;
    ContextMenuItem item;
    std::optional<std::string> text;
    Color color;
  };
  // The second case sets a shortcut and children together. The arrow replaces the shortcut and
  // takes the label's colour instead of the muted one.
  const Case cases[] = {
      {"shortcut", row("Copiar").with_shortcut("Ctrl+C"), "Ctrl+C", kPalette.text_muted},
      {"children win", row("Exportar").with_shortcut("Ctrl+E").submenu({row("WAV")}), "›",
       kPalette.text},
      {"neither: no column", row("Copiar"), std::nullopt, {}},
  };
  for (const Case& c : cases) {
    ViewProbe p = probe(spec({c.item}));
    const RowParts rp = parts(p, rows_of(p, panels(p)[0])[0]);
    ASSERT_EQ(rp.trailing.has_value(), c.text.has_value()) << c.name;
    // The optional is empty here, so the lines below must not dereference it.
    if (!c.text) continue;
    const auto& t = *p.node(*rp.trailing).text;
    EXPECT_EQ(t.text, *c.text) << c.name;
    EXPECT_EQ(t.color, c.color) << c.name;
    EXPECT_EQ(t.size, 11.f) << c.name;
    EXPECT_EQ(t.align, vc::TextAlign::End) << c.name;
    EXPECT_GE(p.rect(*rp.trailing).w, 58.f) << c.name;
  }
}

TEST(ContextMenuRows, ColoursByRowState) {
  struct Case {
    const char* name;
    bool enabled, danger, highlighted;
    std::optional<bool> checked;
    Color label, shortcut, icon;
  };
  const ContextMenuPalette& k = kPalette;
  // Combined states fix the priority: disabled wins over danger, highlight and check together, and
  // danger keeps its label and shortcut under a highlight while its icon takes the accent.
  const Case cases[] = {
      {"disabled", false, false, false, std::nullopt, k.text_disabled, k.text_disabled,
       k.text_disabled},
      {"disabled, highlighted and checked", false, true, true, true, k.text_disabled,
       k.text_disabled, k.text_disabled},
      {"danger", true, true, false, std::nullopt, k.text_danger, k.text_muted, k.icon_idle},
      {"danger highlighted keeps its label", true, true, true, std::nullopt, k.text_danger,
       k.text_muted, k.accent},
      {"danger checked", true, true, false, true, k.text_danger, k.text_muted, k.accent},
      {"highlighted", true, false, true, std::nullopt, k.text_highlight, k.text_highlight,
       k.accent},
      {"plain", true, false, false, std::nullopt, k.text, k.text_muted, k.icon_idle},
      {"plain checked", true, false, false, true, k.text, k.text_muted, k.accent},
      {"plain unchecked", true, false, false, false, k.text, k.text_muted, k.icon_idle},
  };
  for (const Case& c : cases) {
    ContextMenuItem item = row("Borrar").with_shortcut("Supr");
    item.enabled = c.enabled;
    item.danger = c.danger;
    item.checked = c.checked;
    // Rows without a check get a glyph that falls back to text, so there is an icon colour to
    // read.
    if (!c.checked) item.icon = "Ж";
    ContextMenuSpec s = spec({item});
    s.highlighted = c.highlighted ? 0 : kNoRow;
    ViewProbe p = probe(std::move(s));
    const RowParts rp = parts(p, rows_of(p, panels(p)[0])[0]);
    EXPECT_EQ(p.node(rp.label).text->color, c.label) << c.name;
    EXPECT_EQ(p.node(*rp.trailing).text->color, c.shortcut) << c.name;
    // True only for a present `false`; an absent value does not equal it, so those rows are still
    // checked.
    if (c.checked == false) continue;  // nothing drawn
    EXPECT_EQ(leading_color(p, rp.leading), c.icon) << c.name;
  }
}

// Both rows get the hover fill, the highlighted one as well; the resting fill belongs to the
// highlighted row alone.
TEST(ContextMenuRows, FillsOfEnabledRows) {
  ContextMenuSpec s = spec(rows(2));
  s.highlighted = 1;
  ViewProbe p = probe(std::move(s));
  const auto r = rows_of(p, panels(p)[0]);
  EXPECT_EQ(p.node(r[0]).hover_fill, kPalette.row_hover);
  EXPECT_FALSE(p.node(r[0]).fill);
  EXPECT_EQ(p.node(r[1]).hover_fill, kPalette.row_hover);
  EXPECT_EQ(p.node(r[1]).fill, kPalette.row_highlight);
  const RowParts rp = parts(p, r[1]);
  EXPECT_EQ(p.node(rp.marker).fill, kPalette.accent);
  EXPECT_EQ(p.node(rp.label).text->size, 12.5f);
}

TEST(ContextMenuKeys, TypeAheadFindsTheNextRowByItsFirstLetter) {
  ContextMenuItem off = row("Bloquear");
  off.enabled = false;
  const std::vector<ContextMenuItem> abc{row("Abrir"), row("Borrar"), row("Buscar")};
  // Positions matter: "beta" is 3, "Élan" 4, "élan" 5 and "Ñu" 6. The first three rows are the
  // ones to skip: an empty label, a separator and a disabled row that does start with B.
  const std::vector<ContextMenuItem> mixed{row(""),     separator(), off,      row("beta"),
                                           row("Élan"), row("élan"), row("Ñu")};
  struct Case {
    const char* name;
    const std::vector<ContextMenuItem>* items;
    RowIndex current;
    char32_t c;
    RowIndex want;
  };
  const std::vector<ContextMenuItem> none;
  // Searching É from row 4 passes "élan" at 5 and comes round to 4; if accents were lowered it
  // would stop at 5. The search for é from row 5 passes "Élan" the same way. With no current row
  // the order starts at index 1, so index 0 is reached last.
  const Case cases[] = {
      {"after row 1", &abc, 1, U'b', 2},
      {"wraps to row 1 from row 2", &abc, 2, U'b', 1},
      {"capital B alike", &abc, 1, U'B', 2},
      {"no current row: from row 1", &abc, kNoRow, U'a', 0},
      {"no current row: row 1 first", &abc, kNoRow, U'b', 1},
      {"the current row last", &abc, 0, U'a', 0},
      {"no match", &abc, 0, U'z', kNoRow},
      {"no rows", &none, kNoRow, U'a', kNoRow},
      {"skips empty, separator and disabled rows", &mixed, kNoRow, U'b', 3},
      {"an accented capital is not lowered", &mixed, 4, U'É', 4},
      {"nor is a label's", &mixed, 5, U'é', 5},
      {"Ñ only matches Ñ", &mixed, kNoRow, U'ñ', kNoRow},
  };
  // The cases hold pointers to the lists above, which stay alive until the loop ends.
  for (const Case& c : cases)
    EXPECT_EQ(type_ahead(*c.items, c.current, c.c), c.want) << c.name;
}

TEST(ContextMenuKeys, EdgeActiveSkipsSeparatorsAndDisabledRows) {
  ContextMenuItem off = row("x");
  off.enabled = false;
  struct Case {
    const char* name;
    std::vector<ContextMenuItem> items;
    RowIndex first, last;
  };
  // In the second case the two unusable rows at each end differ in kind, so both the separator and
  // the disabled check are needed from either side. The last two return -1 for both directions.
  const Case cases[] = {
      {"plain", rows(3), 0, 2},
      {"edges unusable", {separator(), off, row("a"), row("b"), off, separator()}, 2, 3},
      {"all separators or disabled", {separator(), off, separator()}, kNoRow, kNoRow},
      {"empty", {}, kNoRow, kNoRow},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(edge_active(c.items, false), c.first) << c.name;
    EXPECT_EQ(edge_active(c.items, true), c.last) << c.name;
  }
}

// Each builder is called twice in one chain: the later shortcut and the later children must stand
// alone, not be appended to the earlier ones.
TEST(ContextMenuItemBuilders, ShortcutAndSubmenuReplace) {
  const ContextMenuItem item = row("Exportar")
                                   .with_shortcut("Ctrl+E")
                                   .with_shortcut("Ctrl+S")
                                   .submenu({row("a")})
                                   .submenu({row("b"), row("c")});
  EXPECT_EQ(item.shortcut, "Ctrl+S");
  ASSERT_EQ(item.children.size(), 2u);
  EXPECT_EQ(item.children[0].label, "b");
}

TEST(ContextMenuDeathTest, DummyPickStopsWithItsLine) {
  // The call runs in a child process, which must die with this text on its error output; the test
  // process itself goes on. The cast discards the declared result that never arrives.
  EXPECT_DEATH((void)dummy_pick(3), "context-menu: submenu item usa on_pick_sub, no on_pick");
}

}  // namespace
}  // namespace context_menu::test
