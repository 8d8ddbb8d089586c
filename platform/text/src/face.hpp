// One loaded face: HarfBuzz objects for coverage, metrics and shaping, and FreeType (opened
// on first need) for the grown outlines of synthetic bold.
#pragma once

#include <ft2build.h>
#include FT_FREETYPE_H
#include <hb-ot.h>
#include <hb.h>

#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "plat/text/font.hpp"
#include "plat/text/style.hpp"
#include "plat/vector/blob.hpp"
#include "plat/vector/geometry.hpp"

namespace plat::text::detail {

// The family names, attributes and face count read from a font file's tables.
struct FaceInfo {
  std::vector<std::string> families;
  FaceAttrs attrs;
};

class Face {
 public:
  // None when HarfBuzz finds no glyphs or no units per em in it.
  static std::unique_ptr<Face> load(const plat::vector::FontData& data, FT_Library library);
  ~Face();
  Face(const Face&) = delete;
  Face& operator=(const Face&) = delete;

  // How many faces the file holds (0 when it is no font file).
  static unsigned face_count(const plat::vector::Blob& data);
  FaceInfo info() const;

  const plat::vector::FontData& data() const { return data_; }
  unsigned upem() const { return upem_; }
  bool has_char(char32_t c) const;
  bool has_axis(std::uint32_t tag) const;
  // Colour glyphs (bitmaps, layers or SVG): never emboldened.
  bool is_color() const { return color_; }

  // A HarfBuzz font scaled to font units with these variation settings (cached).
  hb_font_t* font(const std::vector<FontSetting>& variations);
  // Metrics in font units, y up; descent is positive below the baseline.
  float ascent(hb_font_t* font) const;
  float descent(hb_font_t* font) const;
  Decoration underline(hb_font_t* font) const;
  Decoration strikethrough(hb_font_t* font) const;

  // The glyph's outline grown by strength (font units) on FreeType's terms, scaled to em
  // units with y up; null without an outline.
  std::shared_ptr<const plat::vector::BezPath> bold_outline(std::uint32_t glyph,
                                                            const std::vector<std::int16_t>& coords,
                                                            float strength);

 private:
  Face() = default;

  plat::vector::FontData data_;
  FT_Library library_ = nullptr;
  hb_blob_t* blob_ = nullptr;
  hb_face_t* face_ = nullptr;
  hb_font_t* base_ = nullptr;
  unsigned upem_ = 0;
  bool color_ = false;
  std::vector<hb_ot_var_axis_info_t> axes_;
  std::vector<std::pair<std::vector<FontSetting>, hb_font_t*>> variants_;
  FT_Face ft_ = nullptr;
  bool ft_failed_ = false;
  std::map<std::pair<std::uint32_t, std::vector<std::int16_t>>,
           std::shared_ptr<const plat::vector::BezPath>>
      bold_;
};

}  // namespace plat::text::detail
