// Colouring results regrouped by the editor buffer's lines, which also end at vertical tabs, form
// feeds, lone carriage returns, U+0085, U+2028 and U+2029.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "plat/unicode/text.hpp"
#include "span_text.hpp"
#include "text_editor_core/highlight.hpp"

namespace {

using namespace text_editor_core::highlight;
using K = HighlightKind;

TEST(CutAtBreaks, EachBufferLineItsOwnSpans) {
  struct Case {
    const char* name;
    std::string_view line;
    std::vector<Span> spans;
    LineSpans cut;
  };
  // Spans count characters, not bytes, and start again from 0 on each cut line. A span crossing a
  // break is split after it: {0, 3} over "a\fb" becomes {0, 2} and {0, 1}. A final break still
  // yields a line, holding one empty Plain span. The last two cases share leading bytes with real
  // breaks, so looking at the first byte alone would cut them wrongly.
  const Case cases[] = {
      {"no other break: the line as it is",
       "ab cd",
       {{0, 2, K::Type}, {2, 5, K::Plain}},
       {{{0, 2, K::Type}, {2, 5, K::Plain}}}},
      {"a form feed ends the first line and stays in it",
       "a\fb",
       {{0, 3, K::Variable}},
       {{{0, 2, K::Variable}}, {{0, 1, K::Variable}}}},
      {"spans on both sides of a vertical tab",
       "x\vyz",
       {{0, 1, K::Variable}, {1, 2, K::Plain}, {2, 4, K::Type}},
       {{{0, 1, K::Variable}, {1, 2, K::Plain}}, {{0, 2, K::Type}}}},
      {"a final break leaves an empty line",
       "ab\r",
       {{0, 2, K::Keyword}, {2, 3, K::Plain}},
       {{{0, 2, K::Keyword}, {2, 3, K::Plain}}, {{0, 0, K::Plain}}}},
      {"a leading break",
       "\fa",
       {{0, 1, K::Plain}, {1, 2, K::Variable}},
       {{{0, 1, K::Plain}}, {{0, 1, K::Variable}}}},
      {"two breaks in a row",
       "a\f\fb",
       {{0, 4, K::Comment}},
       {{{0, 2, K::Comment}}, {{0, 1, K::Comment}}, {{0, 1, K::Comment}}}},
      {"one span across three lines, in characters",
       "é\u2028ñ\u2029\u0085o",
       {{0, 6, K::String}},
       {{{0, 2, K::String}}, {{0, 2, K::String}}, {{0, 1, K::String}}, {{0, 1, K::String}}}},
      {"a byte that could start a break but does not",
       "\xC2 \xE2\x82\xAC",
       {{0, 3, K::Plain}},
       {{{0, 3, K::Plain}}}},
      {"U+2027 is no break", "a\u2027b", {{0, 3, K::Plain}}, {{{0, 3, K::Plain}}}},
  };
  for (const Case& c : cases)
    EXPECT_EQ(cut_at_breaks(c.line, c.spans), c.cut) << c.name;
}

// The text's buffer lines, each break kept with the line it ends, a carriage return and line feed
// being one break; written independently of the code under test.
std::vector<std::u32string> buffer_lines(std::string_view text) {
  const std::u32string chars = plat::unicode::to_utf32(text);
  // Starts with one empty line, so an empty text has one line and a final break leaves an empty
  // line after it.
  std::vector<std::u32string> lines(1);
  for (std::size_t i = 0; i < chars.size(); ++i) {
    const char32_t c = chars[i];
    // The carriage return of a pair is dropped here, so "a\r\nb" gives "a" and "b", whereas "a\rb"
    // gives "a\r" and "b".
    if (c == U'\r' && i + 1 < chars.size() && chars[i + 1] == U'\n')
      continue;  // the pair's LF ends it
    // Line feeds are left out, as the spans do not cover them; the other breaks stay in the line
    // and take up one position each.
    if (c != U'\n') lines.back() += c;
    if (c == U'\n' || c == U'\v' || c == U'\f' || c == U'\r' || c == 0x85 || c == 0x2028 ||
        c == 0x2029)
      lines.emplace_back();
  }
  return lines;
}

// Each buffer line's spans written out as span_text does, lines joined by " ¶ ".
std::string render_buffer_lines(std::string_view text, const LineSpans& lines) {
  const std::vector<std::u32string> sources = buffer_lines(text);
  // A wrong number of lines is returned as text, which fails the caller's comparison with a
  // readable message and keeps sources[row] within range below.
  if (sources.size() != lines.size())
    return std::to_string(lines.size()) + " entries for " + std::to_string(sources.size()) +
           " buffer lines";
  std::string out;
  for (std::size_t row = 0; row < lines.size(); ++row) {
    if (row > 0) out += " ¶ ";
    for (const Span& s : lines[row]) {
      // Compares addresses, not values, so that a span equal to the first one still gets its
      // separating space.
      if (&s != &lines[row].front()) out += ' ';
      out += "«";
      for (auto i = s.start; i < s.end; ++i) {
        // A span reaching past its line shows '?' for each extra position instead of reading out
        // of range.
        const char32_t c = i < sources[row].size() ? sources[row][i] : U'?';
        out += c == U'\f' ? std::string("\\f") : plat::unicode::to_utf8(std::u32string(1, c));
      }
      out += "»";
      out += span_text::kind_name(s.kind);
    }
  }
  return out;
}

TEST(SpansByBufferLine, PythonWithFormFeedsAndLineSeparators) {
  // Line feeds alone make three lines here; the form feeds and U+2028 raise that to eight buffer
  // lines. The text is highlighted before it is cut, so the string and the comment keep their
  // kinds on the line after the separator.
  const std::string_view text = "\fdef f():\f\n    return 'a\u2028b'  # c\u2028d\r\nx = 1\f";
  const LineSpans lines = spans_by_buffer_line(text, Highlighter{Language::Python}.highlight(text));
  EXPECT_EQ(render_buffer_lines(text, lines),
            "«\\f»Plain ¶ "
            "«def»Keyword « »Plain «f»Function «(»Punctuation «)»Punctuation «:»Punctuation "
            "«\\f»Plain ¶ «»Plain ¶ "
            "«    »Plain «return»Keyword « »Plain «'»String «a\u2028»String ¶ "
            "«b»String «'»String «  »Plain «# c\u2028»Comment ¶ «d»Comment ¶ "
            "«x»Variable « »Plain «=»Operator « »Plain «1»Constant «\\f»Plain ¶ «»Plain");
}

TEST(SpansByBufferLine, LinesWithoutOtherBreaksUnchanged) {
  // The pair and the line feed end lines for both sides, and the empty middle line must survive
  // too, so regrouping has to return the very same spans.
  const std::string_view text = "a = 1\r\n\nb";
  const LineSpans lines = Highlighter{Language::Python}.highlight(text);
  EXPECT_EQ(spans_by_buffer_line(text, lines), lines);
}

}  // namespace
