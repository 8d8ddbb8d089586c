// Texts in test tables written so that their invisible characters show: ⏎ a line feed, ␍ a
// carriage return, ⇥ a tab, ␣ a space.
#pragma once

#include <string>
#include <string_view>
#include <utility>

namespace korin_test {

inline std::string replace_all(std::string s, std::string_view from, std::string_view to) {
  for (std::size_t at = s.find(from); at != std::string::npos; at = s.find(from, at + to.size()))
    s.replace(at, from.size(), to);
  return s;
}

// "␣␣foo⏎" → "  foo\n".
inline std::string t(std::string_view marked) {
  std::string s(marked);
  for (const auto& [mark, c] : {std::pair{"⏎", "\n"}, {"␍", "\r"}, {"⇥", "\t"}, {"␣", " "}})
    s = replace_all(s, mark, c);
  return s;
}

// The other way, for messages and comparisons.
inline std::string marked(std::string_view text) {
  std::string s(text);
  for (const auto& [c, mark] : {std::pair{"\n", "⏎"}, {"\r", "␍"}, {"\t", "⇥"}, {" ", "␣"}})
    s = replace_all(s, c, mark);
  return s;
}

}  // namespace korin_test
