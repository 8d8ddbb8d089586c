// The layer values' operations: merging, the sparse difference and taking secrets out.
#include <gtest/gtest.h>

#include "plat/json.hpp"
#include "vesk_config/layers.hpp"

namespace {

using plat::json::Value;

// Keys are sorted after parsing, nested objects included, so a case may list its members in any
// order and still be compared as text.
Value value_of(std::string_view text) {
  auto v = plat::json::parse(text);
  EXPECT_TRUE(v) << text;
  plat::json::sort_keys(*v);
  return v ? *v : Value{};
}

std::string compact(const Value& v) {
  return plat::json::to_text(v, plat::json::Layout::Compact);
}

// Two objects merge member by member at every depth; for any other pair the overlay takes the
// place of the base. A null in the overlay is a value like others: it overwrites x and does not
// remove it.
TEST(LayerValues, MergeJson) {
  struct Case {
    const char* base;
    const char* overlay;
    const char* merged;
  };
  const Case cases[] = {
      {R"({"a":1,"m":{"x":"1"}})", R"({"m":{"y":"2"},"b":true})",
       R"({"a":1,"b":true,"m":{"x":"1","y":"2"}})"},
      {R"({"m":{"x":"1"}})", R"({"m":{"x":null}})", R"({"m":{"x":null}})"},
      {R"({"l":[1,2]})", R"({"l":[3]})", R"({"l":[3]})"},  // arrays replace
      {R"({"a":{"b":1}})", R"({"a":7})", R"({"a":7})"},
      {R"({"a":7})", R"({"a":{"b":1}})", R"({"a":{"b":1}})"},
      {R"({"a":1})", "[]", "[]"},  // a non-object overlay replaces everything
      {"7", R"({"a":1})", R"({"a":1})"},
      {R"({"z":1})", R"({"c":{"b":1,"a":2},"a":0})", R"({"a":0,"c":{"a":2,"b":1},"z":1})"},
  };
  for (const Case& c : cases) {
    Value base = value_of(c.base);
    vesk_config::merge_json(base, value_of(c.overlay));
    EXPECT_EQ(compact(base), c.merged) << c.base << " + " << c.overlay;
  }
}

// Objects out of byte order (never read from a file here, but merge_json is public) merge member
// by member all the same.
TEST(LayerValues, MergeJsonOfObjectsOutOfOrder) {
  // Parsed directly, since value_of would sort the keys and undo the disorder under test.
  auto base = plat::json::parse(R"({"z":1,"m":{"y":"2","x":"1"},"a":0})");
  auto overlay = plat::json::parse(R"({"m":{"x":"9"},"b":true,"z":2})");
  ASSERT_TRUE(base && overlay);
  vesk_config::merge_json(*base, std::move(*overlay));
  // Sorting after the merge leaves the order of the merged members out of the comparison. Here z
  // goes from 1 to 2, m.x from "1" to "9", m.y stays and b is added.
  plat::json::sort_keys(*base);
  EXPECT_EQ(compact(*base), R"({"a":0,"b":true,"m":{"x":"9","y":"2"},"z":2})");
}

// The result holds what full adds or changes against base, with changed arrays given whole.
// Members found in base alone leave no trace, so merging the difference back onto base does not
// always give full: only_base would still be there. No difference is written as {}, even between
// two plain numbers.
TEST(LayerValues, DiffSparse) {
  struct Case {
    const char* base;
    const char* full;
    const char* diff;
  };
  const Case cases[] = {
      {R"({"a":1,"m":{"x":"1"}})", R"({"a":1,"m":{"x":"1"}})", "{}"},
      {R"({"a":1})", R"({"a":1.0})", R"({"a":1.0})"},  // integers and floats never equal
      {R"({"m":{"x":"1"}})", R"({"m":{}})", "{}"},     // emptying a map cannot be said
      {R"({"m":{"x":"1"}})", R"({"m":{"x":"1","y":"2"}})", R"({"m":{"y":"2"}})"},
      {R"({"only_base":1})", R"({"n":null})", R"({"n":null})"},
      {R"({"l":[{"a":1,"b":2}]})", R"({"l":[{"b":2,"a":1}]})", "{}"},
      {R"({"l":[1]})", R"({"l":[1,1]})", R"({"l":[1,1]})"},
      {"7", "7", "{}"},
      {"7", R"({"a":1})", R"({"a":1})"},
  };
  for (const Case& c : cases)
    EXPECT_EQ(compact(vesk_config::diff_sparse(value_of(c.base), value_of(c.full))), c.diff)
        << c.base << " -> " << c.full;
}

// Secrets are picked by exact key name and taken whole, whatever their type, and they keep their
// nesting in the result. Objects left empty are dropped: taking api_key out of ai.llm empties llm
// and then ai, leaving {}. An object that was empty from the start, such as palette, goes too.
TEST(LayerValues, ExtraerSecretos) {
  struct Case {
    const char* value;
    const char* secrets;
    const char* left;
  };
  const Case cases[] = {
      {R"({"token":"t","ai":{"llm":{"api_key":"k","model":"m"}}})",
       R"({"ai":{"llm":{"api_key":"k"}},"token":"t"})", R"({"ai":{"llm":{"model":"m"}}})"},
      {R"({"Token":"t","api_keys":"k","secreto":"s"})", "{}",
       R"({"Token":"t","api_keys":"k","secreto":"s"})"},
      {R"({"palette":{},"lang":"x"})", "{}", R"({"lang":"x"})"},
      {R"({"ai":{"llm":{"api_key":"k"}}})", R"({"ai":{"llm":{"api_key":"k"}}})", "{}"},
      {R"({"ias":[{"api_key":"k"}]})", "{}", R"({"ias":[{"api_key":"k"}]})"},  // arrays untouched
      {R"({"password":{"nested":1},"passphrase":null,"secret":[1]})",
       R"({"passphrase":null,"password":{"nested":1},"secret":[1]})", "{}"},
      {R"(["token"])", "{}", R"(["token"])"},
  };
  for (const Case& c : cases) {
    Value v = value_of(c.value);
    // This call changes v, so what is left can be checked only after it.
    EXPECT_EQ(compact(vesk_config::extraer_secretos(v)), c.secrets) << c.value;
    EXPECT_EQ(compact(v), c.left) << c.value;
  }
}

}  // namespace
