// Text output: string escapes, the two layouts, non-finite floats.
#include <gtest/gtest.h>

#include <limits>
#include <string>

#include "plat/json.hpp"

namespace {

using plat::json::Array;
using plat::json::Layout;
using plat::json::Object;
using plat::json::to_text;
using plat::json::Value;

TEST(Writer, StringEscapes) {
  struct Case {
    // A std::string, since one case contains a NUL and is built with its length, 3.
    std::string in;
    const char* out;
  };
  const Case cases[] = {
      {"plain", R"("plain")"},
      {"q\"b\\s/", R"("q\"b\\s/")"},  // the solidus stays as it is
      {"\b\t\n\f\r", R"("\b\t\n\f\r")"},
      {std::string("\0\x01\x1f", 3), R"("\u0000\u0001\u001f")"},
      {"\x7f é €", "\"\x7f é €\""},  // DEL and non-ASCII as their bytes
  };
  for (const Case& c : cases) {
    EXPECT_EQ(to_text(Value{c.in}), c.out);
    // Reads the output back, so the escapes must also restore the input; a failed parse compares
    // unequal.
    EXPECT_EQ(plat::json::parse(c.out), Value{c.in});
  }
}

TEST(Writer, PrettyLayoutPutsEachItemOnItsOwnLine) {
  Object inner;
  inner.set("k", Array{1, 2});
  inner.set("e", Array{});
  Object root;
  root.set("a", std::move(inner));
  root.set("b", Object{});
  root.set("c", Array{Array{}, Value{}});
  // Each level indents by two spaces, empty containers stay on one line, and no newline follows
  // the last brace. Value{root} copies, which leaves root usable for the compact check.
  EXPECT_EQ(to_text(Value{root}),
            "{\n"
            "  \"a\": {\n"
            "    \"k\": [\n"
            "      1,\n"
            "      2\n"
            "    ],\n"
            "    \"e\": []\n"
            "  },\n"
            "  \"b\": {},\n"
            "  \"c\": [\n"
            "    [],\n"
            "    null\n"
            "  ]\n"
            "}");
  EXPECT_EQ(to_text(Value{root}, Layout::Compact),
            R"({"a":{"k":[1,2],"e":[]},"b":{},"c":[[],null]})");
  EXPECT_EQ(to_text(Value{Array{}}), "[]");
  EXPECT_EQ(to_text(Value{7}), "7");
}

// JSON has no notation for NaN or infinity, so null stands in, both for bare floats and for a
// Value.
TEST(Writer, NonFiniteFloatsBecomeNull) {
  EXPECT_EQ(to_text(std::numeric_limits<float>::quiet_NaN()), "null");
  EXPECT_EQ(to_text(-std::numeric_limits<float>::infinity()), "null");
  EXPECT_EQ(to_text(std::numeric_limits<double>::infinity()), "null");
  EXPECT_EQ(to_text(Value{std::numeric_limits<double>::quiet_NaN()}), "null");
  // A float needs its own shortest form: widened to double first, 0.1f would print as
  // 0.10000000149011612.
  EXPECT_EQ(to_text(0.1f), "0.1");
  EXPECT_EQ(to_text(0.1), "0.1");
}

}  // namespace
