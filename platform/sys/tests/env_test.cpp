/*
 * Exercises an environment reader that takes its values from a fixed table, from the process, or
 * from a caller's function. One rule runs through the checks: get and entries treat a value that
 * is not valid UTF-8 as unset, while raw still hands out its bytes. An empty value counts as set,
 * so it must stay distinct from nullopt.
 */
#include "plat/sys/env.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <functional>

namespace {

using plat::sys::Env;

TEST(Env, ATableGivesItsTextAndCountsBytesThatAreNotUtf8AsUnset) {
  const Env env = Env::of({
      {"HOME", "/home/ana"},
      {"EMPTY", ""},
      {"ACCENTED", "año·ñandú"},
      {"LATIN1", "a\xF1o"},           // "año" in Latin-1
      {"SURROGATE", "\xED\xA0\x80"},  // U+D800 written as UTF-8
  });
  struct Case {
    const char* name;
    std::optional<std::string> want;
  };
  const Case cases[] = {
      {"HOME", "/home/ana"},       {"EMPTY", ""},
      {"ACCENTED", "año·ñandú"},   {"LATIN1", std::nullopt},
      {"SURROGATE", std::nullopt}, {"UNSET", std::nullopt},
      {"home", std::nullopt},  // names are case-sensitive
  };
  for (const Case& c : cases)
    EXPECT_EQ(env.get(c.name), c.want) << c.name;
}

TEST(Env, RawGivesTheBytesAsSet) {
  const Env env = Env::of({{"LATIN1", "a\xF1o"}, {"EMPTY", ""}});
  EXPECT_EQ(env.raw("LATIN1"), "a\xF1o");
  EXPECT_EQ(env.raw("EMPTY"), "");
  EXPECT_EQ(env.raw("UNSET"), std::nullopt);
}

TEST(Env, TheProcessEnvironmentIsWhatGetenvSees) {
  const Env env = Env::process();
  const char* path = std::getenv("PATH");
  // Stops here when PATH is unset, because the comparison below would otherwise build a string
  // from a null pointer.
  ASSERT_NE(path, nullptr);
  EXPECT_EQ(env.get("PATH"), path);
  EXPECT_EQ(env.get("KORIN_TEST_NEVER_SET_7f3a"), std::nullopt);
}

TEST(Env, ServesWhereALookupFunctionIsAskedFor) {
  // The function object keeps its own Env, so the lookups still work after the temporary is gone.
  const std::function<std::optional<std::string>(std::string_view)> lookup =
      Env::of({{"LANG", "es_PE.UTF-8"}});
  EXPECT_EQ(lookup("LANG"), "es_PE.UTF-8");
  EXPECT_EQ(lookup("LC_ALL"), std::nullopt);
}

TEST(Env, ListsWhatItHoldsByTheSameRuleAsGet) {
  const Env table = Env::of({{"HOME", "/home/ana"}, {"LATIN1", "a\xF1o"}, {"EMPTY", ""}});
  EXPECT_EQ(table.entries(), (Env::Entries{{"EMPTY", ""}, {"HOME", "/home/ana"}}));

  const auto process = Env::process().entries();
  ASSERT_TRUE(process);
  const auto path = std::find_if(process->begin(), process->end(),
                                 [](const auto& entry) { return entry.first == "PATH"; });
  ASSERT_NE(path, process->end());
  EXPECT_EQ(path->second, std::getenv("PATH"));

  // An Env around a bare function can answer for a name but has no names to list, so entries gives
  // nullopt instead of an empty list.
  const Env bare([](std::string_view) -> std::optional<std::string> { return "x"; });
  EXPECT_EQ(bare.entries(), std::nullopt);
}

}  // namespace
