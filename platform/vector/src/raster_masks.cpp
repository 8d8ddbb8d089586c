// Coverage masks blended straight into a layer's pixels: the glyph runs' and the small solid
// shapes'.
#include <cmath>
#include <cstring>

#include "raster_internal.hpp"

namespace plat::vector::detail {

namespace {

constexpr int kMaxShapeSide = 64;                // pixels, the path's own box
constexpr std::size_t kShapeBytes = 4u << 20;    // coverage kept
constexpr std::uint64_t kShapeKeepRenders = 60;  // a mask unused this long is dropped

// The coverage of the shape with (0, 0) on the origin's pixel, cut to its covered pixels.
GlyphMask render_mask(std::span<const PathEl> path, const Affine& m, const Stroke* stroke,
                      FillRule rule, const PixelBox& box) {
  GlyphMask out;
  const int w = box.x1 - box.x0, h = box.y1 - box.y0;
  // A new A8 surface starts at zero, and cairo's default source is opaque black, so each byte ends
  // up as the shape's coverage.
  cairo_surface_t* s = cairo_image_surface_create(CAIRO_FORMAT_A8, w, h);
  if (cairo_surface_status(s) != CAIRO_STATUS_SUCCESS) {
    cairo_surface_destroy(s);
    return out;
  }
  cairo_t* cr = cairo_create(s);
  // The shift is applied after `m`, putting the corner of `box` on pixel (0, 0).
  const cairo_matrix_t cm = to_cairo(Affine::translate(-box.x0, -box.y0) * m);
  cairo_set_matrix(cr, &cm);
  append_path(cr, path);
  if (stroke) {
    set_stroke(cr, *stroke);
    cairo_stroke(cr);
  } else {
    cairo_set_fill_rule(cr, rule == FillRule::EvenOdd ? CAIRO_FILL_RULE_EVEN_ODD
                                                      : CAIRO_FILL_RULE_WINDING);
    cairo_fill(cr);
  }
  cairo_destroy(cr);
  cairo_surface_flush(s);
  const unsigned char* data = cairo_image_surface_get_data(s);
  const int stride = cairo_image_surface_get_stride(s);
  // The bounds start inside out, so the first covered pixel sets all four. If there is none, x0
  // stays above x1 and `out` is returned unfilled.
  int x0 = w, y0 = h, x1 = 0, y1 = 0;
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x)
      if (data[y * stride + x]) {
        x0 = std::min(x0, x);
        x1 = std::max(x1, x + 1);
        y0 = std::min(y0, y);
        y1 = std::max(y1, y + 1);
      }
  if (x0 < x1) {
    // Adding the box corner back makes the position relative to the origin's pixel, so it may be
    // negative.
    out.left = box.x0 + x0;
    out.top = box.y0 + y0;
    out.width = x1 - x0;
    out.height = y1 - y0;
    // Rows are stored without padding, `width` bytes each, whereas cairo's rows are `stride` bytes
    // apart. blit counts on this layout.
    out.coverage.resize(static_cast<std::size_t>(out.width) * out.height);
    for (int y = y0; y < y1; ++y)
      std::memcpy(out.coverage.data() + static_cast<std::size_t>(y - y0) * out.width,
                  data + y * stride + x0, static_cast<std::size_t>(out.width));
  }
  cairo_surface_destroy(s);
  return out;
}

}  // namespace

