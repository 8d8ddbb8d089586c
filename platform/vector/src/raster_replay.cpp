// The replay: walks the draw tags in order, reading each draw object's path, transform and
// style from the path streams, and draws it onto the top of the layer stack.
#include <algorithm>
#include <cmath>
#include <unordered_map>

#include "glyph_cache.hpp"
#include "raster_internal.hpp"

namespace plat::vector::detail {

// Consumes tags through the next PathEnd and rebuilds the path. Transform and Style tags change
// the cursor itself and carry over to later paths, because the encoder omits repeats. False means
// an unknown tag or short data, but also a path read to its end with a non-finite coordinate or a
// transform that has no inverse; `path` may still hold elements then.
bool PathCursor::read(const Encoding& enc, std::vector<PathEl>& path) {
  path.clear();
  bool finite = true;
  const auto& tags = enc.path_tags;
  const auto& pd = enc.path_data;
  while (tag_at < tags.size()) {
    const std::uint8_t tag = tags[tag_at++];
    if (tag == path_tag::PathEnd) break;
    if (tag == path_tag::Transform) {
      if (transform_at < enc.transforms.size())
        transform = enc.transforms[transform_at++].to_affine();
      continue;
    }
    if (tag == path_tag::Style) {
      if (style_at < enc.styles.size()) style = enc.styles[style_at++];
      continue;
    }
    PathEl el;
    switch (tag) {
      case path_tag::MoveTo:
        el.kind = PathEl::Kind::MoveTo;
        break;
      case path_tag::LineTo:
        el.kind = PathEl::Kind::LineTo;
        break;
      case path_tag::QuadTo:
        el.kind = PathEl::Kind::QuadTo;
        break;
      case path_tag::CurveTo:
        el.kind = PathEl::Kind::CurveTo;
        break;
      case path_tag::Close:
        el.kind = PathEl::Kind::ClosePath;
        break;
      default:
        return false;
    }
    const std::size_t n = el.point_count();
    // Two words per point, so a CurveTo with three points needs six. Close has no points and
    // passes even at the end of the data.
    if (data_at + 2 * n > pd.size()) return false;
    for (std::size_t i = 0; i < n; ++i) {
      el.p[i] = {f64(pd[data_at]), f64(pd[data_at + 1])};
      // Remembered instead of returned at once: the rest of the path must be consumed so that the
      // next read starts after its PathEnd.
      finite = finite && std::isfinite(el.p[i].x) && std::isfinite(el.p[i].y);
      data_at += 2;
    }
    path.push_back(el);
  }
  return finite && transform.inverse().has_value();
}

// Moves the cursor as read() would, without building elements. Transforms and styles are still
// applied, since a later path may rely on one set inside a skipped path.
void PathCursor::skip(const Encoding& enc) {
  const auto& tags = enc.path_tags;
  while (tag_at < tags.size()) {
    const std::uint8_t tag = tags[tag_at++];
    switch (tag) {
      case path_tag::PathEnd:
        return;
      case path_tag::Transform:
        if (transform_at < enc.transforms.size())
          transform = enc.transforms[transform_at++].to_affine();
        break;
      case path_tag::Style:
        if (style_at < enc.styles.size()) style = enc.styles[style_at++];
        break;
      case path_tag::Close:
        break;
      case path_tag::MoveTo:
      case path_tag::LineTo:
      case path_tag::QuadTo:
      case path_tag::CurveTo: {
        const std::size_t words = tag == path_tag::CurveTo ? 6 : tag == path_tag::QuadTo ? 4 : 2;
        // read() stops at short data without consuming it: so does this.
        if (data_at + words > enc.path_data.size()) return;
        data_at += words;
        break;
      }
      default:
        return;  // where read() stops too
    }
  }
}

// Join sits in bits 2-3 of the flags word, the caps in bits 4-5 and 6-7, and the miter limit is a
// half float in the top 16 bits. Low bits 0x66 give join 1, start cap 2 and end cap 1. A two-bit
// field can hold 3, which is lowered to 2 before the cast.
Stroke decode_stroke(const Style& s) {
  Stroke k;
  k.width = static_cast<double>(f32(s.line_width));
  k.join = static_cast<Join>(std::min<std::uint32_t>((s.flags_and_miter_limit >> 2) & 3u, 2u));
  k.start_cap = static_cast<Cap>(std::min<std::uint32_t>((s.flags_and_miter_limit >> 4) & 3u, 2u));
  k.end_cap = static_cast<Cap>(std::min<std::uint32_t>((s.flags_and_miter_limit >> 6) & 3u, 2u));
  k.miter_limit =
      static_cast<double>(from_half(static_cast<std::uint16_t>(s.flags_and_miter_limit >> 16)));
  return k;
}

namespace {

// The back of stack_ is the layer being drawn to, and the root at its bottom is never popped.
// skipped_ has an entry for each open layer, including skipped ones that have none on stack_. The
// patch maps point into the encoding, so it must outlive this object and stay unchanged.
class Replay {
 public:
  Replay(const Encoding& enc, Caches& impl, const Layer& root, const DamagePlan* plan)
      : enc_(enc), impl_(impl), plan_(plan) {
    stack_.push_back(root);
    for (const Patch& p : enc.resources.patches) {
      if (const auto* r = std::get_if<RampPatch>(&p)) ramps_[r->draw_data_offset] = r;
      if (const auto* i = std::get_if<ImagePatch>(&p)) images_[i->draw_data_offset] = i;
    }
    const std::size_t n = enc.draw_tags.size();
    // Jumping needs all three arrays to match the draw tags in length. Otherwise run() walks
    // sequentially, and the plan still decides what is skipped.
    jump_ = plan && plan->offsets.size() == n && plan->cursors.size() == n &&
            plan->isolated.size() == n;
    if (!jump_) find_isolated_layers(enc_, own_isolated_);
    isolated_ = jump_ ? &plan->isolated : &own_isolated_;
  }

