// The suite's message format. For now: the one hash every stored object is keyed by.
#pragma once

#include <array>
#include <cstdint>
#include <span>
#include <string_view>

namespace format::cable {

using Digest = std::array<std::uint8_t, 32>;

// BLAKE3-256 (unkeyed, default output) of any byte string. Never fails.
Digest hash(std::span<const std::uint8_t> bytes);
Digest hash(std::string_view bytes);

}  // namespace format::cable
