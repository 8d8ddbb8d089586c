// The process-wide slot holding the text of the runtime's text selection, written after every
// change of the selection and readable from any thread.
//
//   publicar_seleccion("abc");
//   texto_seleccionado();   // "abc"; none after publishing none or ""
#pragma once

#include <optional>
#include <string>

namespace vistral_ui {

void publicar_seleccion(std::optional<std::string> texto);
// None when nothing or the empty string is selected.
std::optional<std::string> texto_seleccionado();
// The slot as stored, an empty selection's "" included.
std::optional<std::string> contenido_de_ranura();

}  // namespace vistral_ui
