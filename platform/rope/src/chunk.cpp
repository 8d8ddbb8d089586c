#include "chunk.hpp"

#include <cstring>

namespace plat::rope::chunk {

namespace {

using Byte = unsigned char;

Byte at(std::string_view s, std::size_t i) {
  return static_cast<Byte>(s[i]);
}

bool is_lead(Byte b) {
  return (b & 0xC0) != 0x80;
}

// Whether the byte at i is the last byte of a break (see the header's counting rule). Called for
// bytes that may end one: 0x0A..0x0D, 0x85 (of U+0085), 0xA8 and 0xA9 (of U+2028, U+2029).
bool ends_break(std::string_view s, std::size_t i) {
  const Byte b = at(s, i);
  if (b == '\r') return i + 1 == s.size() || at(s, i + 1) != '\n';
  if (b >= 0x0A && b <= 0x0C) return true;
  if (b == 0x85) return i >= 1 && at(s, i - 1) == 0xC2;
  if (b == 0xA8 || b == 0xA9) return i >= 2 && at(s, i - 1) == 0x80 && at(s, i - 2) == 0xE2;
  return false;
}

// Bytes past which no break can end: printable ASCII and the lead bytes of other characters.
bool may_end_break(Byte b) {
  return (b >= 0x0A && b <= 0x0D) || b == 0x85 || b == 0xA8 || b == 0xA9;
}

// Eight bytes at a time over printable ASCII, which can hold no break and where every byte is a
// character: most of any real document.
constexpr std::uint64_t kOnes = 0x0101010101010101u;
constexpr std::uint64_t kHigh = 0x8080808080808080u;

std::uint64_t word_at(std::string_view s, std::size_t i) {
  std::uint64_t v;
  std::memcpy(&v, s.data() + i, sizeof v);
  return v;
}

// The first index from i, in steps of eight, where a word holds a byte below 0x0E or above
// 0x7F; at most `limit`.
std::size_t skip_plain(std::string_view s, std::size_t i, std::size_t limit) {
  while (i + 8 <= limit && (((word_at(s, i) - kOnes * 0x0E) | word_at(s, i)) & kHigh) == 0)
    i += 8;
  return i;
}

bool is_cut(std::string_view s, std::size_t i) {
  return is_lead(at(s, i)) && !(at(s, i - 1) == '\r' && at(s, i) == '\n');
}

// Walks s up to `to`, counting characters, and at the last byte of each break asks stop(i)
// whether to end there. Returns where the walk ended and the characters it passed.
template <class Stop>
Position walk(std::string_view s, std::size_t to, Stop stop) {
  Position p;
  for (std::size_t i = 0; i < to; ++i) {
    const std::size_t plain = skip_plain(s, i, to);
    p.chars += plain - i;
    if ((i = plain) == to) break;
    const Byte b = at(s, i);
    p.chars += is_lead(b) ? 1u : 0u;
    if (may_end_break(b) && ends_break(s, i) && stop(i)) {
      p.byte = i + 1;
      return p;
    }
  }
  p.byte = to;
  return p;
}

}  // namespace

Counts count(std::string_view s) {
  Counts c{.bytes = s.size()};
  c.chars = walk(s, s.size(), [&](std::size_t i) {
              ++c.breaks;
              c.line_feeds += s[i] == '\n' ? 1u : 0u;
              return false;
            }).chars;
  return c;
}

std::size_t byte_of_char(std::string_view s, std::uint64_t char_index) {
  std::size_t i = 0;
  for (; i < s.size(); ++i) {
    // Whole words of ASCII, while at least eight characters are still to pass.
    while (char_index >= 8 && i + 8 <= s.size() && (word_at(s, i) & kHigh) == 0) {
      i += 8;
      char_index -= 8;
    }
    if (i == s.size()) break;
    if (is_lead(at(s, i))) {
      if (char_index == 0) return i;
      --char_index;
    }
  }
  return i;
}

std::uint64_t breaks_before(std::string_view s, std::size_t byte_index) {
  std::uint64_t n = 0;
  walk(s, byte_index, [&](std::size_t) { return ++n, false; });
  return n;
}

Position after_break(std::string_view s, std::uint64_t n) {
  return walk(s, s.size(), [&](std::size_t) { return --n == 0; });
}

char32_t decode(std::string_view s, std::size_t i) {
  const Byte b = at(s, i);
  if (b < 0x80) return b;
  const int extra = b >= 0xF0 ? 3 : b >= 0xE0 ? 2 : 1;
  char32_t c = b & (0x3Fu >> extra);
  for (int k = 1; k <= extra; ++k)
    c = (c << 6) | (at(s, i + static_cast<std::size_t>(k)) & 0x3Fu);
  return c;
}

std::vector<std::string> cut(std::string_view text, std::size_t max_bytes) {
  std::vector<std::string> pieces;
  std::size_t pos = 0;
  while (pos < text.size()) {
    const std::size_t rest = text.size() - pos;
    if (rest <= max_bytes) {
      pieces.emplace_back(text.substr(pos));
      break;
    }
    // Near-equal pieces, so that none is left much smaller than the others.
    const std::size_t left = (rest + max_bytes - 1) / max_bytes;
    std::size_t end = pos + (rest + left - 1) / left;
    while (end > pos && !is_cut(text, end))
      --end;
    if (end == pos) {
      // A character (or a pair) longer than the target: take it whole; it fits in max_bytes.
      end = pos + 1;
      while (!is_cut(text, end))
        ++end;
    }
    pieces.emplace_back(text.substr(pos, end - pos));
    pos = end;
  }
  return pieces;
}

std::vector<std::string> cut_around(std::string_view head, std::string_view text,
                                    std::string_view tail, std::size_t max_bytes) {
  if (text.size() <= 2 * max_bytes) {
    std::string whole;
    whole.reserve(head.size() + text.size() + tail.size());
    whole.append(head).append(text).append(tail);
    return cut(whole, max_bytes);
  }
  // At least three pieces: the first takes the head in and the last the tail, each then cut
  // again on its own.
  std::vector<std::string> middle = cut(text, max_bytes);
  std::vector<std::string> first = cut(std::string(head) + middle.front(), max_bytes);
  std::vector<std::string> last = cut(middle.back() + std::string(tail), max_bytes);
  std::vector<std::string> pieces;
  pieces.reserve(middle.size() + first.size() + last.size());
  for (std::string& p : first)
    pieces.push_back(std::move(p));
  for (std::size_t i = 1; i + 1 < middle.size(); ++i)
    pieces.push_back(std::move(middle[i]));
  for (std::string& p : last)
    pieces.push_back(std::move(p));
  return pieces;
}

Line scan_line(std::string_view s, Break& end) {
  end = Break::None;
  const Position p = walk(s, s.size(), [&](std::size_t i) {
    const bool crlf = at(s, i) == '\n' && i >= 1 && at(s, i - 1) == '\r';
    end = at(s, i) != '\n' ? Break::Other : crlf ? Break::CrLf : Break::LineFeed;
    return true;
  });
  return {.chars = p.chars, .bytes = p.byte, .end = end};
}

}  // namespace plat::rope::chunk
