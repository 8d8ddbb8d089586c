#include "text_editor_core/bracket.hpp"

#include "text_editor_core/scan.hpp"

namespace text_editor_core::bracket {

namespace {

struct Pair {
  char32_t open;
  char32_t close;
};
constexpr Pair kPairs[] = {{U'(', U')'}, {U'[', U']'}, {U'{', U'}'}};

// The offset of the partner of the bracket `c` at offset `at`, if `c` is a bracket and has one.
std::optional<std::uint64_t> partner(const Buffer& b, std::uint64_t at, char32_t c) {
  for (const Pair& p : kPairs) {
    if (c == p.open) {
      auto it = b.nucleo().chars_at(at + 1);
      for (std::uint64_t depth = 1; const auto ch = it.next();) {
        if (*ch == p.open) ++depth;
        if (*ch == p.close && --depth == 0) return it.offset() - 1;
      }
      return std::nullopt;
    }
    if (c == p.close) {
      if (at == 0) return std::nullopt;
      auto it = b.nucleo().chars_at(at);
      for (std::uint64_t depth = 1; const auto ch = it.prev();) {
        if (*ch == p.close) ++depth;
        if (*ch == p.open && --depth == 0) return it.offset();
      }
      return std::nullopt;
    }
  }
  return std::nullopt;
}

std::optional<std::pair<Pos, Pos>> pair_at(const Buffer& b, std::uint64_t at) {
  const auto c = b.char_at(at);
  if (!c) return std::nullopt;
  const auto other = partner(b, at, *c);
  if (!other) return std::nullopt;
  return std::pair{b.offset_to_pos(at), b.offset_to_pos(*other)};
}

}  // namespace

std::optional<std::pair<Pos, Pos>> find_bracket_pair(const Buffer& b, const Cursor& cursor) {
  const std::uint64_t p = scan::offset_of(b, cursor.head);
  if (auto after = pair_at(b, p)) return after;
  if (p > 0) return pair_at(b, p - 1);
  return std::nullopt;
}

}  // namespace text_editor_core::bracket
