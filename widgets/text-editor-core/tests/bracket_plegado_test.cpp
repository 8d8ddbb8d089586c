/*
 * Tests bracket matching and indentation folding on small marked texts, where visible signs stand
 * for spaces, tabs and line breaks. The folding tests mostly check one answer against another:
 * folds found for a whole text against questions asked line by line, and the buffer's own
 * indentation walk against reading each line as a string. The show helpers turn results into short
 * strings, so a failure prints readable positions.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "rows.hpp"
#include "text_editor_core/bracket.hpp"
#include "text_editor_core/plegado.hpp"

namespace text_editor_core::bracket_plegado_test {
namespace {

using korin_test::t;

// The lines of a marked text, each with its break, as plegables takes them.
std::vector<std::string> lines_of(const Buffer& b) {
  std::vector<std::string> out;
  for (std::uint64_t i = 0; i < b.len_lines(); ++i)
    out.push_back(b.line(i));
  return out;
}

// The bracket at the caret comes first and its partner second, so a pair found from its closing
// end reads backwards, as "0:6 0:0".
std::string show(const std::optional<std::pair<Pos, Pos>>& m) {
  return m ? rows::show(m->first) + " " + rows::show(m->second) : "none";
}

// Folds are written in the order given, so the comparison checks their order too; no folds give an
// empty string.
std::string show(const std::vector<Plegable>& folds) {
  std::string out;
  for (const Plegable& p : folds)
    out += fmt::format("{}({}, {})", out.empty() ? "" : " ", p.inicio, p.fin);
  return out;
}

TEST(BracketPair, AfterTheCaretFirstThenBefore) {
  struct Case {
    const char* name;
    std::string text;
    Pos caret;
    std::string want;
  };
  // In "(a[b]c)" the brackets stand at columns 0, 2, 4 and 6. A caret at 3 has 'b' after it and
  // '[' before it, so the match starts from column 2. In "{(])}" only braces are counted, so the
  // crossed brackets inside do not disturb the pair 0 and 4.
  const Case cases[] = {
      {"opening after the caret", "(a[b]c)", {0, 0}, "0:0 0:6"},
      {"closing before the caret at the end", "(a[b]c)", {0, 7}, "0:6 0:0"},
      {"opening before the caret", "(a[b]c)", {0, 3}, "0:2 0:4"},
      {"the bracket after wins", "(a[b]c)", {0, 2}, "0:2 0:4"},
      {"closing after the caret", "(a[b]c)", {0, 4}, "0:4 0:2"},
      {"unbalanced with nothing before", "(()", {0, 0}, "none"},
      {"unbalanced falls back to the one before", "(()", {0, 2}, "0:2 0:1"},
      {"no bracket near", "a(b)c", {0, 5}, "none"},
      {"other kinds do not count", "{(])}", {0, 0}, "0:0 0:4"},
      {"nesting of the same kind", "((x))", {0, 0}, "0:0 0:4"},
      {"across lines and a pair", "f(␍⏎ñ,⏎)", {0, 1}, "0:1 2:0"},
      {"closing at the start has no partner", ")(", {0, 0}, "none"},
  };
  for (const Case& c : cases) {
    const Buffer b = Buffer::from_str(t(c.text));
    EXPECT_EQ(show(bracket::find_bracket_pair(b, {.head = c.caret})), c.want) << c.name;
  }
}

TEST(BracketPair, LongScanAcrossManyChunks) {
  // The closing bracket follows 20000 line feeds, so it stands at 20000:0. The first search runs
  // forwards over the whole text; the second, with the caret just after the closing bracket, runs
  // backwards. Each line holds balanced brackets of other kinds and a two-byte letter, so byte and
  // character counts differ.
  std::string text = "(";
  for (int i = 0; i < 20000; ++i)
    text += "[ñ{}]\n";
  text += ")";
  const Buffer b = Buffer::from_str(text);
  EXPECT_EQ(show(bracket::find_bracket_pair(b, {.head = {0, 0}})), "0:0 20000:0");
  EXPECT_EQ(show(bracket::find_bracket_pair(b, {.head = {20000, 1}})), "20000:0 0:0");
}

TEST(Plegado, Sangria) {
  struct Case {
    std::string line;
    std::optional<std::uint64_t> want;
  };
  // A tab moves on to the next multiple of 4: one space and a tab give 4, five spaces and a tab
  // give 8. A line of nothing but white space has no indentation at all, which is different from
  // the 0 of "x".
  const Case cases[] = {
      {"␣␣x", 2}, {"⇥x", 4}, {"␣⇥x", 4}, {"␣␣␣␣␣⇥x", 8}, {"␣␣", std::nullopt},
      {"␣⏎", std::nullopt}, {"", std::nullopt}, {"x", 0}, {"␣␍⏎", std::nullopt},
  };
  for (const Case& c : cases)
    EXPECT_EQ(plegado::sangria(t(c.line)), c.want) << c.line;
}

TEST(Plegado, FoldsOfWholeTextsAgreeWithTheLineQuestions) {
  struct Case {
    const char* name;
    std::string text;
    std::string want;
  };
  const Case cases[] = {
      {"trailing blank lines are not part of it", "a⏎␣␣b⏎␣␣c⏎⏎d", "(0, 2)"},
      {"nested", "a⏎␣b⏎␣␣c⏎d", "(0, 2) (1, 2)"},
      {"flat", "a⏎b", ""},
      {"blank lines inside", "a⏎⏎␣␣b⏎⏎␣␣c⏎d", "(0, 4)"},
      {"open to the end", "a⏎␣b⏎⏎", "(0, 1)"},
      {"empty", "", ""},
      {"tabs and spaces", "a⏎⇥b⏎␣␣␣␣c⏎␣␣␣␣␣d", "(0, 3) (2, 3)"},
  };
  for (const Case& c : cases) {
    const Buffer b = Buffer::from_str(t(c.text));
    const std::vector<Plegable> folds = plegado::plegables(lines_of(b));
    EXPECT_EQ(show(folds), c.want) << c.name;
    const BufferLines source(b);
    // Goes one past the last line on purpose, so the line questions must also agree where there is
    // no line to ask about.
    for (std::uint64_t line = 0; line <= b.len_lines(); ++line) {
      EXPECT_EQ(plegado::plegable_desde(line, source), plegado::plegable_en(folds, line))
          << c.name << " line " << line;
      EXPECT_EQ(plegado::hay_plegable_en(line, source),
                plegado::plegable_en(folds, line).has_value())
          << c.name << " line " << line;
    }
  }
}

// The lines as plain strings: the default questions, line by line, on texts.
class StringLines final : public LineSource {
 public:
  explicit StringLines(std::vector<std::string> lines) : lines_(std::move(lines)) {}
  // Only this and len_lines are overridden, so the indentation questions asked of StringLines run
  // the versions inherited from LineSource.
  std::optional<std::string> line(std::uint64_t i) const override {
    if (i >= lines_.size()) return std::nullopt;
    return lines_[i];
  }
  std::uint64_t len_lines() const override { return lines_.size(); }

 private:
  std::vector<std::string> lines_;
};

// The buffer's one-walk indentation agrees with reading each line's text, whatever ends it.
TEST(Plegado, BufferWalkAgreesWithLineTexts) {
  // Mixes the break kinds, with blank lines, breaks in a row and a blank last line without a
  // break, since a walk that misjudges one break gives every later line the wrong number.
  const std::string texts[] = {
      t("a⏎␣␣b␍⏎⇥c␍␣␣d\x0B␣e\x0C⏎␣\u0085␣␣f\u2028\u2029⏎␣␣"),
      t("␣␣⏎⏎␍⏎␍␍x␣"),
      "",
      t("␣"),
      t("x⏎"),
  };
  for (const std::string& text : texts) {
    const Buffer b = Buffer::from_str(text);
    const StringLines by_text(lines_of(b));
    const BufferLines by_walk(b);
    for (std::uint64_t first = 0; first <= b.len_lines(); ++first) {
      std::vector<std::optional<std::uint64_t>> walked, read;
      by_walk.sangrias_desde(first, [&](std::uint64_t i, std::optional<std::uint64_t> w) {
        // The walk must report consecutive lines from first on; walked.size() is the count already
        // seen, so it gives the next expected index.
        EXPECT_EQ(i, first + walked.size());
        walked.push_back(w);
        return true;
      });
      by_text.sangrias_desde(first, [&](std::uint64_t, std::optional<std::uint64_t> w) {
        read.push_back(w);
        return true;
      });
      EXPECT_EQ(walked, read) << korin_test::marked(text) << " from " << first;
      EXPECT_EQ(by_walk.sangria(first), by_text.sangria(first)) << first;
    }
  }
}

TEST(Plegado, HayPlegableEn) {
  EXPECT_TRUE(plegado::hay_plegable_en(0, BufferLines(Buffer::from_str(t("a⏎⏎␣␣b")))));
  EXPECT_FALSE(plegado::hay_plegable_en(0, BufferLines(Buffer::from_str(t("a⏎b")))));
  EXPECT_FALSE(plegado::hay_plegable_en(1, BufferLines(Buffer::from_str(t("a⏎⏎␣␣b")))));
  EXPECT_FALSE(plegado::hay_plegable_en(9, BufferLines(Buffer::from_str(t("a⏎␣b")))));
}

TEST(Plegado, CadenaDeBloques) {
  struct Case {
    const char* name;
    std::string text;
    std::uint64_t line;
    std::uint64_t limit;
    std::vector<std::uint64_t> want;
  };
  const Case cases[] = {
      {"two enclosing blocks", "fn⏎␣␣if⏎␣␣␣␣x⏎␣␣␣␣y", 3, 2000, {0, 1}},
      {"a blank line takes the depth of the next", "fn⏎␣␣if⏎⏎␣␣␣␣y", 2, 2000, {0, 1}},
      {"a header is not its own block", "fn⏎␣␣if⏎␣␣␣␣x", 1, 2000, {0}},
      {"the limit bounds the upward scan", "fn⏎␣␣if⏎␣␣␣␣x⏎␣␣␣␣y", 3, 2, {1}},
      {"nothing but blank lines below", "fn⏎⏎", 1, 2000, {}},
      {"past the end", "fn⏎␣␣x", 7, 2000, {}},
      {"top level", "a⏎b", 1, 2000, {}},
  };
  for (const Case& c : cases) {
    const Buffer b = Buffer::from_str(t(c.text));
    EXPECT_EQ(plegado::cadena_de_bloques(c.line, c.limit, BufferLines(b)), c.want) << c.name;
  }
}

}  // namespace
}  // namespace text_editor_core::bracket_plegado_test
