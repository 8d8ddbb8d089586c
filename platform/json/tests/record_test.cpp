// Typed reading and writing through declared tables: fields, integer ranges, enumerations,
// tagged variants, maps, and the same rules over a Value.
#include <gtest/gtest.h>

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <variant>
#include <vector>

#include "plat/json.hpp"

namespace {

// Written as a bare variant name, such as "Up"; reading also takes the tagged form {"Up": null}.
enum class Dir : std::uint8_t { Up, Down };
struct Rest {
  bool operator==(const Rest&) const = default;
};
// Wraps one number to exercise a codec that adds no JSON layer of its own.
struct Voice {
  std::uint8_t index = 0;
  bool operator==(const Voice&) const = default;
};
// Carried as a struct variant, so it can be read from {"from": 3, "to": 4} or from [3, 4].
struct Span {
  float from = 0.f, to = 0.f;
  bool operator==(const Span&) const = default;
};
using Hit = std::variant<Rest, Dir, Voice, Span>;

// Stands for records that refuse the array form.
struct Entry {
  std::string id;
  bool operator==(const Entry&) const = default;
};

// Not empty on purpose: a missing list can then be told from one given as [].
std::vector<std::string> default_tags() {
  return {"a", "b"};
}

// Written with only what is set; read back the same.
struct Sparse {
  std::vector<std::string> tags;
  std::string name;
  std::optional<bool> capability;
  std::vector<std::uint64_t> desks;
  std::map<std::string, std::string> routes;
  bool operator==(const Sparse&) const = default;
};

// The main subject of the tests below. It mixes required, defaulted and optional fields with
// integers of different widths, a map and a list of variants.
struct Settings {
  std::string lang;
  std::uint32_t limit = 0;
  std::int32_t octave = 0;
  std::uint64_t seed = 0;
  std::optional<std::string> theme;
  std::map<std::string, bool> flags;
  std::vector<Hit> hits;
  double ratio = 0;
  bool operator==(const Settings&) const = default;
};

}  // namespace

template <>
struct plat::json::Enum<Dir> {
  static constexpr std::string_view name = "Dir";
  // The order here is the order in which an error lists the names: expected `Up` or `Down`.
  static constexpr std::array variants{named("Up", Dir::Up), named("Down", Dir::Down)};
};
// Voice{7} becomes plain 7, so inside a Hit it reads {"Voice": 7} with no "index" key.
template <>
struct plat::json::Codec<Voice> : Transparent<&Voice::index> {};
template <>
struct plat::json::Record<Span> {
  static constexpr std::string_view name = "Span";
  static constexpr auto fields = std::tuple{field("from", &Span::from), field("to", &Span::to)};
};
// Ties each alternative to its tag and its shape. The tag need not match the type's name: a Dir is
// tagged "Strum". A unit variant is written as the bare string "Rest", the other shapes as an
// object with one member.
template <>
struct plat::json::Variants<Hit> {
  static constexpr std::string_view name = "Hit";
  static constexpr auto alternatives =
      std::tuple{unit_variant<Rest>("Rest"), newtype_variant<Dir>("Strum"),
                 newtype_variant<Voice>("Voice"), struct_variant<Span>("Span")};
};
template <>
struct plat::json::Record<Entry> {
  static constexpr std::string_view name = "Entry";
  // Turns off the positional form, so ["a"] is refused where {"id": "a"} is read.
  static constexpr bool keyed_only = true;
  static constexpr auto fields = std::tuple{field("id", &Entry::id)};
};
template <>
struct plat::json::Record<Sparse> {
  static constexpr std::string_view name = "Sparse";
  // Every field can be left out when reading, but writing differs: those with omit_empty vanish
  // when empty, while tags and routes are written regardless. An empty tags list has to be
  // written, since leaving it out would read back as the made default {"a", "b"}.
  static constexpr auto fields = std::tuple{
      field("tags", &Sparse::tags, made_by(default_tags)),
      field("name", &Sparse::name, or_default).omit_empty(),
      field("capability", &Sparse::capability).omit_empty(),
      field("desks", &Sparse::desks, or_default).omit_empty(),
      field("routes", &Sparse::routes, or_default),
  };
};
template <>
struct plat::json::Record<Settings> {
  static constexpr std::string_view name = "Settings";
  // Table order is both the order of writing and the order of the positional form. The third
  // argument is what a missing field gets. lang and octave have none and are required; theme has
  // none either, but an optional reads as unset.
  static constexpr auto fields = std::tuple{
      field("lang", &Settings::lang),
      field("limit", &Settings::limit, 24u),
      field("octave", &Settings::octave),
      field("seed", &Settings::seed, or_default),
      field("theme", &Settings::theme),
      field("flags", &Settings::flags, or_default),
      field("hits", &Settings::hits, or_default),
      field("ratio", &Settings::ratio, 0.5),
  };
};

