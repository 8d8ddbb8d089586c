/*
 * Checks the rope through its public interface with small tables of hand-picked texts and edits.
 * The helpers read a rope back as lines, break kinds or chunk edges, and the tests compare those
 * with expected values. Many cases use chunks of a few bytes, so that short texts reach chunk
 * boundaries and the rule that a carriage return and its line feed share a chunk is put under
 * strain. The last test checks that an index outside the text ends the process with a message.
 */
#include "plat/rope.hpp"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

namespace plat::rope {
namespace {

// Fetches each line by index, break included, while all_breaks walks the same lines in sequence,
// so together they cover both ways of reading lines.
std::vector<std::string> all_lines(const Rope& r) {
  std::vector<std::string> out;
  for (std::uint64_t l = 0; l < r.len_lines(); ++l)
    out.push_back(r.line(l));
  return out;
}

// Gives one entry per line, with None for a last line that has no break.
std::vector<Break> all_breaks(const Rope& r) {
  std::vector<Break> out;
  Lines walk = r.lines();
  for (Line line; walk.next(line);)
    out.push_back(line.end);
  return out;
}

// True when some chunk ends in a carriage return and the next one starts with its line feed.
bool pair_parted(const Rope& r) {
  // Zero stands for no previous chunk. Both front() and back() need non-empty chunks, a rule that
  // ChunksStayWithinTheLargestSizeAndNeverEmpty checks.
  char last = 0;
  for (const std::string_view c : r.chunks()) {
    if (last == '\r' && c.front() == '\n') return true;
    last = c.back();
  }
  return false;
}

// `lines` and `breaks` run in parallel: entry i of `breaks` is the kind that ends entry i of
// `lines`.
struct ShapeCase {
  const char* name;
  std::string text;
  std::vector<std::string> lines;
  std::vector<Break> breaks;
};

TEST(RopeShape, EveryBreakKindEndsALineAndThePairCountsOnce) {
  using enum Break;
  // In "\r\r\n\n" the first carriage return has no line feed after it and ends a line alone, the
  // second pairs up, and the last line feed stands alone, leaving an empty fourth line. The final
  // row uses U+2027, U+202A and U+0084, direct neighbours of real breaks that share their leading
  // UTF-8 bytes, so a match on a byte prefix would fail.
  const std::vector<ShapeCase> cases = {
      {"empty text: one empty line", "", {""}, {None}},
      {"line feed", "a\nb", {"a\n", "b"}, {LineFeed, None}},
      {"vertical tab", "a\vb", {"a\v", "b"}, {Other, None}},
      {"form feed", "a\fb", {"a\f", "b"}, {Other, None}},
      {"lone carriage return", "a\rb", {"a\r", "b"}, {Other, None}},
      {"carriage return + line feed is one break", "a\r\nb", {"a\r\n", "b"}, {CrLf, None}},
      {"next line", "a\u0085b", {"a\u0085", "b"}, {Other, None}},
      {"line separator", "a\u2028b", {"a\u2028", "b"}, {Other, None}},
      {"paragraph separator", "a\u2029b", {"a\u2029", "b"}, {Other, None}},
      {"a final break leaves an empty last line", "ab\n", {"ab\n", ""}, {LineFeed, None}},
      {"line feed then carriage return are two breaks",
       "\n\r",
       {"\n", "\r", ""},
       {LineFeed, Other, None}},
      {"runs of carriage returns pair only with the following line feed",
       "\r\r\n\n",
       {"\r", "\r\n", "\n", ""},
       {Other, CrLf, LineFeed, None}},
      {"characters that only look like breaks",
       "\u2027\u0084\u202A\x1C",
       {"\u2027\u0084\u202A\x1C"},
       {None}},
  };
  for (const std::size_t max : {std::size_t{4}, std::size_t{1024}}) {
    for (const ShapeCase& c : cases) {
      SCOPED_TRACE(testing::Message() << c.name << ", chunks of " << max);
      const Rope r = Rope::from_str(c.text, {.max_chunk_bytes = max});
      EXPECT_EQ(r.len_lines(), c.lines.size());
      EXPECT_EQ(all_lines(r), c.lines);
      EXPECT_EQ(all_breaks(r), c.breaks);
      EXPECT_EQ(r.text(), c.text);
      EXPECT_EQ(r.len_bytes(), c.text.size());
    }
  }
}

TEST(RopeShape, PositionBetweenCarriageReturnAndLineFeedBelongsToTheLineThePairEnds) {
  const Rope r = Rope::from_str("uno\r\ndos\u0085tres");
  EXPECT_EQ(r.len_chars(), 13u);
  EXPECT_EQ(r.char_to_line(4), 0u);
  EXPECT_EQ(r.char_to_line(5), 1u);
  EXPECT_EQ(r.line_to_char(1), 5u);
  EXPECT_EQ(r.line_to_char(2), 9u);
  EXPECT_EQ(r.line_to_byte(2), 10u);  // U+0085 takes two bytes
  // The index len_lines() is accepted here and maps to the end of the text, although there is no
  // such line to read.
  EXPECT_EQ(r.line_to_char(3), r.len_chars());
  EXPECT_EQ(r.char_to_byte(13), r.len_bytes());
  EXPECT_EQ(r.char_at(8), U'\u0085');
}

TEST(RopeText, IllFormedBytesEnterAsReplacementCharacters) {
  // The literal is split because a hex escape takes every hex digit that follows, and "b" is one.
  Rope r = Rope::from_str(
      "a\xFF"
      "b");
  EXPECT_EQ(r.len_chars(), 3u);
  EXPECT_EQ(r.char_at(1), U'\uFFFD');
  r.insert(3, "\xE2\x82");  // a truncated euro sign
  EXPECT_EQ(r.text(), "a\uFFFDb\uFFFD");
  r.insert(0, "\xC0\x80");  // an overlong NUL: two ill-formed subparts
  EXPECT_EQ(r.slice(0, 2), "\uFFFD\uFFFD");
  // Three characters at first, one from the truncated sequence and two from the overlong one.
  EXPECT_EQ(r.len_chars(), 6u);
}

// `edit` runs on a rope built from `text`, and `after` is the whole text expected once it has run.
struct SeamCase {
  const char* name;
  std::string text;
  std::function<void(Rope&)> edit;
  std::string after;
};

// With 4-byte chunks these edits put a carriage return at one chunk's end and its line feed at
// the next one's start unless the boundary moves.
TEST(RopeChunks, NoEditPartsACarriageReturnFromItsLineFeed) {
  const std::vector<SeamCase> cases = {
      {"built across a boundary", "abc\r\ndef", [](Rope&) {}, "abc\r\ndef"},
      {"line feed typed after a chunk's final carriage return", "abc\rdefg",
       [](Rope& r) { r.insert(4, "\n"); }, "abc\r\ndefg"},
      {"carriage return typed before a chunk's first line feed", "abcd\nefg",
       [](Rope& r) { r.insert(4, "\r"); }, "abcd\r\nefg"},
      {"removal brings the two together", "abc\rXYZW\nhi", [](Rope& r) { r.remove(4, 8); },
       "abc\r\nhi"},
      {"a pair inserted whole at a boundary", "abcdefgh", [](Rope& r) { r.insert(4, "\r\n"); },
       "abcd\r\nefgh"},
      {"text ending in a carriage return before a line feed", "abcd\nefg",
       [](Rope& r) { r.insert(4, "xyz\r"); }, "abcdxyz\r\nefg"},
      {"text starting with a line feed after a carriage return", "abc\rdefg",
       [](Rope& r) { r.insert(4, "\nxyz"); }, "abc\r\nxyzdefg"},
      {"everything between removed", "\rabcdefgh\n", [](Rope& r) { r.remove(1, 9); }, "\r\n"},
  };
  for (const SeamCase& c : cases) {
    SCOPED_TRACE(c.name);
    // If chunks fill up to four bytes, "abc\rdefg" splits right after the carriage return, and a
    // line feed inserted at 4 lands exactly on the boundary.
    Rope r = Rope::from_str(c.text, {.max_chunk_bytes = 4});
    c.edit(r);
    EXPECT_EQ(r.text(), c.after);
    EXPECT_FALSE(pair_parted(r));
    // Every expected text holds one pair and no other break, so a pair counted as two separate
    // breaks would give 2.
    EXPECT_EQ(r.len_breaks(), 1u);
  }
}

TEST(RopeChunks, ChunksStayWithinTheLargestSizeAndNeverEmpty) {
  // Each repetition is 9 characters in 15 bytes, mixing one-, two-, three- and four-byte
  // characters with a pair.
  std::string text;
  for (int i = 0; i < 500; ++i)
    text += "línea\r\n𝄞€";
  for (const std::size_t max : {std::size_t{4}, std::size_t{5}, std::size_t{64}}) {
    SCOPED_TRACE(max);
    Rope r = Rope::from_str(text, {.max_chunk_bytes = max});
    r.remove(3, 2000);
    // The removal ends two characters into a repetition, so the text now starts "línnea\r\n".
    // Offset 7 lies between that carriage return and its line feed, so this insertion separates an
    // existing pair.
    r.insert(7, text);
    std::string joined;
    for (const std::string_view c : r.chunks()) {
      EXPECT_FALSE(c.empty());
      EXPECT_LE(c.size(), max);
      joined.append(c);
    }
    EXPECT_EQ(joined, r.text());
    EXPECT_FALSE(pair_parted(r));
  }
}

// The longest UTF-8 character takes four bytes, so a requested size of 1 has to be raised to 4 for
// the clef to fit.
TEST(RopeChunks, ASizeBelowFourStillHoldsEveryCharacter) {
  const Rope r = Rope::from_str("𝄞\r\n𝄞", {.max_chunk_bytes = 1});
  EXPECT_EQ(r.max_chunk_bytes(), 4u);
  EXPECT_EQ(r.len_chars(), 4u);
  EXPECT_EQ(r.char_at(3), U'𝄞');
}

TEST(RopeValue, ACopyIsIndependentOfItsSource) {
  Rope a = Rope::from_str("uno\ndos\ntres", {.max_chunk_bytes = 4});
  // The later edits go to `a`, the source, so any node shared with `b` would show up as a change
  // in `b`.
  const Rope b = a;
  a.remove(0, 4);
  a.insert(0, "cero\n");
  EXPECT_EQ(b.text(), "uno\ndos\ntres");
  EXPECT_EQ(b.max_chunk_bytes(), 4u);
  EXPECT_EQ(a.text(), "cero\ndos\ntres");
  // Covers copy assignment, where the target already exists with default options, besides the copy
  // construction above.
  Rope c;
  c = b;
  EXPECT_EQ(c.line(2), "tres");
}

// `call` gets a const rope, so the rows that insert or remove do so on a copy made inside the
// call. `message` is a regular expression searched for in the error output, which is why its
// parentheses are escaped.
struct OutsideCase {
  const char* name;
  std::function<void(const Rope&)> call;
  const char* message;
};

TEST(RopeBoundsDeathTest, AnIndexOutsideTheTextStopsTheProcessWithOneLine) {
  const std::vector<OutsideCase> cases = {
      {"char_to_byte", [](const Rope& r) { (void)r.char_to_byte(4); },
       "plat_rope: el carácter 4 está fuera del texto \\(0..=3\\)"},
      {"char_to_line", [](const Rope& r) { (void)r.char_to_line(9); }, "el carácter 9"},
      {"line_to_char past len_lines", [](const Rope& r) { (void)r.line_to_char(3); },
       "plat_rope: la línea 3 está fuera del texto \\(0..=2\\)"},
      {"line_to_byte", [](const Rope& r) { (void)r.line_to_byte(7); }, "la línea 7"},
      {"line needs one below len_lines", [](const Rope& r) { (void)r.line(2); }, "la línea 2"},
      {"char_at the end", [](const Rope& r) { (void)r.char_at(3); },
       "plat_rope: no hay carácter en 3 \\(el texto tiene 3\\)"},
      {"chunk_at the end", [](const Rope& r) { (void)r.chunk_at(3); }, "no hay carácter en 3"},
      {"slice reversed", [](const Rope& r) { (void)r.slice(2, 1); },
       "plat_rope: el rango 2..1 está fuera del texto"},
      {"slice past the end", [](const Rope& r) { (void)r.slice(0, 4); }, "el rango 0..4"},
      {"insert past the end", [](const Rope& r) { Rope(r).insert(4, "x"); }, "el carácter 4"},
      {"remove past the end", [](const Rope& r) { Rope(r).remove(1, 5); }, "el rango 1..5"},
      {"reader past the end", [](const Rope& r) { Chars(r, 4); }, "el carácter 4"},
  };
  // Three characters in two lines: offsets 0..3 and line indices 0..2 are valid as positions, but
  // reading a character needs an offset below 3 and reading a line an index below 2.
  const Rope r = Rope::from_str("a\nb");
  for (const OutsideCase& c : cases) {
    SCOPED_TRACE(c.name);
    // The call runs in a child process, so the test process survives and the loop goes on to the
    // next row.
    EXPECT_DEATH(c.call(r), c.message);
  }
}

}  // namespace
}  // namespace plat::rope
