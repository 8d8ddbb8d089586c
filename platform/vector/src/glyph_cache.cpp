/*
 * Loads glyphs through FreeType and keeps them as cairo paths, colour bitmaps or ready-made
 * coverage masks. A lookup first finds or opens the face, then the glyph entry under that face; a
 * mask is rendered from the entry's outline for one size and subpixel position. Outlines are
 * stored in font units and serve every size, while bitmaps are stored per strike. Entries live in
 * maps, so references handed out stay valid while more are added, until trim empties the caches.
 */
#include "glyph_cache.hpp"

#include <ft2build.h>
#include FT_FREETYPE_H
#include FT_MULTIPLE_MASTERS_H
#include FT_OUTLINE_H

#include <algorithm>
#include <bit>
#include <cmath>
#include <map>
#include <tuple>
#include <vector>

#include "plat/sys/diag.hpp"

namespace plat::vector::detail {

namespace {

constexpr std::size_t kMaxGlyphs = 8192;
constexpr std::size_t kMaxFaces = 64;

struct FaceKey {
  std::uint64_t font_id;
  std::uint32_t index;
  auto operator<=>(const FaceKey&) const = default;
};

// The face must be closed before `bytes` is released, which is why the destructor and trim call
// FT_Done_Face before the map entries go.
struct Face {
  Blob bytes;  // keeps the memory FreeType reads from alive
  FT_Face face = nullptr;
};

struct GlyphKey {
  std::uint64_t font_id;
  std::uint32_t index;
  std::uint32_t glyph;
  int strike;  // -1 for outlines
  std::vector<std::int16_t> coords;
  auto operator<=>(const GlyphKey&) const = default;
};

// State carried between FreeType's outline callbacks: whether a contour has been started, and the
// current point in 26.6 units, which conic_to needs as the start of its curve.
struct Decompose {
  cairo_t* cr;
  bool open = false;
  FT_Vector last{};
};

double u(FT_Pos v) {
  return static_cast<double>(v) / 64.0;
}

// FreeType does not announce the end of a contour, so a new one closes the one before it;
// load_outline closes the last. Returning 0 lets the decomposition go on.
int move_to(const FT_Vector* to, void* user) {
  auto* d = static_cast<Decompose*>(user);
  if (d->open) cairo_close_path(d->cr);
  cairo_move_to(d->cr, u(to->x), u(to->y));
  d->open = true;
  d->last = *to;
  return 0;
}
int line_to(const FT_Vector* to, void* user) {
  auto* d = static_cast<Decompose*>(user);
  cairo_line_to(d->cr, u(to->x), u(to->y));
  d->last = *to;
  return 0;
}
// Cairo has only cubics, so the quadratic is raised a degree: each cubic control point lies two
// thirds of the way from an end point to `c`. On one axis, 0, 3, 6 gives controls 2 and 4.
int conic_to(const FT_Vector* c, const FT_Vector* to, void* user) {
  auto* d = static_cast<Decompose*>(user);
  const double x0 = u(d->last.x), y0 = u(d->last.y), cx = u(c->x), cy = u(c->y), x = u(to->x),
               y = u(to->y);
  cairo_curve_to(d->cr, x0 + (cx - x0) * 2.0 / 3.0, y0 + (cy - y0) * 2.0 / 3.0,
                 x + (cx - x) * 2.0 / 3.0, y + (cy - y) * 2.0 / 3.0, x, y);
  d->last = *to;
  return 0;
}
int cubic_to(const FT_Vector* c1, const FT_Vector* c2, const FT_Vector* to, void* user) {
  auto* d = static_cast<Decompose*>(user);
  cairo_curve_to(d->cr, u(c1->x), u(c1->y), u(c2->x), u(c2->y), u(to->x), u(to->y));
  d->last = *to;
  return 0;
}

// Entries hold raw cairo pointers with no cleanup of their own, so clear must call this on each
// one before emptying the map.
void destroy(GlyphEntry& e) {
  if (auto* o = std::get_if<GlyphOutline>(&e)) cairo_path_destroy(o->path);
  if (auto* b = std::get_if<GlyphBitmap>(&e)) cairo_surface_destroy(b->surface);
}

}  // namespace

// The size is kept as its bit pattern, which gives an exact integer ordering for the map key where
// a float would only order partially.
struct MaskKey {
  GlyphKey glyph;
  std::uint32_t size_bits;
  int sub_x, sub_y;
  auto operator<=>(const MaskKey&) const = default;
};

struct GlyphCache::Impl {
  FT_Library lib = nullptr;
  std::map<MaskKey, GlyphMask> masks;
  std::map<FaceKey, Face> faces;
  std::map<GlyphKey, GlyphEntry> glyphs;
  // A 1 × 1 surface is enough because the scratch context only collects path data and never
  // paints.
  cairo_surface_t* scratch_surface = nullptr;
  cairo_t* scratch = nullptr;
  GlyphEntry none;

