#include "plat/sys/atomic_file.hpp"

#include <gtest/gtest.h>
#include <unistd.h>

#include <fstream>
#include <sstream>

namespace {

namespace fs = std::filesystem;
using plat::sys::AtomicFile;
using plat::sys::write_atomic;

class AtomicFileTest : public testing::Test {
 protected:
  void SetUp() override {
    char tmpl[] = "/tmp/atomic_file_test_XXXXXX";
    ASSERT_NE(mkdtemp(tmpl), nullptr);
    dir_ = tmpl;
  }
  void TearDown() override { fs::remove_all(dir_); }

  static std::string read(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    std::stringstream ss;
    ss << in.rdbuf();
    return ss.str();
  }

  fs::path dir_;
};

TEST_F(AtomicFileTest, ReplacesTheTargetAndLeavesNoTemporary) {
  const fs::path target = dir_ / "score.json";
  const fs::path temp = dir_ / "score.json.tmp";
  std::ofstream(target) << "old";
  ASSERT_TRUE(write_atomic(target, temp, std::string_view("new content")));
  EXPECT_EQ(read(target), "new content");
  EXPECT_FALSE(fs::exists(temp));
}

TEST_F(AtomicFileTest, TruncatesAStaleTemporary) {
  const fs::path target = dir_ / "a";
  const fs::path temp = dir_ / "a.tmp";
  std::ofstream(temp) << "a much longer stale temporary from a crash";
  ASSERT_TRUE(write_atomic(target, temp, std::string_view("short")));
  EXPECT_EQ(read(target), "short");
}

TEST_F(AtomicFileTest, AbandonedWriteKeepsTheOldFile) {
  const fs::path target = dir_ / "p.korinproj";
  const fs::path temp = dir_ / "p.korinproj.tmp";
  std::ofstream(target) << "old";
  {
    auto file = AtomicFile::open(target, temp);
    ASSERT_TRUE(file);
    ASSERT_TRUE(file->write(std::string_view("half")));
  }  // dropped without commit
  EXPECT_EQ(read(target), "old");
  EXPECT_FALSE(fs::exists(temp));
}

TEST_F(AtomicFileTest, FailedRenameRemovesTheTemporary) {
  // A folder in the target's place cannot be replaced by a file.
  const fs::path target = dir_ / "busy";
  fs::create_directory(target);
  std::ofstream(target / "inside") << "kept";
  const fs::path temp = dir_ / "busy.tmp";
  const auto r = write_atomic(target, temp, std::string_view("x"));
  ASSERT_FALSE(r);
  EXPECT_FALSE(fs::exists(temp));
  EXPECT_EQ(read(target / "inside"), "kept");
}

TEST_F(AtomicFileTest, UnwritableFolderIsAnError) {
  const fs::path target = dir_ / "missing" / "f";
  const auto r = write_atomic(target, dir_ / "missing" / "f.tmp", std::string_view("x"));
  ASSERT_FALSE(r);
  EXPECT_EQ(r.error(), std::errc::no_such_file_or_directory);
}

}  // namespace
