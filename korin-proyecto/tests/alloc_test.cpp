// Forged counts against a counting allocator: this executable replaces the global operator new.
#include <gtest/gtest.h>

#include "bytes.hpp"
#include "korin_proyecto/binario.hpp"
#include "support/counting_new.hpp"

namespace {

using korin_proyecto::Bytes;

// 2^40 as a varint.
const Bytes k2e40 = {0x80, 0x80, 0x80, 0x80, 0x80, 0x20};

using proyecto_test::cat;

TEST(ForgedCounts, TheCounterSeesTheDecodersAllocations) {
  // One section named by 40 letters: the name and the list are allocated.
  Bytes honest = {0x00, 0x00, 0xF0, 0x42, 0x00, 0x00, 0x00, 0x01, 40};
  honest.resize(honest.size() + 40, 'x');
  honest.insert(honest.end(), {0, 0, 0, 0, 0});
  bool ok = false;
  const auto counted =
      korin_test::count_allocations([&] { ok = korin_proyecto::decode_score(honest).has_value(); });
  EXPECT_TRUE(ok);
  EXPECT_GE(counted.bytes, 40u);
}

TEST(ForgedCounts, TwentyBytesClaimingTwoToTheFortyAllocateAlmostNothing) {
  const Bytes score_head = {0x00, 0x00, 0xF0, 0x42, 0x00, 0x00, 0x00};
  struct Case {
    const char* what;
    Bytes bytes;
    bool commit;
  };
  const Case cases[] = {
      {"sections", cat({score_head, k2e40, Bytes(7, 0)}), false},
      {"tracks", cat({score_head, {0x00}, k2e40, Bytes(6, 0)}), false},
      {"track name", cat({score_head, {0x00, 0x01}, k2e40, Bytes(5, 0)}), false},
      {"notes", cat({score_head, {0x00, 0x01, 0x00}, k2e40, Bytes(4, 0)}), false},
      {"key intervals", cat({{0, 0, 0xF0, 0x42, 0x01, 0x00}, k2e40, Bytes(8, 0)}), false},
      {"commit parents", cat({Bytes(32, 0), k2e40, Bytes(2, 0)}), true},
  };
  for (const auto& c : cases) {
    if (!c.commit) {
      ASSERT_EQ(c.bytes.size(), 20u) << c.what;
    }
    bool ok = false;
    const auto counted = korin_test::count_allocations([&] {
      ok = c.commit ? korin_proyecto::decode_commit(c.bytes).has_value()
                    : korin_proyecto::decode_score(c.bytes).has_value();
    });
    EXPECT_FALSE(ok) << c.what;
    EXPECT_LT(counted.bytes, std::size_t{4} << 20) << c.what;
  }
}

TEST(ForgedCounts, ACountTheInputCouldHoldReservesAtMostAMebibyte) {
  // 4 MiB of input claiming 4 Mi tracks: the count passes the check, the first track is garbage.
  Bytes input = {0x00, 0x00, 0xF0, 0x42, 0x00, 0x00, 0x00, 0x00, 0x80, 0x80, 0x80, 0x02};
  input.resize(std::size_t{4} << 20, 0xFF);
  bool ok = false;
  const auto counted =
      korin_test::count_allocations([&] { ok = korin_proyecto::decode_score(input).has_value(); });
  EXPECT_FALSE(ok);
  EXPECT_LT(counted.bytes, std::size_t{2} << 20);
}

}  // namespace
