#include "plat/sys/file_lock.hpp"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <fstream>
#include <thread>
#include <vector>

#include "plat/sys/read_file.hpp"

namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;
using plat::sys::FileError;
using plat::sys::FileLock;
using Clock = std::chrono::steady_clock;

class FileLockTest : public testing::Test {
 protected:
  void SetUp() override {
    char tmpl[] = "/tmp/file_lock_test_XXXXXX";
    ASSERT_NE(mkdtemp(tmpl), nullptr);
    dir_ = tmpl;
    lock_ = dir_ / "config.json.lock";
  }
  void TearDown() override { fs::remove_all(dir_); }

  fs::path dir_;
  fs::path lock_;
};

TEST_F(FileLockTest, ASecondHolderWaitsItsPatienceThenGivesUp) {
  const mode_t old_mask = umask(0);
  auto first = FileLock::acquire(lock_, 5s);
  umask(old_mask);
  ASSERT_TRUE(first) << first.error().message();
  EXPECT_EQ(fs::status(lock_).permissions(), fs::perms(0600));

  const auto started = Clock::now();
  const auto second = FileLock::acquire(lock_, 100ms);
  EXPECT_GE(Clock::now() - started, 100ms);
  ASSERT_FALSE(second);
  EXPECT_EQ(second.error(), FileError::LockBusy);
  EXPECT_EQ(second.error().message(), "el bloqueo sigue tomado por otro proceso");

  // Letting go removes the file; the next one takes the lock at once.
  first = std::unexpected(std::error_code());
  EXPECT_FALSE(fs::exists(lock_));
  EXPECT_TRUE(FileLock::acquire(lock_, 0ms));
}

TEST_F(FileLockTest, AWaiterGetsTheLockWhenTheHolderLetsGo) {
  std::optional<FileLock> held(*FileLock::acquire(lock_, 1s));
  std::jthread letting_go([&] {
    std::this_thread::sleep_for(50ms);
    held.reset();
  });
  EXPECT_TRUE(FileLock::acquire(lock_, 5s));
}

TEST_F(FileLockTest, ALinkAtTheLocksNameIsNotFollowed) {
  std::ofstream(dir_ / "victim") << "intacta";
  fs::create_symlink(dir_ / "victim", lock_);
  const auto lock = FileLock::acquire(lock_, 10ms);
  ASSERT_FALSE(lock);
  EXPECT_EQ(lock.error(), std::errc::too_many_symbolic_link_levels);
  EXPECT_EQ(plat::sys::read_file(dir_ / "victim"), "intacta");
}

// Threads of one process lock against each other like processes do (each opens the file
// anew). Under the lock each reads a count from a file and writes it back one higher: a lost
// update would show in the total.
TEST_F(FileLockTest, HoldersNeverOverlap) {
  const fs::path count = dir_ / "count";
  std::ofstream(count) << 0;
  {
    std::vector<std::jthread> threads;
    for (int t = 0; t < 4; ++t)
      threads.emplace_back([&] {
        for (int i = 0; i < 100; ++i) {
          const auto lock = FileLock::acquire(lock_, 30s);
          ASSERT_TRUE(lock);
          const int n = std::stoi(plat::sys::read_file(count).value());
          std::ofstream(count, std::ios::trunc) << n + 1;
        }
      });
  }
  EXPECT_EQ(plat::sys::read_file(count), "400");
  EXPECT_FALSE(fs::exists(lock_));
}

}  // namespace
