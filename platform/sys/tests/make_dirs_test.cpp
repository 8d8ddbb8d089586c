/*
 * Tests creating a chain of folders under a scratch root: the permissions new folders get, and the
 * error when a regular file blocks the path. The fixture sets the umask and rebuilds the root for
 * each test, then undoes both.
 */
#include "plat/sys/make_dirs.hpp"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>
#include <fstream>

namespace {

namespace fs = std::filesystem;
using plat::sys::make_dirs;

class MakeDirs : public ::testing::Test {
 protected:
  void SetUp() override {
    root_ = fs::temp_directory_path() /
            ("make_dirs_" + std::to_string(::getpid()) + "_" +
             ::testing::UnitTest::GetInstance()->current_test_info()->name());
    fs::remove_all(root_);
    fs::create_directory(root_);
    // The umask belongs to the whole process and trims the mode of new folders; 022 takes nothing
    // from 0700, and the old value is kept for TearDown.
    previous_umask_ = ::umask(022);
  }
  void TearDown() override {
    ::umask(previous_umask_);
    fs::remove_all(root_);
  }
  static unsigned mode_of(const fs::path& p) {
    struct stat st {};
    ::stat(p.c_str(), &st);
    return st.st_mode & 0777u;
  }
  fs::path root_;
  mode_t previous_umask_ = 0;
};

TEST_F(MakeDirs, CreatesEveryMissingFolderWithTheModeAndLeavesExistingOnes) {
  // 0755 differs from the 0700 asked for below, so a changed root would show.
  fs::permissions(root_, fs::perms(0755));
  ASSERT_TRUE(make_dirs(root_ / "a/b/c", plat::sys::owner_only_dir));
  EXPECT_EQ(mode_of(root_), 0755u);
  for (const char* sub : {"a", "a/b", "a/b/c"})
    EXPECT_EQ(mode_of(root_ / sub), 0700u) << sub;
  // Again, and with a trailing separator: nothing to do.
  EXPECT_TRUE(make_dirs(root_ / "a/b/c", plat::sys::owner_only_dir));
  EXPECT_TRUE(make_dirs(root_ / "a/b/d/", plat::sys::owner_only_dir));
  EXPECT_TRUE(fs::is_directory(root_ / "a/b/d"));
}

TEST_F(MakeDirs, AFileOnTheWayIsNotAFolder) {
  std::ofstream(root_ / "f") << "x";
  // The file is first the last component, then a parent of it; both must give the same error.
  for (const fs::path& p : {root_ / "f", root_ / "f/sub"}) {
    const auto made = make_dirs(p, plat::sys::owner_only_dir);
    ASSERT_FALSE(made) << p;
    EXPECT_EQ(made.error(), std::errc::not_a_directory) << p;
  }
}

}  // namespace
