/*
 * Checks the BLAKE3 hashing of format::cable against the digests that the b3sum helper gives for
 * the same bytes, and against the known digest of empty input. It also checks that feeding a
 * Hasher in two pieces gives the same digest as hashing the whole at once.
 */
#include "format/cable.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "muestras.hpp"

namespace {

using format::cable::to_hex;
using format_test::b3sum;

// The input pattern of the published BLAKE3 test vectors: byte i is i mod 251.
std::vector<std::uint8_t> pattern(std::size_t n) {
  std::vector<std::uint8_t> v(n);
  // 251 does not divide 1024, so neighbouring chunks differ: the second one starts at 1024 mod 251
  // = 20, not 0.
  for (std::size_t i = 0; i < n; ++i)
    v[i] = static_cast<std::uint8_t>(i % 251);
  return v;
}

TEST(CableHash, AgreesWithB3sum) {
  // Chunk edges (1024) and a multi-MiB input that takes the SIMD many-chunk paths.
  const std::size_t sizes[] = {0, 1, 1023, 1024, 1025, 2048, 3 * 1024 * 1024 + 7};
  for (std::size_t n : sizes) {
    const auto bytes = pattern(n);
    EXPECT_EQ(to_hex(format::cable::hash(bytes)), b3sum(bytes)) << n << " bytes";
  }
}

TEST(CableHash, KnownDigestOfEmptyInput) {
  EXPECT_EQ(to_hex(format::cable::hash(std::string_view{})),
            "af1349b9f5f9a1a6a0404dea36dcc9499bcb25c9adc112b7cc9a93cae41f3262");
}

TEST(CableHash, PiecesGiveTheDigestOfTheWhole) {
  const auto bytes = pattern(5000);
  const auto whole = format::cable::hash(bytes);
  // Cuts at 0 and 5000 make one of the two updates empty, which must leave the digest unchanged.
  for (std::size_t cut : {0u, 1u, 1024u, 4999u, 5000u}) {
    format::cable::Hasher h;
    h.update(std::as_bytes(std::span(bytes).first(cut)));
    h.update(std::as_bytes(std::span(bytes).subspan(cut)));
    EXPECT_EQ(h.finalize(), whole) << "cut at " << cut;
  }
  const std::string text = "korin";
  EXPECT_EQ(format::cable::hash(text),
            format::cable::hash(std::vector<std::uint8_t>(text.begin(), text.end())));
}

}  // namespace