  Impl() {
    if (FT_Init_FreeType(&lib) != 0) lib = nullptr;
    scratch_surface = cairo_image_surface_create(CAIRO_FORMAT_A8, 1, 1);
    scratch = cairo_create(scratch_surface);
  }
  ~Impl() {
    clear();
    // Faces belong to the library, and FT_Done_FreeType would destroy them too, so they are closed
    // first.
    for (auto& [k, f] : faces) {
      if (f.face) FT_Done_Face(f.face);
    }
    if (lib) FT_Done_FreeType(lib);
    cairo_destroy(scratch);
    cairo_surface_destroy(scratch_surface);
  }
  void clear() {
    for (auto& [k, e] : glyphs)
      destroy(e);
    glyphs.clear();
    masks.clear();
  }

  // Works in two passes: the first measures the placed outline, the second fills it on a surface
  // of just that size. `sub_x` and `sub_y` count quarter pixels, so 3 shifts by 0.75. Blank glyphs
  // and masks over 4096 pixels on a side come back as an empty mask.
  static GlyphMask render_mask(const GlyphOutline& o, float size, int sub_x, int sub_y) {
    const double s = static_cast<double>(size) / o.units_per_em;
    cairo_surface_t* probe = cairo_image_surface_create(CAIRO_FORMAT_A8, 1, 1);
    cairo_t* cr = cairo_create(probe);
    // Font y points up and pixel y points down, hence the negative scale. At size 16 with 2048
    // units per em, s is 1/128 and a point 1024 units up lands at y = -8.
    const cairo_matrix_t place{s, 0, 0, -s, sub_x / 4.0, sub_y / 4.0};
    cairo_set_matrix(cr, &place);
    cairo_append_path(cr, o.path);
    // The path is already in device space; with the identity matrix the extents are reported in
    // pixels instead of font units.
    cairo_identity_matrix(cr);
    double x0 = 0, y0 = 0, x1 = 0, y1 = 0;
    cairo_fill_extents(cr, &x0, &y0, &x1, &y1);
    cairo_destroy(cr);
    cairo_surface_destroy(probe);
    GlyphMask m;
    if (!(x1 > x0) || !(y1 > y0)) return m;
    // Rounding outward keeps partly covered edge pixels: extents from -0.3 to 5.2 give left = -1
    // and width 7.
    m.left = static_cast<int>(std::floor(x0));
    m.top = static_cast<int>(std::floor(y0));
    m.width = static_cast<int>(std::ceil(x1)) - m.left;
    m.height = static_cast<int>(std::ceil(y1)) - m.top;
    if (m.width <= 0 || m.height <= 0 || m.width > 4096 || m.height > 4096) return GlyphMask{};
    cairo_surface_t* surf = cairo_image_surface_create(CAIRO_FORMAT_A8, m.width, m.height);
    cr = cairo_create(surf);
    // The same placement, shifted by whole pixels so the box's corner falls on (0, 0); the
    // subpixel phase is unchanged.
    const cairo_matrix_t at{s, 0, 0, -s, sub_x / 4.0 - m.left, sub_y / 4.0 - m.top};
    cairo_set_matrix(cr, &at);
    cairo_append_path(cr, o.path);
    cairo_fill(cr);
    cairo_destroy(cr);
    cairo_surface_flush(surf);
    const unsigned char* data = cairo_image_surface_get_data(surf);
    const int stride = cairo_image_surface_get_stride(surf);
    m.coverage.resize(static_cast<std::size_t>(m.width) * static_cast<std::size_t>(m.height));
    // Cairo pads its rows to `stride` bytes, while `coverage` is packed at `width` bytes a row.
    for (int y = 0; y < m.height; ++y) {
      const unsigned char* row = data + static_cast<std::ptrdiff_t>(y) * stride;
      std::copy(row, row + m.width, m.coverage.begin() + static_cast<std::ptrdiff_t>(y) * m.width);
    }
    cairo_surface_destroy(surf);
    return m;
  }