  // With jump_, each drawn object takes its data offset and path cursor from the plan. Without it,
  // `dd` and the cursor pass through every object in turn, skipped ones included, and malformed
  // data ends the walk because the next position is unknown.
  void run() {
    const auto& data = enc_.draw_data;
    std::size_t dd = 0;
    for (std::size_t index = 0; index < enc_.draw_tags.size(); ++index) {
      const std::uint32_t tag = enc_.draw_tags[index];
      // Outside the damage: skipped, a layer with everything in it. The analysis that made the
      // plan read the whole encoding: its offsets and cursors lead past what is skipped.
      const bool skip = plan_ && !plan_->touches(index);
      std::uint32_t size = 0;
      if (jump_) {
        if (skip) {
          // The `continue` below bypasses the later push, so a skipped layer is noted here.
          // EndClip alone carries on, to pop that entry.
          if (tag == draw_tag::BeginClip) skipped_.push_back(true);
          if (tag != draw_tag::EndClip) continue;
        }
        dd = plan_->offsets[index];
        if (draw_has_path(tag)) cursor_ = plan_->cursors[index];
      } else {
        // The size of a glyph object depends on the brush tag in its second word, so both leading
        // words must exist first.
        if (tag == draw_tag::Glyphs && dd + 2 > data.size()) break;
        size = draw_data_size(tag, data.data() + dd);
        if ((size == 0 && tag != draw_tag::EndClip) || dd + size > data.size()) break;  // malformed
        if (skip && draw_has_path(tag)) cursor_.skip(enc_);
      }
      const std::uint32_t* d = data.data() + dd;
      const bool path_ok = draw_has_path(tag) && !skip ? read_path() : true;
      if (tag == draw_tag::BeginClip && !(jump_ && skip)) skipped_.push_back(skip);
      if (skip && tag != draw_tag::EndClip) {
        dd += size;
        continue;
      }
      switch (tag) {
        case draw_tag::BeginClip:
          begin_clip(d, path_ok, (*isolated_)[index]);
          break;
        case draw_tag::EndClip: {
          // How the layer was opened decides this, not the tag's own `skip`. A skipped layer put
          // nothing on stack_, and closing it would pop its parent.
          const bool was_skipped = !skipped_.empty() && skipped_.back();
          if (!skipped_.empty()) skipped_.pop_back();
          if (!was_skipped) end_clip();
          break;
        }
        case draw_tag::BlurRect:
          draw_blur(stack_.back(), d, impl_, plan_ ? &plan_->area : nullptr);
          break;
        case draw_tag::Glyphs:
          glyphs(d, static_cast<std::uint32_t>(dd));
          break;
        default:
          if (path_ok) draw_path(tag, d, static_cast<std::uint32_t>(dd));
          break;
      }
      dd += size;
    }
    // Layers remain open when the scene lacks their EndClip or the walk broke off. Groups must
    // still be closed into their parents and cairo states restored.
    while (stack_.size() > 1)
      end_clip();
  }

