// Pictures of the menus on the "Dark" theme, written under the build tree for a person to look
// at: the piano roll's selection menu, a dropdown with an open submenu, and the bar with its
// first menu open. The test itself checks only that each panel came out drawn.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "menubar/menubar.hpp"
#include "plat/vector/png.hpp"
#include "support/view_probe.hpp"

namespace menubar::picture_test {
namespace {

namespace pv = plat::vector;
using context_menu::ContextMenuExtras;
using context_menu::ContextMenuSpec;
using context_menu::PickFn;
using context_menu::PickSubFn;

// Nothing is clicked in these pictures, so the callbacks can all return the same default message.
struct Msg {
  int n = 0;
};

// Used both as the window the menus are kept inside and as the size of the picture; if they
// differed, a menu could be placed outside the image.
constexpr float kW = 640.f, kH = 400.f;
const vistral_theme::Theme kTheme = vistral_theme::Theme::default_();

ContextMenuItem row(std::string label, std::string keys) {
  return ContextMenuItem{.label = std::move(label)}.with_shortcut(keys);
}

// Fills in what the two standalone menus share: callbacks, window and palette. The callers vary
// the rows, the header, the position and the highlighted row.
ContextMenuSpec menu_spec(std::vector<ContextMenuItem> items, std::optional<std::string> header,
                          float x, float y, RowIndex highlighted) {
  return {.items = std::move(items),
          .header = std::move(header),
          .on_dismiss = MsgBox::of(Msg{}),
          .on_pick = callback<Msg, PickFn>([](RowIndex) { return Msg{}; }),
          .x = x,
          .y = y,
          .window_w = kW,
          .window_h = kH,
          .highlighted = highlighted,
          .palette = dropdown_palette(kTheme)};
}

vc::View<Msg> selection_menu() {
  // The flags are set before the list is built, because the initializer list copies the items into
  // the vector.
  ContextMenuItem paste = row("Pegar en el cabezal", "Ctrl+V");
  paste.enabled = false;
  ContextMenuItem erase = row("Borrar", "Del");
  erase.danger = true;
  std::vector<ContextMenuItem> items{row("Copiar", "Ctrl+C"),
                                     row("Cortar", "Ctrl+X"),
                                     row("Duplicar", "Ctrl+D"),
                                     paste,
                                     ContextMenuItem{.enabled = false, .separator = true},
                                     erase};
  // Highlights row 1, \"Cortar\", so the picture shows a normal, a highlighted, a disabled and a
  // danger row together.
  return context_menu::context_menu_view_ex<Msg>(
      menu_spec(std::move(items), "nota midi 60", 180.f, 60.f, 1), {});
}

vc::View<Msg> dropdown_with_submenu() {
  // One row with a check mark and one with an icon, to show both beside plain rows.
  ContextMenuItem check{.label = "Metrónomo", .checked = true};
  ContextMenuItem gear{.label = "Ajustes", .icon = "⚙️"};
  std::vector<ContextMenuItem> items{row("Nuevo", "Ctrl+N"),
                                     row("Abrir…", "Ctrl+O"),
                                     ContextMenuItem{.label = "Exportar"}.submenu(
                                         {row("WAV", "Ctrl+E"), ContextMenuItem{.label = "MIDI"},
                                          ContextMenuItem{.label = "Partitura", .enabled = false}}),
                                     ContextMenuItem{.enabled = false, .separator = true},
                                     check,
                                     gear};
  // Row 2 is \"Exportar\"; it is given both as the highlighted row and as the owner of the open
  // submenu, so the two numbers must change together if rows are added above it.
  return context_menu::context_menu_view_ex<Msg>(
      menu_spec(std::move(items), "Archivo", 60.f, 40.f, 2),
      ContextMenuExtras{
          .open_submenu = 2,
          .on_pick_sub = callback<Msg, PickSubFn>([](RowIndex, RowIndex) { return Msg{}; })});
}

// The menu needs at least one entry: with none, the overlay would be empty and dereferencing it
// below would be undefined.
vc::View<Msg> bar_with_menu_open(const AppMenu& menu) {
  const MenuBarSpec spec{
      .open = 0,
      .menu = menu,
      .theme = kTheme,
      .on_open = callback<Msg, OpenFn>([](std::optional<std::size_t>) { return Msg{}; }),
      .on_command = callback<Msg, CommandFn>([](std::string) { return Msg{}; }),
      .window_w = kW,
      .window_h = kH,
      .height = 30.f};
  // Stacks the views as an application would: the bar in the column's flow, then the overlay laid
  // absolutely over the full window, with row 1 highlighted and the opening finished at 1.
  return vc::View<Msg>()
      .size({vc::pct(100.f), vc::pct(100.f)})
      .flex_direction(plat::layout::FlexDirection::Column)
      .child(titles_row<Msg>(spec, false))
      .child(vc::View<Msg>()
                 .position(plat::layout::Position::Absolute)
                 .inset({.top = vc::px(0.f), .left = vc::px(0.f)})
                 .size({vc::pct(100.f), vc::pct(100.f)})
                 .child(*menubar_overlay<Msg>(spec, 1, 1.f)));
}

TEST(MenuPictures, SelectionMenuSubmenuAndBar) {
  // Outlives the spec built from it, which holds the menu by reference.
  const AppMenu app = AppMenu::standard();
  struct Picture {
    std::string file;
    vc::View<Msg> view;
    float panel_x, panel_y;  // a point inside the main panel's body
  };
  std::vector<Picture> pictures;
  // The sample point must lie inside the panel: this one is 120 px right of and 90 px below the
  // menu's origin at (180, 60).
  pictures.push_back({"menu-seleccion.png", selection_menu(), 300.f, 150.f});
  pictures.push_back({"menu-submenu.png", dropdown_with_submenu(), 150.f, 150.f});
  // This dropdown starts at x = 6 under the 30 px bar, so (100, 100) falls well inside its panel.
  pictures.push_back({"menubar.png", bar_with_menu_open(app), 100.f, 100.f});
  const auto dir = std::filesystem::path(KORIN_TEST_OUTPUT_DIR);
  std::filesystem::create_directories(dir);
  // Taken by non-const reference because the view is moved into the probe; the file name and the
  // sample point stay usable afterwards.
  for (Picture& pic : pictures) {
    vistral_test::ViewProbe p(std::move(pic.view), kW, kH);
    const pv::Pixmap image = p.picture(kTheme.bg_app);
    // The backdrop darkens the app's background; the panel is lighter than both.
    const auto corner = image.pixel(kW - 2, kH - 2);
    const auto inside = image.pixel(static_cast<std::uint32_t>(pic.panel_x),
                                    static_cast<std::uint32_t>(pic.panel_y));
    // Sums the three colour channels as a rough brightness, which is enough to tell a drawn panel
    // from the darkened background.
    EXPECT_GT(inside[0] + inside[1] + inside[2], corner[0] + corner[1] + corner[2]) << pic.file;
    EXPECT_TRUE(pv::write_png(dir / pic.file, image)) << pic.file;
  }
}

}  // namespace
}  // namespace menubar::picture_test
