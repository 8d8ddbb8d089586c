// The rope against a plain model: the text as scalar values, its lines split over the eight
// breaks, and its parser rows over line feeds alone. Seeded random edits aim at chunk boundaries
// and at existing carriage returns and line feeds, and after every step every query must agree with
// the model.
#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

#include "plat/rope.hpp"
#include "plat/unicode/text.hpp"

namespace plat::rope {
namespace {

bool is_break_char(char32_t c) {
  return (c >= 0x0A && c <= 0x0D) || c == 0x85 || c == 0x2028 || c == 0x2029;
}

struct Model {
  std::u32string text;

  // Where each line starts: after every break, a carriage return + line feed ending after both.
  std::vector<std::uint64_t> line_starts() const {
    std::vector<std::uint64_t> starts{0};
    for (std::size_t i = 0; i < text.size(); ++i) {
      if (text[i] == U'\r' && i + 1 < text.size() && text[i + 1] == U'\n') continue;
      if (is_break_char(text[i])) starts.push_back(i + 1);
    }
    return starts;
  }

  Break line_end(std::size_t line_start, std::size_t next_start) const {
    if (next_start == line_start || !is_break_char(text[next_start - 1])) return Break::None;
    if (text[next_start - 1] != U'\n') return Break::Other;
    return next_start - line_start >= 2 && text[next_start - 2] == U'\r' ? Break::CrLf
                                                                         : Break::LineFeed;
  }
};

// Char offsets where one chunk ends and the next begins.
std::vector<std::uint64_t> chunk_boundaries(const Rope& r) {
  std::vector<std::uint64_t> out;
  std::uint64_t at = 0;
  for (const std::string_view c : r.chunks()) {
    for (const char b : c)
      at += (static_cast<unsigned char>(b) & 0xC0) != 0x80 ? 1u : 0u;
    out.push_back(at);
  }
  if (!out.empty()) out.pop_back();
  return out;
}

// The model's text as UTF-8, with the byte offset of every character offset.
struct Encoded {
  std::string bytes;
  std::vector<std::uint64_t> at;  // n + 1 entries

