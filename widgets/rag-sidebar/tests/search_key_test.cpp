// Type-to-search, key by key.
#include "rag_sidebar/search_key.hpp"

#include <gtest/gtest.h>

#include <string>

namespace rag_sidebar::test {
namespace {

using vistral_entrada::Key;
using vistral_entrada::KeyEvent;
using vistral_entrada::KeyState;
using vistral_entrada::NamedKey;

// Text defaults to nullopt because some named keys carry none, as in the ArrowLeft row and the
// Backspace on an empty query.
KeyEvent named(NamedKey k, std::optional<std::string> text = std::nullopt) {
  return KeyEvent{.key = Key::named(k), .text = std::move(text)};
}
// The string is copied into both key and text; moving it into the key first would leave nothing
// certain for text.
KeyEvent typed(std::string text) {
  return KeyEvent{.key = Key::character(text), .text = text};
}

TEST(SidebarSearchKey, AnswersEachKindOfKey) {
  struct Case {
    std::string query;
    KeyEvent key;
    std::optional<RagSidebarMsg> want;
  };
  // Backspace removes a whole character, so "doñ" loses both bytes of ñ. One control character
  // refuses the entire text: "a" followed by U+0085 gives no message, not "doa".
  const std::vector<Case> cases{
      {"do", named(NamedKey::Enter, "\r"), msg::SetSearchOpen{false}},
      {"do", named(NamedKey::Escape, "\x1b"), msg::SetSearchOpen{false}},
      {"doñ", named(NamedKey::Backspace, "\b"), msg::SetQuery{"do"}},
      {"", named(NamedKey::Backspace), msg::SetQuery{""}},
      {"do", typed("ñ"), msg::SetQuery{"doñ"}},
      {"", named(NamedKey::Space, " "), msg::SetQuery{" "}},
      {"do", typed("\t"), std::nullopt},
      {"do", typed("\x7f"), std::nullopt},
      {"do", typed("a\xc2\x85"), std::nullopt},                // U+0085 is a C1 control
      {"do", typed("\xc2\xa0"), msg::SetQuery{"do\xc2\xa0"}},  // U+00A0 is not
      {"do", named(NamedKey::ArrowLeft), std::nullopt},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.query + " + " + c.key.text.value_or("(none)"));
    EXPECT_EQ(sidebar_search_key(c.query, c.key), c.want);
  }
  // Pressed, this key would append to "do"; the released state alone turns the answer into
  // nullopt.
  KeyEvent release = typed("a");
  release.state = KeyState::Released;
  EXPECT_EQ(sidebar_search_key("do", release), std::nullopt);
}

}  // namespace
}  // namespace rag_sidebar::test
