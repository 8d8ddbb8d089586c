// What the modules share inside the library: running the compact form's writer and reader with a
// module's own error, the fields several records hold, and the fixed-width little-endian integers
// of the signed messages.
#pragma once

#include <algorithm>
#include <expected>
#include <optional>
#include <span>
#include <string_view>

#include "format/comun.hpp"
#include "format/firma.hpp"
#include "plat/binform.hpp"

namespace format::detail {

using plat::binform::Reader;
using plat::binform::Writer;

// The bytes `write` puts on a fresh writer, or `error` when the compact form refuses them.
template <class E, class F>
std::expected<Bytes, E> encode_with(F&& write, E error) {
  Writer w;
  write(w);
  auto bytes = std::move(w).finish();
  if (!bytes) return std::unexpected(error);
  return std::move(*bytes);
}

// One value read by `read` from the start of `bytes` (the rest ignored), or `error`.
template <class T, class E, class F>
std::expected<T, E> decode_with(std::span<const std::uint8_t> bytes, F&& read, E error) {
  Reader r(bytes);
  T value = read(r);
  if (!r.ok()) return std::unexpected(error);
  return value;
}

inline void put_digest(Writer& w, const Digest& d) {
  w.fixed(d);
}
inline Digest take_digest(Reader& r) {
  return r.fixed<32>();
}
inline void put_optional_digest(Writer& w, const std::optional<Digest>& d) {
  w.optional(d, put_digest);
}
inline std::optional<Digest> take_optional_digest(Reader& r) {
  return r.optional<Digest>(take_digest);
}
inline void put_optional_u64(Writer& w, const std::optional<std::uint64_t>& v) {
  w.optional(v, [](Writer& w, std::uint64_t x) { w.u64(x); });
}
inline std::optional<std::uint64_t> take_optional_u64(Reader& r) {
  return r.optional<std::uint64_t>([](Reader& r) { return r.u64(); });
}

// A signed root, the element of a channel's list (firma.cpp).
void put_raiz(Writer& w, const firma::RaizFirmada& raiz);
firma::RaizFirmada take_raiz(Reader& r);

// Writes a signed message front to back: fixed-width little-endian integers and raw bytes, into
// storage the caller sized for exactly what it writes.
class Mensaje {
 public:
  explicit Mensaje(std::span<std::uint8_t> out) : at_(out.data()) {}

  template <class U>
  Mensaje& le(U v) {
    for (std::size_t i = 0; i < sizeof(U); ++i)
      *at_++ = static_cast<std::uint8_t>(v >> (8 * i));
    return *this;
  }
  Mensaje& raw(std::span<const std::uint8_t> bytes) {
    at_ = std::copy(bytes.begin(), bytes.end(), at_);
    return *this;
  }
  Mensaje& raw(std::string_view text) {
    at_ = std::copy(text.begin(), text.end(), at_);
    return *this;
  }

 private:
  std::uint8_t* at_;
};

}  // namespace format::detail
