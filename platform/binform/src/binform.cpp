/*
 * Converts values to and from the compact byte form. Writer appends to one buffer, passing
 * multi-byte integers and counts through varint(), and finish() gives up either that buffer or the
 * first error. Reader walks a borrowed span, which must outlive it: take() guards reads of a known
 * size and count() bounds the announced ones, so the position cannot pass the end. After a
 * failure, reads return zero or empty values and the position stays put.
 */
#include "plat/binform.hpp"

#include <bit>
#include <cstring>

#include "plat/sys/memory.hpp"
#include "plat/unicode.hpp"

namespace plat::binform {

static_assert(std::endian::native == std::endian::little, "floats are copied as little-endian");

std::string_view to_string(EncodeError e) {
  switch (e) {
    case EncodeError::InvalidUtf8:
      return "texto no es UTF-8 válido";
  }
  return "error de codificación";
}

std::string_view to_string(DecodeError e) {
  switch (e) {
    case DecodeError::Truncated:
      return "datos incompletos";
    case DecodeError::BadBool:
      return "booleano distinto de 0 y 1";
    case DecodeError::BadTag:
      return "marca de opcional distinta de 0 y 1";
    case DecodeError::VarintOverflow:
      return "entero variable demasiado largo";
    case DecodeError::BadIndex:
      return "índice de variante inexistente";
    case DecodeError::BadUtf8:
      return "texto no es UTF-8 válido";
  }
  return "error de decodificación";
}

// --- Writer ---

void Writer::varint(std::uint64_t v) {
  // For 300 the first pass pushes 0x2C | 0x80 = 0xAC and the shift leaves 2, written as 0x02. The
  // cast drops all but the low eight bits, so v needs no mask. Zero skips the loop and still takes
  // one byte.
  while (v >= 0x80) {
    out_.push_back(static_cast<std::uint8_t>(v | 0x80));
    v >>= 7;
  }
  out_.push_back(static_cast<std::uint8_t>(v));
}

void Writer::f32(float v) {
  const auto bits = std::bit_cast<std::array<std::uint8_t, 4>>(v);
  out_.insert(out_.end(), bits.begin(), bits.end());
}

void Writer::reserve(std::size_t n) {
  if (out_.capacity() - out_.size() >= n) return;
  out_.reserve(out_.size() + n);
  // A project with a take runs to tens of megabytes, whose small pages' first touches cost
  // more than the copying on a virtual machine.
  plat::sys::advise_huge_pages(out_.data(), out_.capacity());
}

// The count is in floats, not bytes. One copy equals repeated f32() calls because the floats are
// contiguous and the assertion above fixes their byte order.
void Writer::f32s(std::span<const float> v) {
  count(v.size());
  const auto bytes = std::as_bytes(v);
  const auto* first = reinterpret_cast<const std::uint8_t*>(bytes.data());
  out_.insert(out_.end(), first, first + bytes.size());
}

void Writer::text(std::string_view s) {
  // The text is appended even when ill-formed; finish() then returns the error instead of the
  // buffer.
  if (!plat::unicode::is_valid_utf8(s) && !error_) error_ = EncodeError::InvalidUtf8;
  count(s.size());
  out_.insert(out_.end(), s.begin(), s.end());
}

void Writer::bytes(std::span<const std::uint8_t> b) {
  count(b.size());
  out_.insert(out_.end(), b.begin(), b.end());
}

std::expected<std::vector<std::uint8_t>, EncodeError> Writer::finish() && {
  if (error_) return std::unexpected(*error_);
  return std::move(out_);
}

// --- Reader ---

void Reader::fail(DecodeError e) {
  if (!error_) error_ = e;
}

// Only checks: the caller must advance pos_ itself after reading. Comparing n with the bytes left
// avoids a sum pos_ + n that could overflow.
bool Reader::take(std::size_t n) {
  if (error_) return false;
  if (n > remaining()) {
    fail(DecodeError::Truncated);
    return false;
  }
  return true;
}

std::uint8_t Reader::u8() {
  if (!take(1)) return 0;
  return in_[pos_++];
}

bool Reader::boolean() {
  const std::uint8_t b = u8();
  if (b > 1) fail(DecodeError::BadBool);
  return ok() && b == 1;
}

bool Reader::tag() {
  const std::uint8_t b = u8();
  if (b > 1) fail(DecodeError::BadTag);
  return ok() && b == 1;
}

std::uint64_t Reader::varint(unsigned max_bytes, std::uint8_t max_last) {
  std::uint64_t v = 0;
  for (unsigned i = 0; i < max_bytes; ++i) {
    const std::uint8_t b = u8();
    if (!ok()) return 0;
    // The last byte may hold only the bits still missing: u16 has 14 after two bytes and lacks 2
    // (0x03), u32 has 28 after four and lacks 4 (0x0F), u64 has 63 after nine and lacks 1 (0x01).
    if (i + 1 == max_bytes && b > max_last) {
      // Past the width, or a continuation bit on the last byte allowed.
      fail(DecodeError::VarintOverflow);
      return 0;
    }
    // Widened before the shift, which reaches 63 on the tenth byte.
    v |= std::uint64_t{b & 0x7Fu} << (7 * i);
    if ((b & 0x80) == 0) return v;
  }
  return v;  // not reached: the last byte allowed never has its high bit set
}

std::uint16_t Reader::u16() {
  return static_cast<std::uint16_t>(varint(3, 0x03));
}

std::uint32_t Reader::u32() {
  return static_cast<std::uint32_t>(varint(5, 0x0F));
}

std::uint64_t Reader::u64() {
  return varint(10, 0x01);
}

std::int32_t Reader::i32() {
  return unzigzag(u32());
}

float Reader::f32() {
  if (!take(4)) return 0.f;
  std::array<std::uint8_t, 4> bits;
  std::memcpy(bits.data(), in_.data() + pos_, 4);
  pos_ += 4;
  return std::bit_cast<float>(bits);
}

std::uint32_t Reader::index(std::uint32_t variants) {
  const std::uint32_t i = u32();
  if (ok() && i >= variants) fail(DecodeError::BadIndex);
  return ok() ? i : 0;
}

std::size_t Reader::count() {
  // Compared in 64 bits before narrowing, so a huge count cannot shrink to a plausible one where
  // size_t is smaller. Zero can also mean failure, hence the ok() checks in the callers.
  const std::uint64_t n = u64();
  if (ok() && n > remaining()) fail(DecodeError::Truncated);
  return ok() ? static_cast<std::size_t>(n) : 0;
}

std::string Reader::text() {
  const std::size_t n = count();
  if (!ok()) return {};
  const std::string_view view(reinterpret_cast<const char*>(in_.data() + pos_), n);
  if (!plat::unicode::is_valid_utf8(view)) {
    fail(DecodeError::BadUtf8);
    return {};
  }
  pos_ += n;
  return std::string(view);
}

std::vector<std::uint8_t> Reader::bytes() {
  const std::size_t n = count();
  if (!ok()) return {};
  const auto first = in_.begin() + static_cast<std::ptrdiff_t>(pos_);
  pos_ += n;
  return {first, first + static_cast<std::ptrdiff_t>(n)};
}

}  // namespace plat::binform
