/*
 * Records drawing calls as flat streams: path tags with their coordinates, transforms and styles,
 * and draw tags with their 32-bit data words. A fill, stroke or layer first writes its transform
 * and style, then its path, then its draw tag and data, and readers depend on that order to pair
 * the streams again. Transforms and styles are written only when they differ from the last ones,
 * so the remembered values must match what the streams end with. Gradient stops, images and glyph
 * runs go into side tables, and patches tie them to their place in the draw data.
 */
#include "plat/vector/scene.hpp"

#include <algorithm>
#include <bit>
#include <cmath>

#include "scene_words.hpp"

namespace plat::vector {

namespace {

std::uint32_t word(float f) {
  return std::bit_cast<std::uint32_t>(f);
}
std::uint32_t word(double d) {
  return word(static_cast<float>(d));
}

using detail::u32;

void push_transform(std::vector<std::uint32_t>& data, const Affine& a) {
  for (float f : Transform::from(a).m)
    data.push_back(word(f));
}

// A path of MoveTo elements alone covers nothing; a lone ClosePath does count as a segment.
bool has_segments(const BezPath& path) {
  for (const PathEl& el : path.elements()) {
    if (el.kind != PathEl::Kind::MoveTo) return true;
  }
  return false;
}

float clamp_alpha(float alpha) {
  if (!(alpha >= 0.f)) return 0.f;  // NaN too
  return std::min(alpha, 1.f);
}

}  // namespace

// The remembered transform and style must go with the streams, or the first object of the new
// scene could omit markers it needs.
void Scene::reset() {
  enc_ = Encoding{};
  last_transform_.reset();
  last_style_.reset();
}

// Compared after conversion to the stored form, so two transforms that differ only beyond its
// precision share one entry.
void Scene::encode_transform(const Affine& transform) {
  const Transform t = Transform::from(transform);
  if (last_transform_ && *last_transform_ == t) return;
  enc_.path_tags.push_back(path_tag::Transform);
  enc_.transforms.push_back(t);
  last_transform_ = t;
}

void Scene::encode_style(const Style& style) {
  if (last_style_ && *last_style_ == style) return;
  enc_.path_tags.push_back(path_tag::Style);
  enc_.styles.push_back(style);
  last_style_ = style;
}

// Closes the path with PathEnd, the mark at which the replay stops reading. MoveTo, two LineTo and
// a ClosePath give five tags, six data words and three segments, since MoveTo is not counted. With
// keep_empty even a path without segments is written; otherwise it leaves the streams untouched
// and returns false.
bool Scene::encode_path(const BezPath& path, bool keep_empty) {
  std::size_t segments = 0;
  for (const PathEl& el : path.elements()) {
    if (el.kind != PathEl::Kind::MoveTo) ++segments;
  }
  if (segments == 0 && !keep_empty) return false;
  for (const PathEl& el : path.elements()) {
    switch (el.kind) {
      case PathEl::Kind::MoveTo:
        enc_.path_tags.push_back(path_tag::MoveTo);
        break;
      case PathEl::Kind::LineTo:
        enc_.path_tags.push_back(path_tag::LineTo);
        break;
      case PathEl::Kind::QuadTo:
        enc_.path_tags.push_back(path_tag::QuadTo);
        break;
      case PathEl::Kind::CurveTo:
        enc_.path_tags.push_back(path_tag::CurveTo);
        break;
      case PathEl::Kind::ClosePath:
        enc_.path_tags.push_back(path_tag::Close);
        break;
    }
    for (std::size_t i = 0; i < el.point_count(); ++i) {
      enc_.path_data.push_back(word(el.p[i].x));
      enc_.path_data.push_back(word(el.p[i].y));
    }
  }
  enc_.path_tags.push_back(path_tag::PathEnd);
  enc_.n_paths += 1;
  enc_.n_path_segments += u32(segments);
  return true;
}

// Appends the brush's words to the draw data and returns the tag for the caller to store. `alpha`
// is multiplied into the colour, the stops or the image alpha, so no separate word is needed for
// it.
std::uint32_t Scene::encode_brush(const Brush& brush, const Affine& full, float alpha) {
  auto& data = enc_.draw_data;
  if (const auto* c = std::get_if<Color>(&brush)) {
    const Color k = c->with_alpha_factor(alpha);
    data.insert(data.end(), {word(k.r), word(k.g), word(k.b), word(k.a)});
    return draw_tag::Color;
  }
  if (const auto* g = std::get_if<Gradient>(&brush)) {
    if (g->stops.empty()) {  // nothing to interpolate: transparent
      data.insert(data.end(), {0u, 0u, 0u, 0u});
      return draw_tag::Color;
    }
    // Taken before the transform is pushed: the patch must name the brush's first word, which is
    // the key the replay looks up.
    const auto offset = u32(data.size());
    const auto stops_start = u32(enc_.resources.color_stops.size());
    for (const ColorStop& s : g->stops) {
      enc_.resources.color_stops.push_back({s.offset, s.color.with_alpha_factor(alpha)});
    }
    enc_.resources.patches.push_back(
        RampPatch{offset, stops_start, u32(enc_.resources.color_stops.size()), g->extend});
    push_transform(data, full);
    if (const auto* l = std::get_if<LinearGradient>(&g->kind)) {
      data.insert(data.end(), {word(l->start.x), word(l->start.y), word(l->end.x), word(l->end.y)});
      return draw_tag::Linear;
    }
    if (const auto* r = std::get_if<RadialGradient>(&g->kind)) {
      data.insert(data.end(),
                  {word(r->start_center.x), word(r->start_center.y), word(r->start_radius),
                   word(r->end_center.x), word(r->end_center.y), word(r->end_radius)});
      return draw_tag::Radial;
    }
    const auto& s = std::get<SweepGradient>(g->kind);
    data.insert(data.end(),
                {word(s.center.x), word(s.center.y), word(s.start_angle), word(s.end_angle)});
    return draw_tag::Sweep;
  }
  const auto& ib = std::get<ImageBrush>(brush);
  enc_.resources.patches.push_back(ImagePatch{u32(data.size()), ib.image});
  enc_.flags |= scene_flag::Images;
  push_transform(data, full);
  // With x extend 1, y extend 0 and quality 2 this gives 1 | 0 | 32, or 0x21.
  const auto modes = static_cast<std::uint32_t>(ib.x_extend) |
                     static_cast<std::uint32_t>(ib.y_extend) << 2 |
                     static_cast<std::uint32_t>(ib.quality) << 4;
  data.insert(data.end(), {modes, word(ib.alpha * alpha)});
  return draw_tag::Image;
}

void Scene::fill(FillRule rule, const Affine& transform, const Brush& brush,
                 const std::optional<Affine>& brush_transform, const BezPath& path) {
  if (!has_segments(path)) return;  // nothing to fill: not even its markers are encoded
  encode_transform(transform);
  encode_style(Style::fill(rule));
  encode_path(path, false);
  enc_.draw_tags.push_back(0);  // placeholder until the brush knows its tag
  // The brush transform applies first and the object's transform second, so the brush moves along
  // with the shape.
  enc_.draw_tags.back() = encode_brush(brush, transform * brush_transform.value_or(Affine{}), 1.f);
}

void Scene::stroke(const Stroke& style, const Affine& transform, const Brush& brush,
                   const std::optional<Affine>& brush_transform, const BezPath& path) {
  // Dashes become geometry here, so the replay only ever strokes whole paths. The segment test
  // below runs on the dashed result, which may be empty even if the input was not.
  const BezPath dashed =
      style.dash_pattern.empty() ? BezPath{} : dash(path, style.dash_pattern, style.dash_offset);
  const BezPath& shape = style.dash_pattern.empty() ? path : dashed;
  if (!has_segments(shape)) return;
  encode_transform(transform);
  encode_style(Style::stroke(style));
  encode_path(shape, false);
  enc_.draw_tags.push_back(0);
  enc_.draw_tags.back() = encode_brush(brush, transform * brush_transform.value_or(Affine{}), 1.f);
}

void Scene::push_layer(BlendMode blend, float alpha, const Affine& transform, const BezPath& clip,
                       FillRule clip_rule) {
  encode_transform(transform);
  encode_style(Style::fill(clip_rule));
  // An empty clip is kept because BeginClip takes a path from the stream; without one it would
  // consume the next object's path.
  encode_path(clip, true);
  enc_.draw_tags.push_back(draw_tag::BeginClip);
  const auto mode =
      static_cast<std::uint32_t>(blend.mix) | static_cast<std::uint32_t>(blend.compose) << 8;
  enc_.draw_data.insert(enc_.draw_data.end(), {mode, word(clamp_alpha(alpha))});
  if (blend != BlendMode{}) enc_.flags |= scene_flag::SpecialBlend;
  // n_clips counts begin and end tags alike, while n_open_clips is the current depth that
  // pop_layer checks.
  enc_.n_clips += 1;
  enc_.n_open_clips += 1;
}

void Scene::push_luminance_mask_layer(float alpha, const Affine& transform, const BezPath& clip) {
  encode_transform(transform);
  encode_style(Style::fill(FillRule::NonZero));
  encode_path(clip, true);
  enc_.draw_tags.push_back(draw_tag::BeginClip);
  // Bit 16 marks luminance, with mix and compose left at 0. Being nonzero, the word also makes the
  // replay isolate the enclosing layers.
  enc_.draw_data.insert(enc_.draw_data.end(), {1u << 16, word(clamp_alpha(alpha))});
  enc_.flags |= scene_flag::LuminanceMask;
  enc_.n_clips += 1;
  enc_.n_open_clips += 1;
}

void Scene::pop_layer() {
  // A pop without an open layer is ignored, so no EndClip is written without its BeginClip.
  if (enc_.n_open_clips == 0) return;
  enc_.draw_tags.push_back(draw_tag::EndClip);
  enc_.n_clips += 1;
  enc_.n_open_clips -= 1;
}

void Scene::draw_blurred_rounded_rect(const Affine& transform, const Rect& rect, const Color& color,
                                      double radius, double std_dev) {
  enc_.draw_tags.push_back(draw_tag::BlurRect);
  auto& data = enc_.draw_data;
  // The transform travels in the draw data, ahead of ten more words. No path is encoded, so
  // last_transform_ and last_style_ stay valid.
  push_transform(data, transform);
  data.insert(data.end(),
              {word(color.r), word(color.g), word(color.b), word(color.a), word(rect.x0),
               word(rect.y0), word(rect.x1), word(rect.y1), word(radius), word(std_dev)});
  enc_.flags |= scene_flag::BlurRect;
}

void Scene::draw_image(const Image& image, const Affine& transform) {
  fill(FillRule::NonZero, transform, ImageBrush{image}, std::nullopt,
       rect_path({0, 0, static_cast<double>(image.width), static_cast<double>(image.height)}));
}

void Scene::draw_glyphs(const DrawGlyphs& run, std::span<const Glyph> glyphs) {
  if (glyphs.empty()) return;
  Resources& res = enc_.resources;
  GlyphRun r;
  r.font = run.font;
  r.transform = Transform::from(run.transform);
  if (run.glyph_transform) r.glyph_transform = Transform::from(*run.glyph_transform);
  r.font_size = run.font_size;
  r.style = run.style;
  r.glyphs_start = u32(res.glyphs.size());
  res.glyphs.insert(res.glyphs.end(), glyphs.begin(), glyphs.end());
  r.glyphs_end = u32(res.glyphs.size());
  r.coords_start = u32(res.normalized_coords.size());
  res.normalized_coords.insert(res.normalized_coords.end(), run.normalized_coords.begin(),
                               run.normalized_coords.end());
  r.coords_end = u32(res.normalized_coords.size());
  // Captured before the run's own draw tag and words are pushed, so these are the stream lengths
  // just ahead of it.
  r.stream_offsets = {u32(enc_.path_tags.size()),  u32(enc_.path_data.size()),
                      u32(enc_.draw_tags.size()),  u32(enc_.draw_data.size()),
                      u32(enc_.transforms.size()), u32(enc_.styles.size())};
  const auto index = u32(res.glyph_runs.size());
  res.glyph_runs.push_back(std::move(r));
  res.patches.push_back(GlyphRunPatch{index});
  enc_.draw_tags.push_back(draw_tag::Glyphs);
  enc_.draw_data.push_back(index);
  const std::size_t brush_tag_at = enc_.draw_data.size();
  enc_.draw_data.push_back(0);
  // The word is reserved first because encode_brush appends behind it and may reallocate the
  // vector. The right side of an assignment is evaluated before the left, so the index is applied
  // to the storage as it stands afterwards.
  enc_.draw_data[brush_tag_at] = encode_brush(run.brush, run.transform, run.brush_alpha);
  enc_.flags |= scene_flag::Glyphs;
}

}  // namespace plat::vector
