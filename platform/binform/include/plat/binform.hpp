// Compact binary form: values written as their fields in declaration order, with no names, tags
// or record lengths. Integers are unsigned LEB128 (signed ones zigzag-mapped first), floats their
// raw little-endian bits, fixed byte arrays their bytes, texts and lists a count then their
// content, maps a count then entries in bytewise key order.
//
// Writer and Reader keep the first failure and ignore everything after it, so a record is written
// or read as a straight sequence of calls and checked once at the end.
#pragma once

#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdint>
#include <expected>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace plat::binform {

using Digest = std::array<std::uint8_t, 32>;

enum class EncodeError : std::uint8_t {
  InvalidUtf8,  // a text to write is not well-formed UTF-8; it could never be read back
};

enum class DecodeError : std::uint8_t {
  Truncated,       // the input ends before the value is complete
  BadBool,         // a boolean byte other than 0 or 1
  BadTag,          // an optional tag other than 0 or 1
  VarintOverflow,  // a varint longer than its type allows or with bits past its width
  BadIndex,        // an enumeration index that names no variant
  BadUtf8,         // a text that is not well-formed UTF-8
};

std::string_view to_string(EncodeError e);
std::string_view to_string(DecodeError e);

// A decoder reserves at most this much room for a list before its elements arrive.
inline constexpr std::size_t kMaxReserveBytes = std::size_t{1} << 20;

// The fixed byte arrays the form knows: 8, 20, 32 (keys and digests) and 64 bytes (signatures).
template <std::size_t N>
concept FixedWidth = N == 8 || N == 20 || N == 32 || N == 64;

// Signed 32-bit integers go through zigzag (0, -1, 1, -2 ... to 0, 1, 2, 3 ...) so that small
// magnitudes of either sign take few bytes.
constexpr std::uint32_t zigzag(std::int32_t v) {
  const auto u = static_cast<std::uint32_t>(v);
  return (u << 1) ^ (v < 0 ? 0xFFFFFFFFu : 0u);
}
constexpr std::int32_t unzigzag(std::uint32_t z) {
  return static_cast<std::int32_t>((z >> 1) ^ (0u - (z & 1u)));
}

class Writer {
 public:
  void u8(std::uint8_t v) { out_.push_back(v); }
  void boolean(bool v) { out_.push_back(v ? 1 : 0); }
  void u16(std::uint16_t v) { varint(v); }
  void u32(std::uint32_t v) { varint(v); }
  void u64(std::uint64_t v) { varint(v); }
  void i32(std::int32_t v) { varint(zigzag(v)); }
  void count(std::size_t n) { varint(n); }  // the length of a text, list or map
  void f32(float v);
  // A list of floats in one copy: the bytes of list(floats, f32), count then raw bits.
  void f32s(std::span<const float> v);
  void tag(bool present) { boolean(present); }
  void index(std::uint32_t variant) { varint(variant); }
  void text(std::string_view s);  // count then bytes; ill-formed UTF-8 makes finish() fail
  void bytes(std::span<const std::uint8_t> b);
  template <std::size_t N>
  requires FixedWidth<N>
  void fixed(const std::array<std::uint8_t, N>& b) { out_.insert(out_.end(), b.begin(), b.end()); }

  // The tag, then the value through `write(Writer&, const T&)` when present.
  template <class T, class F>
  void optional(const std::optional<T>& v, F&& write) {
    tag(v.has_value());
    if (v) write(*this, *v);
  }

  // The count, then each element through `write(Writer&, const T&)`.
  template <class T, class F>
  void list(std::span<const T> items, F&& write) {
    count(items.size());
    for (const T& item : items)
      write(*this, item);
  }

  // The count, then each entry through `write(Writer&, const Key&, const Value&)` in ascending
  // order of the keys' bytes (Digest or text keys), whatever order the map itself keeps.
  template <class Map, class F>
  void map(const Map& m, F&& write) {
    std::vector<const typename Map::value_type*> entries;
    entries.reserve(m.size());
    for (const auto& e : m)
      entries.push_back(&e);
    std::ranges::sort(entries, [](const auto* a, const auto* b) {
      return std::ranges::lexicographical_compare(key_bytes(a->first), key_bytes(b->first));
    });
    count(entries.size());
    for (const auto* e : entries)
      write(*this, e->first, e->second);
  }

  // Room for `n` more bytes, so that a large record is not copied as it grows.
  void reserve(std::size_t n);

  // The bytes written, or the first failure.
  std::expected<std::vector<std::uint8_t>, EncodeError> finish() &&;

 private:
  void varint(std::uint64_t v);
  static std::span<const std::uint8_t> key_bytes(const Digest& d) { return d; }
  static std::span<const std::uint8_t> key_bytes(std::string_view s) {
    return {reinterpret_cast<const std::uint8_t*>(s.data()), s.size()};
  }

  std::vector<std::uint8_t> out_;
  std::optional<EncodeError> error_;
};

class Reader {
 public:
  explicit Reader(std::span<const std::uint8_t> bytes) : in_(bytes) {}

  bool ok() const { return !error_; }
  std::optional<DecodeError> error() const { return error_; }
  std::size_t remaining() const { return in_.size() - pos_; }

  // Records a failure; the first one is kept and every later read returns a default value.
  void fail(DecodeError e);

  std::uint8_t u8();
  bool boolean();
  std::uint16_t u16();  // at most 3 bytes, the third at most 0x03; non-minimal forms accepted
  std::uint32_t u32();  // at most 5 bytes, the fifth at most 0x0F; likewise
  std::uint64_t u64();  // at most 10 bytes, the tenth at most 0x01; likewise
  std::int32_t i32();   // a zigzag-mapped u32
  float f32();
  bool tag();                                   // whether an optional value follows
  std::uint32_t index(std::uint32_t variants);  // fails unless below `variants`
  std::string text();
  std::vector<std::uint8_t> bytes();

  template <std::size_t N>
  requires FixedWidth<N> std::array<std::uint8_t, N> fixed() {
    std::array<std::uint8_t, N> b{};
    if (take(N)) {
      std::copy_n(in_.begin() + static_cast<std::ptrdiff_t>(pos_), N, b.begin());
      pos_ += N;
    }
    return b;
  }

  // The element count of a text, list or map. Every element takes at least one byte, so a count
  // above the bytes left cannot be complete and fails before anything is allocated.
  std::size_t count();

  // The value through `read(Reader&) -> T` when the tag says present.
  template <class T, class F>
  std::optional<T> optional(F&& read) {
    if (!tag()) return std::nullopt;
    return read(*this);
  }

  // The count, then each element through `read(Reader&) -> T`. Room for at most
  // kMaxReserveBytes of elements is reserved up front; the rest grows as elements arrive.
  template <class T, class F>
  std::vector<T> list(F&& read) {
    std::vector<T> out;
    const std::size_t n = count();
    if (!ok()) return out;
    out.reserve(std::min(n, kMaxReserveBytes / sizeof(T)));
    for (std::size_t i = 0; i < n && ok(); ++i)
      out.push_back(read(*this));
    if (!ok()) out = {};
    return out;
  }

 private:
  std::uint64_t varint(unsigned max_bytes, std::uint8_t max_last);
  bool take(std::size_t n);  // false, and failed, when fewer than n bytes are left

  std::span<const std::uint8_t> in_;
  std::size_t pos_ = 0;
  std::optional<DecodeError> error_;
};

}  // namespace plat::binform
