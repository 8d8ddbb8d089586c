/*
 * Runs the Fluent parser on short inline sources and checks the tree it returns. Most tests parse
 * a string, pick an entry out of the resource's body and look at its comment, pattern elements or
 * expressions. The others check what happens to broken input: it becomes a Junk entry with an
 * error code and position, and parsing goes on with the next entry. The returned nodes are read by
 * reference, so each test that looks into the tree keeps its Resource in a local variable.
 */
#include "plat/fluent/syntax.hpp"

#include <gtest/gtest.h>

#include <string>

namespace {

namespace fl = plat::fluent;

// The result points into `r`, so the caller must hold the resource in a variable; passing a
// temporary would leave the reference dangling.
const fl::Message& only_message(const fl::Resource& r) {
  EXPECT_EQ(r.body.size(), 1u);
  return std::get<fl::Message>(r.body.at(0));
}

// Both at() and std::get throw on a wrong index or a text element, so a pattern of another shape
// fails the test at once.
const fl::Expression& placeable_at(const fl::Pattern& p, std::size_t i) {
  return *std::get<fl::Placeable>(p.elements.at(i)).expression;
}

TEST(Syntax, EmptyAndBlankSourcesHaveNoEntries) {
  for (const char* source : {"", "\n", "   \n\n  ", "\r\n\r\n"}) {
    EXPECT_TRUE(fl::parse(source).body.empty()) << source;
  }
}

TEST(Syntax, CommentsKeepTheirLinesAndAttachOnlyWhenDirectlyAbove) {
  const fl::Resource r =
      fl::parse("# first\n# second\nhello = Hola\n\n# alone\n\n## group\nbye = Chau\n");
  // The four entries are hello with its comment, "alone", the group comment and bye. A blank line
  // keeps "alone" from joining the comment or message after it.
  ASSERT_EQ(r.body.size(), 4u);
  const auto& hello = std::get<fl::Message>(r.body[0]);
  ASSERT_TRUE(hello.comment);
  EXPECT_EQ(hello.comment->content, "first\nsecond");
  // The span of a message starts at its attached comment, not at its id.
  EXPECT_EQ(hello.span.start, 0u);
  EXPECT_EQ(std::get<fl::Comment>(r.body[1]).content, "alone");
  EXPECT_EQ(std::get<fl::Comment>(r.body[2]).level, fl::CommentLevel::Group);
  EXPECT_FALSE(std::get<fl::Message>(r.body[3]).comment);  // group comments never attach
}

TEST(Syntax, MessagesTermsAndAttributes) {
  const fl::Resource r =
      fl::parse("-brand = korin\n    .gender = m\nmenu =\n    .title = Menú\n    .hint = Ayuda\n");
  ASSERT_EQ(r.body.size(), 2u);
  const auto& term = std::get<fl::Term>(r.body[0]);
  // The leading dash marks a term and is not part of its id.
  EXPECT_EQ(term.id, "brand");
  ASSERT_EQ(term.attributes.size(), 1u);
  EXPECT_EQ(term.attributes[0].id, "gender");
  const auto& menu = std::get<fl::Message>(r.body[1]);
  EXPECT_FALSE(menu.value);
  ASSERT_EQ(menu.attributes.size(), 2u);
  EXPECT_EQ(std::get<fl::TextElement>(menu.attributes[1].value.elements[0]).value, "Ayuda");
}

TEST(Syntax, StringLiteralEscapesAreResolved) {
  const fl::Resource m_r = fl::parse(R"(k = { "a\"b\\c \u00f1 \U01F600 \uDFFF" })");
  const fl::Message& m = only_message(m_r);
  const auto& s = std::get<fl::StringLiteral>(placeable_at(*m.value, 0).node);
  EXPECT_EQ(s.value, "a\"b\\c ñ 😀 \uFFFD");
}

TEST(Syntax, NumberLiteralsKeepTheirPrecision) {
  struct Case {
    const char* raw;
    double value;
    int precision;
  };
  // Precision counts the digits written after the point, trailing zeros included: "1.50" has the
  // value 1.5 but precision 2.
  for (const Case& c :
       {Case{"0", 0.0, 0}, Case{"-12", -12.0, 0}, Case{"1.50", 1.5, 2}, Case{"007.0", 7.0, 1}}) {
    const fl::NumberLiteral n{c.raw};
    EXPECT_EQ(n.value(), c.value) << c.raw;
    EXPECT_EQ(n.precision(), c.precision) << c.raw;
  }
}

