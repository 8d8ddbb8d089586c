// Type-to-search: while a sidebar's search is open, the application hands every key press to
// this instead of the focused widget; typed text reaches the search box as SetQuery.
//
//   if (model.left.search_open)
//     if (auto m = rag_sidebar::sidebar_search_key(model.left.query, key)) return wrap(*m);
#pragma once

#include <optional>
#include <string_view>

#include "rag_sidebar/state.hpp"
#include "vistral_entrada/teclado.hpp"

namespace rag_sidebar {

// Enter or Escape close the search (its text stays); Backspace drops the query's last character;
// a key whose text holds no control character (below U+0020, U+007F..U+009F) appends it; any
// other key, and every release, is no message.
std::optional<RagSidebarMsg> sidebar_search_key(std::string_view query,
                                                const vistral_entrada::KeyEvent& key);

}  // namespace rag_sidebar
