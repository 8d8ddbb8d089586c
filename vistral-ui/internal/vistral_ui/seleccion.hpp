// The runtime's text selection as text: what a selection covers in its node, and the copy to
// the system clipboard.
//
//   texto_en_rango("añb", 1, 3);                  // "ñ"
//   texto_en_rango("añb", 2, 3);                  // none: 2 is inside "ñ"
//   if (auto t = texto_de_seleccion(cache, sel)) copy_to_clipboard(loop, *t);
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

#include "plat/window/event_loop.hpp"
#include "vistral_ui/runtime_state.hpp"

namespace vistral_ui {

// The text between two byte offsets; none when they are reversed, past the end or inside a
// multi-byte character. Equal offsets give the empty string.
std::optional<std::string> texto_en_rango(std::string_view text, std::size_t start,
                                          std::size_t end);

// The text the selection covers in its node, found by key (overlay first, then the main tree);
// none when the node is gone or the range does not fit its text.
std::optional<std::string> texto_de_seleccion(const RenderCache& cache,
                                              const TextSelection& selection);

// Puts the text on the system clipboard; failures are ignored.
void copy_to_clipboard(plat::window::ActiveLoop& loop, const std::string& text);

}  // namespace vistral_ui
