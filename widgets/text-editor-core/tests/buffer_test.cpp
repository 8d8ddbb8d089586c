/*
 * Checks the text buffer at its edges: empty text, positions past the end, reversed ranges, every
 * kind of line break and ill-formed UTF-8. Most checks are table rows that build a fresh Buffer,
 * run one lambda and compare its result as a string, which the show overloads produce for each
 * result type. The last tests walk long lines and show the contrast between the layers: Buffer
 * clamps a bad position, while the Nucleo beneath it stops the process.
 */
#include "text_editor_core/buffer.hpp"

#include <fmt/format.h>
#include <fmt/ranges.h>
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

namespace text_editor_core {
namespace {

std::string show(std::uint64_t v) {
  return std::to_string(v);
}
// The quotes make an empty string visible as «» and keep trailing breaks apart from the text
// around them.
std::string show(const std::string& s) {
  return "«" + s + "»";
}
std::string show(const Pos& p) {
  return fmt::format("{}:{}", p.line, p.col);
}
std::string show(const std::vector<std::uint64_t>& v) {
  return fmt::format("[{}]", fmt::join(v, ", "));
}
// The cast gives fmt an integer to print in hexadecimal; "none" stands for no character at that
// offset.
std::string show(const std::optional<char32_t>& c) {
  return c ? fmt::format("U+{:04X}", static_cast<std::uint32_t>(*c)) : "none";
}
// The row counts line feeds only and the column counts bytes, unlike Pos, whose lines end at every
// break and whose columns count characters.
std::string show(const Nucleo::Point& p) {
  return fmt::format("{}:{}", p.row, p.column);
}
std::string show(const WordPrefix& w) {
  return fmt::format("{} «{}»", w.start, w.word);
}

struct BufferRow {
  const char* name;
  std::string text;
  // Takes the buffer by non-const reference so that a row can edit it before showing the result.
  std::function<std::string(Buffer&)> run;
  std::string want;
};

// Each row builds a buffer from its text, runs one call (edits first where the row edits) and
// shows the result.
TEST(BufferRows, ClampedQueriesAndEdits) {
  const std::vector<BufferRow> rows = {
      {"empty: one line", "", [](Buffer& b) { return show(b.len_lines()); }, "1"},
      {"empty: no characters", "", [](Buffer& b) { return show(b.len_chars()); }, "0"},
      {"empty: line 0 is empty", "", [](Buffer& b) { return show(b.line(0)); }, "«»"},
      {"empty: line 0 has length 0", "", [](Buffer& b) { return show(b.line_len_chars(0)); }, "0"},
      {"empty: line_lens", "", [](Buffer& b) { return show(b.line_lens()); }, "[0]"},
      {"empty: char_at 0", "", [](Buffer& b) { return show(b.char_at(0)); }, "none"},
      {"empty: pos_to_offset 5:5", "", [](Buffer& b) { return show(b.pos_to_offset(5, 5)); }, "0"},
      {"empty: offset_to_pos 9", "", [](Buffer& b) { return show(b.offset_to_pos(9)); }, "0:0"},
      {"final line feed: two lines", "ab\n", [](Buffer& b) { return show(b.len_lines()); }, "2"},
      {"final line feed: line_lens", "ab\n", [](Buffer& b) { return show(b.line_lens()); },
       "[2, 0]"},
      {"final line feed: offset_to_pos 3", "ab\n",
       [](Buffer& b) { return show(b.offset_to_pos(3)); }, "1:0"},
      {"final line feed: char_to_line 2", "ab\n", [](Buffer& b) { return show(b.char_to_line(2)); },
       "0"},
      {"pair: two lines", "a\r\nb", [](Buffer& b) { return show(b.len_lines()); }, "2"},
      {"pair: line 0 holds the pair", "a\r\nb", [](Buffer& b) { return show(b.line(0)); },
       "«a\r\n»"},
      {"pair: its length leaves out both", "a\r\nb",
       [](Buffer& b) { return show(b.line_len_chars(0)); }, "1"},
      {"pair: line_lens", "a\r\nb", [](Buffer& b) { return show(b.line_lens()); }, "[1, 1]"},
      {"pair: a column past the end stops before the pair", "a\r\nb",
       [](Buffer& b) { return show(b.pos_to_offset(0, 99)); }, "1"},
      {"lone carriage return: two lines", "a\rb", [](Buffer& b) { return show(b.len_lines()); },
       "2"},
      {"lone carriage return counts", "a\rb", [](Buffer& b) { return show(b.line_lens()); },
       "[2, 1]"},
      {"lone carriage return: end of line 0 is the start of line 1", "a\rb",
       [](Buffer& b) { return show(b.pos_to_offset(0, 99)); }, "2"},
      {"line separator counts", "a\u2028b", [](Buffer& b) { return show(b.line_len_chars(0)); },
       "2"},
      {"slice reversed", "abcdef", [](Buffer& b) { return show(b.slice(5, 2)); }, "«»"},
      {"slice past the end", "abcdef", [](Buffer& b) { return show(b.slice(2, 99)); }, "«cdef»"},
      {"remove reversed changes nothing", "abcdef",
       [](Buffer& b) {
         // Buffer ignores a reversed range, whereas the same kind of call on Nucleo ends the
         // process, as the death test below expects.
         b.remove(4, 2);
         return show(b.text());
       },
       "«abcdef»"},
      {"remove past the end", "abcdef",
       [](Buffer& b) {
         // The end is clamped to the length 6, so everything from character 2 on goes.
         b.remove(2, 99);
         return show(b.text());
       },
       "«ab»"},
      {"insert past the end appends", "ab",
       [](Buffer& b) {
         // The offset is clamped to the length 2, which turns the insertion into an append.
         b.insert(99, "x");
         return show(b.text());
       },
       "«abx»"},
      {"pos_to_offset: column clamped to the line", "abc\ndef",
       [](Buffer& b) { return show(b.pos_to_offset(0, 99)); }, "3"},
      {"pos_to_offset: line clamped to the last", "abc\ndef",
       [](Buffer& b) { return show(b.pos_to_offset(7, 1)); }, "5"},
      {"line_to_byte of len_lines", "añ\nø",
       [](Buffer& b) { return show(b.line_to_byte(b.len_lines())); }, "6"},
      {"line_to_byte past len_lines", "añ\nø",
       [](Buffer& b) { return show(b.line_to_byte(b.len_lines() + 5)); }, "6"},
      {"line past the end", "añ\nø", [](Buffer& b) { return show(b.line(7)); }, "«»"},
      {"parser point: other breaks keep the row", "a\vñ\u2028\nø",
       [](Buffer& b) { return show(b.char_to_point(4)); }, "0:7"},
      {"parser point: bytes after the line feed", "a\vñ\u2028\nøb",
       [](Buffer& b) { return show(b.char_to_point(6)); }, "1:2"},
      {"parser point past the end", "añ\nø", [](Buffer& b) { return show(b.char_to_point(99)); },
       "1:2"},
      {"word prefix at the end of the word", "let foo_bar",
       [](Buffer& b) { return show(b.current_word_prefix(0, 11)); }, "4 «foo_bar»"},
      {"word prefix just after a space", "let foo_bar",
       [](Buffer& b) { return show(b.current_word_prefix(0, 4)); }, "4 «»"},
      {"word prefix past the line", "let foo_bar",
       [](Buffer& b) { return show(b.current_word_prefix(0, 99)); }, "4 «foo_bar»"},
      {"word prefix of letters beyond ASCII", "añø9",
       [](Buffer& b) { return show(b.current_word_prefix(0, 4)); }, "0 «añø9»"},
      {"word prefix on a line past the end", "ab",
       [](Buffer& b) { return show(b.current_word_prefix(3, 1)); }, "0 «»"},
      {"set_text leaves exactly the new text", "old\ntext\n",
       [](Buffer& b) {
         // The line lengths are shown along with the text, so line data left over from the old
         // three lines would be noticed.
         b.set_text("new");
         return show(b.text()) + " " + show(b.line_lens());
       },
       "«new» [3]"},
      {"replace_all leaves exactly the new text", "old\ntext\n",
       [](Buffer& b) {
         // An emptied buffer still has one line, the same as a new one.
         b.replace_all("");
         return show(b.text()) + " " + show(b.len_lines());
       },
       "«» 1"},
      {"ill-formed byte: three characters",
       "a\xFF"
       "b",
       [](Buffer& b) { return show(b.len_chars()); }, "3"},
      {"ill-formed byte: U+FFFD in the middle",
       "a\xFF"
       "b",
       [](Buffer& b) { return show(b.char_at(1)); }, "U+FFFD"},
      {"ill-formed bytes inserted", "ab",
       [](Buffer& b) {
         // A lone leading byte is not valid UTF-8, so it goes in as one U+FFFD character and not
         // as a raw byte.
         b.insert(1, "\xC3");
         return show(b.text());
       },
       "«a\uFFFDb»"},
  };
  for (const BufferRow& row : rows) {
    // Built anew for each row, so an edit in one row cannot affect the next.
    Buffer b = Buffer::from_str(row.text);
    EXPECT_EQ(row.run(b), row.want) << row.name;
  }
}

TEST(BufferRows, NewBufferIsEmpty) {
  const Buffer b;
  EXPECT_TRUE(b.is_empty());
  EXPECT_EQ(b.text(), "");
  EXPECT_FALSE(Buffer::from_str("x").is_empty());
}

// The line walk hands every line with its break, whether it lies inside one chunk or spans many.
TEST(BufferRows, LineWalkGivesEveryLineAcrossChunks) {
  std::string text;
  const char* breaks[] = {"\n", "\r\n", "\r", "\x0B", "\x0C", "\u0085", "\u2028", "\u2029"};
  for (int i = 0; i < 64; ++i)
    text += std::string(static_cast<std::size_t>(i * 97 % 3000), static_cast<char>('a' + i % 26)) +
            "ñ" + breaks[i % 8];
  for (const std::string& t : {std::string(), std::string("x"), std::string("a\n"), text}) {
    const Buffer b = Buffer::from_str(t);
    std::vector<std::string> walked;
    // Each view is copied into a string, so the later comparison does not depend on how long the
    // walk keeps its memory.
    b.nucleo().for_each_line([&](std::uint64_t i, std::string_view line) {
      EXPECT_EQ(i, walked.size());
      walked.emplace_back(line);
    });
    // An ASSERT and not an EXPECT: the loop below indexes walked by the buffer's line count, which
    // would run out of range if the walk had given fewer lines.
    ASSERT_EQ(walked.size(), b.len_lines());
    for (std::uint64_t i = 0; i < b.len_lines(); ++i)
      EXPECT_EQ(walked[i], b.line(i)) << "line " << i;
  }
}

struct NucleoOutside {
  const char* name;
  std::function<void(Nucleo&)> call;
  // A regular expression searched for in the process's error output, so part of the message is
  // enough; literal parentheses need escaping.
  const char* message;
};

TEST(NucleoBoundsDeathTest, ACallOutsideItsBoundsStopsTheProcess) {
  const std::vector<NucleoOutside> cases = {
      {"line length of len_lines", [](Nucleo& n) { (void)n.line_len_chars(2); },
       "text_editor_core: la línea 2 está fuera del texto \\(0..=1\\)"},
      {"line string of len_lines", [](Nucleo& n) { (void)n.line_string(2); }, "la línea 2"},
      {"char_at the length", [](Nucleo& n) { (void)n.char_at(3); }, "no hay carácter en 3"},
      {"insert past the length", [](Nucleo& n) { n.insert(4, "x"); }, "el carácter 4"},
      {"remove reversed", [](Nucleo& n) { n.remove(2, 1); }, "el rango 2..1"},
  };
  for (const NucleoOutside& c : cases) {
    SCOPED_TRACE(c.name);
    Nucleo n = Nucleo::from_str("a\nb");
    // The call runs in a child process, so its death leaves this one free to go on to the next
    // case.
    EXPECT_DEATH(c.call(n), c.message);
  }
}

}  // namespace
}  // namespace text_editor_core
