/*
 * Checks bundles from outside: parse Fluent text, add it, format a message and compare the text
 * and the reported errors. Two helpers carry most tests, one building a bundle from source that
 * must parse and add without errors, the other formatting a message by id. The cases cover
 * argument storage, plurals, number text, isolation marks, redefinition, fallbacks, the expansion
 * limit and use from several threads.
 */
#include "plat/fluent/bundle.hpp"

#include <gtest/gtest.h>

#include <thread>

namespace {

namespace fl = plat::fluent;

// The locale must be a valid tag, since the parse result is dereferenced unchecked. Isolation is
// off by default here so that expected texts need no invisible marks.
fl::Bundle make_bundle(const char* locale, const char* ftl, bool isolating = false) {
  fl::Bundle bundle(*fl::parse_language_identifier(locale));
  bundle.set_use_isolating(isolating);
  const fl::Resource r = fl::parse(ftl);
  EXPECT_TRUE(r.errors().empty());
  EXPECT_TRUE(bundle.add_resource(r).empty());
  return bundle;
}

// The id must name a message that has a value. Errors are handed out only on request, so tests
// that expect a fallback have to pass errors_out.
std::string format(const fl::Bundle& b, const char* id, const fl::Args* args = nullptr,
                   std::vector<fl::FormatError>* errors_out = nullptr) {
  std::vector<fl::FormatError> errors;
  const fl::Message* m = b.get_message(id);
  EXPECT_NE(m, nullptr) << id;
  std::string out = b.format_pattern(*m->value, args, errors);
  if (errors_out) *errors_out = errors;
  return out;
}

fl::Args number(const char* name, double value) {
  fl::Args args;
  args.set(name, fl::Number{value});
  return args;
}

// Keys go in as b, a, b: the size of 2 shows that the second "b" replaced the first and was not
// added beside it.
TEST(Args, StaySortedAndALaterValueReplacesAnEarlierOne) {
  fl::Args args;
  args.set("b", std::string("1"));
  args.set("a", fl::Number{2.0});
  args.set("b", std::string("3"));
  EXPECT_EQ(args.size(), 2u);
  EXPECT_EQ(*args.find("b"), fl::Value(std::string("3")));
  EXPECT_EQ(*args.find("a"), fl::Value(fl::Number{2.0}));
  EXPECT_EQ(args.find("c"), nullptr);
}

// The default variant prints the number itself, so a result also shows which number reached it.
constexpr const char* plural_ftl =
    "items = { $n ->\n    [one] uno\n    [many] muchísimos\n   *[other] { $n } varios\n}\n";

// One source is formatted under several locales, so a different text can only come from the plural
// rules. English has no "many", so a million falls to the default there; with only "other", even 1
// does so in Quechua.
TEST(Bundle, PluralCategoriesComeFromIcuAndQuechuaKnowsOnlyOther) {
  struct Case {
    const char* locale;
    double n;
    const char* text;
  };
  for (const Case& c : {
           Case{"es-PE", 1, "uno"},
           Case{"es-PE", 2, "2 varios"},
           Case{"es-PE", 1000000, "muchísimos"},  // Spanish "many" for millions
           Case{"en-US", 1, "uno"},
           Case{"en-US", 1000000, "1000000 varios"},
           Case{"qu-PE", 1, "1 varios"},
           Case{"qu-PE", 0, "0 varios"},
       }) {
    const fl::Bundle b = make_bundle(c.locale, plural_ftl);
    const fl::Args args = number("n", c.n);
    EXPECT_EQ(format(b, "items", &args), c.text) << c.locale << " " << c.n;
  }
}

TEST(Bundle, NumbersArePlainDigitsWithoutGrouping) {
  const fl::Bundle b = make_bundle("en-US", "n = { $n }\n");
  struct Case {
    double n;
    const char* text;
  };
  // 9007199254740993 is 2^53 + 1, which a double cannot hold, so the literal is already ...992
  // before formatting. 2.0625 is an exact tie at three decimals: half-up gives 2.063 where
  // half-even would give 2.062.
  for (const Case& c : {Case{1234567, "1234567"}, Case{-1234.5, "-1234.5"},
                        Case{9007199254740993.0, "9007199254740992"}, Case{0.125, "0.125"},
                        Case{2.0625, "2.063"}}) {
    const fl::Args args = number("n", c.n);
    EXPECT_EQ(format(b, "n", &args), c.text) << c.n;
  }
}

TEST(Bundle, IsolationMarksWrapPlaceablesUnlessSwitchedOff) {
  const char* ftl = "two = a { $x } b\none = { $x }\n";
  fl::Args args;
  args.set("x", std::string("X"));
  const fl::Bundle on = make_bundle("es-PE", ftl, true);
  EXPECT_EQ(format(on, "two", &args), "a \u2068X\u2069 b");
  EXPECT_EQ(format(on, "one", &args), "X");  // a lone placeable needs no isolation
  const fl::Bundle off = make_bundle("es-PE", ftl, false);
  EXPECT_EQ(format(off, "two", &args), "a X b");
}

TEST(Bundle, AddingKeepsTheFirstDefinitionAndReportsClashesOverridingReplaces) {
  fl::Bundle b(*fl::parse_language_identifier("es-PE"));
  EXPECT_TRUE(b.add_resource(fl::parse("a = uno\n-t = término\nb = { -t }\n")).empty());
  const auto clashes = b.add_resource(fl::parse("a = otro\n-t = otro\nc = nuevo\nbroken\n"));
  // Only "a" and "-t" clash. "c" is new and is still added, and "broken" has no "=", so it parses
  // as junk and is not reported here.
  ASSERT_EQ(clashes.size(), 2u);
  EXPECT_EQ(clashes[0].id, "a");
  EXPECT_EQ(clashes[1].id, "-t");
  EXPECT_EQ(clashes[1].to_string(), "'-t' ya está definido en el bundle");
  EXPECT_EQ(format(b, "a"), "uno");
  EXPECT_EQ(format(b, "c"), "nuevo");
  EXPECT_FALSE(b.has_message("broken"));

  b.add_resource_overriding(fl::parse("a = reemplazo\n-t = nuevo término\n"));
  EXPECT_EQ(format(b, "a"), "reemplazo");
  // Message "b" was not redefined, yet it shows the new term, so references are looked up while
  // formatting and not when the resource is added.
  EXPECT_EQ(format(b, "b"), "nuevo término");
  EXPECT_EQ(b.get_message("zzz"), nullptr);
}

TEST(Bundle, FailedReferencesKeepTheirFallbackAndAreReported) {
  // Unknown names are no syntax errors, so this source passes the checks in make_bundle(). The
  // last placeable refers to its own message to form a cycle.
  const fl::Bundle b = make_bundle("es-PE", "k = { $missing } { nope } { -nope } { F() } { k }\n");
  std::vector<fl::FormatError> errors;
  EXPECT_EQ(format(b, "k", nullptr, &errors), "{$missing} {nope} {-nope} {F()} {???}");
  std::vector<std::string> texts;
  for (const auto& e : errors)
    texts.push_back(e.to_string());
  // The order matters: errors are expected in the order in which the placeables stand in the
  // pattern.
  EXPECT_EQ(texts,
            (std::vector<std::string>{"variable desconocida: $missing", "mensaje desconocido: nope",
                                      "término desconocido: -nope", "función desconocida: F()",
                                      "referencia cíclica"}));
}

// Sixty nested placeables parse and format on their own, but "k2" expands them twice, at least 120
// in one call. Passing the limit replaces the whole output with one fallback and reports one
// error.
TEST(Bundle, NestedPlaceablesCountTowardsTheExpansionLimit) {
  std::string deep = "k = ";
  for (int i = 0; i < 60; ++i)
    deep += "{ ";
  deep += "\"x\"";
  for (int i = 0; i < 60; ++i)
    deep += " }";
  deep += "\nk2 = { k } { k }\n";
  const fl::Bundle b = make_bundle("es-PE", deep.c_str());
  EXPECT_EQ(format(b, "k"), "x");
  std::vector<fl::FormatError> errors;
  EXPECT_EQ(format(b, "k2", nullptr, &errors), "{???}");
  ASSERT_EQ(errors.size(), 1u);
  EXPECT_EQ(errors[0].kind, fl::FormatError::Kind::TooManyPlaceables);
}

TEST(Bundle, FormatsFromManyThreadsAtOnce) {
  // Nothing is formatted before the threads start, so they also compete for work that is done on
  // first use.
  const fl::Bundle b = make_bundle("es-PE", plural_ftl);
  std::vector<std::thread> threads;
  std::atomic<int> wrong{0};
  for (int t = 0; t < 4; ++t) {
    threads.emplace_back([&] {
      for (int i = 0; i < 200; ++i) {
        const fl::Args args = number("n", i % 3);
        std::vector<fl::FormatError> errors;
        const std::string out = b.format_pattern(*b.get_message("items")->value, &args, errors);
        // i % 3 runs through 0, 1 and 2, so the expected texts are "0 varios", "uno" and "2
        // varios", and both variants are exercised at the same time.
        const std::string want = i % 3 == 1 ? "uno" : std::to_string(i % 3) + " varios";
        if (out != want) ++wrong;
      }
    });
  }
  // All threads must be joined before the counter is read and before the bundle they refer to is
  // destroyed.
  for (auto& th : threads)
    th.join();
  EXPECT_EQ(wrong.load(), 0);
}

}  // namespace