namespace {

using plat::json::from_text;
using plat::json::from_value;
using plat::json::parse;

// Gives "read" on success, so a case that should have been refused shows up as a text mismatch
// instead of asking a good result for its error.
std::string error_of(std::string_view text) {
  const auto r = from_text<Settings>(text);
  return r ? "read" : to_string(r.error());
}

// Checks that different spellings of a record give the same result, then that the largest and
// smallest values of the integer fields survive.
TEST(Records, KeyedAndPositionalFormsWithDefaults) {
  Settings want;
  want.lang = "es-PE";
  want.limit = 24;
  want.octave = -1;
  want.ratio = 0.5;
  // Three ways to the same Settings: keys out of table order with limit left out, an array that
  // stops after octave because the last five fields can be missing, and an object with an unknown
  // key. The unknown "x" comes twice, which is no duplicate field since it names none.
  for (const char* text : {R"({"octave": -1, "lang": "es-PE"})", R"(["es-PE", 24, -1])",
                           R"({"lang": "es-PE", "x": [1, {"y": null}], "octave": -1, "x": 2})"}) {
    const auto s = from_text<Settings>(text);
    ASSERT_TRUE(s) << text << ": " << to_string(s.error());
    EXPECT_EQ(*s, want) << text;
  }
  const auto full = from_text<Settings>(
      R"({"lang": "x", "limit": 4294967295, "octave": -2147483648, "seed": 18446744073709551615,
          "theme": "Dark", "flags": {"b": true, "a": false, "b": false},
          "hits": ["Rest", {"Rest": null}, {"Strum": "Down"}, {"Voice": 3},
                   {"Span": [1, 2.5]}, {"Span": {"to": 4, "from": 3}}],
          "ratio": 1e300})");
  ASSERT_TRUE(full) << to_string(full.error());
  // These three sit on the edges of their types: the largest u32, the smallest i32 and the largest
  // u64.
  EXPECT_EQ(full->limit, 4294967295u);
  EXPECT_EQ(full->octave, INT32_MIN);
  EXPECT_EQ(full->seed, UINT64_MAX);
  EXPECT_EQ(full->theme, "Dark");
  // A map takes the later value of a repeated key, so "b" ends up false; a repeated record field
  // is an error instead.
  EXPECT_EQ(full->flags, (std::map<std::string, bool>{{"a", false}, {"b", false}}));
  // The first two hits are the two spellings of a unit variant, and the last two are the
  // positional and keyed forms of Span, where the keyed one has its fields in reverse.
  EXPECT_EQ(full->hits, (std::vector<Hit>{Rest{}, Rest{}, Dir::Down, Voice{3}, Span{1.f, 2.5f},
                                          Span{3.f, 4.f}}));
  EXPECT_EQ(full->ratio, 1e300);
}

