/*
 * Pins the binary form to literal bytes: values are written and compared with the expected
 * sequence, and many are then read back from it. Hand-made inputs cover what Writer does not
 * produce, such as overlong integers, stray tag bytes and counts larger than the input. Because
 * the literals are spelled out, a change made alike to Writer and Reader still fails here, where a
 * mere round trip would pass. Several cases also check the bytes left, to show how far Reader
 * moved.
 */
#include "plat/binform.hpp"

#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <limits>
#include <map>
#include <unordered_map>

namespace {

using namespace plat::binform;
using Bytes = std::vector<std::uint8_t>;

// Gives each fill a fresh Writer and moves it into finish(), which accepts only an rvalue. An
// encoding error fails the test and yields empty bytes, so content meant to be refused needs a
// Writer of its own.
Bytes written(auto&& fill) {
  Writer w;
  fill(w);
  auto out = std::move(w).finish();
  EXPECT_TRUE(out);
  return out ? *out : Bytes{};
}

TEST(Writer, VarintsTakeSevenBitsPerByteLowGroupFirst) {
  struct Case {
    std::uint64_t value;
    Bytes bytes;
  };
  // The rows sit where the length changes: 127 fills one group of seven bits and 128 needs a
  // second. 0xFFFFFFFF leaves four bits after four groups, hence 0x0F, and the 64-bit maximum
  // leaves one bit after nine, hence 0x01.
  const Case cases[] = {
      {0, {0x00}},
      {127, {0x7F}},
      {128, {0x80, 0x01}},
      {300, {0xAC, 0x02}},
      {0xFFFFFFFF, {0xFF, 0xFF, 0xFF, 0xFF, 0x0F}},
      {1'700'000'000, {0x80, 0xE2, 0xCF, 0xAA, 0x06}},
      {std::numeric_limits<std::uint64_t>::max(),
       {0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0x01}},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(written([&](Writer& w) { w.u64(c.value); }), c.bytes) << c.value;
    Reader r(c.bytes);
    EXPECT_EQ(r.u64(), c.value);
    EXPECT_TRUE(r.ok());
    EXPECT_EQ(r.remaining(), 0u);
  }
}

TEST(Reader, VarintLengthAndWidthLimits) {
  enum Width { U16, U32, U64 };
  struct Case {
    const char* what;
    Bytes bytes;
    Width width;
    std::optional<std::uint64_t> value;  // none: VarintOverflow
  };
  // Two limits are probed for each width: the number of bytes and the bits of the last one. FF FF
  // 03 is 127 + 127 * 128 + 3 * 16384 = 65535, while 04 in third place would set bit 16. Overlong
  // inputs fail on the last byte allowed, where 0x80 exceeds the maximum. Padding within the limit
  // is accepted: 81 00 is 1 plus an empty group.
  const Case cases[] = {
      {"u16 max", {0xFF, 0xFF, 0x03}, U16, 0xFFFF},
      {"u16 third byte past the width", {0xFF, 0xFF, 0x04}, U16, {}},
      {"u16 four bytes", {0x80, 0x80, 0x80, 0x00}, U16, {}},
      {"u16 non-minimal zero", {0x80, 0x80, 0x00}, U16, 0},
      {"u32 max", {0xFF, 0xFF, 0xFF, 0xFF, 0x0F}, U32, 0xFFFFFFFF},
      {"u32 fifth byte past the width", {0xFF, 0xFF, 0xFF, 0xFF, 0x10}, U32, {}},
      {"u32 six bytes", {0x80, 0x80, 0x80, 0x80, 0x80, 0x00}, U32, {}},
      {"u32 non-minimal zero", {0x80, 0x80, 0x80, 0x80, 0x00}, U32, 0},
      {"u32 non-minimal one", {0x81, 0x00}, U32, 1},
      {"u64 tenth byte 1",
       {0x80, 0x80, 0x80, 0x80, 0x80, 0x80, 0x80, 0x80, 0x80, 0x01},
       U64,
       std::uint64_t{1} << 63},
      {"u64 tenth byte 2", {0x80, 0x80, 0x80, 0x80, 0x80, 0x80, 0x80, 0x80, 0x80, 0x02}, U64, {}},
      {"u64 eleven bytes",
       {0x80, 0x80, 0x80, 0x80, 0x80, 0x80, 0x80, 0x80, 0x80, 0x80, 0x00},
       U64,
       {}},
      {"u64 non-minimal 300", {0xAC, 0x82, 0x80, 0x00}, U64, 300},
  };
  for (const auto& c : cases) {
    Reader r(c.bytes);
    const std::uint64_t v = c.width == U16 ? r.u16() : c.width == U32 ? r.u32() : r.u64();
    if (c.value) {
      EXPECT_TRUE(r.ok()) << c.what;
      EXPECT_EQ(v, *c.value) << c.what;
      EXPECT_EQ(r.remaining(), 0u) << c.what;
    } else {
      EXPECT_EQ(r.error(), DecodeError::VarintOverflow) << c.what;
    }
  }
  // Both bytes announce another, but the input ends before u32's limit of five, so this is
  // Truncated and not VarintOverflow. The bytes have a name because Reader keeps only a span of
  // them.
  const Bytes short_input = {0x80, 0x80};
  Reader cut(short_input);
  cut.u32();
  EXPECT_EQ(cut.error(), DecodeError::Truncated);
  EXPECT_EQ(written([](Writer& w) { w.u16(0xFFFF); }), (Bytes{0xFF, 0xFF, 0x03}));
}

TEST(Zigzag, SmallMagnitudesOfEitherSignStaySmall) {
  struct Case {
    std::int32_t value;
    Bytes bytes;
  };
  // -64 maps to 127, the last value that fits in one byte, and 64 maps to 128, the first that does
  // not. The two extremes map to 0xFFFFFFFE and 0xFFFFFFFF, so the whole 32-bit range is used.
  const Case cases[] = {
      {0, {0x00}},
      {-1, {0x01}},
      {1, {0x02}},
      {-2, {0x03}},
      {-64, {0x7F}},
      {64, {0x80, 0x01}},
      {std::numeric_limits<std::int32_t>::max(), {0xFE, 0xFF, 0xFF, 0xFF, 0x0F}},
      {std::numeric_limits<std::int32_t>::min(), {0xFF, 0xFF, 0xFF, 0xFF, 0x0F}},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(written([&](Writer& w) { w.i32(c.value); }), c.bytes) << c.value;
    Reader r(c.bytes);
    EXPECT_EQ(r.i32(), c.value);
    EXPECT_TRUE(r.ok());
  }
}

TEST(FixedArrays, BytesAsTheyAreWithoutALength) {
  std::array<std::uint8_t, 8> eight{};
  std::array<std::uint8_t, 20> twenty{};
  std::array<std::uint8_t, 64> sixty_four{};
  eight.fill(0x08);
  twenty.fill(0x20);
  sixty_four.fill(0x64);
  const Bytes b = written([&](Writer& w) {
    w.fixed(eight);
    w.fixed(twenty);
    w.fixed(sixty_four);
  });
  // With no lengths in between, the arrays start at offsets 0, 8 and 28, which the indices below
  // rely on.
  ASSERT_EQ(b.size(), 8 + 20 + 64u);
  EXPECT_EQ(b[7], 0x08);
  EXPECT_EQ(b[8], 0x20);
  EXPECT_EQ(b[28], 0x64);
  Reader r(b);
  EXPECT_EQ(r.fixed<8>(), eight);
  EXPECT_EQ(r.fixed<20>(), twenty);
  EXPECT_EQ(r.fixed<64>(), sixty_four);
  EXPECT_TRUE(r.ok());

  // One byte short: a default array and the failure, and nothing consumed.
  Reader cut{std::span(b).first(63)};
  EXPECT_EQ(cut.fixed<64>(), (std::array<std::uint8_t, 64>{}));
  EXPECT_EQ(cut.error(), DecodeError::Truncated);
  EXPECT_EQ(cut.remaining(), 63u);
}

TEST(Floats, RawLittleEndianBitsPassThrough) {
  const float nan_payload = std::bit_cast<float>(0x7FC01234u);
  const float values[] = {120.f, -0.f, 0.f, std::numeric_limits<float>::infinity(), nan_payload};
  for (float f : values) {
    const Bytes b = written([&](Writer& w) { w.f32(f); });
    const auto bits = std::bit_cast<std::uint32_t>(f);
    EXPECT_EQ(
        b, (Bytes{static_cast<std::uint8_t>(bits), static_cast<std::uint8_t>(bits >> 8),
                  static_cast<std::uint8_t>(bits >> 16), static_cast<std::uint8_t>(bits >> 24)}));
    Reader r(b);
    // Compared as bits because a NaN is unequal even to itself and -0.f equals 0.f, so a float
    // comparison would reject the one and miss a lost sign in the other.
    EXPECT_EQ(std::bit_cast<std::uint32_t>(r.f32()), bits);
  }
  // 120 is 1.875 * 2^6, so the biased exponent is 133 and the bits are 0x42F00000, stored lowest
  // byte first.
  EXPECT_EQ(written([](Writer& w) { w.f32(120.f); }), (Bytes{0x00, 0x00, 0xF0, 0x42}));
}

// The bulk copy writes exactly the bytes of the element-by-element list, whatever the floats:
// stored files must not change with the writer.
TEST(Floats, BulkListIsTheElementwiseList) {
  const float specials[] = {-0.f,
                            0.f,
                            std::numeric_limits<float>::denorm_min(),
                            -std::numeric_limits<float>::denorm_min(),
                            std::bit_cast<float>(0x007FFFFFu),  // largest denormal
                            std::numeric_limits<float>::infinity(),
                            -std::numeric_limits<float>::infinity(),
                            std::bit_cast<float>(0x7FC01234u),  // quiet NaN with a payload
                            std::bit_cast<float>(0xFF800001u),  // signalling NaN, sign set
                            std::numeric_limits<float>::max(),
                            0.5f};
  std::vector<float> long_run;  // a count that takes two bytes
  // Eleven specials are cycled and every seventh value is negated. As 7 and 11 share no factor,
  // 300 entries are enough to reach each special both with and without the negation.
  for (int i = 0; i < 300; ++i)
    long_run.push_back(specials[i % std::size(specials)] * (i % 7 == 0 ? -1.f : 1.f));
  const std::vector<std::vector<float>> cases = {
      {}, {specials[0]}, std::vector<float>(std::begin(specials), std::end(specials)), long_run};
  for (const auto& floats : cases) {
    const Bytes elementwise =
        written([&](Writer& w) { w.list(std::span(floats), [](Writer& w, float f) { w.f32(f); }); });
    const Bytes bulk = written([&](Writer& w) {
      w.reserve(3);  // reserving changes nothing written
      w.f32s(floats);
    });
    EXPECT_EQ(bulk, elementwise) << floats.size() << " floats";
  }
}

TEST(Reader, BooleansTagsAndIndicesAcceptOnlyTheirValues) {
  struct Case {
    const char* what;
    std::uint8_t byte;
    std::optional<DecodeError> error;
  };
  const Case bools[] = {{"0", 0, {}}, {"1", 1, {}}, {"2", 2, DecodeError::BadBool}};
  for (const auto& c : bools) {
    const Bytes in = {c.byte};
    Reader r(in);
    EXPECT_EQ(r.boolean(), c.byte == 1);
    EXPECT_EQ(r.error(), c.error) << c.what;
  }
  const Bytes two = {2};
  Reader tag(two);
  // The callback would return 1, so an empty result shows that it was not run after the bad tag.
  EXPECT_FALSE(tag.optional<int>([](Reader&) { return 1; }));
  EXPECT_EQ(tag.error(), DecodeError::BadTag);

  // With four variants the valid indices are 0 to 3, so 3 is the last accepted and 4 the first
  // refused.
  const Bytes indices = {3, 4};
  Reader idx(indices);
  EXPECT_EQ(idx.index(4), 3u);
  EXPECT_TRUE(idx.ok());
  idx.index(4);
  EXPECT_EQ(idx.error(), DecodeError::BadIndex);
}

TEST(Text, CheckedForUtf8BothWays) {
  const Bytes hola = written([](Writer& w) { w.text("año"); });
  EXPECT_EQ(hola, (Bytes{4, 'a', 0xC3, 0xB1, 'o'}));
  Reader r(hola);
  EXPECT_EQ(r.text(), "año");

  // 0xC3 opens a two-byte sequence that 0x28 cannot continue. The count matches the bytes present,
  // so the failure comes from the UTF-8 check and not from the length.
  const Bytes ill_formed = {2, 0xC3, 0x28};
  Reader bad(ill_formed);
  EXPECT_EQ(bad.text(), "");
  EXPECT_EQ(bad.error(), DecodeError::BadUtf8);

  Writer w;
  // The byte 0xFF occurs nowhere in well-formed UTF-8. The valid u8 that follows must not clear
  // the recorded error.
  w.text("\xFF");
  w.u8(1);
  const auto out = std::move(w).finish();
  ASSERT_FALSE(out);
  EXPECT_EQ(out.error(), EncodeError::InvalidUtf8);
}

TEST(Reader, CountsBeyondTheBytesLeftFailAtOnce) {
  // 2^40 elements announced, 3 bytes left.
  const Bytes forged = {0x80, 0x80, 0x80, 0x80, 0x80, 0x20, 1, 2, 3};
  // Five 0x80 bytes contribute 35 zero bits, and 0x20 is bit 5 of the next group: 35 + 5 = 40.
  Reader list(forged);
  EXPECT_TRUE(list.list<double>([](Reader& r) { return double(r.u8()); }).empty());
  EXPECT_EQ(list.error(), DecodeError::Truncated);

  Reader text(forged);
  EXPECT_EQ(text.text(), "");
  EXPECT_EQ(text.error(), DecodeError::Truncated);

  const Bytes four_of_three = {4, 1, 2, 3};
  Reader bytes(four_of_three);
  EXPECT_TRUE(bytes.bytes().empty());
  EXPECT_EQ(bytes.error(), DecodeError::Truncated);

  // A count equal to the bytes left is the largest one accepted.
  const Bytes three = {3, 1, 2, 3};
  Reader exact(three);
  EXPECT_EQ(exact.bytes(), (Bytes{1, 2, 3}));
}

TEST(Reader, FirstFailureSticks) {
  const Bytes in = {2, 7};
  Reader r(in);
  // The 2 is consumed before it is refused, which is why one byte, and not two, remains at the
  // end.
  r.boolean();
  EXPECT_EQ(r.u8(), 0);  // the 7 is never read
  EXPECT_EQ(r.error(), DecodeError::BadBool);
  EXPECT_EQ(r.remaining(), 1u);
}

TEST(Writer, ListsOptionalsAndDigests) {
  const std::vector<std::uint8_t> items = {5, 6};
  Digest d{};
  d[0] = 0xAA;
  d[31] = 0xBB;
  const Bytes b = written([&](Writer& w) {
    w.list(std::span(items), [](Writer& w, std::uint8_t v) { w.u8(v); });
    w.optional(std::optional<std::uint8_t>{}, [](Writer& w, std::uint8_t v) { w.u8(v); });
    w.optional(std::optional<std::uint8_t>{9}, [](Writer& w, std::uint8_t v) { w.u8(v); });
    w.fixed(d);
  });
  // The list takes a count and two elements, the absent optional its tag alone, the present one a
  // tag and a value, and the digest 32 bytes without a length.
  ASSERT_EQ(b.size(), 3 + 1 + 2 + 32u);
  Reader r(b);
  EXPECT_EQ(r.list<std::uint8_t>([](Reader& r) { return r.u8(); }), items);
  EXPECT_EQ(r.optional<std::uint8_t>([](Reader& r) { return r.u8(); }), std::nullopt);
  EXPECT_EQ(r.optional<std::uint8_t>([](Reader& r) { return r.u8(); }), 9);
  EXPECT_EQ(r.fixed<32>(), d);
  EXPECT_TRUE(r.ok());
  EXPECT_EQ(r.remaining(), 0u);
}

TEST(Writer, MapsGoInBytewiseKeyOrder) {
  // "é" (C3 A9) sorts after "z"; a prefix sorts first; the map's own order does not matter.
  const std::unordered_map<std::string, std::uint8_t> m = {
      {"z", 1}, {"\xC3\xA9", 2}, {"ab", 3}, {"a", 4}, {"", 5}};
  const Bytes b = written([&](Writer& w) {
    w.map(m, [](Writer& w, const std::string& k, std::uint8_t v) {
      w.text(k);
      w.u8(v);
    });
  });
  // Each entry is a length, the key and its value, after the count of 5. Sorting looks at the
  // key's own bytes and not at the length before them, otherwise "z" would come ahead of "ab". The
  // bytes compare as unsigned: taken as signed, 0xC3 would be negative and sort before 'a'.
  EXPECT_EQ(b, (Bytes{5, 0, 5, 1, 'a', 4, 2, 'a', 'b', 3, 1, 'z', 1, 2, 0xC3, 0xA9, 2}));

  Digest lo{}, hi{};
  lo[31] = 0xFF;
  hi[0] = 0x01;
  // std::greater makes the map itself yield hi first, so finding lo first in the output proves
  // that the writer reordered the entries.
  const std::map<Digest, std::uint8_t, std::greater<>> digests = {{lo, 1}, {hi, 2}};
  const Bytes db = written([&](Writer& w) {
    w.map(digests, [](Writer& w, const Digest& k, std::uint8_t v) {
      w.fixed(k);
      w.u8(v);
    });
  });
  // One count byte, then two entries of a 32-byte key and a one-byte value; the first key thus
  // ends at offset 32 and its value is at 33 - 1 + 1 - 1 + 1 = 33, counting the count byte as
  // offset 0.
  ASSERT_EQ(db.size(), 1 + 2 * 33u);
  EXPECT_EQ(db[1 + 31], 0xFF);  // lo first
  EXPECT_EQ(db[1 + 32], 1);
}

}  // namespace
