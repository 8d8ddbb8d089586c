// The generic reader: values, 64-bit integers, repeated keys and the syntax errors with their
// positions.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>

#include "plat/json.hpp"

namespace {

using plat::json::Array;
using plat::json::Integer;
using plat::json::Object;
using plat::json::parse;
using plat::json::Value;

// Builds an expected object by appending members directly, in the order given. Nothing merges
// equal keys here, so a caller writes the result after merging: {"a": 1, "b": 2, "a": 3} is
// expected as a = 3, then b = 2.
Value object(std::initializer_list<std::pair<const char*, Value>> members) {
  Object o;
  for (const auto& [k, v] : members)
    o.members().push_back({k, v});
  return Value{std::move(o)};
}

TEST(GenericReader, ReadsEachKindOfValue) {
  struct Case {
    const char* text;
    Value want;
  };
  const Case cases[] = {
      {"null", Value{}},
      {" true ", Value{true}},
      {"false", Value{false}},
      {"\"\"", Value{""}},
      {R"("a\"\\\/\b\f\n\r\t")", Value{"a\"\\/\b\f\n\r\t"}},
      {R"("\u00e9\u20AC\ud834\udd1e")", Value{"é€𝄞"}},
      {R"("\u0000")", Value{std::string(1, '\0')}},
      {"\"é€𝄞\x7f\"", Value{"é€𝄞\x7f"}},
      {"[]", Value{Array{}}},
      {"{}", Value{Object{}}},
      {"[1, [2, []], {\"a\": null}]", Value{Array{1, Array{2, Array{}}, object({{"a", Value{}}})}}},
      {"\n\t\r [1]\r\n", Value{Array{1}}},
      // Member order is kept; no sorting.
      {R"({"b": 1, "a": 2})", object({{"b", 1}, {"a", 2}})},
      // The later of two equal keys wins, in the first one's place.
      {R"({"a": 1, "b": 2, "a": 3})", object({{"a", 3}, {"b", 2}})},
      {R"({"a": {"x": 1}, "a": [true]})", object({{"a", Array{true}}})},
  };
  for (const Case& c : cases) {
    const auto v = parse(c.text);
    // Stops the test before the dereference below when parsing failed; the message, and with it
    // error(), is evaluated only in that case.
    ASSERT_TRUE(v) << c.text << ": " << to_string(v.error());
    EXPECT_EQ(*v, c.want) << c.text;
  }
}

TEST(GenericReader, IntegersStayExactAndApartFromFloats) {
  constexpr auto i64_min = std::numeric_limits<std::int64_t>::min();
  constexpr auto i64_max = std::numeric_limits<std::int64_t>::max();
  constexpr auto u64_max = std::numeric_limits<std::uint64_t>::max();
  struct Case {
    const char* text;
    Value want;
  };
  // The cases sit on both sides of each limit. 2^63 - 1 is the last signed value, 2^63 up to 2^64
  // - 1 need the unsigned form, and 2^64 becomes a double. -2^63 - 1 has no exact double and
  // rounds to -2^63. A fraction or exponent makes a float even when the value is whole, as in 6e1,
  // and 1e-400 underflows to zero without an error.
  const Case cases[] = {
      {"0", Value{0}},
      {"-1", Value{-1}},
      {"9223372036854775807", Value{i64_max}},
      {"-9223372036854775808", Value{i64_min}},
      {"9223372036854775808", Value{std::uint64_t{9223372036854775808u}}},
      {"18446744073709551615", Value{u64_max}},
      // Beyond 64 bits: the nearest double, like any float literal.
      {"18446744073709551616", Value{18446744073709551616.0}},
      {"-9223372036854775809", Value{-9223372036854775809.0}},
      {"60.0", Value{60.0}},
      {"6e1", Value{60.0}},
      {"1E+2", Value{100.0}},
      {"-0.5e-1", Value{-0.05}},
      {"1e-400", Value{0.0}},
  };
  for (const Case& c : cases) {
    const auto v = parse(c.text);
    ASSERT_TRUE(v) << c.text << ": " << to_string(v.error());
    EXPECT_EQ(*v, c.want) << c.text;
    // Checks the kind separately from the value, so 60.0 read as the integer 60 fails here however
    // Value's equality treats mixed numbers.
    EXPECT_EQ(v->integer() != nullptr, c.want.integer() != nullptr) << c.text;
  }
  // The accessors convert only when the value fits: 2^63 has no signed reading and -1 no unsigned
  // one, so both give nullopt instead of wrapping.
  EXPECT_EQ(parse("9223372036854775807")->integer()->as_i64(), i64_max);
  EXPECT_EQ(parse("-9223372036854775808")->integer()->as_i64(), i64_min);
  EXPECT_EQ(parse("9223372036854775808")->integer()->as_i64(), std::nullopt);
  EXPECT_EQ(parse("18446744073709551615")->integer()->as_u64(), u64_max);
  EXPECT_EQ(parse("-1")->integer()->as_u64(), std::nullopt);
  // "-0" is the integer 0 that remembers its sign for a float reading of it.
  const auto minus_zero = parse("-0");
  // Equality with 0 cannot show whether the sign survived, so the next two checks look at it
  // through the double and through the written text.
  EXPECT_EQ(*minus_zero, Value{0});
  // signbit is needed because -0.0 == 0.0 holds, so a plain comparison would accept a lost sign.
  EXPECT_TRUE(std::signbit(minus_zero->integer()->as_double()));
  EXPECT_EQ(to_text(*minus_zero), "-0");
}

