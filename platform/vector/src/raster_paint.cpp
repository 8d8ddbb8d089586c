// Paths, matrices and brushes for cairo: solid colours and linear and radial gradients as
// cairo patterns, sweep gradients as an image of the region they fill.
#include <algorithm>
#include <bit>
#include <cmath>
#include <limits>
#include <numbers>

#include "plat/num.hpp"
#include "raster_internal.hpp"

namespace plat::vector::detail {

// Reinterprets the word's bits as a float; the number itself is not converted.
float f32(std::uint32_t word) {
  return std::bit_cast<float>(word);
}

Affine read_affine(const std::uint32_t* w) {
  return {f64(w[0]), f64(w[1]), f64(w[2]), f64(w[3]), f64(w[4]), f64(w[5])};
}

cairo_matrix_t to_cairo(const Affine& a) {
  cairo_matrix_t m;
  cairo_matrix_init(&m, a.a, a.b, a.c, a.d, a.e, a.f);
  return m;
}

// Lets callers work in absolute pixels on any layer: with x0 = 30, a point that `m` maps to 42
// lands in column 12. It replaces the context's matrix instead of adding to it.
void set_matrix(const Layer& layer, const Affine& m) {
  const cairo_matrix_t cm = to_cairo(Affine::translate(-layer.x0, -layer.y0) * m);
  cairo_set_matrix(layer.cr, &cm);
}

// Adds to the context's current path, using the matrix set at that moment. Clearing the old path
// and setting the matrix are up to the caller.
void append_path(cairo_t* cr, std::span<const PathEl> path) {
  Point start, current;
  bool open = false;
  for (const PathEl& el : path) {
    switch (el.kind) {
      case PathEl::Kind::MoveTo:
        cairo_move_to(cr, el.p[0].x, el.p[0].y);
        start = current = el.p[0];
        open = true;
        break;
      case PathEl::Kind::LineTo:
        // After a ClosePath, a segment without its own MoveTo continues from the start of the
        // closed subpath.
        if (!open) cairo_move_to(cr, current.x, current.y);
        cairo_line_to(cr, el.p[0].x, el.p[0].y);
        current = el.p[0];
        open = true;
        break;
      case PathEl::Kind::QuadTo: {
        if (!open) cairo_move_to(cr, current.x, current.y);
        // cairo has only cubic curves. Control points two thirds of the way from each end to the
        // quadratic's one give the same curve: from 0 through 3 to 6, they are 2 and 4.
        const Point c1 = current + (el.p[0] - current) * (2.0 / 3.0);
        const Point c2 = el.p[1] + (el.p[0] - el.p[1]) * (2.0 / 3.0);
        cairo_curve_to(cr, c1.x, c1.y, c2.x, c2.y, el.p[1].x, el.p[1].y);
        current = el.p[1];
        open = true;
        break;
      }
      case PathEl::Kind::CurveTo:
        if (!open) cairo_move_to(cr, current.x, current.y);
        cairo_curve_to(cr, el.p[0].x, el.p[0].y, el.p[1].x, el.p[1].y, el.p[2].x, el.p[2].y);
        current = el.p[2];
        open = true;
        break;
      case PathEl::Kind::ClosePath:
        if (open) cairo_close_path(cr);
        current = start;
        open = false;
        break;
    }
  }
}

// Gives a margin in pixels that is generous enough for a stroke's outline, including miter tips,
// plus one pixel for soft edges. Width 2, scale 3 and miter limit 4 give 25.
double stroke_reach(const Stroke& k, const Affine& m) {
  // The larger row sum bounds how far the matrix can move a point along x or y for an offset of at
  // most 1 on each axis.
  const double scale = std::max(std::abs(m.a) + std::abs(m.c), std::abs(m.b) + std::abs(m.d));
  // The miter limit cairo is given (set_stroke).
  const double miter = std::isfinite(k.miter_limit) ? std::max(k.miter_limit, 1.0) : 10.0;
  return 1.0 + k.width * scale * miter;
}

// Tests whether the edges run straight along the pixel axes after the transform. The comparison is
// exact, so a slight rotation fails, and so does a curve, even a flat one. An empty path passes.
bool rectilinear(std::span<const PathEl> path, const Affine& m) {
  Point start, current;
  for (const PathEl& el : path) {
    switch (el.kind) {
      case PathEl::Kind::MoveTo:
        start = current = m * el.p[0];
        break;
      case PathEl::Kind::LineTo: {
        const Point p = m * el.p[0];
        if (p.x != current.x && p.y != current.y) return false;
        current = p;
        break;
      }
      case PathEl::Kind::ClosePath:
        // Closing draws an edge back to the start, which has to be straight along an axis too.
        if (start.x != current.x && start.y != current.y) return false;
        current = start;
        break;
      default:
        return false;
    }
  }
  return true;
}

// Control points are included. A curve stays within the hull of its points, so the box may be too
// large but does not cut the curve. Rounding goes outwards: 2.3 to 5.1 becomes 2 to 6.
PixelBox device_box(std::span<const PathEl> path, const Affine& m, double margin) {
  constexpr double inf = std::numeric_limits<double>::infinity();
  double x0 = inf, y0 = inf, x1 = -inf, y1 = -inf;
  for (const PathEl& el : path) {
    for (std::size_t i = 0; i < el.point_count(); ++i) {
      const Point p = m * el.p[i];
      // With the running bound as the first argument, a NaN coordinate loses the comparison and is
      // skipped.
      x0 = std::min(x0, p.x);
      y0 = std::min(y0, p.y);
      x1 = std::max(x1, p.x);
      y1 = std::max(y1, p.y);
    }
  }
  // With no usable points the bounds are still inverted infinities, and the box comes back empty.
  if (!(x0 <= x1) || !(y0 <= y1)) return {};
  return {num::saturating_cast<int>(std::floor(x0 - margin)),
          num::saturating_cast<int>(std::floor(y0 - margin)),
          num::saturating_cast<int>(std::ceil(x1 + margin)),
          num::saturating_cast<int>(std::ceil(y1 + margin))};
}

PixelBox layer_box(const Layer& layer) {
  return {layer.x0, layer.y0, layer.x0 + layer.w, layer.y0 + layer.h};
}

// The pixels start out transparent. The caller owns the surface and must handle null. Sizes below
// 1 are raised to 1.
cairo_surface_t* make_surface(int w, int h) {
  cairo_surface_t* s =
      cairo_image_surface_create(CAIRO_FORMAT_ARGB32, std::max(w, 1), std::max(h, 1));
  if (cairo_surface_status(s) != CAIRO_STATUS_SUCCESS) {
    // cairo reports failure through an error surface instead of null, and that object is released
    // like any other.
    cairo_surface_destroy(s);
    return nullptr;
  }
  return s;
}

namespace {

std::uint32_t channel(float v) {
  return plat::num::saturating_cast<std::uint32_t>(std::clamp(v, 0.f, 1.f) * 255.f + 0.5f);
}

}  // namespace

// Colour is multiplied by alpha before rounding to bytes: full red at alpha 0.5 gives 0x80800000.
// A NaN alpha counts as transparent.
std::uint32_t premul_argb(const Color& c) {
  const float a = std::isnan(c.a) ? 0.f : std::clamp(c.a, 0.f, 1.f);
  return channel(a) << 24 | channel(c.r * a) << 16 | channel(c.g * a) << 8 | channel(c.b * a);
}

// Entry i holds the premultiplied colour at i / 255. There must be at least one stop, as the first
// and last are read unconditionally.
std::array<std::uint32_t, 256> ramp(std::span<const ColorStop> stops_in) {
  // Sorted by offset; equal offsets keep their order (a hard colour change).
  std::vector<std::size_t> order(stops_in.size());
  for (std::size_t i = 0; i < order.size(); ++i)
    order[i] = i;
  // NaN would break the ordering std::sort needs, so such an offset counts as 0.
  auto key = [&](std::size_t i) {
    return std::isnan(stops_in[i].offset) ? 0.f : stops_in[i].offset;
  };
  std::sort(order.begin(), order.end(), [&](std::size_t a, std::size_t b) {
    return key(a) < key(b) || (key(a) == key(b) && a < b);
  });
  std::vector<ColorStop> stops;
  for (std::size_t i : order)
    stops.push_back({key(i), stops_in[i].color});
  std::array<std::uint32_t, 256> lut{};
  for (std::size_t i = 0; i < lut.size(); ++i) {
    const float t = static_cast<float>(i) / 255.f;
    // Positions before the first stop match no segment below and keep this colour.
    Color c = stops.front().color;
    if (t >= stops.back().offset) {
      c = stops.back().color;
    } else {
      for (std::size_t k = 1; k < stops.size(); ++k) {
        const ColorStop& a = stops[k - 1];
        const ColorStop& b = stops[k];
        if (t < a.offset || t > b.offset) continue;
        const float span = b.offset - a.offset;
        // Two stops at the same offset have no distance to divide by, so the later one is taken.
        const float f = span > 0.f ? (t - a.offset) / span : 1.f;
        // Interpolates unpremultiplied colours; premul_argb multiplies the result by its alpha
        // afterwards.
        c = {a.color.r + (b.color.r - a.color.r) * f, a.color.g + (b.color.g - a.color.g) * f,
             a.color.b + (b.color.b - a.color.b) * f, a.color.a + (b.color.a - a.color.a) * f};
        break;
      }
    }
    lut[i] = premul_argb(c);
  }
  return lut;
}

// Maps a position into 0..1. For 1.25, Pad gives 1, Repeat 0.25 and Reflect 0.75; for -0.25 they
// give 0, 0.75 and 0.25.
float extend_t(float t, Extend extend) {
  switch (extend) {
    case Extend::Pad:
      return std::clamp(t, 0.f, 1.f);
    case Extend::Repeat:
      return t - std::floor(t);
    case Extend::Reflect: {
      const float u = t - 2.f * std::floor(t * 0.5f);  // 0..2
      return u <= 1.f ? u : 2.f - u;
    }
  }
  return 0.f;
}

// Reads four floats: red, green, blue, alpha. cairo expects them unpremultiplied, unlike the
// packed word from solid_argb.
cairo_pattern_t* solid_pattern(const std::uint32_t* d) {
  const float a = std::isnan(f32(d[3])) ? 0.f : std::clamp(f32(d[3]), 0.f, 1.f);
  auto ch = [](float v) {
    return std::isnan(v) ? 0.0 : static_cast<double>(std::clamp(v, 0.f, 1.f));
  };
  return cairo_pattern_create_rgba(ch(f32(d[0])), ch(f32(d[1])), ch(f32(d[2])),
                                   static_cast<double>(a));
}

// Packs the same four floats as solid_pattern into a premultiplied pixel, the form blit takes.
std::uint32_t solid_argb(const std::uint32_t* d) {
  auto ch = [](float v) { return std::isnan(v) ? 0.f : v; };
  return premul_argb({ch(f32(d[0])), ch(f32(d[1])), ch(f32(d[2])), ch(f32(d[3]))});
}

namespace {

// A cairo pattern matrix maps from user space to the pattern, the opposite of `full`, hence the
// inverse.
bool set_pattern_transform(cairo_pattern_t* p, const Affine& full) {
  const auto inv = full.inverse();
  if (!inv) return false;
  const cairo_matrix_t m = to_cairo(*inv);
  cairo_pattern_set_matrix(p, &m);
  return true;
}

cairo_extend_t cairo_extend(Extend e) {
  switch (e) {
    case Extend::Pad:
      return CAIRO_EXTEND_PAD;
    case Extend::Repeat:
      return CAIRO_EXTEND_REPEAT;
    case Extend::Reflect:
      return CAIRO_EXTEND_REFLECT;
  }
  return CAIRO_EXTEND_PAD;
}

bool finite_words(const std::uint32_t* d, int n) {
  for (int i = 0; i < n; ++i) {
    if (!std::isfinite(f32(d[i]))) return false;
  }
  return true;
}

}  // namespace

// The first six words are the transform and the geometry follows: four words for linear, six for
// radial. The caller owns the returned pattern; null means that the gradient cannot be drawn.
cairo_pattern_t* gradient_pattern(std::uint32_t tag, const std::uint32_t* d,
                                  std::span<const ColorStop> stops, Extend extend) {
  if (!finite_words(d, tag == draw_tag::Radial ? 12 : 10)) return nullptr;
  const std::uint32_t* g = d + 6;
  cairo_pattern_t* p = nullptr;
  if (tag == draw_tag::Linear) {
    p = cairo_pattern_create_linear(f64(g[0]), f64(g[1]), f64(g[2]), f64(g[3]));
  } else {
    // Negative radii are raised to 0 before they reach cairo.
    const double r0 = std::max(f64(g[2]), 0.0), r1 = std::max(f64(g[5]), 0.0);
    p = cairo_pattern_create_radial(f64(g[0]), f64(g[1]), r0, f64(g[3]), f64(g[4]), r1);
  }
  for (const ColorStop& s : stops) {
    const Color& c = s.color;
    auto ch = [](float v) {
      return std::isnan(v) ? 0.0 : static_cast<double>(std::clamp(v, 0.f, 1.f));
    };
    // No sorting is needed as in ramp: cairo orders stops by offset itself and keeps equal ones in
    // the order added.
    cairo_pattern_add_color_stop_rgba(p, ch(s.offset), ch(c.r), ch(c.g), ch(c.b), ch(c.a));
  }
  cairo_pattern_set_extend(p, cairo_extend(extend));
  // cairo patterns remember their first error, so this one check also covers creation and the
  // added stops.
  if (!set_pattern_transform(p, read_affine(d)) ||
      cairo_pattern_status(p) != CAIRO_STATUS_SUCCESS) {
    cairo_pattern_destroy(p);
    return nullptr;
  }
  return p;
}

// cairo has no sweep gradient, so the colour of each pixel in `box` is computed into an image.
// `box` is in absolute pixels, and the pattern fits only when the context's user space is too.
cairo_pattern_t* sweep_pattern(const std::uint32_t* d, std::span<const ColorStop> stops,
                               Extend extend, const PixelBox& box) {
  if (box.empty() || !finite_words(d, 10)) return nullptr;
  const auto inv = read_affine(d).inverse();
  const float cx = f32(d[6]), cy = f32(d[7]);
  // The angles come in radians and are turned into fractions of a full turn.
  const float t0 = f32(d[8]) / (2.f * std::numbers::pi_v<float>);
  const float t1 = f32(d[9]) / (2.f * std::numbers::pi_v<float>);
  // Equal angles would make the scale below a division by zero.
  if (!inv || t1 == t0) return nullptr;
  const int w = box.x1 - box.x0, h = box.y1 - box.y0;
  cairo_surface_t* s = make_surface(w, h);
  if (!s) return nullptr;
  const auto lut = ramp(stops);
  const float scale = 1.f / (t1 - t0);
  cairo_surface_flush(s);
  unsigned char* base = cairo_image_surface_get_data(s);
  const int stride = cairo_image_surface_get_stride(s);
  for (int y = 0; y < h; ++y) {
    auto* row = reinterpret_cast<std::uint32_t*>(base + static_cast<std::ptrdiff_t>(y) * stride);
    for (int x = 0; x < w; ++x) {
      // Takes the pixel's centre back into the gradient's own space, where the angle is measured.
      const Point p = *inv * Point{box.x0 + x + 0.5, box.y0 + y + 0.5};
      float turn = std::atan2(static_cast<float>(p.y) - cy, static_cast<float>(p.x) - cx) /
                   (2.f * std::numbers::pi_v<float>);
      // atan2 covers minus half a turn to half a turn; the shift makes it 0..1, starting at the
      // positive x axis.
      if (turn < 0.f) turn += 1.f;
      // For a sweep from 0.25 to 0.75, turn 0.5 gives 0.5. Turn 0 gives -0.5, which Pad makes 0
      // and Repeat 0.5.
      const float t = extend_t((turn - t0) * scale, extend);
      row[x] = lut[static_cast<std::size_t>(plat::num::saturating_cast<int>(t * 255.f + 0.5f))];
    }
  }
  cairo_surface_mark_dirty(s);
  cairo_pattern_t* p = cairo_pattern_create_for_surface(s);
  // The pattern holds its own reference, so the image lives on until the pattern is destroyed.
  cairo_surface_destroy(s);
  const cairo_matrix_t m = to_cairo(Affine::translate(-box.x0, -box.y0));
  cairo_pattern_set_matrix(p, &m);
  // Image pixels match device pixels one to one, so no smoothing is wanted.
  cairo_pattern_set_filter(p, CAIRO_FILTER_NEAREST);
  return p;
}

}  // namespace plat::vector::detail