 private:
  bool read_path() { return cursor_.read(enc_, path_); }

  const Layer& top() const { return stack_.back(); }

  std::span<const ColorStop> stops_of(const RampPatch* r) const {
    const auto& all = enc_.resources.color_stops;
    if (!r || r->stops_start >= r->stops_end || r->stops_end > all.size()) return {};
    return {all.data() + r->stops_start, r->stops_end - r->stops_start};
  }

  // The brush at draw-data offset `at` as a pattern, with the alpha it is painted at; null
  // when it paints nothing. `box` bounds what a sweep gradient must cover.
  cairo_pattern_t* brush(std::uint32_t tag, const std::uint32_t* d, std::uint32_t at,
                         const PixelBox& box, double& alpha) {
    alpha = 1.0;
    switch (tag) {
      case draw_tag::Color:
        return solid_pattern(d);
      case draw_tag::Linear:
      case draw_tag::Radial:
      case draw_tag::Sweep: {
        const auto it = ramps_.find(at);
        const RampPatch* r = it == ramps_.end() ? nullptr : it->second;
        const auto stops = stops_of(r);
        // Non-empty stops also prove that `r` is not null, so `r->extend` can be read below.
        if (stops.empty()) return nullptr;
        if (tag == draw_tag::Sweep)
          return sweep_pattern(d, stops, r->extend, box.intersect(layer_box(top())));
        return gradient_pattern(tag, d, stops, r->extend);
      }
      case draw_tag::Image: {
        const auto it = images_.find(at);
        if (it == images_.end()) return nullptr;
        cairo_surface_t* s = impl_.image_surface(it->second->image);
        // Cairo's pattern matrix maps user space to pattern space, the reverse of the stored brush
        // transform. Without an inverse nothing is painted.
        const auto inv = read_affine(d).inverse();
        if (!s || !inv) return nullptr;
        cairo_pattern_t* p = cairo_pattern_create_for_surface(s);
        const cairo_matrix_t m = to_cairo(*inv);
        cairo_pattern_set_matrix(p, &m);
        // Extend comes from bits 0-1 of d[6] and quality from bits 4-5, so 0x21 gives extend 1 and
        // quality 2. Both are limited to 2 before the cast.
        const auto extend = static_cast<Extend>(std::min<std::uint32_t>(d[6] & 3u, 2u));
        cairo_pattern_set_extend(p, extend == Extend::Pad      ? CAIRO_EXTEND_PAD
                                    : extend == Extend::Repeat ? CAIRO_EXTEND_REPEAT
                                                               : CAIRO_EXTEND_REFLECT);
        const auto quality =
            static_cast<ImageQuality>(std::min<std::uint32_t>((d[6] >> 4) & 3u, 2u));
        cairo_pattern_set_filter(p, quality == ImageQuality::Low      ? CAIRO_FILTER_NEAREST
                                    : quality == ImageQuality::Medium ? CAIRO_FILTER_GOOD
                                                                      : CAIRO_FILTER_BEST);
        const float a = f32(d[7]);
        alpha = std::isnan(a) ? 0.0 : std::clamp(static_cast<double>(a), 0.0, 1.0);
        return p;
      }
      default:
        return nullptr;
    }
  }

