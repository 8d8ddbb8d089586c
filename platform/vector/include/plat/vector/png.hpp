// PNG files of rasterized images, for tests and for people looking at results.
#pragma once

#include <cstdint>
#include <expected>
#include <filesystem>
#include <string>
#include <vector>

#include "plat/vector/raster.hpp"

namespace plat::vector {

struct PngError {
  std::string message;
  bool operator==(const PngError&) const = default;
};
std::string to_string(const PngError& error);

// The image as PNG bytes (8-bit RGBA, not premultiplied). Fails for an empty image or data
// shorter than width × height × 4.
std::expected<std::vector<std::uint8_t>, PngError> encode_png(const Pixmap& image);

// Writes the PNG atomically through `path` + ".tmp".
std::expected<void, PngError> write_png(const std::filesystem::path& path, const Pixmap& image);

}  // namespace plat::vector
