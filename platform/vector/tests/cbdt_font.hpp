// A tiny colour-bitmap font (CBLC/CBDT, one 4 ppem strike, glyph 1 a PNG) built in memory,
// because no font with CBDT bitmaps is at hand in the test set-up.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "plat/vector/png.hpp"

namespace cbdt_font {

class Writer {
 public:
  void u8(std::uint32_t v) { b.push_back(static_cast<std::uint8_t>(v)); }
  void u16(std::uint32_t v) {
    u8(v >> 8);
    u8(v);
  }
  void u32(std::uint32_t v) {
    u16(v >> 16);
    u16(v & 0xffff);
  }
  void bytes(const std::vector<std::uint8_t>& v) { b.insert(b.end(), v.begin(), v.end()); }
  void zeros(std::size_t n) { b.insert(b.end(), n, 0); }
  std::vector<std::uint8_t> b;
};

// Glyph 1 draws `image` (its pixels' sides are the strike's ppem and the glyph's size).
inline std::vector<std::uint8_t> make(const plat::vector::Pixmap& image) {
  const auto png = plat::vector::encode_png(image).value();
  const std::uint32_t ppem = image.height;
  struct Table {
    std::string tag;
    std::vector<std::uint8_t> data;
  };
  std::vector<Table> tables;

  Writer cbdt;
  cbdt.u16(3);
  cbdt.u16(0);
  const auto glyph_offset = static_cast<std::uint32_t>(cbdt.b.size());
  cbdt.u8(image.height);  // small glyph metrics: height, width, bearing x, bearing y, advance
  cbdt.u8(image.width);
  cbdt.u8(0);
  cbdt.u8(image.height);
  cbdt.u8(image.width);
  cbdt.u32(static_cast<std::uint32_t>(png.size()));
  cbdt.bytes(png);
  const auto glyph_end = static_cast<std::uint32_t>(cbdt.b.size());

  Writer cblc;
  cblc.u16(3);
  cblc.u16(0);
  cblc.u32(1);  // one strike
  const std::uint32_t array_offset = 8 + 48;
  cblc.u32(array_offset);        // index subtable array
  cblc.u32(8 + 8 + 8);           // its size: array entry + subtable header + two offsets
  cblc.u32(1);                   // one index subtable
  cblc.u32(0);                   // colour ref
  for (int m = 0; m < 2; ++m) {  // horizontal and vertical line metrics
    cblc.u8(ppem);
    cblc.u8(0);
    cblc.u8(image.width);
    cblc.u8(1);
    cblc.u8(0);
    cblc.u8(0);
    cblc.zeros(6);
  }
  cblc.u16(1);  // start glyph
  cblc.u16(1);  // end glyph
  cblc.u8(ppem);
  cblc.u8(ppem);
  cblc.u8(32);  // bit depth
  cblc.u8(1);   // horizontal
  cblc.u16(1);  // index subtable array: glyphs 1..1 at offset 8
  cblc.u16(1);
  cblc.u32(8);
  cblc.u16(1);   // index format 1
  cblc.u16(17);  // image format 17: small metrics and PNG
  cblc.u32(glyph_offset);
  cblc.u32(0);
  cblc.u32(glyph_end - glyph_offset);

  Writer head;
  head.u32(0x00010000);
  head.u32(0x00010000);
  head.u32(0);
  head.u32(0x5F0F3CF5);
  head.u16(0);
  head.u16(ppem * 16);  // units per em
  head.zeros(16);       // created, modified
  head.u16(0);
  head.u16(0);
  head.u16(ppem * 16);
  head.u16(ppem * 16);
  head.u16(0);
  head.u16(1);
  head.u16(2);
  head.u16(0);
  head.u16(0);

  Writer hhea;
  hhea.u32(0x00010000);
  hhea.u16(ppem * 16);
  hhea.u16(0);
  hhea.u16(0);
  hhea.u16(ppem * 16);
  hhea.zeros(22);
  hhea.u16(2);  // hmetrics

  Writer maxp;
  maxp.u32(0x00005000);
  maxp.u16(2);

  Writer hmtx;
  for (int g = 0; g < 2; ++g) {
    hmtx.u16(ppem * 16);
    hmtx.u16(0);
  }

  tables = {{"CBDT", cbdt.b}, {"CBLC", cblc.b}, {"head", head.b},
            {"hhea", hhea.b}, {"hmtx", hmtx.b}, {"maxp", maxp.b}};
  Writer font;
  font.u32(0x00010000);
  font.u16(static_cast<std::uint32_t>(tables.size()));
  font.zeros(6);
  std::uint32_t offset = 12 + 16 * static_cast<std::uint32_t>(tables.size());
  for (const Table& t : tables) {
    for (char c : t.tag)
      font.u8(static_cast<std::uint8_t>(c));
    font.u32(0);
    font.u32(offset);
    font.u32(static_cast<std::uint32_t>(t.data.size()));
    offset += (static_cast<std::uint32_t>(t.data.size()) + 3) & ~3u;
  }
  for (const Table& t : tables) {
    font.bytes(t.data);
    font.zeros(((t.data.size() + 3) & ~std::size_t{3}) - t.data.size());
  }
  return font.b;
}

}  // namespace cbdt_font
