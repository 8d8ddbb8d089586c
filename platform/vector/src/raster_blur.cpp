// Blurred rounded rectangles: the Gaussian convolution of a rounded rectangle. Square corners
// are exact (the product of the two axes' normal integrals); rounded ones are exact along the
// straight edges and close around the corners (a superellipse distance whose exponent follows
// radius and blur).
#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>

#include "raster_internal.hpp"

namespace plat::vector::detail {

namespace {

// erf(x) within about 1e-4: a rational fit in the variable 2x/√π.
float erf7(float x) {
  x = std::clamp(x, -4.f, 4.f) * 1.1283791671f;  // erf(±4) is ±1 to float precision
  const float xx = x * x;
  x = x + (0.24295f + (0.03395f + 0.0104f * xx) * xx) * (x * xx);
  return x / std::sqrt(1.f + x * x);
}

// Larger blurs are computed every time rather than kept.
constexpr int kMaxKeptBlurPixels = 512 * 512;
// What all kept blurs may hold together (8 MB): a screen of buttons casts a shadow each, and a
// shadow computed again on every frame costs more than the rest of its button.
constexpr std::int64_t kMaxKeptBlurPixelsInAll = 2 * 1024 * 1024;

std::int64_t kept_pixels(const Caches& caches) {
  std::int64_t n = 0;
  for (const CachedBlur& kept : caches.blurs)
    n += std::int64_t{cairo_image_surface_get_width(kept.surface)} *
         cairo_image_surface_get_height(kept.surface);
  return n;
}

}  // namespace

void draw_blur(const Layer& layer, const std::uint32_t* d, Caches& caches, const PixelBox* limit) {
  for (int i = 0; i < 16; ++i) {
    if (!std::isfinite(f32(d[i]))) return;
  }
  const Affine m = read_affine(d);
  const Color color{f32(d[6]), f32(d[7]), f32(d[8]), f32(d[9])};
  const Rect rect = Rect{f64(d[10]), f64(d[11]), f64(d[12]), f64(d[13])}.normalized();
  const float w = static_cast<float>(rect.width()), h = static_cast<float>(rect.height());
  const float std_dev = f32(d[15]);
  const auto inv = m.inverse();
  if (!(w > 0.f) || !(h > 0.f) || !inv || !(color.a > 0.f)) return;
  const float min_edge = std::min(w, h);
  const float radius = std::clamp(f32(d[14]), 0.f, 0.5f * min_edge);
  const float sigma = std::max(std_dev, 1e-3f);  // a zero blur is a sharp edge

  const double reach = 3.0 * static_cast<double>(sigma) + 1.0;
  const BezPath outer = rect_path(rect.inset(-reach));
  // Each pixel is computed on its own: a damaged render computes only those it draws again.
  PixelBox box = device_box(outer.elements(), m, 1.0).intersect(layer_box(layer));
  if (limit) box = box.intersect(*limit);
  if (box.empty()) return;
  const int bw = box.x1 - box.x0, bh = box.y1 - box.y0;
  auto composite = [&](cairo_surface_t* pixels) {
    set_matrix(layer, Affine{});
    cairo_set_operator(layer.cr, CAIRO_OPERATOR_OVER);
    cairo_set_source_surface(layer.cr, pixels, box.x0, box.y0);
    cairo_paint(layer.cr);
  };
  // The pixels depend on the words and the box alone.
  std::array<std::uint32_t, 20> key{};
  std::copy_n(d, 16, key.begin());
  for (int i = 0; const int v : {box.x0, box.y0, box.x1, box.y1})
    key[16 + static_cast<std::size_t>(i++)] = static_cast<std::uint32_t>(v);
  for (CachedBlur& kept : caches.blurs)
    if (kept.key == key) {
      kept.last_used = caches.render_count;
      composite(kept.surface);
      return;
    }
  cairo_surface_t* s = make_surface(bw, bh);
  if (!s) return;

  const float rmax = 0.5f * min_edge;
  const float r0 = std::min(std::hypot(radius, 1.15f * sigma), rmax);
  const float r1 = std::min(std::hypot(radius, 2.f * sigma), rmax);
  const float exponent = 2.f * r1 / r0;
  const float s_inv = 1.f / (sigma * std::sqrt(2.f));
  const float scale = 0.5f * erf7(s_inv * 0.5f * (std::max(w, h) - 0.5f * radius));
  const float cx = static_cast<float>(rect.x0) + 0.5f * w;
  const float cy = static_cast<float>(rect.y0) + 0.5f * h;
  const float ca = std::clamp(color.a, 0.f, 1.f);
  const float pr = std::clamp(color.r, 0.f, 1.f) * ca, pg = std::clamp(color.g, 0.f, 1.f) * ca,
              pb = std::clamp(color.b, 0.f, 1.f) * ca;

  const auto rx0 = static_cast<float>(rect.x0), rx1 = static_cast<float>(rect.x1);
  const auto ry0 = static_cast<float>(rect.y0), ry1 = static_cast<float>(rect.y1);
  auto pixel = [&](float a) {
    auto ch = [a](float v) { return static_cast<std::uint32_t>(v * a * 255.f + 0.5f); };
    return ch(ca) << 24 | ch(pr) << 16 | ch(pg) << 8 | ch(pb);
  };

  cairo_surface_flush(s);
  unsigned char* base = cairo_image_surface_get_data(s);
  const int stride = cairo_image_surface_get_stride(s);
  for (int y = 0; y < bh; ++y) {
    auto* row = reinterpret_cast<std::uint32_t*>(base + static_cast<std::ptrdiff_t>(y) * stride);
    for (int x = 0; x < bw; ++x) {
      const Point p = *inv * Point{box.x0 + x + 0.5, box.y0 + y + 0.5};
      if (radius == 0.f) {
        const auto px = static_cast<float>(p.x), py = static_cast<float>(p.y);
        const float ax = 0.5f * (erf7(s_inv * (px - rx0)) - erf7(s_inv * (px - rx1)));
        const float ay = 0.5f * (erf7(s_inv * (py - ry0)) - erf7(s_inv * (py - ry1)));
        row[x] = pixel(std::clamp(ax * ay, 0.f, 1.f));
        continue;
      }
      const float jx = std::abs(static_cast<float>(p.x) - cx);
      const float jy = std::abs(static_cast<float>(p.y) - cy);
      const float x0 = jx - (0.5f * w - r0);
      const float y0 = jy - (0.5f * h - r0);
      const float x1 = std::max(x0, 0.f), y1 = std::max(y0, 0.f);
      float d_pos = 0.f;
      if (x1 > 0.f && y1 > 0.f) {
        d_pos = std::pow(std::pow(x1, exponent) + std::pow(y1, exponent), 1.f / exponent);
      } else {
        d_pos = x1 + y1;
      }
      const float d_neg = std::min(std::max(x0, y0), 0.f);
      const float dist = d_pos + d_neg - r0;
      const float a =
          std::clamp(scale * (erf7(s_inv * (min_edge + dist)) - erf7(s_inv * dist)), 0.f, 1.f);
      auto ch = [a](float v) { return static_cast<std::uint32_t>(v * a * 255.f + 0.5f); };
      row[x] = ch(ca) << 24 | ch(pr) << 16 | ch(pg) << 8 | ch(pb);
    }
  }
  cairo_surface_mark_dirty(s);
  composite(s);
  if (bw * bh <= kMaxKeptBlurPixels &&
      kept_pixels(caches) + std::int64_t{bw} * bh <= kMaxKeptBlurPixelsInAll)
    caches.blurs.push_back({key, s, caches.render_count});
  else
    cairo_surface_destroy(s);
}

}  // namespace plat::vector::detail
