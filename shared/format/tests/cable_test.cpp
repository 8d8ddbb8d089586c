#include "format/cable.hpp"

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>
#include <vector>

namespace {

std::string hex(const format::cable::Digest& d) {
  static constexpr char kDigits[] = "0123456789abcdef";
  std::string s;
  for (std::uint8_t b : d) {
    s += kDigits[b >> 4];
    s += kDigits[b & 15];
  }
  return s;
}

// What Debian's b3sum says of the same bytes.
std::string b3sum(const std::vector<std::uint8_t>& bytes) {
  char path[] = "/tmp/cable_test_XXXXXX";
  const int fd = mkstemp(path);
  if (fd < 0) return "mkstemp failed";
  close(fd);
  std::ofstream(path, std::ios::binary)
      .write(reinterpret_cast<const char*>(bytes.data()),
             static_cast<std::streamsize>(bytes.size()));
  const std::string cmd = std::string("b3sum --no-names ") + path;
  std::string out;
  if (FILE* p = popen(cmd.c_str(), "r")) {
    char buf[128];
    while (fgets(buf, sizeof buf, p))
      out += buf;
    pclose(p);
  }
  std::remove(path);
  while (!out.empty() && out.back() == '\n')
    out.pop_back();
  return out;
}

// The input pattern of the published BLAKE3 test vectors: byte i is i mod 251.
std::vector<std::uint8_t> pattern(std::size_t n) {
  std::vector<std::uint8_t> v(n);
  for (std::size_t i = 0; i < n; ++i)
    v[i] = static_cast<std::uint8_t>(i % 251);
  return v;
}

TEST(CableHash, AgreesWithB3sum) {
  // Chunk edges (1024) and a multi-MiB input that takes the SIMD many-chunk paths.
  const std::size_t sizes[] = {0, 1, 1023, 1024, 1025, 2048, 3 * 1024 * 1024 + 7};
  for (std::size_t n : sizes) {
    const auto bytes = pattern(n);
    EXPECT_EQ(hex(format::cable::hash(bytes)), b3sum(bytes)) << n << " bytes";
  }
}

TEST(CableHash, KnownDigestOfEmptyInput) {
  EXPECT_EQ(hex(format::cable::hash(std::string_view{})),
            "af1349b9f5f9a1a6a0404dea36dcc9499bcb25c9adc112b7cc9a93cae41f3262");
}

TEST(CableHash, TextAndByteOverloadsAgree) {
  const std::string text = "korin";
  const std::vector<std::uint8_t> bytes(text.begin(), text.end());
  EXPECT_EQ(format::cable::hash(text), format::cable::hash(bytes));
}

}  // namespace
