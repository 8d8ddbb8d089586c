/*
 * Tests reading a whole file into a string, with errors returned as values. Each test makes its
 * own temporary folder, fills it with files, links or special files, compares the results with
 * what is expected and removes the folder. Between them they cover exact byte content, the choice
 * not to follow links, and the refusal of what is not a regular file or exceeds a byte limit.
 */
#include "plat/sys/read_file.hpp"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <fstream>
#include <functional>

namespace {

namespace fs = std::filesystem;
using plat::sys::read_file;

TEST(ReadFile, GivesEveryByteOrTheSystemsError) {
  char tmpl[] = "/tmp/read_file_test_XXXXXX";
  ASSERT_NE(mkdtemp(tmpl), nullptr);
  const fs::path dir = tmpl;

  // Longer than one read, with bytes a text read would change or stop at.
  std::string binary(200'000, '\0');
  // 7 shares no factor with 256, so each run of 256 bytes holds every byte value once: 0, 7, 14
  // and so on, with index 37 wrapping to 259 - 256 = 3.
  for (std::size_t i = 0; i < binary.size(); ++i)
    binary[i] = static_cast<char>(i * 7 % 256);
  // Five bytes replace five, so the length stays 200,000.
  binary.replace(10, 5, "\r\n\x1a\xff\n");

  struct Case {
    const char* what;
    std::function<void(const fs::path&)> make;
    std::expected<std::string, std::errc> want;
  };
  const Case cases[] = {
      {"binary content, whole",
       [&](const fs::path& p) { std::ofstream(p, std::ios::binary) << binary; }, binary},
      {"an empty file", [](const fs::path& p) { std::ofstream{p}; }, std::string()},
      {"a missing file", [](const fs::path&) {},
       std::unexpected(std::errc::no_such_file_or_directory)},
      {"a folder", [](const fs::path& p) { fs::create_directory(p); },
       std::unexpected(std::errc::is_a_directory)},
  };
  int n = 0;
  for (const Case& c : cases) {
    // A fresh name per case keeps the missing file missing.
    const fs::path path = dir / ("f" + std::to_string(n++));
    c.make(path);
    const auto got = read_file(path);
    // Must stop on a mismatch, since the branches below dereference both results or read both
    // errors.
    ASSERT_EQ(got.has_value(), c.want.has_value()) << c.what;
    if (c.want) {
      EXPECT_TRUE(*got == *c.want) << c.what;  // no gtest dump of 200 kB on failure
    } else {
      EXPECT_EQ(got.error(), c.want.error()) << c.what;
    }
  }
  fs::remove_all(dir);
}

TEST(ReadFile, RefusesALinkOnlyWhenAskedNotToFollowIt) {
  char tmpl[] = "/tmp/read_file_test_XXXXXX";
  ASSERT_NE(mkdtemp(tmpl), nullptr);
  const fs::path dir = tmpl;
  std::ofstream(dir / "target") << "behind the link";
  fs::create_symlink(dir / "target", dir / "link");

  EXPECT_EQ(read_file(dir / "link"), "behind the link");
  EXPECT_EQ(read_file(dir / "target", {.follow_links = false}), "behind the link");
  const auto refused = read_file(dir / "link", {.follow_links = false});
  ASSERT_FALSE(refused);
  // This is ELOOP, the error POSIX open gives for a link under O_NOFOLLOW.
  EXPECT_EQ(refused.error(), std::errc::too_many_symbolic_link_levels);
  fs::remove_all(dir);
}

// What a hostile folder can put at a path: none of it hangs the reader or fills its memory.
TEST(ReadFile, OnlyARegularFileWithinTheLimitIsRead) {
  char tmpl[] = "/tmp/read_file_test_XXXXXX";
  ASSERT_NE(mkdtemp(tmpl), nullptr);
  const fs::path dir = tmpl;
  // Opening a FIFO for reading normally blocks until a writer appears, and none does here.
  ASSERT_EQ(::mkfifo((dir / "fifo").c_str(), 0600), 0);
  fs::create_symlink("/dev/zero", dir / "zero");
  fs::create_symlink(dir / "fifo", dir / "to-fifo");
  std::ofstream(dir / "eight") << "12345678";

  struct Case {
    const char* what;
    fs::path path;
    std::optional<std::size_t> max_bytes;
    std::expected<std::string, std::error_code> want;
  };
  const auto not_regular = std::unexpected(make_error_code(plat::sys::FileError::NotRegular));
  const auto too_large = std::unexpected(std::make_error_code(std::errc::file_too_large));
  // The limit is inclusive: the 8-byte file passes at 8 and fails at 7. The /proc file reports
  // size 0, so its case passes only if the limit is held against the bytes actually read.
  const Case cases[] = {
      {"a FIFO with no writer", dir / "fifo", std::nullopt, not_regular},
      {"a link to a FIFO", dir / "to-fifo", std::nullopt, not_regular},
      {"a link to /dev/zero", dir / "zero", std::nullopt, not_regular},
      {"a terminal-like device", "/dev/null", 4096, not_regular},
      {"exactly the limit", dir / "eight", 8, "12345678"},
      {"one byte over", dir / "eight", 7, too_large},
      {"a /proc file that says it is empty", "/proc/self/stat", 2, too_large},
  };
  for (const Case& c : cases) {
    const auto started = std::chrono::steady_clock::now();
    const auto got = read_file(c.path, {.max_bytes = c.max_bytes});
    EXPECT_LT(std::chrono::steady_clock::now() - started, std::chrono::seconds(1)) << c.what;
    EXPECT_EQ(got, c.want) << c.what;
  }
  EXPECT_EQ(not_regular.error().message(), "no es un archivo regular");
  fs::remove_all(dir);
}

}  // namespace
