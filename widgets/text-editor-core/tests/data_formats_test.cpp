// The line-by-line lexers: WAT (through the highlighter, whose routine it is), TOML and INI, YAML
// and unified diffs.
#include <gtest/gtest.h>

#include "span_text.hpp"
#include "text_editor_core/highlight.hpp"
#include "text_editor_core/sintaxis.hpp"

namespace {

using span_text::expect_rows;
using span_text::Row;
namespace sintaxis = text_editor_core::sintaxis;
using text_editor_core::highlight::Highlighter;
using text_editor_core::highlight::Language;

// Expected results put each span's text in «», followed by its kind; blanks get Plain spans of
// their own, so the pieces joined together give back the line. The rows fix where a token ends:
// two semicolons open a comment but one is an operator, a minus belongs to a number only when a
// digit follows, and "offset=8" stays one word because = does not split it. A dotted word such as
// local.get is a Function, unlike the keyword func.
TEST(WatLexer, Rows) {
  const Row rows[] = {
      {"a function header", "(func $add (param $a i32) (result i32) local.get $a)",
       "«(»Punctuation «func»Keyword « »Plain «$add»Variable « »Plain «(»Punctuation "
       "«param»Keyword « »Plain «$a»Variable « »Plain «i32»Type «)»Punctuation « »Plain "
       "«(»Punctuation «result»Keyword « »Plain «i32»Type «)»Punctuation « »Plain "
       "«local.get»Function « »Plain «$a»Variable «)»Punctuation"},
      {"a comment", ";; note", "«;; note»Comment"},
      {"a comment after code", "end ;; x", "«end»Keyword « »Plain «;; x»Comment"},
      {"one semicolon is an operator", ";x", "«;»Operator «x»Variable"},
      {"a negative number is one constant", "-1.5 0x1F", "«-1.5»Constant « »Plain «0x1F»Constant"},
      {"a minus before a word", "-x", "«-»Operator «x»Variable"},
      {"strings and identifier signs", R"((export "a\"b" $x!y.z))",
       R"(«(»Punctuation «export»Keyword « »Plain «"a\"b"»String « »Plain «$x!y.z»Variable )"
       R"(«)»Punctuation)"},
      {"a plain word", "offset=8", "«offset=8»Variable"},
  };
  expect_rows(rows, [](std::string_view t) { return Highlighter{Language::Wat}.highlight(t); });
}

// The key is all the text before the =, blanks included: "name = 'x'" gives «name » and "  k=v"
// gives «  k». A header closes at the first ], so of "[[bin]]" the last bracket is left over as
// Punctuation. The ¶ separates lines, and an empty line still holds one empty Plain span, as the
// blank-lines row shows.
TEST(TomlLexer, Rows) {
  const Row rows[] = {
      {"key, value and comment", "name = 'x' # c",
       "«name »Function «=»Operator « »Plain «'x'»String « »Plain «# c»Comment"},
      {"a section header", "[server]", "«[server]»Type"},
      {"an array of tables: the header ends at the first ]", "[[bin]]",
       "«[[bin]»Type «]»Punctuation"},
      {"an unclosed header runs to the end", "[a.b", "«[a.b»Type"},
      {"a date is one constant", "date = 1979-05-27T07:32:00Z",
       "«date »Function «=»Operator « »Plain «1979-05-27T07:32:00Z»Constant"},
      {"true and false are constants, other words variables", "x = true\nx = false\nx = yes",
       "«x »Function «=»Operator « »Plain «true»Constant ¶ «x »Function «=»Operator « »Plain "
       "«false»Constant ¶ «x »Function «=»Operator « »Plain «yes»Variable"},
      {"arrays", R"(a = [1, "b"])",
       R"(«a »Function «=»Operator « »Plain «[»Punctuation «1»Constant «,»Punctuation )"
       R"(« »Plain «"b"»String «]»Punctuation)"},
      {"the key keeps its indentation", "  k=v", "«  k»Function «=»Operator «v»Variable"},
      {"an indented comment", "  # c", "«  »Plain «# c»Comment"},
      {"blank lines", "\n   ", "«»Plain ¶ «   »Plain"},
      {"a semicolon starts no comment in TOML", "; note", "«; »Plain «note»Variable"},
      {"a line without =", "a.b", "«a»Variable «.»Plain «b»Variable"},
  };
  // The second argument selects the INI rules. The next check passes true with a text from the
  // table: "; note" becomes a single Comment, where the TOML rules give a semicolon and a word.
  expect_rows(rows, [](std::string_view t) { return sintaxis::toml(t, false); });
  EXPECT_EQ(span_text::render("; note", sintaxis::toml("; note", true)), "«; note»Comment");
  // Goes through the highlighter to show that Language::Ini reaches this same lexer. A section
  // name with a space in it stays one Type span, and an unquoted value is a Variable.
  EXPECT_EQ(span_text::render("[Desktop Entry]\nName=Python",
                              Highlighter{Language::Ini}.highlight("[Desktop Entry]\nName=Python")),
            "«[Desktop Entry]»Type ¶ «Name»Function «=»Operator «Python»Variable");
}