  FT_Face face_for(const FontData& font) {
    const FaceKey key{font.data.id(), font.index};
    auto it = faces.find(key);
    if (it == faces.end()) {
      Face f{font.data, nullptr};
      const auto bytes = font.data.bytes();
      if (lib == nullptr || bytes.empty() ||
          FT_New_Memory_Face(lib, bytes.data(), static_cast<FT_Long>(bytes.size()),
                             static_cast<FT_Long>(font.index), &f.face) != 0) {
        // The failed face is stored as null as well, so a broken font is neither parsed nor
        // reported again on later lookups until trim drops the faces.
        f.face = nullptr;
        plat::sys::write_line(plat::sys::Stream::Err, "vistral-raster: fuente ilegible (datos " +
                                                          std::to_string(key.font_id) +
                                                          ", índice " + std::to_string(key.index) +
                                                          "); sus glifos no se dibujan");
      }
      it = faces.emplace(key, std::move(f)).first;
    }
    return it->second.face;
  }

  // With strikes of 20, 40 and 96 pixels, size 32 picks 40 and size 120 picks 96. Returns -1 only
  // when the face has no strikes.
  static int pick_strike(FT_Face face, float size) {
    int best = -1;
    for (int i = 0; i < face->num_fixed_sizes; ++i) {
      const FT_Pos ppem = face->available_sizes[i].y_ppem;
      const FT_Pos best_ppem = best < 0 ? 0 : face->available_sizes[best].y_ppem;
      const bool big_enough = static_cast<double>(ppem) / 64.0 >= static_cast<double>(size);
      const bool best_big =
          best >= 0 && static_cast<double>(best_ppem) / 64.0 >= static_cast<double>(size);
      // The smallest strike at least as large as the size, else the largest one.
      if (best < 0 || (big_enough && (!best_big || ppem < best_ppem)) ||
          (!big_enough && !best_big && ppem > best_ppem)) {
        best = i;
      }
    }
    return best;
  }

  // The face is shared by every variation of the font and remembers the last coordinates set, so
  // they are set before each load, even when `coords` is empty, which puts the axes back to their
  // defaults.
  void set_coords(FT_Face face, std::span<const std::int16_t> coords) {
    if (!FT_HAS_MULTIPLE_MASTERS(face)) return;
    std::vector<FT_Fixed> fixed(coords.size());
    // From 2.14 to 16.16 fixed point: 16384 (1.0) becomes 65536.
    for (std::size_t i = 0; i < coords.size(); ++i)
      fixed[i] = static_cast<FT_Fixed>(coords[i]) * 4;
    FT_Set_Var_Blend_Coordinates(face, static_cast<FT_UInt>(fixed.size()),
                                 fixed.empty() ? nullptr : fixed.data());
  }

