// The suite's message format. For now: the one hash every stored object is keyed by.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <string_view>

namespace format::cable {

using Digest = std::array<std::uint8_t, 32>;

// BLAKE3-256 (unkeyed, default output) of any byte string. Never fails.
Digest hash(std::span<const std::uint8_t> bytes);
Digest hash(std::string_view bytes);

// The same digest over input given in pieces, without gathering them first.
class Hasher {
 public:
  Hasher();
  ~Hasher();
  Hasher(const Hasher&) = delete;
  Hasher& operator=(const Hasher&) = delete;

  void update(std::span<const std::byte> bytes);
  Digest finalize() const;

 private:
  struct State;
  std::unique_ptr<State> state_;
};

// 64 lower-case hexadecimal digits.
std::string to_hex(const Digest& digest);

}  // namespace format::cable