// Appends the clip as boxes in the layer's surface pixels. On false, `out` may already hold some
// boxes and must not be used. The layer's matrix is left changed.
bool clip_rects(const Layer& layer, std::vector<PixelBox>& out) {
  // cairo reports the rectangles in user space, so the matrix is set to make that absolute pixels.
  // The layer's origin is subtracted below.
  set_matrix(layer, Affine{});
  cairo_rectangle_list_t* list = cairo_copy_clip_rectangle_list(layer.cr);
  // The status is an error when the clip is not made of rectangles. An empty clip succeeds with no
  // rectangles, and then nothing gets drawn.
  bool ok = list->status == CAIRO_STATUS_SUCCESS;
  for (int i = 0; ok && i < list->num_rectangles; ++i) {
    const cairo_rectangle_t& r = list->rectangles[i];
    // An edge between pixels would need partial coverage, which a PixelBox cannot express.
    ok = r.x == std::floor(r.x) && r.y == std::floor(r.y) && r.width == std::floor(r.width) &&
         r.height == std::floor(r.height);
    const PixelBox box{static_cast<int>(r.x) - layer.x0, static_cast<int>(r.y) - layer.y0,
                       static_cast<int>(r.x + r.width) - layer.x0,
                       static_cast<int>(r.y + r.height) - layer.y0};
    // blit checks only against these boxes, so this cut is what keeps its writes inside the
    // surface.
    out.push_back(box.intersect({0, 0, layer.w, layer.h}));
  }
  cairo_rectangle_list_destroy(list);
  return ok;
}

// Draws the mask with its top left corner at (x, y) in surface pixels. `clip` must lie within the
// surface, and `argb` must be premultiplied.
void blit(unsigned char* base, int stride, const GlyphMask& m, int x, int y, const PixelBox& clip,
          std::uint32_t argb) {
  // Each channel times a byte over 255, rounded: two channels per multiply.
  auto times = [](std::uint32_t px, std::uint32_t by) {
    // Each channel gets 16 bits of room. Adding 128 and then the value's own high byte divides by
    // 255 with rounding: 255 × 128 = 32640, then 32768, then 32896, whose high byte is 128.
    std::uint32_t rb = (px & 0xff00ffu) * by + 0x800080u;
    rb = ((rb + ((rb >> 8) & 0xff00ffu)) >> 8) & 0xff00ffu;
    std::uint32_t ag = ((px >> 8) & 0xff00ffu) * by + 0x800080u;
    // Alpha and green already sit in the high bytes of their halves, so unlike red and blue they
    // need no shift back.
    ag = (ag + ((ag >> 8) & 0xff00ffu)) & 0xff00ff00u;
    return rb | ag;
  };
  const bool opaque = argb >> 24 == 255;
  const int x0 = std::max(x, clip.x0), x1 = std::min(x + m.width, clip.x1);
  const int y0 = std::max(y, clip.y0), y1 = std::min(y + m.height, clip.y1);
  for (int py = y0; py < y1; ++py) {
    auto* row = reinterpret_cast<std::uint32_t*>(base + static_cast<std::ptrdiff_t>(py) * stride);
    const std::uint8_t* cov = m.coverage.data() + static_cast<std::ptrdiff_t>(py - y) * m.width - x;
    for (int px = x0; px < x1; ++px) {
      const std::uint32_t c = cov[px];
      if (c == 0) continue;
      if (c == 255 && opaque) {
        row[px] = argb;
        continue;
      }
      // Source over: the colour at this coverage, then what its alpha leaves of the pixel.
      const std::uint32_t s = times(argb, c);
      // The plain addition cannot carry into a neighbouring channel: premultiplied channels of `s`
      // are at most its alpha, and the second term is at most 255 minus that alpha.
      row[px] = s + times(row[px], 255 - (s >> 24));
    }
  }
}