TEST(GenericReader, SyntaxErrorsSayWhatAndWhere) {
  struct Case {
    std::string text;
    const char* error;
  };
  // Lines and columns count from 1. An unexpected character is reported at its own position: the 1
  // of "[01]" is column 3. Running out of input reports the last column read, which is 0 for empty
  // text or just after a newline. A number out of range is reported where it starts, so "[1e400]"
  // gives column 2. A surrogate pair with a wrong second half is reported at its last hex digit,
  // column 14. The bytes C0 AF are an overlong form of "/", which UTF-8 forbids.
  const Case cases[] = {
      {"", "EOF while parsing a value at line 1 column 0"},
      {"  ", "EOF while parsing a value at line 1 column 2"},
      {"\xEF\xBB\xBF{}", "expected value at line 1 column 1"},  // a BOM is no whitespace
      {"\f{}", "expected value at line 1 column 1"},
      {"[1,]", "trailing comma at line 1 column 4"},
      {R"({"a": 1,})", "trailing comma at line 1 column 9"},
      {"[1,", "EOF while parsing a value at line 1 column 3"},
      {"[,1]", "expected value at line 1 column 2"},
      {R"({"a" 1})", "expected `:` at line 1 column 6"},
      {"[1 2]", "expected `,` or `]` at line 1 column 4"},
      {R"({"a": 1 "b": 2})", "expected `,` or `}` at line 1 column 9"},
      {"{1: 2}", "key must be a string at line 1 column 2"},
      {R"({"a": 1, 2: 3})", "key must be a string at line 1 column 10"},
      {"[tru]", "expected ident at line 1 column 5"},
      {"nulL", "expected ident at line 1 column 4"},
      {"nul", "EOF while parsing a value at line 1 column 3"},
      {"[01]", "invalid number at line 1 column 3"},
      {"[-]", "invalid number at line 1 column 3"},
      {"[1.]", "invalid number at line 1 column 4"},
      {"[1e+]", "invalid number at line 1 column 5"},
      {"-", "invalid number at line 1 column 1"},
      {"[+1]", "expected value at line 1 column 2"},
      {"[.5]", "expected value at line 1 column 2"},
      {"[1e400]", "number out of range at line 1 column 2"},
      {"[-1e400]", "number out of range at line 1 column 2"},
      {R"(["\x"])", "invalid escape at line 1 column 4"},
      {R"(["\u12G4"])", "invalid escape at line 1 column 7"},
      {R"(["\uDC00"])", "invalid unicode code point at line 1 column 8"},
      {R"(["\uD800x"])", "unexpected end of hex escape at line 1 column 9"},
      {R"(["\uD800\n"])", "unexpected end of hex escape at line 1 column 10"},
      {R"(["\uD800\u0041"])", "lone leading surrogate in hex escape at line 1 column 14"},
      {"\"\\u00", "EOF while parsing a string at line 1 column 5"},
      {"\"abc", "EOF while parsing a string at line 1 column 4"},
      {"\"a\tb\"",
       "control character (\\u0000-\\u001F) found while parsing a string at line 1 column 3"},
      {"\"a\nb\"",
       "control character (\\u0000-\\u001F) found while parsing a string at line 1 column 3"},
      {"[\n1,\n\"\xFF\"]", "invalid unicode code point at line 3 column 2"},
      {"\"\xC0\xAF\"", "invalid unicode code point at line 1 column 2"},
      {"[1", "EOF while parsing a list at line 1 column 2"},
      {"[1,\n  2\n", "EOF while parsing a list at line 3 column 0"},
      {"{", "EOF while parsing an object at line 1 column 1"},
      {R"({"a")", "EOF while parsing an object at line 1 column 4"},
      {R"({"a":)", "EOF while parsing a value at line 1 column 5"},
      {R"({"a": 1)", "EOF while parsing an object at line 1 column 7"},
      {"1 2", "trailing characters at line 1 column 3"},
      {"{}\n\n  x", "trailing characters at line 3 column 3"},
      {"[\r\n1,\r\n]", "trailing comma at line 3 column 1"},  // a CR is part of its line
  };
  for (const Case& c : cases) {
    const auto v = parse(c.text);
    // error() is meaningful only after a failed parse, so text that parses by mistake must end the
    // test here.
    ASSERT_FALSE(v) << c.text;
    EXPECT_EQ(to_string(v.error()), c.error) << c.text;
  }
}

