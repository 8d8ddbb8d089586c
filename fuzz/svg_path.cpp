// SVG path data from outside (clip paths, drawings): any bytes either parse to a path or give
// an error at a position inside the data.
#include "plat/vector/svg_path.hpp"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  const auto path = plat::vector::parse_svg_path(text);
  if (!path && path.error().offset > size) std::abort();
  return 0;
}
