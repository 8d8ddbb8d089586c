/*
 * Turns a Pixmap into PNG bytes by way of a cairo image surface, and can put those bytes in a
 * file. encode_png checks the size, repacks the pixels into cairo's words and lets cairo pass the
 * encoded stream to collect piece by piece. write_png encodes first, so a picture that cannot be
 * encoded never reaches the disk.
 */
#include "plat/vector/png.hpp"

#include <cairo.h>

#include <cstring>
#include <span>

#include "plat/sys/atomic_file.hpp"

namespace plat::vector {

std::string to_string(const PngError& error) {
  return "PNG: " + error.message;
}

namespace {

cairo_status_t collect(void* closure, const unsigned char* data, unsigned int length) {
  auto* out = static_cast<std::vector<std::uint8_t>*>(closure);
  out->insert(out->end(), data, data + length);
  return CAIRO_STATUS_SUCCESS;
}

}  // namespace

std::expected<std::vector<std::uint8_t>, PngError> encode_png(const Pixmap& image) {
  const std::uint64_t w = image.width, h = image.height;
  if (w == 0 || h == 0 || w > kMaxRasterSide || h > kMaxRasterSide) {
    return std::unexpected(PngError{"imagen vacía o demasiado grande"});
  }
  // Bytes past the needed count are ignored: a 10×10 image needs 400.
  if (image.data.size() < w * h * 4)
    return std::unexpected(PngError{"faltan píxeles en la imagen"});
  cairo_surface_t* s =
      cairo_image_surface_create(CAIRO_FORMAT_ARGB32, static_cast<int>(w), static_cast<int>(h));
  if (cairo_surface_status(s) != CAIRO_STATUS_SUCCESS) {
    cairo_surface_destroy(s);
    return std::unexpected(PngError{"sin memoria"});
  }
  cairo_surface_flush(s);
  unsigned char* base = cairo_image_surface_get_data(s);
  const int stride = cairo_image_surface_get_stride(s);
  for (std::uint64_t y = 0; y < h; ++y) {
    auto* row = reinterpret_cast<std::uint32_t*>(base + static_cast<std::ptrdiff_t>(y) * stride);
    for (std::uint64_t x = 0; x < w; ++x) {
      const std::uint8_t* p = image.data.data() + (y * w + x) * 4;
      // Bytes R, G, B, A of 1, 2, 3, 255 become the word 0xFF010203. No scaling by alpha happens
      // here, so the pixmap must already be premultiplied, as ARGB32 requires.
      row[x] =
          std::uint32_t{p[3]} << 24 | std::uint32_t{p[0]} << 16 | std::uint32_t{p[1]} << 8 | p[2];
    }
  }
  cairo_surface_mark_dirty(s);
  std::vector<std::uint8_t> bytes;
  const cairo_status_t status = cairo_surface_write_to_png_stream(s, collect, &bytes);
  cairo_surface_destroy(s);
  if (status != CAIRO_STATUS_SUCCESS)
    return std::unexpected(PngError{cairo_status_to_string(status)});
  return bytes;
}

std::expected<void, PngError> write_png(const std::filesystem::path& path, const Pixmap& image) {
  auto bytes = encode_png(image);
  if (!bytes) return std::unexpected(bytes.error());
  std::filesystem::path temp = path;
  // The suffix is appended to the whole name, so the temporary file sits in the destination's own
  // directory.
  temp += ".tmp";
  const auto written = plat::sys::write_atomic(
      path, temp, std::span(reinterpret_cast<const std::byte*>(bytes->data()), bytes->size()));
  if (!written) return std::unexpected(PngError{path.string() + ": " + written.error().message()});
  return {};
}

}  // namespace plat::vector
