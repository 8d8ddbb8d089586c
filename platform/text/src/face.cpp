/*
 * Wraps one font face for shaping, metrics and synthetic bold. HarfBuzz answers the questions
 * about coverage, axes, names and metrics, with its scale set to the units per em so that results
 * come in font units. FreeType is opened only when an emboldened outline is first wanted. Fonts
 * for variation settings and finished bold outlines are cached inside the face, which owns them.
 */
#include "face.hpp"

#include FT_MULTIPLE_MASTERS_H
#include FT_OUTLINE_H

#include <algorithm>
#include <cmath>

namespace plat::text::detail {

namespace {

// HarfBuzz keeps a bare pointer to the bytes, so a heap copy of the Blob travels with it and is
// deleted when HarfBuzz drops the blob. This relies on the copy keeping the same bytes alive.
hb_blob_t* make_blob(const plat::vector::Blob& data) {
  const auto bytes = data.bytes();
  auto* keep = new plat::vector::Blob(data);
  return hb_blob_create(reinterpret_cast<const char*>(bytes.data()),
                        static_cast<unsigned>(bytes.size()), HB_MEMORY_MODE_READONLY, keep,
                        [](void* p) { delete static_cast<plat::vector::Blob*>(p); });
}

std::string name_of(hb_face_t* face, hb_ot_name_id_t id) {
  // The first call only asks for the length. For a five-byte name the buffer gets six bytes to
  // hold the terminator, and the second call sets size back to five.
  unsigned length = hb_ot_name_get_utf8(face, id, HB_LANGUAGE_INVALID, nullptr, nullptr);
  if (length == 0) return {};
  std::string text(length + 1, '\0');
  unsigned size = length + 1;
  hb_ot_name_get_utf8(face, id, HB_LANGUAGE_INVALID, &size, text.data());
  text.resize(size);
  return text;
}

// Collects the callbacks of FreeType's outline walk into a path, scaling each point on the way.
struct Decompose {
  plat::vector::BezPath path;
  double scale = 1.0;
  bool open = false;