// Pins the exact wording and position of errors, so a change to either shows up here.
TEST(Records, RefusalsSayWhatWasFoundAndExpected) {
  struct Case {
    const char* text;
    const char* error;
  };
  // A value of the wrong type or range is reported at its first character, and a missing field at
  // the closing bracket: {"lang": "x"} is 13 characters long, so octave is missed at column 13.
  // Integers are quoted as spelled, even -0 or one too big for 64 bits, but a floating-point
  // number is printed from its value, so 1e2 shows as 100.0. The first missing field in table
  // order is named, which is lang for {}.
  const Case cases[] = {
      {R"({"lang": "x"})", "missing field `octave` at line 1 column 13"},
      {R"({})", "missing field `lang` at line 1 column 2"},
      {R"([])", "invalid length 0, expected struct Settings with 8 elements at line 1 column 2"},
      {R"(["x", 1])",
       "invalid length 2, expected struct Settings with 8 elements at line 1 column 8"},
      {R"(["x", 1, 2, 3, null, {}, [], 1.0, 9])", "trailing characters at line 1 column 35"},
      {R"({"lang": "x", "lang": "y"})", "duplicate field `lang` at line 1 column 15"},
      {R"("Settings")",
       "invalid type: string \"Settings\", expected struct Settings at line 1 column 1"},
      {R"({"lang": null, "octave": 1})",
       "invalid type: null, expected a string at line 1 column 10"},
      {R"({"lang": "x", "octave": 1, "limit": null})",
       "invalid type: null, expected u32 at line 1 column 37"},
      // Integer fields take integers only, within their range.
      {R"({"lang": "x", "octave": 24.0})",
       "invalid type: floating point `24.0`, expected i32 at line 1 column 25"},
      {R"({"lang": "x", "octave": 2147483648})",
       "invalid value: integer `2147483648`, expected i32 at line 1 column 25"},
      {R"({"lang": "x", "octave": -2147483649})",
       "invalid value: integer `-2147483649`, expected i32 at line 1 column 25"},
      {R"({"lang": "x", "octave": 1, "limit": -1})",
       "invalid value: integer `-1`, expected u32 at line 1 column 37"},
      {R"({"lang": "x", "octave": 1, "seed": 18446744073709551616})",
       "invalid value: integer `18446744073709551616`, expected u64 at line 1 column 36"},
      {R"({"lang": "x", "octave": 1, "seed": 1e2})",
       "invalid type: floating point `100.0`, expected u64 at line 1 column 36"},
      // What was found, in each form.
      {R"({"lang": true})", "invalid type: boolean `true`, expected a string at line 1 column 10"},
      {R"({"lang": -0})", "invalid type: integer `-0`, expected a string at line 1 column 10"},
      {R"({"lang": 1e300})",
       "invalid type: floating point `1e+300`, expected a string at line 1 column 10"},
      {R"({"lang": 100000000000000000000})",
       "invalid type: integer `100000000000000000000`, expected a string at line 1 column 10"},
      {R"({"lang": "x", "octave": "1"})",
       "invalid type: string \"1\", expected i32 at line 1 column 25"},
      {R"({"lang": ["x"]})", "invalid type: sequence, expected a string at line 1 column 10"},
      {R"({"lang": "x", "octave": 1, "flags": [true]})",
       "invalid type: sequence, expected a map at line 1 column 37"},
      {R"({"lang": "x", "octave": 1, "flags": {"a": 1}})",
       "invalid type: integer `1`, expected a boolean at line 1 column 43"},
      {R"({"lang": "x", "octave": 1, "hits": {}})",
       "invalid type: map, expected a sequence at line 1 column 36"},
      {R"({"lang": "x", "octave": 1, "ratio": 1e400})", "number out of range at line 1 column 37"},
      // Tagged variants.
      {R"({"lang": "x", "octave": 1, "hits": ["Voice"]})",
       "invalid type: unit variant, expected newtype variant at line 1 column 37"},
      {R"({"lang": "x", "octave": 1, "hits": ["Span"]})",
       "invalid type: unit variant, expected struct variant at line 1 column 37"},
      {R"({"lang": "x", "octave": 1, "hits": ["Silence"]})",
       "unknown variant `Silence`, expected one of `Rest`, `Strum`, `Voice`, `Span` at line 1 "
       "column 37"},
      {R"({"lang": "x", "octave": 1, "hits": [{"rest": null}]})",
       "unknown variant `rest`, expected one of `Rest`, `Strum`, `Voice`, `Span` at line 1 "
       "column 38"},
      {R"({"lang": "x", "octave": 1, "hits": [{"Rest": 1}]})",
       "invalid type: integer `1`, expected unit variant Hit::Rest at line 1 column 46"},
      {R"({"lang": "x", "octave": 1, "hits": [{"Voice": 3, "Voice": 3}]})",
       "expected value at line 1 column 48"},
      {R"({"lang": "x", "octave": 1, "hits": [{}]})", "expected value at line 1 column 38"},
      {R"({"lang": "x", "octave": 1, "hits": [3]})", "expected value at line 1 column 37"},
      {R"({"lang": "x", "octave": 1, "hits": [null]})", "expected value at line 1 column 37"},
      {R"({"lang": "x", "octave": 1, "hits": [{"Span": [1]}]})",
       "invalid length 1, expected struct variant Hit::Span with 2 elements at line 1 column 48"},
      {R"({"lang": "x", "octave": 1, "hits": [{"Span": 1}]})",
       "invalid type: integer `1`, expected struct variant Hit::Span at line 1 column 46"},
      {R"({"lang": "x", "octave": 1, "hits": [{"Strum": "up"}]})",
       "unknown variant `up`, expected `Up` or `Down` at line 1 column 47"},
      {R"({"lang": "x", "octave": 1, "hits": [{"Strum": {"Up": 1}}]})",
       "invalid type: integer `1`, expected unit variant Dir::Up at line 1 column 54"},
      {R"({"lang": "x", "octave": 1, "hits": [{"Strum": {"Up": null})",
       "EOF while parsing an object at line 1 column 58"},
  };
  for (const Case& c : cases)
    EXPECT_EQ(error_of(c.text), c.error) << c.text;
}