TEST(Syntax, ReferencesAndCallsAreParsed) {
  // A positional argument after a named one is an error; the next source has the same two
  // arguments in the accepted order.
  EXPECT_EQ(fl::parse("k = { -brand(case: \"gen\", 2) }").errors().at(0).code(), "E0021");
  const fl::Resource ok_r =
      fl::parse("k = { -brand(2, case: \"gen\") } { other.attr } { NUMBER($n, style: 1) }");
  const fl::Message& ok = only_message(ok_r);
  // The spaces between the placeables are text elements at 1 and 3, so the three placeables are at
  // 0, 2 and 4.
  const auto& term = std::get<fl::TermReference>(placeable_at(*ok.value, 0).node);
  EXPECT_EQ(term.id, "brand");
  ASSERT_TRUE(term.arguments);
  EXPECT_EQ(term.arguments->positional.size(), 1u);
  ASSERT_EQ(term.arguments->named.size(), 1u);
  EXPECT_EQ(term.arguments->named[0].name, "case");
  const auto& ref = std::get<fl::MessageReference>(placeable_at(*ok.value, 2).node);
  EXPECT_EQ(ref.id, "other");
  EXPECT_EQ(ref.attribute, "attr");
  const auto& fn = std::get<fl::FunctionReference>(placeable_at(*ok.value, 4).node);
  EXPECT_EQ(fn.id, "NUMBER");
  EXPECT_EQ(fn.arguments.positional.size(), 1u);
}

TEST(Syntax, SelectExpressionsMarkTheirDefault) {
  const fl::Resource m_r =
      fl::parse("k = { $n ->\n    [0] cero\n    [one] uno\n   *[other] otros\n}\n");
  const fl::Message& m = only_message(m_r);
  const auto& sel = std::get<fl::SelectExpression>(placeable_at(*m.value, 0).node);
  ASSERT_EQ(sel.variants.size(), 3u);
  EXPECT_EQ(sel.variants[0].key.kind, fl::VariantKey::Kind::Number);
  EXPECT_EQ(sel.variants[1].key.name, "one");
  EXPECT_TRUE(sel.variants[2].is_default);
  EXPECT_FALSE(sel.variants[0].is_default);
}

TEST(Syntax, ErrorsGiveLineColumnInCodePointsAndDisplayText) {
  const fl::Resource r = fl::parse("a = ok\nb = { \"ñü\\x\" }\nc = ok\n");
  ASSERT_EQ(r.body.size(), 3u);
  const std::vector<fl::ParseError> errors = r.errors();
  ASSERT_EQ(errors.size(), 1u);
  EXPECT_EQ(errors[0].code(), "E0025");
  EXPECT_EQ(errors[0].line, 2u);
  // Column 11 is the x after the backslash, counting from 1. ñ and ü take two bytes each, so a
  // count of bytes would give 13.
  EXPECT_EQ(errors[0].column, 11u);
  EXPECT_EQ(errors[0].to_string(),
            "línea 2, columna 11: secuencia de escape desconocida: \\x (E0025)");
  EXPECT_EQ(fl::parse("x\n").errors().at(0).to_string(),
            "línea 1, columna 2: se esperaba «=» (E0003)");
  EXPECT_EQ(fl::parse("x = { $a").errors().at(0).to_string(),
            "línea 1, columna 9: se esperaba «}» (E0003)");
}

// nested(2) gives "k = {{$x}}" and then "next = ok"; the second message shows whether parsing
// recovers.
std::string nested(int depth) {
  return "k = " + std::string(static_cast<std::size_t>(depth), '{') + "$x" +
         std::string(static_cast<std::size_t>(depth), '}') + "\nnext = ok\n";
}

TEST(Syntax, NestingIsLimitedSoDeepInputCannotExhaustTheStack) {
  EXPECT_TRUE(fl::parse(nested(fl::max_nesting - 1)).errors().empty());
  for (int depth : {fl::max_nesting + 1, 200000}) {
    const fl::Resource r = fl::parse(nested(depth));
    // The whole overlong line becomes a single junk entry, even with 200000 braces, and the
    // message after it is still read.
    ASSERT_EQ(r.body.size(), 2u) << depth;
    EXPECT_EQ(std::get<fl::Junk>(r.body[0]).error.kind, fl::ErrorKind::TooDeep);
    EXPECT_EQ(std::get<fl::Message>(r.body[1]).id, "next");
  }
}

TEST(Syntax, BytesThatAreNotUtf8PassThroughText) {
  // 0xFF and 0xFE never occur in UTF-8, yet they must come back unchanged. The space before b also
  // ends the hex escape, which would otherwise take in the b as another digit.
  const fl::Resource m_r = fl::parse("k = a\xff\xfe b\n");
  const fl::Message& m = only_message(m_r);
  EXPECT_EQ(std::get<fl::TextElement>(m.value->elements[0]).value, "a\xff\xfe b");
}

}  // namespace