  plat::vector::Point pt(const FT_Vector* v) const {
    return {static_cast<double>(v->x) * scale, static_cast<double>(v->y) * scale};
  }
};

int move_to(const FT_Vector* to, void* user) {
  auto* d = static_cast<Decompose*>(user);
  // FreeType reports no end of a contour, so the start of the next one closes it; the last is
  // closed by bold_outline. Returning zero keeps the walk going.
  if (d->open) d->path.close_path();
  d->path.move_to(d->pt(to));
  d->open = true;
  return 0;
}
int line_to(const FT_Vector* to, void* user) {
  auto* d = static_cast<Decompose*>(user);
  d->path.line_to(d->pt(to));
  return 0;
}
int conic_to(const FT_Vector* c, const FT_Vector* to, void* user) {
  auto* d = static_cast<Decompose*>(user);
  d->path.quad_to(d->pt(c), d->pt(to));
  return 0;
}
int cubic_to(const FT_Vector* c1, const FT_Vector* c2, const FT_Vector* to, void* user) {
  auto* d = static_cast<Decompose*>(user);
  d->path.curve_to(d->pt(c1), d->pt(c2), d->pt(to));
  return 0;
}

}  // namespace

// Returns null when the index is out of range or the face has no glyphs or no units per em. The
// destructor tests its handles, so a half-built face can be dropped at any of these points.
std::unique_ptr<Face> Face::load(const plat::vector::FontData& data, FT_Library library) {
  std::unique_ptr<Face> f(new Face());
  f->data_ = data;
  f->library_ = library;
  f->blob_ = make_blob(data.data);
  if (data.index >= hb_face_count(f->blob_)) return nullptr;
  f->face_ = hb_face_create(f->blob_, data.index);
  f->upem_ = hb_face_get_upem(f->face_);
  if (hb_face_get_glyph_count(f->face_) == 0 || f->upem_ == 0) return nullptr;
  f->base_ = hb_font_create(f->face_);
  const int scale = static_cast<int>(f->upem_);
  hb_font_set_scale(f->base_, scale, scale);
  f->color_ = hb_ot_color_has_png(f->face_) || hb_ot_color_has_layers(f->face_) ||
              hb_ot_color_has_svg(f->face_);
  unsigned count = hb_ot_var_get_axis_count(f->face_);
  f->axes_.resize(count);
  // The count goes in as capacity and comes back as the number written, hence the second resize.
  hb_ot_var_get_axis_infos(f->face_, 0, &count, f->axes_.data());
  f->axes_.resize(count);
  return f;
}

Face::~Face() {
  for (auto& [settings, font] : variants_)
    hb_font_destroy(font);
  if (base_) hb_font_destroy(base_);
  if (face_) hb_face_destroy(face_);
  if (blob_) hb_blob_destroy(blob_);
  // The FreeType face reads from data_ and belongs to library_, so it must go while both still
  // exist.
  if (ft_) FT_Done_Face(ft_);
}

unsigned Face::face_count(const plat::vector::Blob& data) {
  hb_blob_t* blob = make_blob(data);
  const unsigned count = hb_face_count(blob);
  hb_blob_destroy(blob);
  return count;
}

FaceInfo Face::info() const {
  FaceInfo info;
  // The typographic family groups all weights under one name; the older family name serves fonts
  // that lack it.
  std::string family = name_of(face_, HB_OT_NAME_ID_TYPOGRAPHIC_FAMILY);
  if (family.empty()) family = name_of(face_, HB_OT_NAME_ID_FONT_FAMILY);
  if (!family.empty()) info.families.push_back(family);
  info.attrs.weight = hb_style_get_value(base_, HB_STYLE_TAG_WEIGHT);
  info.attrs.italic = hb_style_get_value(base_, HB_STYLE_TAG_ITALIC) > 0.5f;
  info.attrs.width = hb_style_get_value(base_, HB_STYLE_TAG_WIDTH);
  return info;
}

bool Face::has_char(char32_t c) const {
  hb_codepoint_t glyph = 0;
  // Glyph 0 is the missing-glyph box and counts as not covered.
  return hb_font_get_nominal_glyph(base_, c, &glyph) && glyph != 0;
}

bool Face::has_axis(std::uint32_t tag) const {
  return std::any_of(axes_.begin(), axes_.end(), [&](const auto& a) { return a.tag == tag; });
}

// Without settings this is the base font. Otherwise up to 16 variants are kept, and settings in a
// different order count as different. The face owns the result, and a later call may destroy it,
// so callers must not hold on to it.
hb_font_t* Face::font(const std::vector<FontSetting>& variations) {
  if (variations.empty()) return base_;
  for (auto& [settings, font] : variants_)
    if (settings == variations) return font;
  if (variants_.size() >= 16) {
    // The front is the variant created longest ago, however recently it was used.
    hb_font_destroy(variants_.front().second);
    variants_.erase(variants_.begin());
  }
  // A font of its own (not a sub-font), so advances and metrics follow the variations.
  hb_font_t* font = hb_font_create(face_);
  const int scale = static_cast<int>(upem_);
  hb_font_set_scale(font, scale, scale);
  std::vector<hb_variation_t> vars;
  for (const auto& v : variations)
    vars.push_back({v.tag, v.value});
  hb_font_set_variations(font, vars.data(), static_cast<unsigned>(vars.size()));
  variants_.emplace_back(variations, font);
  return font;
}

float Face::ascent(hb_font_t* font) const {
  hb_font_extents_t e{};
  hb_font_get_h_extents(font, &e);
  return static_cast<float>(e.ascender);
}

float Face::descent(hb_font_t* font) const {
  hb_font_extents_t e{};
  hb_font_get_h_extents(font, &e);
  // HarfBuzz gives depth below the baseline as a negative number; callers get it positive, so -200
  // becomes 200.
  return static_cast<float>(-e.descender);
}

Decoration Face::underline(hb_font_t* font) const {
  hb_position_t offset = 0;
  hb_position_t size = 0;
  const bool has_offset =
      hb_ot_metrics_get_position(font, HB_OT_METRICS_TAG_UNDERLINE_OFFSET, &offset);
  const bool has_size = hb_ot_metrics_get_position(font, HB_OT_METRICS_TAG_UNDERLINE_SIZE, &size);
  const float em = static_cast<float>(upem_);
  // With 1000 units per em, a font without these metrics gets an offset of -100 and a thickness of
  // about 71.
  return {has_offset ? static_cast<float>(offset) : -em / 10.f,
          has_size && size > 0 ? static_cast<float>(size) : em / 14.f};
}

Decoration Face::strikethrough(hb_font_t* font) const {
  hb_position_t offset = 0;
  hb_position_t size = 0;
  const bool has_offset =
      hb_ot_metrics_get_position(font, HB_OT_METRICS_TAG_STRIKEOUT_OFFSET, &offset);
  const bool has_size = hb_ot_metrics_get_position(font, HB_OT_METRICS_TAG_STRIKEOUT_SIZE, &size);
  const float em = static_cast<float>(upem_);
  // A zero offset would put the line on the baseline, so it is treated as absent and replaced by
  // 0.3 of the ascent: 240 for an ascent of 800.
  return {has_offset && offset != 0 ? static_cast<float>(offset) : ascent(font) * 0.3f,
          has_size && size > 0 ? static_cast<float>(size) : em / 14.f};
}

std::shared_ptr<const plat::vector::BezPath> Face::bold_outline(
    std::uint32_t glyph, const std::vector<std::int16_t>& coords, float strength) {
  auto key = std::make_pair(glyph, coords);
  if (auto it = bold_.find(key); it != bold_.end()) return it->second;
  // A failed opening is remembered, so later glyphs return null without trying again.
  if (!ft_ && !ft_failed_) {
    const auto bytes = data_.data.bytes();
    ft_failed_ = FT_New_Memory_Face(library_, bytes.data(), static_cast<FT_Long>(bytes.size()),
                                    static_cast<FT_Long>(data_.index), &ft_) != 0;
    // One font unit per pixel, so outlines come in 26.6 font units.
    if (!ft_failed_ && FT_Set_Char_Size(ft_, 0, static_cast<FT_F26Dot6>(upem_) * 64, 72, 72))
      ft_failed_ = true;
  }
  if (ft_failed_) return nullptr;
  if (FT_HAS_MULTIPLE_MASTERS(ft_)) {
    std::vector<FT_Fixed> fixed;
    for (const std::int16_t c : coords)
      fixed.push_back(static_cast<FT_Fixed>(c) * 4);
    // The FreeType face is shared by all variations, so the coordinates are set on each miss; an
    // empty list puts back the defaults.
    FT_Set_Var_Blend_Coordinates(ft_, static_cast<FT_UInt>(fixed.size()),
                                 fixed.empty() ? nullptr : fixed.data());
  }
  std::shared_ptr<const plat::vector::BezPath> result;
  // Hinting would distort the shape at this artificial size, and bitmaps have no outline to
  // embolden.
  if (FT_Load_Glyph(ft_, glyph, FT_LOAD_NO_HINTING | FT_LOAD_NO_BITMAP) == 0 &&
      ft_->glyph->format == FT_GLYPH_FORMAT_OUTLINE) {
    FT_Outline& outline = ft_->glyph->outline;
    const auto s = static_cast<FT_Pos>(std::lround(strength * 64.f));
    FT_Outline_EmboldenXY(&outline, s, s);
    const FT_Outline_Funcs funcs{move_to, line_to, conic_to, cubic_to, 0, 0};
    Decompose d;
    // Takes 26.6 font units to fractions of an em: with 1000 units per em, 32000 becomes 0.5.
    d.scale = 1.0 / (64.0 * upem_);
    if (FT_Outline_Decompose(&outline, &funcs, &d) == 0) {
      if (d.open) d.path.close_path();
      result = std::make_shared<const plat::vector::BezPath>(std::move(d.path));
    }
  }
  // A null result is stored too, so a glyph without an outline is not loaded again.
  bold_.emplace(std::move(key), result);
  return result;
}

}  // namespace plat::text::detail
