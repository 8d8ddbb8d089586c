#include "text_editor_core/bracket.hpp"

#include "text_editor_core/scan.hpp"

namespace text_editor_core::bracket {

namespace {

struct Pair {
  char open;
  char close;
};
constexpr Pair kPairs[] = {{'(', ')'}, {'[', ']'}, {'{', '}'}};

bool continuation(char c) {
  return (static_cast<unsigned char>(c) & 0xC0) == 0x80;
}

// The byte where character `k` of a chunk starts (the chunk's size past its end).
std::size_t byte_of(std::string_view chunk, std::uint64_t k) {
  for (std::size_t i = 0; i < chunk.size(); ++i)
    if (!continuation(chunk[i]) && k-- == 0) return i;
  return chunk.size();
}

// Brackets are ASCII, so the scans read the chunks' bytes: a byte of a longer character never
// equals one. Each walks from `from` with depth 1 and gives the offset of the partner.
std::optional<std::uint64_t> scan_forward(const Nucleo& n, std::uint64_t from, Pair p) {
  std::uint64_t depth = 1;
  for (std::uint64_t at = from; at < n.len_chars();) {
    const plat::rope::ChunkAt chunk = n.chunk_at(at);
    for (std::size_t i = byte_of(chunk.text, at - chunk.start_char); i < chunk.text.size(); ++i) {
      const char c = chunk.text[i];
      if (continuation(c)) continue;
      if (c == p.open) ++depth;
      if (c == p.close && --depth == 0) return at;
      ++at;
    }
  }
  return std::nullopt;
}

// The same backward over the characters before `from`.
std::optional<std::uint64_t> scan_backward(const Nucleo& n, std::uint64_t from, Pair p) {
  std::uint64_t depth = 1;
  for (std::uint64_t at = from; at > 0;) {
    const plat::rope::ChunkAt chunk = n.chunk_at(at - 1);
    for (std::size_t i = byte_of(chunk.text, at - chunk.start_char); i > 0;) {
      const char c = chunk.text[--i];
      if (continuation(c)) continue;
      --at;
      if (c == p.close) ++depth;
      if (c == p.open && --depth == 0) return at;
    }
  }
  return std::nullopt;
}

// The offset of the partner of the bracket `c` at offset `at`, if `c` is a bracket and has one.
std::optional<std::uint64_t> partner(const Buffer& b, std::uint64_t at, char32_t c) {
  for (const Pair& p : kPairs) {
    if (c == static_cast<char32_t>(p.open)) return scan_forward(b.nucleo(), at + 1, p);
    if (c == static_cast<char32_t>(p.close)) {
      if (at == 0) return std::nullopt;
      return scan_backward(b.nucleo(), at, p);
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