  // Accepts only BGRA bitmaps; anything else yields an empty entry, and get then tries the
  // outline.
  GlyphEntry load_bitmap(FT_Face face, std::uint32_t glyph, int strike) {
    if (FT_Select_Size(face, strike) != 0 || FT_Load_Glyph(face, glyph, FT_LOAD_COLOR) != 0)
      return {};
    const FT_GlyphSlot slot = face->glyph;
    const FT_Bitmap& bm = slot->bitmap;
    if (slot->format != FT_GLYPH_FORMAT_BITMAP || bm.pixel_mode != FT_PIXEL_MODE_BGRA ||
        bm.width == 0 || bm.rows == 0) {
      return {};
    }
    cairo_surface_t* s = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, static_cast<int>(bm.width),
                                                    static_cast<int>(bm.rows));
    if (cairo_surface_status(s) != CAIRO_STATUS_SUCCESS) {
      cairo_surface_destroy(s);
      return {};
    }
    cairo_surface_flush(s);
    unsigned char* dst = cairo_image_surface_get_data(s);
    const int stride = cairo_image_surface_get_stride(s);
    // FreeType's BGRA is premultiplied, byte for byte cairo's ARGB32 on little-endian.
    for (unsigned y = 0; y < bm.rows; ++y) {
      const unsigned char* src = bm.buffer + static_cast<std::ptrdiff_t>(y) * bm.pitch;
      std::copy(src, src + bm.width * 4, dst + static_cast<std::ptrdiff_t>(y) * stride);
    }
    cairo_surface_mark_dirty(s);
    // The strike's own pixel size goes with the surface, since it usually differs from the size
    // asked for.
    return GlyphBitmap{s, static_cast<double>(face->available_sizes[strike].y_ppem) / 64.0,
                       slot->bitmap_left, slot->bitmap_top};
  }

  GlyphEntry load_outline(FT_Face face, std::uint32_t glyph) {
    // At one pixel per font unit, unhinted: 26.6 coordinates are font units × 64.
    if (!FT_IS_SCALABLE(face) || face->units_per_EM == 0) return {};
    if (FT_Set_Char_Size(face, 0, static_cast<FT_F26Dot6>(face->units_per_EM) * 64, 72, 72) != 0)
      return {};
    if (FT_Load_Glyph(face, glyph, FT_LOAD_NO_HINTING | FT_LOAD_NO_BITMAP) != 0) return {};
    if (face->glyph->format != FT_GLYPH_FORMAT_OUTLINE) return {};
    FT_Outline_Funcs funcs{};
    funcs.move_to = move_to;
    funcs.line_to = line_to;
    funcs.conic_to = conic_to;
    funcs.cubic_to = cubic_to;
    Decompose d{scratch};
    cairo_new_path(scratch);
    if (FT_Outline_Decompose(&face->glyph->outline, &funcs, &d) != 0) return {};
    if (d.open) cairo_close_path(scratch);
    // The copy outlives the scratch path, which is reset for the next glyph; the entry owns it
    // from here.
    cairo_path_t* path = cairo_copy_path(scratch);
    cairo_new_path(scratch);
    if (path->status != CAIRO_STATUS_SUCCESS) {
      cairo_path_destroy(path);
      return {};
    }
    return GlyphOutline{path, static_cast<double>(face->units_per_EM)};
  }
};

GlyphCache::GlyphCache() : impl_(std::make_unique<Impl>()) {}
GlyphCache::~GlyphCache() = default;