  void draw_path(std::uint32_t tag, const std::uint32_t* d, std::uint32_t at) {
    const Layer& layer = top();
    const bool stroke = (style_.flags_and_miter_limit & 2u) != 0;
    Stroke k;
    double margin = 1.0;
    if (stroke) {
      k = decode_stroke(style_);
      // The negated comparison rejects a NaN width along with zero and negative ones.
      if (!(k.width > 0.0) || !std::isfinite(k.width)) return;
      margin = stroke_reach(k, transform_);
    }
    const FillRule rule =
        (style_.flags_and_miter_limit & 1u) ? FillRule::EvenOdd : FillRule::NonZero;
    if (tag == draw_tag::Color &&
        impl_.shapes.draw(layer, path_, transform_, stroke ? &k : nullptr, rule, margin,
                          solid_argb(d), impl_.render_count))
      return;
    PixelBox box;
    if (tag == draw_tag::Sweep) box = device_box(path_, transform_, margin);
    double alpha = 1.0;
    cairo_pattern_t* pattern = brush(tag, d, at, box, alpha);
    if (!pattern) return;
    cairo_t* cr = layer.cr;
    cairo_new_path(cr);
    // Cairo transforms points as they are added, so the matrix must be set before the path is
    // appended.
    set_matrix(layer, transform_);
    append_path(cr, path_);
    if (stroke) {
      set_stroke(cr, k);
    } else {
      cairo_set_fill_rule(cr, rule == FillRule::EvenOdd ? CAIRO_FILL_RULE_EVEN_ODD
                                                        : CAIRO_FILL_RULE_WINDING);
    }
    paint_path(layer, pattern, alpha, stroke);
    cairo_pattern_destroy(pattern);
    cairo_new_path(cr);
  }

  // Word 0 holds mix in bits 0-7, compose in bits 8-15 and luminance in bit 16; word 1 is the
  // alpha. 0x10000 therefore means mix 0, compose 0 and luminance on. Each call pushes exactly one
  // layer, even for an unusable path, so a later EndClip finds its match.
  void begin_clip(const std::uint32_t* d, bool path_ok, bool isolated) {
    Layer layer;
    const std::uint32_t mode = d[0];
    layer.blend.mix = static_cast<Mix>(
        std::min<std::uint32_t>(mode & 0xffu, static_cast<std::uint32_t>(Mix::Luminosity)));
    layer.blend.compose = static_cast<Compose>(
        std::min<std::uint32_t>((mode >> 8) & 0xffu, static_cast<std::uint32_t>(Compose::Xor)));
    layer.luminance = (mode >> 16) & 1u;
    const float a = f32(d[1]);
    layer.alpha = std::isnan(a) ? 0.f : std::clamp(a, 0.f, 1.f);
    if (path_ok) layer.clip = path_;  // an unusable clip path clips everything away
    layer.clip_transform = path_ok ? transform_ : Affine::scale(0.0);
    layer.clip_rule = (style_.flags_and_miter_limit & 1u) ? FillRule::EvenOdd : FillRule::NonZero;
    // A layer that only clips can draw straight into its parent. Blending, luminance, alpha below
    // 1 or an isolation mark calls for a group of its own.
    const bool plain =
        !isolated && !layer.luminance && layer.blend == BlendMode{} && layer.alpha >= 1.f;
    if (plain) {
      Layer view = top();
      view.kind = Layer::Kind::ClipOnly;
      open_clip(view, layer);
      stack_.push_back(view);
    } else {
      // Not clipped to the damage: under a clip of its own, a group's clip paths would be
      // cut along the damage box and cover their edges differently.
      stack_.push_back(open_group(top(), std::move(layer)));
    }
  }

