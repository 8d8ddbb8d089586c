/*
 * Checks the menu model and its JSON form. The standard menu is flattened into rows, one per item
 * with its menu's title, and compared with a literal table; the builder calls are checked for
 * returning new values and leaving their input alone. The JSON part writes a menu out and reads it
 * back, then feeds in texts of the wrong shape and looks for the struct or field the error names.
 */
#include "app_bus/menu.hpp"

#include <gtest/gtest.h>

#include "app_bus/menu_json.hpp"

namespace {

using namespace app_bus::menu;

TEST(StandardMenu, TitlesItemsShortcutsAndSeparators) {
  struct Row {
    // Views, so a Row owns no text and must not outlive the menu or literal it was filled from.
    // `separator` belongs to the item below the line: true on "Cerrar" puts it between "Guardar"
    // and "Cerrar".
    std::string_view menu, label, command;
    std::optional<std::string_view> keys;
    bool separator;
  };
  const Row rows[] = {
      {"Archivo", "Nuevo", "file.new", "Ctrl+N", false},
      {"Archivo", "Abrir\u2026", "file.open", "Ctrl+O", false},
      {"Archivo", "Guardar", "file.save", "Ctrl+S", false},
      {"Archivo", "Cerrar", "file.close", "Ctrl+W", true},
      {"Editar", "Deshacer", "edit.undo", "Ctrl+Z", false},
      {"Editar", "Rehacer", "edit.redo", "Ctrl+Y", false},
      {"Editar", "Cortar", "edit.cut", "Ctrl+X", true},
      {"Editar", "Copiar", "edit.copy", "Ctrl+C", false},
      {"Editar", "Pegar", "edit.paste", "Ctrl+V", false},
      {"Ayuda", "Atajos", "help.shortcuts", "F1", false},
      {"Ayuda", "Acerca de", "help.about", std::nullopt, false},
  };
  // Held in a variable because the rows in `got` borrow their text from it until the end of the
  // test.
  const AppMenu standard = AppMenu::standard();
  std::vector<Row> got;
  for (const Menu& m : standard.menus) {
    for (const MenuItem& item : m.items) {
      got.push_back({m.title, item.label, item.command, item.shortcut, item.separator_before});
      EXPECT_TRUE(item.enabled) << item.label;
      EXPECT_EQ(item.icon, std::nullopt) << item.label;
    }
  }
  // Fatal on purpose: the loop below indexes `rows` by the size of `got` and would run past the
  // table if the menu had more items.
  ASSERT_EQ(got.size(), std::size(rows));
  for (std::size_t i = 0; i < got.size(); ++i) {
    SCOPED_TRACE(rows[i].label);
    EXPECT_EQ(got[i].menu, rows[i].menu);
    EXPECT_EQ(got[i].label, rows[i].label);
    EXPECT_EQ(got[i].command, rows[i].command);
    EXPECT_EQ(got[i].keys, rows[i].keys);
    EXPECT_EQ(got[i].separator, rows[i].separator);
  }
  // "Abrir…" ends in the one character U+2026, not three dots.
  EXPECT_TRUE(standard.menus[0].items[1].label.ends_with("\xE2\x80\xA6"));
}

TEST(Builders, ItemsStartPlainAndShortcutsReplace) {
  std::string owned = "Guardar";
  const MenuItem from_owned = MenuItem::make(std::move(owned), std::string_view("file.save"));
  const MenuItem from_borrowed = MenuItem::make("Guardar", "file.save");
  EXPECT_EQ(from_owned, from_borrowed);
  // Spelled out field by field to pin what `make` leaves unset: no shortcut, no icon, enabled, no
  // separator.
  EXPECT_EQ(from_owned,
            (MenuItem{"Guardar", "file.save", std::nullopt, std::nullopt, true, false}));

  // The inner call sets "Ctrl+S" and the outer one "S"; only the last remains, nothing is joined.
  const MenuItem twice = shortcut(shortcut(from_borrowed, "Ctrl+S"), "S");
  EXPECT_EQ(twice.shortcut, "S");

  const Menu base{"Archivo"};
  const Menu one = base.item(from_borrowed);
  EXPECT_TRUE(base.items.empty());  // built by value: the original is untouched
  EXPECT_EQ(one.items, std::vector{from_borrowed});
  // Each call hands back a menu bar for the next one to extend, so call order is display order:
  // "Archivo" at 0, "Ayuda" at 1.
  const AppMenu app = AppMenu{}.menu(one).menu(Menu{"Ayuda"});
  ASSERT_EQ(app.menus.size(), 2u);
  EXPECT_EQ(app.menus[1].title, "Ayuda");
}

TEST(MenuJson, RoundTripAndShapeErrors) {
  const AppMenu standard = AppMenu::standard();
  EXPECT_EQ(plat::json::from_text<AppMenu>(plat::json::to_text(standard)), standard);
  // Only label and command are given; the keys left out must read as the values `make` starts
  // with.
  EXPECT_EQ(plat::json::from_text<MenuItem>(R"({"label": "Pegar", "command": "edit.paste"})"),
            MenuItem::make("Pegar", "edit.paste"));

  struct Row {
    std::string what;
    std::string error;  // empty: accepted
  };
  // Turns a read into its error text, or an empty string when the input is accepted, so a wrongly
  // accepted input fails the `contains` checks below.
  const auto item_error = [](std::string_view text) {
    auto r = plat::json::from_text<MenuItem>(text);
    return r ? std::string() : plat::json::to_string(r.error());
  };
  const auto menu_error = [](std::string_view text) {
    auto r = plat::json::from_text<Menu>(text);
    return r ? std::string() : plat::json::to_string(r.error());
  };
  const auto app_error = [](std::string_view text) {
    auto r = plat::json::from_text<AppMenu>(text);
    return r ? std::string() : plat::json::to_string(r.error());
  };
  EXPECT_TRUE(item_error("12").contains("expected struct MenuItem")) << item_error("12");
  EXPECT_TRUE(menu_error(R"("Archivo")").contains("expected struct Menu"));
  // The outer object is a proper Menu; the error names the type of the element that failed, not of
  // its container.
  EXPECT_TRUE(
      menu_error(R"({"title": "A", "items": [true]})").contains("expected struct MenuItem"));
  EXPECT_TRUE(app_error("null").contains("expected struct AppMenu"));
  EXPECT_TRUE(app_error(R"({"menus": [1]})").contains("expected struct Menu"));
  EXPECT_TRUE(item_error(R"({"label": "x"})").contains("missing field `command`"));
}

}  // namespace
