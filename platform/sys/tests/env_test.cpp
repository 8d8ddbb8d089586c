#include "plat/sys/env.hpp"

#include <gtest/gtest.h>

#include <cstdlib>

namespace {

TEST(Env, FixedLookupAnswersItsNamesOnly) {
  const auto env = plat::sys::fixed_env({{"A", "uno"}, {"B", ""}, {"C", "\xff\xfe"}});
  EXPECT_EQ(env("A"), "uno");
  EXPECT_EQ(env("B"), "");  // set but empty is not unset
  EXPECT_EQ(env("C"), "\xff\xfe");
  EXPECT_EQ(env("D"), std::nullopt);
}

TEST(Env, ProcessLookupReadsAtEachCall) {
  const auto env = plat::sys::process_env();
  ::unsetenv("PLAT_SYS_ENV_TEST");
  EXPECT_EQ(env("PLAT_SYS_ENV_TEST"), std::nullopt);
  ::setenv("PLAT_SYS_ENV_TEST", " valor ", 1);
  EXPECT_EQ(env("PLAT_SYS_ENV_TEST"), " valor ");
  ::unsetenv("PLAT_SYS_ENV_TEST");
}

}  // namespace
