#include "plat/sys/read_file.hpp"

#include <gtest/gtest.h>
#include <unistd.h>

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
  for (std::size_t i = 0; i < binary.size(); ++i)
    binary[i] = static_cast<char>(i * 7 % 256);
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
    const fs::path path = dir / ("f" + std::to_string(n++));
    c.make(path);
    const auto got = read_file(path);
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
  EXPECT_EQ(refused.error(), std::errc::too_many_symbolic_link_levels);
  fs::remove_all(dir);
}

}  // namespace