// The key holds the strike rather than the size: all sizes of an outline share one entry, and so
// do sizes that pick the same strike. An unreadable font gives the shared empty entry.
const GlyphEntry& GlyphCache::get(const FontData& font, std::uint32_t glyph,
                                  std::span<const std::int16_t> coords, float size) {
  FT_Face face = impl_->face_for(font);
  if (face == nullptr) return impl_->none;
  const bool color = FT_HAS_COLOR(face) && face->num_fixed_sizes > 0;
  const int strike = color ? Impl::pick_strike(face, size) : -1;
  GlyphKey key{font.data.id(), font.index, glyph, strike, {coords.begin(), coords.end()}};
  auto it = impl_->glyphs.find(key);
  if (it != impl_->glyphs.end()) return it->second;
  impl_->set_coords(face, coords);
  GlyphEntry entry;
  if (color) entry = impl_->load_bitmap(face, glyph, strike);
  // A colour font may lack a bitmap for this glyph, so its outline is tried next. If that fails
  // too, the empty entry is cached and the load is not repeated.
  if (std::holds_alternative<std::monostate>(entry)) entry = impl_->load_outline(face, glyph);
  return impl_->glyphs.emplace(std::move(key), entry).first->second;
}

// Returns null for glyphs without an outline, colour bitmaps included. A blank glyph does have an
// outline, so it gives a mask with no coverage instead.
const GlyphMask* GlyphCache::mask(const FontData& font, std::uint32_t glyph,
                                  std::span<const std::int16_t> coords, float size, int sub_x,
                                  int sub_y) {
  const auto* outline = std::get_if<GlyphOutline>(&get(font, glyph, coords, size));
  if (!outline) return nullptr;
  // The strike is fixed at -1 because an outline is the same whichever strike the lookup went
  // through.
  MaskKey key{{font.data.id(), font.index, glyph, -1, {coords.begin(), coords.end()}},
              std::bit_cast<std::uint32_t>(size),
              sub_x,
              sub_y};
  auto it = impl_->masks.find(key);
  if (it == impl_->masks.end()) {
    it =
        impl_->masks.emplace(std::move(key), Impl::render_mask(*outline, size, sub_x, sub_y)).first;
  }
  return &it->second;
}

std::optional<GlyphCache::EmBounds> GlyphCache::em_bounds(const FontData& font) {
  FT_Face face = impl_->face_for(font);
  if (face == nullptr) return std::nullopt;
  // Colour strikes are bitmaps placed by their own metrics, and a font's box may be missing:
  // a generous box then, whatever the font claims.
  std::array<double, 4> box{-1.0, -2.0, 3.0, 1.0};
  const bool bitmaps = FT_HAS_COLOR(face) && face->num_fixed_sizes > 0;
  if (face->units_per_EM > 0 && face->bbox.xMax > face->bbox.xMin &&
      face->bbox.yMax > face->bbox.yMin) {
    const double u = face->units_per_EM;
    auto d = [](FT_Pos v) { return static_cast<double>(v); };
    // Negating y swaps top and bottom: with 1000 units per em, yMin -300 and yMax 900 become -0.9
    // and 0.3.
    const std::array<double, 4> own{d(face->bbox.xMin) / u, -d(face->bbox.yMax) / u,
                                    d(face->bbox.xMax) / u, -d(face->bbox.yMin) / u};
    box = bitmaps ? std::array<double, 4>{std::min(box[0], own[0]), std::min(box[1], own[1]),
                                          std::max(box[2], own[2]), std::max(box[3], own[3])}
                  : own;
  }
  return EmBounds{box, bitmaps};
}

std::size_t GlyphCache::size() const {
  return impl_->glyphs.size();
}

// Invalidates every reference from get and pointer from mask when a limit is passed, so call it
// only when none is in use. Limits are checked here alone; lookups let the caches grow past them.
// Glyphs and masks go together, masks at 32768.
void GlyphCache::trim() {
  if (impl_->glyphs.size() > kMaxGlyphs || impl_->masks.size() > kMaxGlyphs * 4) impl_->clear();
  if (impl_->faces.size() > kMaxFaces) {
    // Many font blobs seen: drop them all (the glyphs first, they come from these faces).
    impl_->clear();
    for (auto& [k, f] : impl_->faces) {
      if (f.face) FT_Done_Face(f.face);
    }
    impl_->faces.clear();
  }
}

}  // namespace plat::vector::detail
