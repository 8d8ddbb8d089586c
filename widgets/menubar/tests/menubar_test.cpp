// The menu bar and its dropdown laid out through the view probe, and the keyboard helpers over the
// dropdown's rows.
#include "menubar/menubar.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "support/view_probe.hpp"
#include "vistral_text/draw.hpp"

namespace menubar::test {
namespace {

using app_bus::menu::MenuItem;
using vistral_test::ViewProbe;
using Role = vc::SemanticRole;

// One type holds both kinds of message, so a test can compare whatever a click sent. An empty
// command marks a menu-open message, which is why runs("") would equal opens(std::nullopt).
struct Msg {
  std::optional<std::size_t> open;  // a menu-open message
  std::string command;              // a command message when not empty
  bool operator==(const Msg&) const = default;
};
// This and `runs` serve twice: as the callbacks given to the spec and as the expected values in
// the checks.
Msg opens(std::optional<std::size_t> m) {
  return {m, ""};
}
Msg runs(std::string id) {
  return {std::nullopt, std::move(id)};
}

// Sets the separator flag by hand after make, which is given just the label and the command.
MenuItem item(std::string label, std::string_view command, bool separator_before = false) {
  MenuItem m = MenuItem::make(std::move(label), command);
  m.separator_before = separator_before;
  return m;
}
// Works on its own copy, so the item can be built and disabled in one expression.
MenuItem disabled(MenuItem m) {
  m.enabled = false;
  return m;
}

// The first menu expands to four rows: 0 file.open, 1 the separator, 2 file.save, 3 an item
// without a command. The indices in the tests below rely on this.
const AppMenu kMenu =
    AppMenu{}
        .menu(Menu{"Archivo"}
                  .item(app_bus::menu::shortcut(item("Abrir", "file.open"), "Ctrl+O"))
                  .item(item("Guardar", "file.save", true))
                  .item(item("Sin orden", "")))
        .menu(Menu{"Editar"}.item(item("Deshacer", "edit.undo")));
const vistral_theme::Theme kTheme = vistral_theme::Theme::default_();

// The spec keeps references to the menu and the theme, so a menu passed here must outlive the
// spec; the defaults live at namespace scope.
MenuBarSpec bar(std::optional<std::size_t> open, const AppMenu& menu = kMenu) {
  return {.open = open,
          .menu = menu,
          .theme = kTheme,
          .on_open = callback<Msg, OpenFn>(opens),
          .on_command = callback<Msg, CommandFn>(runs),
          .window_w = 1200.f,
          .window_h = 640.f,
          .height = 30.f};
}

// Nodes are stored parent first, each followed by its whole subtree, so jumping to a child's
// subtree_end reaches its next sibling. If node 0 ends at 4 and node 1 at 3, the children of 0 are
// 1 and 3.
std::vector<std::size_t> children(const ViewProbe& p, std::size_t i) {
  std::vector<std::size_t> out;
  for (std::size_t j = i + 1; j < p.node(i).subtree_end; j = p.node(j).subtree_end)
    out.push_back(j);
  return out;
}

// Overlay: the dropdown's backdrop (its panel inside), then the bar's holder.
struct Overlay {
  // The numbers below are node indices into this probe and mean nothing for another one.
  ViewProbe probe;
  std::size_t backdrop, panel, bar;
  std::vector<std::size_t> rows, titles;
};
// The spec must name a valid open menu: the expectation does not stop the helper, and the view is
// dereferenced right after it.
Overlay overlay(const MenuBarSpec& spec, RowIndex highlighted = kNoRow) {
  auto view = menubar_overlay<Msg>(spec, highlighted, 1.f);
  EXPECT_TRUE(view);
  Overlay o{ViewProbe(std::move(*view), spec.window_w, spec.window_h), 0, 0, 0, {}, {}};
  // The lookups use at(), so a change in the tree's shape throws here instead of reading past the
  // end.
  const auto top = children(o.probe, 0);
  o.backdrop = top.at(0);
  o.panel = children(o.probe, o.backdrop).at(0);
  o.rows = children(o.probe, children(o.probe, o.panel).at(0));
  // With the header gone, rows[i] is the dropdown's row i, counted as in menubar_nav and
  // menubar_command_at.
  o.rows.erase(o.rows.begin());  // the header
  // One level deeper than the backdrop, because the row of titles sits inside an absolutely placed
  // holder.
  o.bar = children(o.probe, top.at(1)).at(0);
  o.titles = children(o.probe, o.bar);
  return o;
}

TEST(MenuBarDropdown, OpensUnderItsTitle) {
  Overlay first = overlay(bar(0));
  EXPECT_EQ(first.probe.rect(first.panel).x, 6.f);
  EXPECT_EQ(first.probe.rect(first.panel).y, 30.f);
  Overlay second = overlay(bar(1));
  // The left padding, the first title's text, then 20 of padding and 2 of gap.
  const float want = 6.f + vistral_text::text_width("Archivo", 13.f) + 22.f;
  EXPECT_EQ(approx_title_width("Archivo"), want - 6.f);
  EXPECT_NEAR(second.probe.rect(second.panel).x, want, 0.5f);  // the layout rounds
  EXPECT_TRUE(second.probe.find_text("EDITAR")) << "the open menu's title heads it";
}

// Three items carry the flag but two separators come out, because the first item's flag is
// ignored.
TEST(MenuBarDropdown, RowsFromTheMenuWithSeparatorsBetweenItems) {
  const Menu menu = Menu{"M"}
                        .item(item("a", "m.a", true))
                        .item(item("b", "m.b", true))
                        .item(item("c", "m.c", true))
                        .item(item("d", "m.d"));
  const DropdownRows rows = dropdown_items(menu);
  std::vector<std::string> got;
  // Dereferencing the command is fine for the other rows, as each item here has a non-empty one.
  for (std::size_t i = 0; i < rows.items.size(); ++i)
    got.push_back(rows.items[i].separator ? "—" : rows.items[i].label + "=" + *rows.commands[i]);
  EXPECT_EQ(got, (std::vector<std::string>{"a=m.a", "—", "b=m.b", "—", "c=m.c", "d=m.d"}));
  EXPECT_FALSE(rows.commands[1]);
  EXPECT_FALSE(rows.items[1].enabled);

  const DropdownRows file = dropdown_items(kMenu.menus[0]);
  EXPECT_EQ(file.items[0].shortcut, "Ctrl+O");
  EXPECT_FALSE(file.items[0].checked);
  EXPECT_FALSE(file.items[0].danger);
  EXPECT_FALSE(file.commands[3]) << "an empty command is no command";
}

TEST(MenuBarKeys, NavSkipsSeparatorsAndDisabledRowsAndWraps) {
  // Rows: item, separator, item.
  const AppMenu m =
      AppMenu{}
          .menu(Menu{"A"}.item(item("x", "a.x")).item(item("y", "a.y", true)))
          .menu(Menu{"B"}.item(disabled(item("x", "b.x"))).item(disabled(item("y", "b.y"))))
          .menu(Menu{"C"});
  // `current` and `want` count separator rows, so in menu 0 the second item is row 2.
  struct Case {
    const char* name;
    std::size_t menu;
    RowIndex current;
    std::int32_t delta;
    RowIndex want;
  };
  // Down from 0 steps on to the separator at 1 and then to 2. With both rows disabled the walk
  // tries each once and gives up.
  const Case cases[] = {
      {"up from none: the last row", 0, kNoRow, -1, 2},
      {"down from none: the first row", 0, kNoRow, +1, 0},
      {"down past the separator", 0, 0, +1, 2},
      {"down from the last wraps", 0, 2, +1, 0},
      {"up from the first wraps", 0, 0, -1, 2},
      {"all disabled", 1, kNoRow, +1, kNoRow},
      {"no rows", 2, kNoRow, +1, kNoRow},
      {"menu out of range", 3, kNoRow, +1, kNoRow},
  };
  for (const Case& c : cases)
    EXPECT_EQ(menubar_nav(m, c.menu, c.current, c.delta), c.want) << c.name;
}

TEST(MenuBarKeys, CommandAtCountsSeparatorRows) {
  struct Case {
    const char* name;
    std::size_t menu;
    RowIndex row;
    std::optional<std::string> want;
  };
  // kMenu has two menus, so menu 2 is the first one out of range, and row 4 is the first past the
  // four rows of menu 0.
  const Case cases[] = {
      {"first row", 0, 0, "file.open"},           {"the separator", 0, 1, std::nullopt},
      {"after the separator", 0, 2, "file.save"}, {"empty command", 0, 3, std::nullopt},
      {"past the rows", 0, 4, std::nullopt},      {"no row", 0, kNoRow, std::nullopt},
      {"menu out of range", 2, 0, std::nullopt},
  };
  for (const Case& c : cases)
    EXPECT_EQ(menubar_command_at(kMenu, c.menu, c.row), c.want) << c.name;
}

TEST(MenuBarDropdown, ClicksRunCommandsOrClose) {
  Overlay o = overlay(bar(0));
  const ViewProbe& p = o.probe;
  // The backdrop sends the dismiss message, which is the same close message that a row without a
  // command sends.
  EXPECT_EQ(p.click<Msg>(o.backdrop), opens(std::nullopt));
  ASSERT_EQ(o.rows.size(), 4u);
  EXPECT_EQ(p.click<Msg>(o.rows[0]), runs("file.open"));
  EXPECT_FALSE(p.click<Msg>(o.rows[1])) << "a separator sends nothing";
  EXPECT_EQ(p.click<Msg>(o.rows[2]), runs("file.save"));
  EXPECT_EQ(p.click<Msg>(o.rows[3]), opens(std::nullopt)) << "a row without a command closes";
  // The open title closes, the other switches.
  EXPECT_EQ(p.click<Msg>(o.titles[0]), opens(std::nullopt));
  EXPECT_EQ(p.click<Msg>(o.titles[1]), opens(1));
}

// Row 2 is \"Guardar\", the second item: the highlight index counts the separator above it.
TEST(MenuBarDropdown, HighlightReachesTheDropdownRows) {
  Overlay o = overlay(bar(0), 2);
  EXPECT_EQ(o.probe.node(o.rows[2]).fill, kTheme.bg_selected);
  EXPECT_FALSE(o.probe.node(o.rows[0]).fill);
}

TEST(MenuBarTitles, HoverSwitchingOnlyInTheOverlaysCopy) {
  ViewProbe main(titles_row<Msg>(bar(0), false), 1200.f, 30.f);
  // None of the main bar's titles reacts to the pointer entering, not even the closed one.
  for (const std::size_t t : children(main, 0))
    EXPECT_FALSE(main.pointer_enter<Msg>(t));
  Overlay o = overlay(bar(0));
  EXPECT_FALSE(o.probe.pointer_enter<Msg>(o.titles[0])) << "the open title";
  EXPECT_EQ(o.probe.pointer_enter<Msg>(o.titles[1]), opens(1));
  EXPECT_EQ(o.probe.rect(o.bar).y, 0.f);
  EXPECT_EQ(o.probe.rect(o.bar).h, 30.f);
}

// Opens the second menu, so the loop meets one closed title and one open title and checks both
// palettes.
TEST(MenuBarTitles, RolesColoursAndExpandedFlag) {
  ViewProbe p(titles_row<Msg>(bar(1), false), 1200.f, 30.f);
  EXPECT_EQ(p.node(0).semantics->role, Role::MenuBar);
  EXPECT_EQ(p.node(0).fill, kTheme.bg_panel_alt);
  EXPECT_EQ(p.rect(0).h, 30.f);
  const auto titles = children(p, 0);
  ASSERT_EQ(titles.size(), 2u);
  EXPECT_EQ(p.rect(titles[0]).x, 6.f);
  EXPECT_EQ(p.rect(titles[0]).h, 24.f);
  for (std::size_t i = 0; i < 2; ++i) {
    const auto& n = p.node(titles[i]);
    const bool open = i == 1;
    EXPECT_EQ(n.semantics->role, Role::MenuItem);
    EXPECT_EQ(n.semantics->expanded, open);
    EXPECT_EQ(n.fill, open ? kTheme.accent : kTheme.bg_button);
    EXPECT_EQ(n.hover_fill, open ? kTheme.accent : kTheme.bg_button_hover);
    EXPECT_EQ(n.text->color, open ? kTheme.bg_panel : kTheme.fg_text);
    // Clicking the open title asks to close; clicking the other asks for its own index.
    EXPECT_EQ(p.click<Msg>(titles[i]), opens(open ? std::nullopt : std::optional<std::size_t>(i)));
  }
  EXPECT_EQ(p.rect(titles[1]).x - p.rect(titles[0]).x,
            p.rect(titles[0]).w + 2.f);  // the gap between titles
}

// With two menus, 2 is just past the end. The overlay is then absent, as with no open menu, and
// the bar shows both titles closed.
TEST(MenuBarTitles, OpenPastTheLastMenuDrawsNothingOpen) {
  EXPECT_FALSE(menubar_overlay<Msg>(bar(2), kNoRow, 1.f));
  EXPECT_FALSE(menubar_overlay<Msg>(bar(std::nullopt), kNoRow, 1.f));
  ViewProbe p(titles_row<Msg>(bar(2), false), 1200.f, 30.f);
  for (const std::size_t t : children(p, 0)) {
    EXPECT_EQ(p.node(t).semantics->expanded, false);
    EXPECT_EQ(p.node(t).fill, kTheme.bg_button);
  }
}

// Compares exactly, since the colours are copied from the theme and the numbers are the same
// literals.
TEST(MenuBarDropdown, PaletteFromTheTheme) {
  const auto pal = dropdown_palette(kTheme);
  EXPECT_EQ(pal.row_highlight, kTheme.bg_selected);
  EXPECT_EQ(pal.text_disabled, kTheme.fg_muted);
  EXPECT_EQ(pal.text_danger, kTheme.fg_destructive);
  EXPECT_EQ(pal.panel_bg, kTheme.border);
  EXPECT_EQ(pal.backdrop, (vc::Color{0.f, 0.f, 0.f, 64.f / 255.f}));
  EXPECT_EQ(pal.panel.line_strength, 0.f);
  EXPECT_EQ(pal.panel.spread, 0.03f);
  EXPECT_EQ(pal.radius, 10.0);
}

}  // namespace
}  // namespace menubar::test