// A message quotes what the input spelled out at most 1 KiB long, with its controls replaced, so
// a hostile reply cannot make a huge error text or put escape sequences on a terminal.
TEST(Records, QuotedInputIsShortAndHasNoControls) {
  // Well over the 1024 characters that a message keeps.
  const std::string long_text(5000, 'a');
  // The ellipsis comes on top of the 1024 kept characters and marks the cut.
  const std::string kept = std::string(1024, 'a') + "…";
  // Far beyond what a double can hold, yet the expected error is about the type: a string field
  // refuses the number and quotes its digits, cut like a string but still named an integer.
  const std::string digits(3000, '7');
  struct Case {
    std::string text;
    std::string error;
  };
  // Covers a string value, a number and a variant name. In the second case the escape character
  // becomes U+FFFD, while the carriage return and the line feed each become a space.
  const Case cases[] = {
      {R"({"lang": "x", "octave": ")" + long_text + R"("})",
       "invalid type: string \"" + kept + "\", expected i32 at line 1 column 25"},
      {R"({"lang": "x", "octave": "\u001b[2J\r\n"})",
       "invalid type: string \"\uFFFD[2J  \", expected i32 at line 1 column 25"},
      {R"({"lang": )" + digits + "}", "invalid type: integer `" + std::string(1024, '7') +
                                          "…`, expected a string at line 1 column 10"},
      {R"({"lang": "x", "octave": 1, "hits": [")" + long_text + R"("]})",
       "unknown variant `" + kept +
           "`, expected one of `Rest`, `Strum`, `Voice`, `Span` at line 1 "
           "column 37"},
  };
  // The label is cut to 60 characters, as the input itself can be thousands long.
  for (const Case& c : cases)
    EXPECT_EQ(error_of(c.text), c.error) << c.text.substr(0, 60);
}

TEST(Records, AKeyedOnlyRecordRefusesThePositionalForm) {
  // Comparing with the result itself also fails if the text was refused.
  EXPECT_EQ(from_text<Entry>(R"({"id": "a"})"), Entry{"a"});
  EXPECT_EQ(to_string(from_text<Entry>(R"(["a"])").error()),
            "invalid type: sequence, expected struct Entry at line 1 column 1");
}

TEST(Records, UnknownValuesAreSkippedWithoutRecursionOrDepthCount) {
  // 200000 nested arrays, which a skip using one call per level could exhaust the stack on.
  const std::string deep = std::string(200000, '[') + std::string(200000, ']');
  // octave comes after the deep value, so the read succeeds only if the skip ends exactly at its
  // last bracket.
  const auto s = from_text<Settings>(R"({"lang": "x", "deep": )" + deep + R"(, "octave": 1})");
  ASSERT_TRUE(s) << to_string(s.error());
  // Still checked for well-formedness and for the range every number keeps: what rounds to
  // infinity is refused as it is where a record or a generic value reads it.
  EXPECT_TRUE(from_text<Settings>(R"({"lang": "x", "n": 1e300, "m": 1e-400, "octave": 1})"));
  // One literal with a positive exponent, one negative, and 400 nines with no exponent at all; the
  // largest double is near 1.8e308.
  for (const std::string& big :
       {std::string("1e400"), std::string("-4e407"), std::string(400, '9')}) {
    const std::string text = R"({"lang": "x", "n": )" + big + R"(, "octave": 1})";
    // The text before the number is 19 characters long, so it starts at column 20. Typed and
    // generic reading have to agree on message and position.
    EXPECT_EQ(error_of(text), "number out of range at line 1 column 20") << big;
    EXPECT_EQ(to_string(parse(text).error()), "number out of range at line 1 column 20") << big;
  }
  // Column 29 is the 1 standing where the colon should be, inside a value that is being skipped.
  EXPECT_EQ(error_of(R"({"lang": "x", "n": [1, {"a" 1}], "octave": 1})"),
            "expected `:` at line 1 column 29");
  // 19 characters and then 1000 brackets: the input ends at column 1019.
  EXPECT_EQ(error_of(std::string(R"({"lang": "x", "n": )") + std::string(1000, '[')),
            "EOF while parsing a list at line 1 column 1019");
}

// Contrasts reading a text, where both keys are seen, with reading a Value, where the object has
// already merged them.
TEST(Records, FromAValueTheLaterKeyHasAlreadyWon) {
  const char* text = R"({"lang": "a", "octave": 1, "lang": "b"})";
  // Column 28 is where the second "lang" starts.
  EXPECT_EQ(error_of(text), "duplicate field `lang` at line 1 column 28");
  const auto v = parse(text);
  ASSERT_TRUE(v);
  const auto s = from_value<Settings>(*v);
  ASSERT_TRUE(s) << to_string(s.error());
  // Building the Value replaced "a" by "b" under one key, so the record reader meets lang once.
  EXPECT_EQ(s->lang, "b");
  // Errors from a Value carry no position.
  const auto bad = from_value<Settings>(*parse(R"({"lang": "a", "octave": 1.5})"));
  ASSERT_FALSE(bad);
  EXPECT_EQ(to_string(bad.error()), "invalid type: floating point `1.5`, expected i32");
  // The reported length is the index of the first field that could not be filled, not the array's
  // size. The array has one element: lang takes it, limit falls back to 24, and octave at index 2
  // has no default.
  EXPECT_EQ(to_string(from_value<Settings>(*parse(R"(["a"])")).error()),
            "invalid length 2, expected struct Settings with 8 elements");  // "octave"
  // A variant object must have a single member; the extra "x" is refused after "Rest" has been
  // read.
  EXPECT_EQ(to_string(from_value<Settings>(*parse(R"({"lang": "a", "octave": 1,
                                                      "hits": [{"Rest": null, "x": 1}]})"))
                          .error()),
            "expected value");
}

// Compares the written text in full, then reads it back from both layouts and through a Value.
TEST(Records, WrittenInTableOrderAndReadBackAlike) {
  Settings s;
  s.lang = "es";
  s.limit = 3;
  s.octave = -4;
  s.seed = UINT64_MAX;
  // Given as z before a, but std::map sorts its keys, so the text has a first.
  s.flags = {{"z", true}, {"a", false}};
  // One hit for each alternative. The -0.f is there for its sign, which the text below checks;
  // operator== alone would not, since -0.0 equals 0.0.
  s.hits = {Rest{}, Dir::Up, Voice{7}, Span{0.1f, -0.f}};
  s.ratio = 0.25;
  const std::string pretty = plat::json::to_text(s);
  // An unset theme is written as null because its field has no omit_empty. The 0.1f comes out as
  // 0.1, the shortest digits for the float, not those of its widened double.
  EXPECT_EQ(pretty, R"({
  "lang": "es",
  "limit": 3,
  "octave": -4,
  "seed": 18446744073709551615,
  "theme": null,
  "flags": {
    "a": false,
    "z": true
  },
  "hits": [
    "Rest",
    {
      "Strum": "Up"
    },
    {
      "Voice": 7
    },
    {
      "Span": {
        "from": 0.1,
        "to": -0.0
      }
    }
  ],
  "ratio": 0.25
})");
  EXPECT_EQ(from_text<Settings>(pretty), s);
  const std::string compact = plat::json::to_text(s, plat::json::Layout::Compact);
  // 48 characters reach into the digits of seed, enough to show that Compact puts no spaces or
  // line breaks between the first fields.
  EXPECT_EQ(compact.substr(0, 48), R"({"lang":"es","limit":3,"octave":-4,"seed":184467)");
  EXPECT_EQ(from_text<Settings>(compact), s);
  // Through a Value, a float keeps its exact value.
  const plat::json::Value v = plat::json::to_value(s);
  // Narrowing the stored double gives back the same float, so the trip through a Value loses
  // nothing.
  EXPECT_EQ(from_value<Settings>(v), s);
  // Follows the tree down to the last hit, the Span. The find and array calls are dereferenced
  // unchecked, so a wrong shape would crash rather than fail neatly.
  const auto* from = v.object()->find("hits")->array()->back().object()->find("Span");
  // The widened float differs from the double 0.1, so parsing the text "0.1" into a Value would
  // not give an equal number.
  EXPECT_EQ(*from->object()->find("from"), plat::json::Value{static_cast<double>(0.1f)});
}

