// Layers: a plain clip stays on the parent's surface; any other layer draws into a surface of
// its own, which is composited onto the parent when the layer closes. cairo composites the
// source-over ones (with its blend operators); compose modes, blend modes under them and
// luminance masks are computed here, then copied in through the clip's coverage.
#include <algorithm>
#include <cmath>

#include "raster_internal.hpp"

namespace plat::vector::detail {

namespace {

// Holds channels as 0..1 floats. unpack yields premultiplied values, while separable and blend
// expect plain colour, so composite divides by alpha before calling them.
struct Px {
  float r = 0, g = 0, b = 0, a = 0;
};

// Reads a cairo ARGB32 pixel as one 32-bit word with alpha in the top byte. The result is still
// premultiplied.
Px unpack(std::uint32_t v) {
  return {static_cast<float>((v >> 16) & 0xff) / 255.f, static_cast<float>((v >> 8) & 0xff) / 255.f,
          static_cast<float>(v & 0xff) / 255.f, static_cast<float>(v >> 24) / 255.f};
}

// Adding 0.5 before the cast rounds to the nearest byte: 0.5 gives 127.5 + 0.5, so 128. Values
// outside 0..1 are clamped first.
std::uint32_t pack(Px p) {
  auto ch = [](float v) {
    return static_cast<std::uint32_t>(std::clamp(v, 0.f, 1.f) * 255.f + 0.5f);
  };
  const std::uint32_t a = ch(p.a);
  // Premultiplied channels never exceed alpha.
  return a << 24 | std::min(ch(p.r), a) << 16 | std::min(ch(p.g), a) << 8 | std::min(ch(p.b), a);
}

// Blends one channel of the backdrop `cb` with the same channel of the source `cs`. Both must be
// unpremultiplied and in 0..1.
float separable(Mix mix, float cb, float cs) {
  switch (mix) {
    case Mix::Multiply:
      return cb * cs;
    case Mix::Screen:
      return cb + cs - cb * cs;
    case Mix::Overlay:
      // Overlay is hard light with the two colours exchanged, so here the backdrop picks between
      // multiply and screen.
      return separable(Mix::HardLight, cs, cb);
    case Mix::Darken:
      return std::min(cb, cs);
    case Mix::Lighten:
      return std::max(cb, cs);
    case Mix::ColorDodge:
      // The order of the two guards matters: a black backdrop stays black even under a white
      // source. The second guard also keeps the division away from zero. With cb 0.25 and cs 0.5
      // the result is 0.5.
      if (cb == 0.f) return 0.f;
      if (cs >= 1.f) return 1.f;
      return std::min(1.f, cb / (1.f - cs));
    case Mix::ColorBurn:
      // Mirrors the dodge case: a white backdrop stays white even when the source is 0, and only
      // then is the zero divisor caught.
      if (cb >= 1.f) return 1.f;
      if (cs <= 0.f) return 0.f;
      return 1.f - std::min(1.f, (1.f - cb) / cs);
    case Mix::HardLight:
      return cs <= 0.5f ? cb * 2.f * cs : separable(Mix::Screen, cb, 2.f * cs - 1.f);
    case Mix::SoftLight: {
      if (cs <= 0.5f) return cb - (1.f - 2.f * cs) * cb * (1.f - cb);
      // Both halves give 0.5 at cb = 0.25, so the curve has no step where they meet.
      const float dd = cb <= 0.25f ? ((16.f * cb - 12.f) * cb + 4.f) * cb : std::sqrt(cb);
      return cb + (2.f * cs - 1.f) * (dd - cb);
    }
    case Mix::Difference:
      return std::abs(cb - cs);
    case Mix::Exclusion:
      return cb + cs - 2.f * cb * cs;
    default:
      return cs;
  }
}

float lum(Px c) {
  return 0.3f * c.r + 0.59f * c.g + 0.11f * c.b;
}

// Pulls channels that left 0..1 back towards the luminance, which keeps the luminance unchanged.
// For (1.2, 0.5, 0.5) the luminance is 0.71, and the result is about (1, 0.586, 0.586), still
// 0.71. The second half of each test avoids dividing by zero.
Px clip_color(Px c) {
  const float l = lum(c);
  const float n = std::min({c.r, c.g, c.b});
  const float x = std::max({c.r, c.g, c.b});
  if (n < 0.f && l - n > 0.f) {
    c = {l + (c.r - l) * l / (l - n), l + (c.g - l) * l / (l - n), l + (c.b - l) * l / (l - n),
         c.a};
  }
  if (x > 1.f && x - l > 0.f) {
    c = {l + (c.r - l) * (1 - l) / (x - l), l + (c.g - l) * (1 - l) / (x - l),
         l + (c.b - l) * (1 - l) / (x - l), c.a};
  }
  return c;
}

// The luminance weights add up to 1, so adding the same amount to each channel moves the luminance
// by exactly that amount. clip_color then repairs channels pushed out of range.
Px set_lum(Px c, float l) {
  const float d = l - lum(c);
  return clip_color({c.r + d, c.g + d, c.b + d, c.a});
}

float sat(Px c) {
  return std::max({c.r, c.g, c.b}) - std::min({c.r, c.g, c.b});
}

// Stretches the channels so that the smallest becomes 0 and the largest `s`: (0.2, 0.6, 1.0) with
// s = 0.4 becomes (0, 0.2, 0.4).
Px set_sat(Px c, float s) {
  // Pointers are sorted rather than values, so the writes below land in the right channels of `c`.
  float* ch[3] = {&c.r, &c.g, &c.b};
  std::sort(ch, ch + 3, [](const float* a, const float* b) { return *a < *b; });
  float& mn = *ch[0];
  float& mid = *ch[1];
  float& mx = *ch[2];
  if (mx > mn) {
    // `mid` has to be computed while `mx` and `mn` still hold their old values.
    mid = (mid - mn) * s / (mx - mn);
    mx = s;
  } else {
    // A grey has no spread to stretch, and dividing by it would fail, so it turns black. set_lum
    // then brings back the brightness.
    mid = mx = 0.f;
  }
  mn = 0.f;
  return c;
}

// The first four modes mix hue, saturation and luminance across all channels; the others work
// channel by channel. composite reads only the colour of the result, not its alpha.
Px blend(Mix mix, Px cb, Px cs) {
  switch (mix) {
    case Mix::Hue:
      return set_lum(set_sat(cs, sat(cb)), lum(cb));
    case Mix::Saturation:
      return set_lum(set_sat(cb, sat(cs)), lum(cb));
    case Mix::Color:
      return set_lum(cs, lum(cb));
    case Mix::Luminosity:
      return set_lum(cb, lum(cs));
    default:
      return {separable(mix, cb.r, cs.r), separable(mix, cb.g, cs.g), separable(mix, cb.b, cs.b),
              0.f};
  }
}

// Combines one layer pixel `s` with the parent pixel `d`. Both come in premultiplied, and so does
// the result.
Px composite(const Layer& layer, Px s, Px d) {
  // The layer's colour is not painted here: its brightness scales the parent pixel. Opaque white
  // at layer alpha 0.5 halves the parent, and a transparent layer pixel erases it.
  if (layer.luminance) {
    const float m =
        std::clamp(0.2125f * s.r + 0.7154f * s.g + 0.0721f * s.b, 0.f, 1.f) * layer.alpha;
    return {d.r * m, d.g * m, d.b * m, d.a * m};
  }
  s = {s.r * layer.alpha, s.g * layer.alpha, s.b * layer.alpha, s.a * layer.alpha};
  if (layer.blend.mix != Mix::Normal && s.a > 0.f) {
    const Px cs{s.r / s.a, s.g / s.a, s.b / s.a, 1.f};
    // A transparent backdrop has no colour to recover. The black used instead has no effect, since
    // the next step weights it by d.a, which is 0.
    const Px cb = d.a > 0.f ? Px{d.r / d.a, d.g / d.a, d.b / d.a, 1.f} : Px{};
    const Px mixed = blend(layer.blend.mix, cb, cs);
    // The blended colour counts only as far as the backdrop is opaque, and the rest keeps the
    // source colour. Multiplying by s.a makes the result premultiplied again.
    auto m = [&](float c, float b) { return ((1.f - d.a) * c + d.a * b) * s.a; };
    s = {m(cs.r, mixed.r), m(cs.g, mixed.g), m(cs.b, mixed.b), s.a};
  }
  // `fa` is the share kept of the source and `fb` that of the backdrop. They start out as
  // source-over, and the other cases replace what differs. For two opaque pixels Xor makes both 0,
  // leaving nothing.
  float fa = 1.f, fb = 1.f - s.a;
  switch (layer.blend.compose) {
    case Compose::SrcOver:
      break;
    case Compose::DestIn:
      fa = 0.f;
      fb = s.a;
      break;
    case Compose::SrcIn:
      fa = d.a;
      fb = 0.f;
      break;
    case Compose::SrcOut:
      fa = 1.f - d.a;
      fb = 0.f;
      break;
    case Compose::Xor:
      fa = 1.f - d.a;
      fb = 1.f - s.a;
      break;
  }
  return {s.r * fa + d.r * fb, s.g * fa + d.g * fb, s.b * fa + d.b * fb, s.a * fa + d.a * fb};
}

// Each of these operators also does the source-over step, so they serve only the SrcOver branch of
// close_group.
cairo_operator_t mix_operator(Mix mix) {
  switch (mix) {
    case Mix::Normal:
      return CAIRO_OPERATOR_OVER;
    case Mix::Multiply:
      return CAIRO_OPERATOR_MULTIPLY;
    case Mix::Screen:
      return CAIRO_OPERATOR_SCREEN;
    case Mix::Overlay:
      return CAIRO_OPERATOR_OVERLAY;
    case Mix::Darken:
      return CAIRO_OPERATOR_DARKEN;
    case Mix::Lighten:
      return CAIRO_OPERATOR_LIGHTEN;
    case Mix::ColorDodge:
      return CAIRO_OPERATOR_COLOR_DODGE;
    case Mix::ColorBurn:
      return CAIRO_OPERATOR_COLOR_BURN;
    case Mix::HardLight:
      return CAIRO_OPERATOR_HARD_LIGHT;
    case Mix::SoftLight:
      return CAIRO_OPERATOR_SOFT_LIGHT;
    case Mix::Difference:
      return CAIRO_OPERATOR_DIFFERENCE;
    case Mix::Exclusion:
      return CAIRO_OPERATOR_EXCLUSION;
    case Mix::Hue:
      return CAIRO_OPERATOR_HSL_HUE;
    case Mix::Saturation:
      return CAIRO_OPERATOR_HSL_SATURATION;
    case Mix::Color:
      return CAIRO_OPERATOR_HSL_COLOR;
    case Mix::Luminosity:
      return CAIRO_OPERATOR_HSL_LUMINOSITY;
  }
  return CAIRO_OPERATOR_OVER;
}

// A matrix without an inverse would put the cairo context into an error state that stops all later
// drawing on it, so such clips are caught beforehand.
bool clip_usable(const Layer& layer) {
  const auto inv = layer.clip_transform.inverse();
  if (!inv) return false;
  for (const PathEl& el : layer.clip) {
    for (std::size_t i = 0; i < el.point_count(); ++i) {
      if (!std::isfinite(el.p[i].x) || !std::isfinite(el.p[i].y)) return false;
    }
  }
  return true;
}

// Restricts drawing on `target` to the layer's clip shape.
void apply_clip(const Layer& target, const Layer& layer) {
  // cairo_save does not set the current path aside, so leftover segments would otherwise join the
  // clip.
  cairo_new_path(target.cr);
  // An unusable clip leaves the path empty, and clipping to an empty path hides everything.
  if (clip_usable(layer)) {
    // cairo transforms points as they are added, so callers may change the matrix afterwards
    // without moving the clip.
    set_matrix(target, layer.clip_transform);
    append_path(target.cr, layer.clip);
  }
  cairo_set_fill_rule(target.cr, layer.clip_rule == FillRule::EvenOdd ? CAIRO_FILL_RULE_EVEN_ODD
                                                                      : CAIRO_FILL_RULE_WINDING);
  // This can only narrow the clip already in force. Only a restore widens it again, so callers
  // save first.
  cairo_clip(target.cr);
}

}  // namespace

// The save stays open on return: the clip lasts until the parent's context is restored once.
void open_clip(Layer& parent, const Layer& layer) {
  cairo_save(parent.cr);
  apply_clip(parent, layer);
}

// Returns the layer owning a new surface and context, which close_group releases. The surface
// covers just the clip's bounds, with a pixel to spare, inside the parent's box.
Layer open_group(const Layer& parent, Layer layer) {
  PixelBox box;
  if (clip_usable(layer))
    box = device_box(layer.clip, layer.clip_transform, 1.0).intersect(layer_box(parent));
  layer.kind = Layer::Kind::Group;
  // An empty layer still gets a 1 × 1 surface, so drawing into it works as usual. close_group then
  // skips the compositing.
  layer.empty = box.empty();
  layer.x0 = layer.empty ? 0 : box.x0;
  layer.y0 = layer.empty ? 0 : box.y0;
  layer.w = layer.empty ? 1 : box.x1 - box.x0;
  layer.h = layer.empty ? 1 : box.y1 - box.y0;
  layer.surface = make_surface(layer.w, layer.h);
  if (!layer.surface) {
    // Out of memory for the layer: draw into a discarded 1 × 1 surface instead.
    layer.empty = true;
    layer.w = layer.h = 1;
    layer.surface = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, 1, 1);
  }
  layer.cr = cairo_create(layer.surface);
  return layer;
}

