/*
 * Checks that appending creates an owner-only file, adds to what is there, and refuses a symbolic
 * link or a missing folder. It works on real files in a temporary folder.
 */
#include "plat/sys/append_file.hpp"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "support/temp_dir.hpp"

namespace plat::sys {
namespace {

std::string read_all(const std::filesystem::path& p) {
  std::ifstream in(p);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

TEST(AppendPrivate, AppendsToAFileOfTheUsersOwnAndNeverThroughALink) {
  korin_test::TempDir dir("append");
  const auto log = dir / "diag.log";
  EXPECT_TRUE(append_private(log, "uno\n"));
  EXPECT_TRUE(append_private(log, "dos\n"));
  EXPECT_EQ(read_all(log), "uno\ndos\n");
  // Exactly 0600: group and others get no access.
  EXPECT_EQ(std::filesystem::status(log).permissions() & std::filesystem::perms::all,
            std::filesystem::perms::owner_read | std::filesystem::perms::owner_write);

  const auto other = dir / "otro";
  std::ofstream(other) << "ajeno\n";
  std::filesystem::create_symlink(other, dir / "plantado.log");
  EXPECT_FALSE(append_private(dir / "plantado.log", "x\n"));
  // A false result is not enough: the link's destination must also be unchanged.
  EXPECT_EQ(read_all(other), "ajeno\n");
  // Missing parent folders are an error and are not created.
  EXPECT_FALSE(append_private(dir / "no-such-folder" / "a.log", "x\n"));
}

}  // namespace
}  // namespace plat::sys