// The limit counts arrays and objects alike. 127 nested levels parse, and the bracket that opens
// level 128 is the one reported.
TEST(GenericReader, DepthLimitIs127Levels) {
  const std::string ok = std::string(127, '[') + std::string(127, ']');
  EXPECT_TRUE(parse(ok));
  const std::string deep = std::string(128, '[') + std::string(128, ']');
  const auto v = parse(deep);
  ASSERT_FALSE(v);
  EXPECT_EQ(to_string(v.error()), "recursion limit exceeded at line 1 column 128");
  // The objects are never closed, so the depth error has to come at the opening brace, before the
  // end of input is noticed.
  const std::string objects = [] {
    std::string s;
    for (int i = 0; i < 128; ++i)
      s += "{\"a\":";
    return s;
  }();
  // Each level is the five characters {"a": and so the 128th brace stands at 127 * 5 + 1 = 636.
  EXPECT_EQ(to_string(parse(objects).error()), "recursion limit exceeded at line 1 column 636");
}

// Guards the cost of merging repeated keys. Scanning up to 1000 members for each of 200000 entries
// could take some 200 million key comparisons. No time is asserted, so a regression shows only as
// a slow test.
TEST(GenericReader, ManyRepeatedKeysStayLinear) {
  std::string text = "{";
  for (int i = 0; i < 200000; ++i)
    text += "\"k" + std::to_string(i % 1000) + "\":" + std::to_string(i) + ",";
  // The last member carries no comma, which closes the list validly and adds one key to the 1000
  // repeated ones, hence 1001 below.
  text += "\"end\":0}";
  const auto v = parse(text);
  ASSERT_TRUE(v);
  EXPECT_EQ(v->object()->size(), 1001u);
  // The last i with i % 1000 == 999 is 199999, so that value must have replaced the earlier ones.
  EXPECT_EQ(*v->object()->find("k999"), Value{199999});
}

// Sorting reaches objects inside arrays and inside other objects, while array order stays. Bytes
// compare as unsigned: "Z" (0x5A) precedes "z" (0x7A), and "e" (0x65) precedes "é", whose first
// byte is 0xC3.
TEST(Value, SortKeysOrdersEveryObjectByBytes) {
  auto v = parse(R"({"b": [{"z": 1, "Z": 2}], "a": {"é": 1, "e": 2}})");
  ASSERT_TRUE(v);
  plat::json::sort_keys(*v);
  EXPECT_EQ(to_text(*v, plat::json::Layout::Compact), R"({"a":{"e":2,"é":1},"b":[{"Z":2,"z":1}]})");
}

TEST(Value, FindSortedLooksUpByBinarySearch) {
  auto v = parse(R"({"b": 2, "a": 1, "é": 4, "c": 3, "": 0})");
  ASSERT_TRUE(v);
  // find_sorted relies on the members already being in byte order, so this call must come before
  // the lookups.
  plat::json::sort_keys(*v);
  plat::json::Object& o = *v->object();
  // Compares pointers, so both lookups must land on the same stored member; the keys include the
  // first and last in sorted order.
  for (const auto& [key, want] :
       {std::pair<const char*, int>{"", 0}, {"a", 1}, {"b", 2}, {"c", 3}, {"é", 4}})
    EXPECT_EQ(o.find_sorted(key), o.find(key)) << key;
  // The missing keys fall into different gaps of "", a, b, c, é: "0" and "A" after the empty key,
  // "bb" after b, "d" after c, and 0xFF past the end.
  for (const char* missing : {"0", "bb", "d", "\xFF", "A"})
    EXPECT_EQ(o.find_sorted(missing), nullptr) << missing;
  *o.find_sorted("c") = Value{30};
  // The write went through the pointer from find_sorted, so seeing 30 here shows that it points
  // into the object and not at a copy.
  EXPECT_EQ(*o.find("c"), Value{30});
  // An empty object gives the search no member to look at and must yield null.
  EXPECT_EQ(plat::json::Object{}.find_sorted("a"), nullptr);
}

}  // namespace
