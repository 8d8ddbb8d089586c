/*
 * Computes BLAKE3 digests, in one call or piece by piece through a hasher that keeps the library's
 * state behind a pointer, and renders digests as lowercase hex.
 */
#include "format/cable.hpp"

#include <blake3.h>

namespace format::cable {

struct Hasher::State {
  blake3_hasher hasher;
};

Hasher::Hasher() : state_(std::make_unique<State>()) {
  blake3_hasher_init(&state_->hasher);
}
// Defined here because destroying the pointer needs `State` complete.
Hasher::~Hasher() = default;

void Hasher::update(std::span<const std::byte> bytes) {
  blake3_hasher_update(&state_->hasher, bytes.data(), bytes.size());
}

// Leaves the state untouched, so more updates may follow a digest.
Digest Hasher::finalize() const {
  Digest out;
  blake3_hasher_finalize(&state_->hasher, out.data(), out.size());
  return out;
}

Digest hash(std::span<const std::uint8_t> bytes) {
  Hasher h;
  h.update(std::as_bytes(bytes));
  return h.finalize();
}

Digest hash(std::string_view bytes) {
  return hash(std::span(reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size()));
}

std::string to_hex(const Digest& digest) {
  static constexpr char kDigits[] = "0123456789abcdef";
  std::string s;
  s.reserve(2 * digest.size());
  for (std::uint8_t b : digest) {
    // High half first: 0xA3 becomes "a3".
    s += kDigits[b >> 4];
    s += kDigits[b & 15];
  }
  return s;
}

}  // namespace format::cable
