// Whole rows of 8-bit texels converted between byte orders, several texels to a vector register:
// a window's frame goes through here at least once per present.
//
//   plat::num::swap_red_blue(std::as_bytes(row), std::as_writable_bytes(out_row));
#pragma once

#include <cstddef>
#include <span>

namespace plat::num {

// Each four-byte texel of src with its first and third bytes exchanged, into dst: RGBA <-> BGRA,
// and a native little-endian 0xAARRGGBB word to bytes R, G, B, A. Texels past the shorter of
// the two spans' whole texels are left alone; dst may be src itself but must not overlap it
// otherwise.
void swap_red_blue(std::span<const std::byte> src, std::span<std::byte> dst);

}  // namespace plat::num