// Returns false before touching any pixel when the shape does not suit a mask, so the caller has
// to draw it another way. True means it is done, even if nothing was visible.
bool ShapeMasks::draw(const Layer& layer, std::span<const PathEl> path, const Affine& m,
                      const Stroke* stroke, FillRule rule, double margin, std::uint32_t argb,
                      std::uint64_t render) {
  // Whole pixels apart, two places of a shape give the same coverage: the mask is made with
  // only the fraction of the translation, and placed by the whole part.
  const double whole_x = std::floor(m.e), whole_y = std::floor(m.f);
  // Written as negated tests so that NaN is refused as well. The limit also keeps the casts to int
  // below in range.
  if (!(std::abs(whole_x) < 1e8) || !(std::abs(whole_y) < 1e8)) return false;
  Affine frac = m;
  frac.e -= whole_x;
  frac.f -= whole_y;
  // Measured without the margin, so the size limit applies to the path itself and not to its
  // stroke.
  const PixelBox own = device_box(path, frac, 0.0);
  if (own.empty() || own.x1 - own.x0 > kMaxShapeSide || own.y1 - own.y0 > kMaxShapeSide ||
      !(margin <= kMaxShapeSide))
    return false;
  if (!stroke && rectilinear(path, frac)) return false;
  // Kept from shape to shape: a frame draws hundreds.
  thread_local std::vector<PixelBox> clips;
  clips.clear();
  if (!clip_rects(layer, clips)) return false;

  const std::array<double, 6> lin{frac.a, frac.b, frac.c, frac.d, frac.e, frac.f};
  Hash h;
  h.add(path);
  for (double v : lin)
    h.add(v);
  h.add(std::uint64_t{stroke != nullptr} << 8 | static_cast<std::uint64_t>(rule));
  if (stroke) {
    h.add(stroke->width);
    h.add(stroke->miter_limit);
    h.add(static_cast<std::uint64_t>(stroke->join) << 4 |
          static_cast<std::uint64_t>(stroke->start_cap));
  }
  // The hash only finds candidates. Comparing everything that shapes the coverage keeps a
  // collision from returning another shape's mask.
  auto same = [&](const Entry& e) {
    if (e.m != lin || e.stroke != (stroke != nullptr) || e.rule != rule ||
        !std::equal(e.path.begin(), e.path.end(), path.begin(), path.end()))
      return false;
    return !stroke || (e.style.width == stroke->width && e.style.join == stroke->join &&
                       e.style.start_cap == stroke->start_cap &&
                       e.style.miter_limit == stroke->miter_limit);
  };
  const GlyphMask* mask = nullptr;
  const auto [from, to] = masks_.equal_range(h.h);
  for (auto it = from; it != to && !mask; ++it) {
    if (!same(it->second)) continue;
    // Marks the mask as used in this render, which keeps forget_unused from dropping it.
    it->second.last_used = render;
    mask = &it->second.mask;
  }
  GlyphMask once;  // past the budget: made, drawn and dropped
  if (!mask) {
    GlyphMask made = render_mask(path, frac, stroke, rule, device_box(path, frac, margin));
    // Nothing is evicted to make room here; space comes back only through forget_unused.
    if (bytes_ + made.coverage.size() > kShapeBytes) {
      once = std::move(made);
      mask = &once;
    } else {
      bytes_ += made.coverage.size();
      Entry e{{path.begin(), path.end()}, lin, stroke != nullptr, stroke ? *stroke : Stroke{},
              rule, std::move(made), render};
      mask = &masks_.emplace(h.h, std::move(e))->second.mask;
    }
  }
  // A mask without coverage is kept like the others, so an invisible shape is not rendered again
  // each time.
  if (mask->width == 0) return true;
  // The pixels are written behind cairo's back: the flush finishes its pending drawing first, and
  // mark_dirty afterwards tells it that they changed.
  cairo_surface_flush(layer.surface);
  unsigned char* data = cairo_image_surface_get_data(layer.surface);
  const int stride = cairo_image_surface_get_stride(layer.surface);
  // With a whole part of 12, a mask starting at -1 and a layer at 5, the mask starts in surface
  // column 6.
  const int x = static_cast<int>(whole_x) + mask->left - layer.x0;
  const int y = static_cast<int>(whole_y) + mask->top - layer.y0;
  // Relies on the boxes not overlapping; otherwise a translucent colour would be blended twice.
  for (const PixelBox& clip : clips)
    blit(data, stride, *mask, x, y, clip, argb);
  cairo_surface_mark_dirty(layer.surface);
  return true;
}

// `render` must not be lower than an entry's last use, or the unsigned difference wraps and the
// mask is dropped. A mask last used in render 10 is kept at 70 and dropped at 71.
void ShapeMasks::forget_unused(std::uint64_t render) {
  for (auto it = masks_.begin(); it != masks_.end();) {
    if (render - it->second.last_used > kShapeKeepRenders) {
      // The size has to be read before the erase destroys the mask.
      bytes_ -= it->second.mask.coverage.size();
      it = masks_.erase(it);
    } else {
      ++it;
    }
  }
}

}  // namespace plat::vector::detail
