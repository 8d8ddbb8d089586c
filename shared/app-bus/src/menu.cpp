/*
 * Builds menu trees as plain values: items go into menus and menus into an app menu, by chained
 * calls. Calls on a temporary move the builder along the chain, while calls on a named one copy it
 * first and leave it unchanged. The standard menu is put together this way.
 */
#include "app_bus/menu.hpp"

#include <utility>

namespace app_bus::menu {

MenuItem MenuItem::make(std::string label, std::string_view command) {
  return {.label = std::move(label), .command = std::string(command)};
}

MenuItem shortcut(MenuItem item, std::string_view text) {
  item.shortcut = std::string(text);
  return item;
}

// Returns by value, so the result does not refer to a temporary that is gone.
Menu Menu::item(MenuItem item) && {
  items.push_back(std::move(item));
  return std::move(*this);
}

// The copy is a temporary, so this picks the && overload and does not call itself.
Menu Menu::item(MenuItem item) const& {
  return Menu(*this).item(std::move(item));
}

AppMenu AppMenu::menu(Menu menu) && {
  menus.push_back(std::move(menu));
  return std::move(*this);
}

AppMenu AppMenu::menu(Menu menu) const& {
  return AppMenu(*this).menu(std::move(menu));
}

namespace {

MenuItem with_keys(std::string label, std::string_view command, std::string_view keys) {
  return shortcut(MenuItem::make(std::move(label), command), keys);
}

// The separator is a flag on the item below it, not an item of its own.
MenuItem after_separator(MenuItem item) {
  item.separator_before = true;
  return item;
}

}  // namespace

AppMenu AppMenu::standard() {
  // Starts from a temporary, so each step moves instead of copying.
  return AppMenu{}
      .menu(Menu{"Archivo"}
                .item(with_keys("Nuevo", "file.new", "Ctrl+N"))
                .item(with_keys("Abrir\u2026", "file.open", "Ctrl+O"))
                .item(with_keys("Guardar", "file.save", "Ctrl+S"))
                .item(after_separator(with_keys("Cerrar", "file.close", "Ctrl+W"))))
      .menu(Menu{"Editar"}
                .item(with_keys("Deshacer", "edit.undo", "Ctrl+Z"))
                .item(with_keys("Rehacer", "edit.redo", "Ctrl+Y"))
                .item(after_separator(with_keys("Cortar", "edit.cut", "Ctrl+X")))
                .item(with_keys("Copiar", "edit.copy", "Ctrl+C"))
                .item(with_keys("Pegar", "edit.paste", "Ctrl+V")))
      .menu(Menu{"Ayuda"}
                .item(with_keys("Atajos", "help.shortcuts", "F1"))
                .item(MenuItem::make("Acerca de", "help.about")));
}

}  // namespace app_bus::menu
