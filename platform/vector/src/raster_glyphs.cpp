// Glyph runs: outlines filled (or stroked) as one path per run, colour bitmaps scaled from
// their strike to the run's size.
#include <algorithm>
#include <cmath>

#include "glyph_cache.hpp"
#include "raster_internal.hpp"

namespace plat::vector::detail {

namespace {

// The outline's points scaled by (s, -s), appended in the current user space; dashed when
// the stroke asks for it.
void append_scaled(cairo_t* cr, const cairo_path_t* path, double s, const Stroke* stroke) {
  // Scale and flip go into the points, not the matrix, so dash lengths here and the pen width set
  // later stay in the run's units rather than font units.
  BezPath p;
  // header.length counts the header and its points, so a curve advances i by 4 and pt(1) to pt(3)
  // read its three points.
  for (int i = 0; i < path->num_data; i += path->data[i].header.length) {
    const cairo_path_data_t* d = &path->data[i];
    auto pt = [&](int k) { return Point{d[k].point.x * s, -d[k].point.y * s}; };
    switch (d->header.type) {
      case CAIRO_PATH_MOVE_TO:
        p.move_to(pt(1));
        break;
      case CAIRO_PATH_LINE_TO:
        p.line_to(pt(1));
        break;
      case CAIRO_PATH_CURVE_TO:
        p.curve_to(pt(1), pt(2), pt(3));
        break;
      case CAIRO_PATH_CLOSE_PATH:
        p.close_path();
        break;
    }
  }
  if (stroke && !stroke->dash_pattern.empty())
    p = dash(p, stroke->dash_pattern, stroke->dash_offset);
  append_path(cr, p.elements());
}

// Filled runs of a solid colour placed by translation alone: cached coverage masks blended
// straight into the layer, much cheaper than filling every outline again.
bool draw_run_by_masks(const Layer& layer, GlyphCache& cache, const Resources& res,
                       const GlyphRun& run, std::span<const std::int16_t> coords,
                       std::uint32_t argb) {
  // Kept from run to run: a frame draws a thousand runs.
  thread_local std::vector<PixelBox> clips;
  clips.clear();
  if (!clip_rects(layer, clips)) return false;
  const Affine base = run.transform.to_affine();
  const Affine per_glyph = run.glyph_transform ? run.glyph_transform->to_affine() : Affine{};
  // Pending cairo drawing must reach memory before the pixels are written directly; mark_dirty
  // afterwards tells cairo they changed.
  cairo_surface_flush(layer.surface);
  unsigned char* data = cairo_image_surface_get_data(layer.surface);
  const int stride = cairo_image_surface_get_stride(layer.surface);
  for (std::uint32_t i = run.glyphs_start; i < run.glyphs_end; ++i) {
    const Glyph& g = res.glyphs[i];
    if (!std::isfinite(g.x) || !std::isfinite(g.y)) continue;
    const Point o = base * Affine::translate(static_cast<double>(g.x), static_cast<double>(g.y)) *
                    per_glyph * Point{0, 0};
    // Origins snap to quarter pixels. At 10.3, qx is 41, ix is 10 and the phase passed to the mask
    // is 1; at -0.3, qx is -1, and floor (not truncation) gives ix -1 and phase 3, so phases stay
    // within 0..3.
    const double qx = std::round((o.x - layer.x0) * 4.0), qy = std::round((o.y - layer.y0) * 4.0);
    // Written as negated comparisons so that NaN is skipped too; the bound keeps the casts to int
    // in range.
    if (!(std::abs(qx) < 1e8) || !(std::abs(qy) < 1e8)) continue;
    const auto ix = static_cast<int>(std::floor(qx / 4.0)),
               iy = static_cast<int>(std::floor(qy / 4.0));
    const GlyphEntry& entry = cache.get(run.font, g.id, coords, run.font_size);
    if (std::holds_alternative<GlyphBitmap>(entry)) {
      cairo_surface_mark_dirty(layer.surface);
      return false;  // colour glyphs take the general road
    }
    const GlyphMask* m = cache.mask(run.font, g.id, coords, run.font_size,
                                    static_cast<int>(qx) - 4 * ix, static_cast<int>(qy) - 4 * iy);
    if (!m || m->width == 0) continue;
    for (const PixelBox& clip : clips)
      blit(data, stride, *m, ix + m->left, iy + m->top, clip, argb);
  }
  cairo_surface_mark_dirty(layer.surface);
  return true;
}

}  // namespace

void draw_glyph_run(const Layer& layer, GlyphCache& cache, const Resources& res,
                    const GlyphRun& run, cairo_pattern_t* pattern, double alpha,
                    double bitmap_alpha, const std::uint32_t* solid_argb) {
  const float size = run.font_size;
  // The negated test also rejects a NaN size.
  if (!(size > 0.f) || !std::isfinite(size)) return;
  if (run.glyphs_start > run.glyphs_end || run.glyphs_end > res.glyphs.size()) return;
  if (run.coords_start > run.coords_end || run.coords_end > res.normalized_coords.size()) return;
  const Affine base = run.transform.to_affine();
  const Affine per_glyph = run.glyph_transform ? run.glyph_transform->to_affine() : Affine{};
  // Cairo puts a context into an error state when given a singular matrix, which would lose later
  // drawing as well.
  if (!(base * per_glyph).inverse()) return;
  const std::span<const std::int16_t> coords(res.normalized_coords.data() + run.coords_start,
                                             run.coords_end - run.coords_start);
  const Stroke* stroke = std::get_if<Stroke>(&run.style);
  if (stroke && (!(stroke->width > 0.0) || !std::isfinite(stroke->width))) return;
  const Affine linear = base * per_glyph;
  // Exact comparison of the linear part; the offset is free. A run scaled by 2, even uniformly,
  // goes through cairo paths.
  const bool translation_only =
      linear.a == 1.0 && linear.b == 0.0 && linear.c == 0.0 && linear.d == 1.0;
  const auto* rule = std::get_if<FillRule>(&run.style);
  if (solid_argb && translation_only && rule && *rule == FillRule::NonZero &&
      draw_run_by_masks(layer, cache, res, run, coords, *solid_argb)) {
    return;
  }
  cairo_t* cr = layer.cr;

  // True while outlines have been added to cairo's current path but not painted yet.
  bool pending = false;
  auto flush = [&] {
    if (!pending) return;
    if (stroke) {
      // Cairo keeps path points already transformed, so this change moves no glyph; it only shapes
      // the pen. Glyph offsets don't matter to a pen, so one matrix serves the whole run.
      set_matrix(layer, base * per_glyph);
      set_stroke(cr, *stroke);
    } else {
      set_matrix(layer, Affine{});
      const auto rule = std::get<FillRule>(run.style);
      cairo_set_fill_rule(
          cr, rule == FillRule::EvenOdd ? CAIRO_FILL_RULE_EVEN_ODD : CAIRO_FILL_RULE_WINDING);
    }
    paint_path(layer, pattern, alpha, stroke != nullptr);
    pending = false;
  };

  cairo_new_path(cr);
  for (std::uint32_t i = run.glyphs_start; i < run.glyphs_end; ++i) {
    const Glyph& g = res.glyphs[i];
    if (!std::isfinite(g.x) || !std::isfinite(g.y)) continue;
    // Applied right to left: the glyph transform acts about the glyph's own origin, then the
    // offset, then the run's transform. A glyph transform that doubles the size therefore leaves
    // the spacing alone.
    const Affine place =
        base * Affine::translate(static_cast<double>(g.x), static_cast<double>(g.y)) * per_glyph;
    const GlyphEntry& entry = cache.get(run.font, g.id, coords, size);
    if (const auto* o = std::get_if<GlyphOutline>(&entry)) {
      // Font units to run units: size 16 with 1000 units per em gives 0.016, so a point at 500
      // lands at 8.
      const double s = static_cast<double>(size) / o->units_per_em;
      if (stroke) {
        set_matrix(layer, place);
        append_scaled(cr, o->path, s, stroke);
      } else {
        // cairo_append_path applies the matrix in force at the call, so each glyph keeps its own
        // placement within the shared path.
        set_matrix(layer, place * Affine::scale(s, -s));
        cairo_append_path(cr, o->path);
      }
      pending = true;
    } else if (const auto* b = std::get_if<GlyphBitmap>(&entry)) {
      // Outlines gathered so far are painted first, to keep the glyphs' order and to keep them out
      // of the bitmap's clip path.
      flush();
      const double s = static_cast<double>(size) / b->ppem;
      cairo_save(cr);
      set_matrix(layer, place * Affine::scale(s));
      cairo_new_path(cr);
      // top counts upwards from the baseline while y grows downwards, hence the minus: a top of 60
      // starts the rectangle at -60.
      cairo_rectangle(cr, b->left, -b->top, cairo_image_surface_get_width(b->surface),
                      cairo_image_surface_get_height(b->surface));
      cairo_set_source_surface(cr, b->surface, b->left, -b->top);
      cairo_pattern_set_filter(cairo_get_source(cr), CAIRO_FILTER_GOOD);
      // Padded, so the edge pixels keep their colour up to the bitmap's rectangle.
      cairo_pattern_set_extend(cairo_get_source(cr), CAIRO_EXTEND_PAD);
      // Without this clip the padded source would spread its edge pixels over everything the paint
      // reaches; the restore below removes it.
      cairo_clip(cr);
      cairo_paint_with_alpha(cr, bitmap_alpha);
      cairo_restore(cr);
      // Save and restore do not cover the current path, so it is cleared explicitly before the
      // next outline is appended.
      cairo_new_path(cr);
    }
  }
  // Paints the outlines after the last bitmap, or the whole run when it has none.
  flush();
  cairo_new_path(cr);
}

}  // namespace plat::vector::detail
