// Tiny fonts built in memory for what no installed font shows: colour bitmaps (CBLC/CBDT) and
// a variation axis (fvar/gvar).
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "plat/vector/png.hpp"

namespace test_fonts {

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

struct Table {
  std::string tag;
  std::vector<std::uint8_t> data;
};

// The font file: table directory, then each table padded to four bytes.
inline std::vector<std::uint8_t> sfnt(const std::vector<Table>& tables) {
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

inline std::vector<std::uint8_t> head_table(std::uint32_t upem, std::uint32_t loca_format) {
  Writer head;
  head.u32(0x00010000);
  head.u32(0x00010000);
  head.u32(0);
  head.u32(0x5F0F3CF5);
  head.u16(0);
  head.u16(upem);
  head.zeros(16);  // created, modified
  head.u16(0);
  head.u16(0);
  head.u16(upem);
  head.u16(upem);
  head.u16(0);
  head.u16(1);
  head.u16(2);
  head.u16(loca_format);
  head.u16(0);
  return head.b;
}

inline std::vector<std::uint8_t> hhea_table(std::uint32_t ascender, std::uint32_t hmetrics) {
  Writer hhea;
  hhea.u32(0x00010000);
  hhea.u16(ascender);
  hhea.u16(0);
  hhea.u16(0);
  hhea.u16(ascender);
  hhea.zeros(22);
  hhea.u16(hmetrics);
  return hhea.b;
}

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

  Writer maxp;
  maxp.u32(0x00005000);
  maxp.u16(2);

  Writer hmtx;
  for (int g = 0; g < 2; ++g) {
    hmtx.u16(ppem * 16);
    hmtx.u16(0);
  }

  return sfnt({{"CBDT", cbdt.b},
               {"CBLC", cblc.b},
               {"head", head_table(ppem * 16, 0)},
               {"hhea", hhea_table(ppem * 16, 2)},
               {"hmtx", hmtx.b},
               {"maxp", maxp.b}});
}

// Glyph 1 is a 500-unit square (1000 units per em) whose right edge moves 500 units further
// right at the weight axis's maximum (normalized coordinate 1.0).
inline std::vector<std::uint8_t> make_variable_square() {
  Writer glyf;  // glyph 1: one contour of four on-curve points, coordinates as deltas
  glyf.u16(1);
  glyf.u16(0);
  glyf.u16(0);
  glyf.u16(500);
  glyf.u16(500);
  glyf.u16(3);  // last point of the contour
  glyf.u16(0);  // no instructions
  for (int i = 0; i < 4; ++i)
    glyf.u8(1);
  for (std::int32_t dx : {0, 500, 0, -500})
    glyf.u16(static_cast<std::uint16_t>(dx));
  for (std::int32_t dy : {0, 0, 500, 0})
    glyf.u16(static_cast<std::uint16_t>(dy));
  Writer loca;  // long offsets: glyph 0 empty, glyph 1 the whole glyf table
  loca.u32(0);
  loca.u32(0);
  loca.u32(static_cast<std::uint32_t>(glyf.b.size()));

  Writer maxp;
  maxp.u32(0x00010000);
  maxp.u16(2);
  maxp.u16(4);
  maxp.u16(1);
  maxp.zeros(4);
  maxp.u16(2);
  maxp.zeros(18);

  Writer hmtx;
  for (int g = 0; g < 2; ++g) {
    hmtx.u16(1000);
    hmtx.u16(0);
  }

  Writer fvar;
  fvar.u16(1);
  fvar.u16(0);
  fvar.u16(16);  // axes array offset
  fvar.u16(2);
  fvar.u16(1);   // one axis
  fvar.u16(20);  // axis record size
  fvar.u16(0);   // no named instances
  fvar.u16(8);
  for (char c : std::string("wght"))
    fvar.u8(static_cast<std::uint8_t>(c));
  fvar.u32(100u << 16);
  fvar.u32(400u << 16);
  fvar.u32(900u << 16);
  fvar.u16(0);
  fvar.u16(256);

  Writer data;           // glyph 1's variation data: one tuple peaking at 1.0, all points
  data.u16(0x8000 | 1);  // shared point numbers, one tuple
  data.u16(4 + 6);       // serialized data after this header and the tuple header
  Writer deltas;
  deltas.u8(0);         // shared points: all
  deltas.u8(0x80);      // x: one zero (point 0)
  deltas.u8(0x40 | 1);  // x: two words
  deltas.u16(500);
  deltas.u16(500);
  deltas.u8(0x80 | 4);  // x: five zeros (point 3 and the four phantom points)
  deltas.u8(0x80 | 7);  // y: eight zeros
  data.u16(static_cast<std::uint32_t>(deltas.b.size()));
  data.u16(0x8000);  // embedded peak tuple
  data.u16(16384);
  data.bytes(deltas.b);
  if (data.b.size() % 2) data.u8(0);

  Writer gvar;
  gvar.u16(1);
  gvar.u16(0);
  gvar.u16(1);  // axes
  gvar.u16(0);  // shared tuples
  gvar.u32(20 + 6);
  gvar.u16(2);  // glyphs
  gvar.u16(0);  // short offsets (halved)
  gvar.u32(20 + 6);
  gvar.u16(0);
  gvar.u16(0);
  gvar.u16(static_cast<std::uint32_t>(data.b.size() / 2));
  gvar.bytes(data.b);

  return sfnt({{"fvar", fvar.b},
               {"glyf", glyf.b},
               {"gvar", gvar.b},
               {"head", head_table(1000, 1)},
               {"hhea", hhea_table(1000, 2)},
               {"hmtx", hmtx.b},
               {"loca", loca.b},
               {"maxp", maxp.b}});
}

}  // namespace test_fonts
