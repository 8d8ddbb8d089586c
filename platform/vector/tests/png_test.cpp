/*
 * Encodes a tiny premultiplied image, decodes it again with cairo from memory and compares pixels,
 * then writes the same image to disk and checks both the failure of a missing folder and the
 * refusal of malformed images.
 */
#include "plat/vector/png.hpp"

#include <cairo.h>
#include <gtest/gtest.h>

#include <filesystem>

namespace {

using namespace plat::vector;

struct Reader {
  const std::vector<std::uint8_t>* bytes;
  std::size_t at = 0;
};

// Cairo asks for exact lengths, so a request past the end fails whole and leaves the position
// unmoved.
cairo_status_t read_bytes(void* closure, unsigned char* data, unsigned int length) {
  auto* r = static_cast<Reader*>(closure);
  if (r->at + length > r->bytes->size()) return CAIRO_STATUS_READ_ERROR;
  std::copy_n(r->bytes->data() + r->at, length, data);
  r->at += length;
  return CAIRO_STATUS_SUCCESS;
}

TEST(Png, RoundTripsThroughADecoderAndWritesAtomically) {
  // Premultiplied pixels: opaque red, half-transparent green (premultiplied 128 → 255 at 50 %).
  const Pixmap img{2, 1, {255, 0, 0, 255, 0, 128, 0, 128}};
  const auto bytes = encode_png(img);
  ASSERT_TRUE(bytes);
  ASSERT_GT(bytes->size(), 8u);
  EXPECT_EQ((*bytes)[1], 'P');
  Reader r{&*bytes};
  // Cairo returns a surface even on failure, so the status has to be checked before the pixels are
  // read.
  cairo_surface_t* s = cairo_image_surface_create_from_png_stream(read_bytes, &r);
  ASSERT_EQ(cairo_surface_status(s), CAIRO_STATUS_SUCCESS);
  ASSERT_EQ(cairo_image_surface_get_width(s), 2);
  // With a single row, the stride can be ignored.
  const auto* px = reinterpret_cast<const std::uint32_t*>(cairo_image_surface_get_data(s));
  EXPECT_EQ(px[0], 0xffff0000u);
  // Native-endian ARGB: green 128 at alpha 128 is stored in the PNG as 255, and cairo
  // premultiplies it back to 0x80.
  EXPECT_EQ(px[1], 0x80008000u);
  cairo_surface_destroy(s);

  const auto dir = std::filesystem::temp_directory_path() / "plat-vector-png-test";
  std::filesystem::create_directories(dir);
  ASSERT_TRUE(write_png(dir / "a.png", img));
  EXPECT_EQ(std::filesystem::file_size(dir / "a.png"), bytes->size());
  EXPECT_FALSE(std::filesystem::exists(dir / "a.png.tmp"));
  const auto missing = write_png(dir / "no-such-folder" / "a.png", img);
  ASSERT_FALSE(missing);
  EXPECT_TRUE(to_string(missing.error()).starts_with("PNG: ")) << to_string(missing.error());
  std::filesystem::remove_all(dir);
}

TEST(Png, RefusesEmptyOrShortImages) {
  EXPECT_EQ(encode_png(Pixmap{}).error(), PngError{"imagen vacía o demasiado grande"});
  // 2 x 2 pixels need 16 bytes; three are given.
  EXPECT_EQ(encode_png(Pixmap{2, 2, {1, 2, 3}}).error(), PngError{"faltan píxeles en la imagen"});
}

}  // namespace
