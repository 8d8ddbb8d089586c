#include "vistral_ui/seleccion.hpp"

namespace vistral_ui {

namespace {

// Continuation bytes are 10xxxxxx; every other position of valid UTF-8 starts a character.
bool es_frontera(std::string_view text, std::size_t i) {
  return i == text.size() || (static_cast<unsigned char>(text[i]) & 0xC0u) != 0x80u;
}

}  // namespace

std::optional<std::string> texto_en_rango(std::string_view text, std::size_t start,
                                          std::size_t end) {
  if (start > end || end > text.size()) return std::nullopt;
  if (!es_frontera(text, start) || !es_frontera(text, end)) return std::nullopt;
  return std::string(text.substr(start, end - start));
}

void copy_to_clipboard(plat::window::ActiveLoop& loop, const std::string& text) {
  loop.set_clipboard_text(text);
}

}  // namespace vistral_ui
