/*
 * Cuts the selected part out of a node's text. The node is looked up by key on each call, so the
 * result comes from the text the cache holds now, and a range that no longer fits gives nothing.
 */
#include "vistral_ui/seleccion.hpp"

#include "vistral_ui/hit_cache.hpp"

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
  // In "añb", four bytes, 1 to 3 gives "ñ", while 1 to 2 would split it and gives nothing.
  if (!es_frontera(text, start) || !es_frontera(text, end)) return std::nullopt;
  return std::string(text.substr(start, end - start));
}

std::optional<std::string> texto_de_seleccion(const RenderCache& cache,
                                              const TextSelection& selection) {
  const std::optional<SelectableNode> nodo = selectable_by_key(cache, selection.key);
  if (!nodo) return std::nullopt;
  const auto [start, end] = selection.range.text_range();
  return texto_en_rango(nodo->text->text, start, end);
}

void copy_to_clipboard(plat::window::ActiveLoop& loop, const std::string& text) {
  loop.set_clipboard_text(text);
}

}  // namespace vistral_ui
