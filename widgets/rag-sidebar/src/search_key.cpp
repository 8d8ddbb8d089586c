/*
 * Maps one key event and the current query to a search message without changing any state; the
 * message carries the whole new query, not the change.
 */
#include "rag_sidebar/search_key.hpp"

#include <algorithm>
#include <string>

#include "plat/unicode/text.hpp"

namespace rag_sidebar {

namespace {

bool has_control(std::string_view text) {
  const std::u32string scalars = plat::unicode::to_utf32(text);
  return std::ranges::any_of(scalars, [](char32_t c) { return c < 32 || (c >= 127 && c <= 159); });
}

}  // namespace

std::optional<RagSidebarMsg> sidebar_search_key(std::string_view query,
                                                const vistral_entrada::KeyEvent& key) {
  using vistral_entrada::Key;
  using vistral_entrada::NamedKey;
  if (key.state != vistral_entrada::KeyState::Pressed) return std::nullopt;
  if (key.key == Key::named(NamedKey::Enter) || key.key == Key::named(NamedKey::Escape))
    return msg::SetSearchOpen{false};
  if (key.key == Key::named(NamedKey::Backspace)) {
    std::u32string scalars = plat::unicode::to_utf32(query);
    // Removes one code point, not one byte: "añ" becomes "a". An empty query stays empty and still
    // gives a SetQuery.
    if (!scalars.empty()) scalars.pop_back();
    return msg::SetQuery{plat::unicode::to_utf8(scalars)};
  }
  // One control character, such as a tab, refuses the key's whole text.
  if (key.text && !has_control(*key.text)) return msg::SetQuery{std::string(query) + *key.text};
  return std::nullopt;
}

}  // namespace rag_sidebar
