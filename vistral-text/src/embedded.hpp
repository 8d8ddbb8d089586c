// The four fonts compiled into the program (cmake/embed.cmake), shared by every engine.
#pragma once

#include <array>
#include <cstddef>

#include "plat/vector/blob.hpp"

namespace vistral_text::embedded {

extern const unsigned char Inter_Regular_otf[];
extern const std::size_t Inter_Regular_otf_size;
extern const unsigned char DejaVuSans_ttf[];
extern const std::size_t DejaVuSans_ttf_size;
extern const unsigned char LiberationMono_Regular_ttf[];
extern const std::size_t LiberationMono_Regular_ttf_size;
extern const unsigned char LiberationMono_Bold_ttf[];
extern const std::size_t LiberationMono_Bold_ttf_size;

struct Fonts {
  plat::vector::Blob inter;
  plat::vector::Blob dejavu_sans;
  plat::vector::Blob liberation_mono;
  plat::vector::Blob liberation_mono_bold;
};

// Made once per process; engines on every thread share these bytes and identities.
const Fonts& fonts();

}  // namespace vistral_text::embedded