  explicit Encoded(const Model& m) : bytes(plat::unicode::to_utf8(m.text)) {
    at.push_back(0);
    for (const char32_t c : m.text) {
      at.push_back(at.back() + (c < 0x80 ? 1u : c < 0x800 ? 2u : c < 0x10000 ? 3u : 4u));
    }
  }
  std::string_view range(std::uint64_t start, std::uint64_t end) const {
    return std::string_view(bytes).substr(at[start], at[end] - at[start]);
  }
};

void expect_agrees(const Rope& r, const Model& m, std::mt19937_64& rng) {
  const std::vector<std::uint64_t> starts = m.line_starts();
  const Encoded e(m);
  const std::uint64_t n = m.text.size();
  ASSERT_EQ(r.len_chars(), n);
  ASSERT_EQ(r.len_lines(), starts.size());
  ASSERT_EQ(r.len_bytes(), e.bytes.size());

  std::uint64_t line = 0;
  Point point;  // by line feeds alone
  for (std::uint64_t c = 0; c <= n; ++c) {
    while (line + 1 < starts.size() && starts[line + 1] <= c)
      ++line;
    if (c > 0 && m.text[c - 1] == U'\n') {
      point = {.row = point.row + 1, .column = 0};
    } else if (c > 0) {
      point.column += e.at[c] - e.at[c - 1];
    }
    ASSERT_EQ(r.char_to_byte(c), e.at[c]) << "offset " << c;
    ASSERT_EQ(r.char_to_line(c), line) << "offset " << c;
    ASSERT_EQ(r.char_to_point(c), point) << "offset " << c;
    if (c < n) {
      ASSERT_EQ(r.char_at(c), m.text[c]) << "offset " << c;
    }
  }

  Lines walk = r.lines();
  for (std::uint64_t l = 0; l <= starts.size(); ++l) {
    const std::uint64_t start = l < starts.size() ? starts[l] : n;
    ASSERT_EQ(r.line_to_char(l), start) << "line " << l;
    ASSERT_EQ(r.line_to_byte(l), e.at[start]) << "line " << l;
    if (l == starts.size()) break;
    const std::uint64_t next = l + 1 < starts.size() ? starts[l + 1] : n;
    ASSERT_EQ(r.line(l), e.range(start, next)) << "line " << l;
    Line got;
    ASSERT_TRUE(walk.next(got));
    const Line want{
        .chars = next - start, .bytes = e.at[next] - e.at[start], .end = m.line_end(start, next)};
    ASSERT_EQ(got, want) << "line " << l;
  }
  Line past;
  ASSERT_FALSE(walk.next(past));

  for (int i = 0; i < 4; ++i) {
    std::uint64_t a = std::uniform_int_distribution<std::uint64_t>(0, n)(rng);
    std::uint64_t b = std::uniform_int_distribution<std::uint64_t>(0, n)(rng);
    if (a > b) std::swap(a, b);
    ASSERT_EQ(r.slice(a, b), e.range(a, b)) << a << ".." << b;
  }

  // Reading on both sides of a random offset, then turning back.
  const std::uint64_t from = std::uniform_int_distribution<std::uint64_t>(0, n)(rng);
  Chars ahead(r, from);
  for (std::uint64_t c = from; c < n; ++c)
    ASSERT_EQ(ahead.next(), m.text[c]) << "from " << from;
  ASSERT_EQ(ahead.next(), std::nullopt);
  ASSERT_EQ(ahead.prev(), n > 0 ? std::optional(m.text[n - 1]) : std::nullopt);
  Chars behind(r, from);
  for (std::uint64_t c = from; c > 0; --c)
    ASSERT_EQ(behind.prev(), m.text[c - 1]) << "from " << from;
  ASSERT_EQ(behind.prev(), std::nullopt);
  ASSERT_EQ(behind.offset(), 0u);
  ASSERT_EQ(behind.next(), n > 0 ? std::optional(m.text[0]) : std::nullopt);

  std::string_view rest = e.bytes;
  for (std::size_t l = 0; l < starts.size(); ++l) {
    const std::uint64_t next = l + 1 < starts.size() ? starts[l + 1] : n;
    ASSERT_EQ(take_line(rest), e.range(starts[l], next)) << "line " << l;
  }
  ASSERT_TRUE(rest.empty());

  std::string joined;
  char last = 0;
  for (const std::string_view c : r.chunks()) {
    ASSERT_FALSE(c.empty());
    ASSERT_LE(c.size(), r.max_chunk_bytes());
    ASSERT_FALSE(last == '\r' && c.front() == '\n') << "a chunk boundary parts a pair";
    last = c.back();
    joined.append(c);
  }
  ASSERT_EQ(joined, e.bytes);
  ASSERT_EQ(r.text(), joined);
}

const std::vector<std::u32string> kPieces = {
    U"a",
    U"b",
    U"é",
    U"€",
    U"𝄞",
    U"\u00A0",
    U"\n",
    U"\r",
    U"\r\n",
    U"\v",
    U"\f",
    U" ",
    U"\u0085",
    U"\u2028",
    U"\u2029",
    U"xy\r",
    U"\nz",
    // Runs of printable ASCII, which the rope reads eight bytes at a time.
    U"sin saltos",
    U"una frase algo larga\r\n",
};

std::u32string random_text(std::mt19937_64& rng, int max_pieces) {
  std::u32string t;
  const int count = std::uniform_int_distribution<int>(1, max_pieces)(rng);
  for (int i = 0; i < count; ++i)
    t += kPieces[std::uniform_int_distribution<std::size_t>(0, kPieces.size() - 1)(rng)];
  return t;
}

// An offset right before or right after an existing carriage return or line feed, if any.
std::optional<std::uint64_t> beside_break(const Model& m, std::mt19937_64& rng) {
  std::vector<std::uint64_t> spots;
  for (std::uint64_t i = 0; i < m.text.size(); ++i) {
    if (m.text[i] == U'\r' || m.text[i] == U'\n') {
      spots.push_back(i);
      spots.push_back(i + 1);
    }
  }
  if (spots.empty()) return std::nullopt;
  return spots[std::uniform_int_distribution<std::size_t>(0, spots.size() - 1)(rng)];
}

// Texts grow to about `longest` characters; past that, steps only remove.
void run(std::size_t max_chunk, std::uint64_t seed, int steps, std::uint64_t longest) {
  std::mt19937_64 rng(seed);
  Model m;
  Rope r(Options{.max_chunk_bytes = max_chunk});
  if (seed % 2 == 1) {
    m.text = random_text(rng, 30);
    r = Rope::from_str(plat::unicode::to_utf8(m.text), {.max_chunk_bytes = max_chunk});
  }
  auto pick = [&](std::uint64_t hi) {
    return std::uniform_int_distribution<std::uint64_t>(0, hi)(rng);
  };
  for (int step = 0; step < steps; ++step) {
    const std::uint64_t n = m.text.size();
    const int kind = static_cast<int>(pick(n > longest ? 5 : 11));
    std::uint64_t at = pick(n);
    if (kind >= 6) {
      // Insertions, some of a lone carriage return or line feed at a chunk boundary or beside
      // another one.
      std::u32string t = random_text(rng, kind == 11 ? 12 : 4);
      if (kind == 8 || kind == 9) {
        t = pick(1) == 0 ? U"\r" : U"\n";
        const std::vector<std::uint64_t> seams = chunk_boundaries(r);
        const auto beside = beside_break(m, rng);
        if (kind == 8 && !seams.empty()) at = seams[pick(seams.size() - 1)];
        if (kind == 9 && beside) at = *beside;
      }
      m.text.insert(at, t);
      r.insert(at, plat::unicode::to_utf8(t));
    } else {
      // Removals: short ranges, some starting at a chunk boundary or beside a break.
      if (n == 0) continue;
      if (kind == 0) {
        const std::vector<std::uint64_t> seams = chunk_boundaries(r);
        if (!seams.empty()) at = seams[pick(seams.size() - 1)];
      } else if (kind == 1) {
        if (const auto beside = beside_break(m, rng)) at = *beside;
      }
      at = std::min(at, n - 1);
      const std::uint64_t end = std::min(n, at + 1 + pick(kind == 5 ? 20 : 2));
      m.text.erase(at, end - at);
      r.remove(at, end);
    }
    SCOPED_TRACE(testing::Message() << "step " << step);
    expect_agrees(r, m, rng);
    if (testing::Test::HasFatalFailure()) return;
  }
}

TEST(RopeModel, AgreesAfterEveryRandomEditWithChunksOfFourBytes) {
  run(4, 1, 20'000, 80);
}

TEST(RopeModel, AgreesAfterEveryRandomEditWithTheDefaultChunks) {
  run(Options{}.max_chunk_bytes, 2, 20'000, 40);
}

TEST(RopeModel, AgreesFromABuiltTextWithSmallChunks) {
  run(7, 3, 3'000, 200);
}

}  // namespace
}  // namespace plat::rope
