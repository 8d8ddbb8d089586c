// The menubar driven by hand: "Archivo" opened with a click, its "Guardar" row clicked.
#include "guion.hpp"

namespace korin_guion {

// The frame is kept once the dropdown's 80 ms opening is over, and the box of its "Guardar" row
// reported so that a test can look inside it.
Guion menu_guardar() {
  return {
      wait_node(text("Archivo"), 5),
      click_text("Archivo"),
      wait_node(text("Guardar"), 40),
      wait_ticks(3),
      checkpoint(),
      wait_ticks(2),
      report_box(text("Guardar")),
      click_text("Guardar"),
      wait_until("saved, the dropdown closed", 40,
                 [](const Model& m) { return !m.menu_open && m.status.starts_with("saved → "); }),
      end()};
}

}  // namespace korin_guion