// Most rows turn on the character next to a sign. A colon ends the key only before a blank, so in
// "url: a:b" the second colon is plain text; a tab counts as a blank. A dash is a marker before a
// space or alone on its line, so "-x: 1" has the key -x. A hash starts a comment only after a
// blank or at the start of the line's text. A quoted key is coloured as a key, not as a string.
TEST(YamlLexer, Rows) {
  const Row rows[] = {
      {"a sequence entry with a key", "- name: value",
       "«-»Punctuation « »Plain «name»Function «:»Operator « »Plain «value»Plain"},
      {"the key ends at the first colon a space follows", "url: a:b",
       "«url»Function «:»Operator « »Plain «a»Plain «:»Plain «b»Plain"},
      {"yes is a constant, Yes is not", "key: yes\nkey: Yes",
       "«key»Function «:»Operator « »Plain «yes»Constant ¶ «key»Function «:»Operator « »Plain "
       "«Yes»Plain"},
      {"a hash inside a word is no comment", "a: b#c",
       "«a»Function «:»Operator « »Plain «b»Plain «#»Plain «c»Plain"},
      {"a hash after a space is", "a: b #c",
       "«a»Function «:»Operator « »Plain «b»Plain « »Plain «#c»Comment"},
      {"document markers", "---\n...", "«---»Punctuation ¶ «...»Punctuation"},
      {"a lone marker", "-", "«-»Punctuation"},
      {"nested markers", "- - item", "«-»Punctuation « »Plain «-»Punctuation « »Plain «item»Plain"},
      {"a dash before a word is no marker", "-x: 1",
       "«-x»Function «:»Operator « »Plain «1»Constant"},
      {"anchors, aliases, numbers", "a: &x 1.5\nb: *x",
       "«a»Function «:»Operator « »Plain «&x»Type « »Plain «1.5»Constant ¶ «b»Function "
       "«:»Operator « »Plain «*x»Type"},
      {"a quoted key", "'a b': \"c\"", "«'a b'»Function «:»Operator « »Plain «\"c\"»String"},
      {"a key before a tab", "k:\tv", "«k»Function «:»Operator «\t»Plain «v»Plain"},
      {"comments and blank lines", "  # c\n", "«  »Plain «# c»Comment ¶ «»Plain"},
  };
  // Passed without a lambda, since this lexer takes the text alone and has no variant to choose.
  expect_rows(rows, sintaxis::yaml);
}

// The longer starts have to win over the shorter ones: "--- a/file" is a Keyword although it
// begins with the minus that makes "-old" a Constant, and "+++ b/file" likewise against "+new".
// The text ends in a line feed, so a last, empty line is expected too, with its empty Plain span.
TEST(DiffLexer, OneSpanPerLineByItsStart) {
  const char* text =
      "diff --git a/f b/f\nindex 1..2 100644\n--- a/file\n+++ b/file\n@@ -1 +1 @@\n-old\n"
      "+new\n ctx\n";
  EXPECT_EQ(span_text::render(text, sintaxis::diff(text)),
            "«diff --git a/f b/f»Type ¶ «index 1..2 100644»Type ¶ «--- a/file»Keyword ¶ "
            "«+++ b/file»Keyword ¶ «@@ -1 +1 @@»Function ¶ «-old»Constant ¶ «+new»String ¶ "
            "« ctx»Plain ¶ «»Plain");
}

}  // namespace