  void end_clip() {
    if (stack_.size() <= 1) return;
    // Popped before closing, so that stack_.back() is the parent that receives the group.
    Layer layer = std::move(stack_.back());
    stack_.pop_back();
    if (layer.kind == Layer::Kind::ClipOnly) {
      cairo_restore(layer.cr);
    } else {
      close_group(stack_.back(), layer);
    }
  }

  // d[0] is the run index, d[1] the brush tag, and the brush data starts at d[2]. Passing `at + 2`
  // matches the offset the encoder stored in the brush's patch.
  void glyphs(const std::uint32_t* d, std::uint32_t at) {
    const auto& runs = enc_.resources.glyph_runs;
    if (d[0] >= runs.size()) return;
    const std::uint32_t tag = d[1];
    double alpha = 1.0;
    cairo_pattern_t* pattern = brush(tag, d + 2, at + 2, layer_box(top()), alpha);
    if (!pattern) return;
    // brush() reports alpha 1 for a solid colour, whose real alpha is its fourth word, d[5].
    // bitmap_alpha is taken from there; for other brushes both alphas are the same.
    double bitmap_alpha = alpha;
    std::uint32_t solid = 0;
    if (tag == draw_tag::Color) {
      const float a = f32(d[5]);
      bitmap_alpha = std::isnan(a) ? 0.0 : std::clamp(static_cast<double>(a), 0.0, 1.0);
      solid = solid_argb(d + 2);
    }
    draw_glyph_run(top(), impl_.glyphs, enc_.resources, runs[d[0]], pattern, alpha, bitmap_alpha,
                   tag == draw_tag::Color ? &solid : nullptr);
    cairo_pattern_destroy(pattern);
  }

  const Encoding& enc_;
  Caches& impl_;
  const DamagePlan* plan_;
  std::vector<Layer> stack_;
  std::vector<bool> skipped_;  // per open layer: skipped by the plan
  std::unordered_map<std::uint32_t, const RampPatch*> ramps_;
  std::unordered_map<std::uint32_t, const ImagePatch*> images_;
  bool jump_ = false;  // the plan holds where each object starts
  std::vector<bool> own_isolated_;
  const std::vector<bool>* isolated_ = nullptr;
  std::vector<PathEl> path_;
  PathCursor cursor_;
  const Affine& transform_ = cursor_.transform;
  const Style& style_ = cursor_.style;
};

}  // namespace

// Marks each layer that encloses one with a nonzero mode word, so that begin_clip gives it a
// group. If A with mode 0 contains B with mode 0x10000, only A is marked; B's luminance bit
// already rules out a plain clip. The size checks match those in run(), so both walks stop at the
// same malformed object.
void find_isolated_layers(const Encoding& enc, std::vector<bool>& isolated) {
  isolated.assign(enc.draw_tags.size(), false);
  std::vector<std::size_t> open;
  std::size_t dd = 0;
  const auto& data = enc.draw_data;
  for (std::size_t i = 0; i < enc.draw_tags.size(); ++i) {
    const std::uint32_t tag = enc.draw_tags[i];
    if (tag == draw_tag::Glyphs && dd + 2 > data.size()) break;
    const std::uint32_t size = draw_data_size(tag, data.data() + dd);
    if ((size == 0 && tag != draw_tag::EndClip) || dd + size > data.size()) break;
    if (tag == draw_tag::BeginClip) {
      if (data[dd] != 0) {
        for (std::size_t j : open)
          isolated[j] = true;
      }
      open.push_back(i);
    } else if (tag == draw_tag::EndClip && !open.empty()) {
      open.pop_back();
    }
    dd += size;
  }
}

void replay(const Encoding& encoding, Caches& caches, const Layer& root, const DamagePlan* plan) {
  Replay(encoding, caches, root, plan).run();
}

}  // namespace plat::vector::detail