void close_group(Layer& parent, Layer& layer) {
  if (!layer.empty) {
    cairo_surface_flush(layer.surface);
    cairo_t* cr = parent.cr;
    if (!layer.luminance && layer.blend.compose == Compose::SrcOver) {
      cairo_save(cr);
      apply_clip(parent, layer);
      // apply_clip left the clip's own transform set. Back in absolute pixels, the layer lands
      // exactly at (x0, y0).
      set_matrix(parent, Affine{});
      cairo_set_operator(cr, mix_operator(layer.blend.mix));
      cairo_set_source_surface(cr, layer.surface, layer.x0, layer.y0);
      cairo_paint_with_alpha(cr, static_cast<double>(layer.alpha));
      cairo_restore(cr);
    } else if (cairo_surface_t* out = make_surface(layer.w, layer.h)) {
      cairo_surface_flush(parent.surface);
      cairo_surface_flush(out);
      const unsigned char* src = cairo_image_surface_get_data(layer.surface);
      const unsigned char* dst = cairo_image_surface_get_data(parent.surface);
      unsigned char* res = cairo_image_surface_get_data(out);
      const int ss = cairo_image_surface_get_stride(layer.surface);
      const int ds = cairo_image_surface_get_stride(parent.surface);
      const int rs = cairo_image_surface_get_stride(out);
      // Layer pixel (0, 0) is parent pixel (ox, oy): a layer at 30 in a parent at 10 gives 20.
      // open_group cut the layer to the parent's box, so the reads stay inside the parent.
      const int ox = layer.x0 - parent.x0, oy = layer.y0 - parent.y0;
      for (int y = 0; y < layer.h; ++y) {
        const auto* srow =
            reinterpret_cast<const std::uint32_t*>(src + static_cast<std::ptrdiff_t>(y) * ss);
        const auto* drow =
            reinterpret_cast<const std::uint32_t*>(dst + static_cast<std::ptrdiff_t>(y + oy) * ds) +
            ox;
        auto* rrow = reinterpret_cast<std::uint32_t*>(res + static_cast<std::ptrdiff_t>(y) * rs);
        for (int x = 0; x < layer.w; ++x)
          rrow[x] = pack(composite(layer, unpack(srow[x]), unpack(drow[x])));
      }
      cairo_surface_mark_dirty(out);
      // Copy the result in through the clip's coverage: outside the clip the backdrop stays.
      cairo_save(cr);
      apply_clip(parent, layer);
      set_matrix(parent, Affine{});
      // Without this bound, SOURCE would write transparency wherever the clip reaches past `out`.
      cairo_rectangle(cr, layer.x0, layer.y0, layer.w, layer.h);
      cairo_clip(cr);
      // `out` already includes the backdrop, so it replaces the parent's pixels; painting it over
      // them would count the backdrop twice.
      cairo_set_operator(cr, CAIRO_OPERATOR_SOURCE);
      cairo_set_source_surface(cr, out, layer.x0, layer.y0);
      cairo_paint(cr);
      cairo_restore(cr);
      cairo_surface_destroy(out);
    }
  }
  // Runs for empty layers too, as open_group gives them a surface as well.
  cairo_destroy(layer.cr);
  cairo_surface_destroy(layer.surface);
  layer.cr = nullptr;
  layer.surface = nullptr;
}

}  // namespace plat::vector::detail