TEST(Records, OmittedAndMadeDefaults) {
  using plat::json::Layout;
  using plat::json::to_text;
  struct Case {
    Sparse value;
    const char* text;
  };
  // In the second case capability is false and still written: for an optional, empty means unset,
  // not false. The third sets every field, so nothing is left out.
  const Case cases[] = {
      {Sparse{}, R"({"tags":[],"routes":{}})"},
      {Sparse{.capability = false}, R"({"tags":[],"capability":false,"routes":{}})"},
      {Sparse{.tags = {"x"},
              .name = "a",
              .capability = true,
              .desks = {0, 2, 2},
              .routes = {{"k", "v"}}},
       R"({"tags":["x"],"name":"a","capability":true,"desks":[0,2,2],"routes":{"k":"v"}})"},
  };
  // Three checks on one pair: the value gives the text, the text gives the value, and a trip
  // through a Value changes nothing.
  for (const Case& c : cases) {
    EXPECT_EQ(to_text(c.value, Layout::Compact), c.text);
    EXPECT_EQ(from_text<Sparse>(c.text), c.value) << c.text;
    EXPECT_EQ(from_value<Sparse>(plat::json::to_value(c.value)), c.value) << c.text;
  }
  // Left out or null, an optional reads as unset; a missing list takes its made default, while
  // an empty one stays empty.
  EXPECT_EQ(from_text<Sparse>(R"({"capability": null, "tags": []})"), Sparse{});
  EXPECT_EQ(from_text<Sparse>("{}"), (Sparse{.tags = {"a", "b"}}));
  // An empty array is enough here, unlike for Settings, because no field of Sparse is required.
  EXPECT_EQ(from_text<Sparse>("[]"), (Sparse{.tags = {"a", "b"}}));
}

}  // namespace

