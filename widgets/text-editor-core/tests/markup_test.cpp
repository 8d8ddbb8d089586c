// The lexers that carry state from line to line: Markdown, HTML and XML, and CSS.
#include <gtest/gtest.h>

#include "span_text.hpp"
#include "text_editor_core/sintaxis.hpp"

namespace {

using span_text::expect_rows;
using span_text::Row;
namespace sintaxis = text_editor_core::sintaxis;

// An open fence outranks the other block rules: until it closes, a blank line and "# no heading"
// are String, and the heading colour returns only after the closing line. The blank line still
// yields one empty span. A fence that is not closed holds the rest of the text.
TEST(MarkdownLexer, Blocks) {
  // A rule takes at least three marks and is tried before list markers, since "- - -" also begins
  // like a list item. Plus signs make no rule, so in "+ + +" only the first is coloured. A dash
  // needs a space after it to be a marker, while "1)" does not.
  const Row rows[] = {
      {"a fence and the lines it holds", "```rust\nlet x = 1;\n\n# no heading\n```\n# Title",
       "«```rust»Comment ¶ «let x = 1;»String ¶ «»String ¶ «# no heading»String ¶ «```»Comment "
       "¶ «# Title»Keyword"},
      {"a tilde fence, indented", "  ~~~\nx", "«  ~~~»Comment ¶ «x»String"},
      {"a heading", "# Title", "«# Title»Keyword"},
      {"a block quote", "> quote", "«> quote»Comment"},
      {"rules", "---\n***\n- - -\n===\n___",
       "«---»Punctuation ¶ «***»Punctuation ¶ «- - -»Punctuation ¶ «===»Punctuation ¶ "
       "«___»Punctuation"},
      {"two dashes are no rule", "--", "«--»Plain"},
      {"a plus rule is a list marker", "+ + +", "«+»Punctuation « + +»Plain"},
      {"list markers", "- item\n1. item\n1)item",
       "«-»Punctuation « item»Plain ¶ «1.»Punctuation « item»Plain ¶ «1)»Punctuation "
       "«item»Plain"},
      {"no marker without the space or the dot", "-item\n2024-01-01",
       "«-item»Plain ¶ «2024-01-01»Plain"},
      {"a blank line", "   ", "«   »Plain"},
  };
  expect_rows(rows, sintaxis::markdown);
}

// Unclosed marks do not all end alike: a lone star stays Plain together with the text around it,
// whereas an unclosed backtick or link target takes the colour of a closed one up to the line's
// end.
TEST(MarkdownLexer, Inline) {
  const Row rows[] = {
      {"strong emphasis", "a **b** c", "«a »Plain «**b**»Type « c»Plain"},
      {"single emphasis", "*a* _b_", "«*a*»Type « »Plain «_b_»Type"},
      {"an unmatched star", "a * b", "«a * b»Plain"},
      {"a link", "[text](url) x", "«[text]»Function «(url)»String « x»Plain"},
      {"an unclosed link target", "[t](u", "«[t]»Function «(u»String"},
      {"brackets without a target", "[t] x", "«[t]»Function « x»Plain"},
      {"code", "a `b` c", "«a »Plain «`b`»String « c»Plain"},
      {"an unclosed backtick", "a `b c", "«a »Plain «`b c»String"},
      {"a table bar", "a | b", "«a »Plain «|»Punctuation « b»Plain"},
      {"inline after a marker", "- *x*", "«-»Punctuation « »Plain «*x*»Type"},
  };
  expect_rows(rows, sintaxis::markdown);
}

// Inside a tag, the name directly after the bracket is a Keyword and later names are attributes,
// coloured Function. In "a < b" a space follows the bracket, so b counts as an attribute. A tag or
// comment still open at a line's end carries over: title on the second line is an attribute, and
// text turns Plain only after the closing bracket.
TEST(MarcadoLexer, Rows) {
  const Row rows[] = {
      {"a tag with an attribute", "<div class='x'>",
       "«<»Punctuation «div»Keyword « »Plain «class»Function «=»Operator «'x'»String "
       "«>»Punctuation"},
      {"a closing tag", "</div>", "«</»Punctuation «div»Keyword «>»Punctuation"},
      {"a comment across lines", "a <!-- b\nc --> d",
       "«a »Plain «<!-- b»Comment ¶ «c -->»Comment « d»Plain"},
      {"entities", "&amp; & b &averyverylongname;",
       "«&amp;»Constant « & b &averyverylongname;»Plain"},
      {"ten characters fit between & and ;, eleven do not", "&abcdefghij; &abcdefghijk;",
       "«&abcdefghij;»Constant « &abcdefghijk;»Plain"},
      {"a tag continued on the next line", "<a href=\"x\"\n   title='y'>text",
       "«<»Punctuation «a»Keyword « »Plain «href»Function «=»Operator «\"x\"»String ¶ "
       "«   »Plain «title»Function «=»Operator «'y'»String «>»Punctuation «text»Plain"},
      {"a declaration", "<?xml version=\"1.0\"?>",
       "«<?»Punctuation «xml»Keyword « »Plain «version»Function «=»Operator «\"1.0\"»String "
       "«?»Plain «>»Punctuation"},
      {"a self-closing tag with a namespace", "<svg:rect/>",
       "«<»Punctuation «svg:rect»Keyword «/»Operator «>»Punctuation"},
      {"a lone bracket opens a tag", "a < b", "«a »Plain «<»Punctuation « »Plain «b»Function"},
  };
  expect_rows(rows, sintaxis::marcado);
}

// The same characters change meaning with the braces: outside a block "#main" and names are
// selectors, coloured Type, while inside "#fff" is a Constant. In a declaration, the name before
// the colon is Function and a word after it Variable.
TEST(CssLexer, Rows) {
  const Row rows[] = {
      {"a rule and its declarations", "a:hover {\n  color: #fff;\n  margin: 0 auto\n}",
       "«a»Type «:»Punctuation «hover»Type « »Plain «{»Punctuation ¶ «  »Plain «color»Function "
       "«:»Punctuation « »Plain «#fff»Constant «;»Punctuation ¶ «  »Plain «margin»Function "
       "«:»Punctuation « »Plain «0»Constant « »Plain «auto»Variable ¶ «}»Punctuation"},
      {"an id selector outside a block", "#main {", "«#main»Type « »Plain «{»Punctuation"},
      {"an at-rule", "@media screen", "«@media»Keyword « »Plain «screen»Type"},
      {"a comment across lines", "/* a\nb */ p", "«/* a»Comment ¶ «b */»Comment « »Plain «p»Type"},
      {"the opener does not close itself", "/*/ x */ p", "«/*/ x */»Comment « »Plain «p»Type"},
      {"a line comment", "p // x", "«p»Type « »Plain «// x»Comment"},
      {"numbers with units, strings", "p { width: 10.5px; content: \"a\" }",
       "«p»Type « »Plain «{»Punctuation « »Plain «width»Function «:»Punctuation « »Plain "
       "«10.5px»Constant «;»Punctuation « »Plain «content»Function «:»Punctuation « »Plain "
       "«\"a\"»String « »Plain «}»Punctuation"},
      {"a property before a spaced colon", "p{a :b}",
       "«p»Type «{»Punctuation «a»Function « »Plain «:»Punctuation «b»Variable «}»Punctuation"},
  };
  expect_rows(rows, sintaxis::css);
}

}  // namespace