namespace {

// A pair is an array of exactly two, with no defaults to fill a short one.
TEST(Pair, ReadsAndWritesAnArrayOfTwo) {
  using P = std::pair<std::size_t, std::size_t>;
  EXPECT_EQ(plat::json::to_text(P{3, 7}, plat::json::Layout::Compact), "[3,7]");
  EXPECT_EQ(plat::json::from_text<P>("[3, 7]"), (P{3, 7}));
  // Too few elements are reported at the closing bracket, while a third is reported where it
  // starts, column 8 of [1, 2, 3]. The element type keeps its own range check, so -2 is refused as
  // u64.
  const std::vector<std::pair<const char*, const char*>> refused = {
      {"[3]", "invalid length 1, expected a tuple of size 2 at line 1 column 3"},
      {"[]", "invalid length 0, expected a tuple of size 2 at line 1 column 2"},
      {"[1, 2, 3]", "trailing characters at line 1 column 8"},
      {R"({"a": 1})", "invalid type: map, expected a tuple of size 2 at line 1 column 1"},
      {"[1, -2]", "invalid value: integer `-2`, expected u64 at line 1 column 5"},
  };
  for (const auto& [text, message] : refused) {
    auto got = plat::json::from_text<P>(text);
    // Stops before error() is called on a result that holds a value.
    ASSERT_FALSE(got.has_value()) << text;
    EXPECT_EQ(to_string(got.error()), message) << text;
  }
}

}  // namespace
