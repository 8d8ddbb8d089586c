// Damage: every draw object gets a conservative device box and a hash of everything that decides
// its pixels; a tile's hash combines, in order, those of the objects touching it. Tiles whose
// hash changed since the last render into the same pixels are the only ones drawn again, and
// within them only the boxes of the objects that came or went.
#include <algorithm>
#include <array>
#include <bit>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <iterator>
#include <limits>
#include <optional>
#include <tuple>
#include <unordered_map>
#include <utility>

#include "raster_internal.hpp"

namespace plat::vector::detail {

namespace {

PixelBox grow(const PixelBox& b, int by) {
  return {b.x0 - by, b.y0 - by, b.x1 + by, b.y1 + by};
}

class Analysis {
 public:
  Analysis(const Encoding& enc, Caches& caches, int w, int h, DamagePlan& plan,
           std::vector<std::uint64_t>& hashes, std::vector<SampledObject>& sampled,
           std::vector<CutObject>& cut, std::vector<std::uint32_t>& carried, RectFills& fills)
      : enc_(enc),
        caches_(caches),
        boxes_(plan.boxes),
        cursors_(plan.cursors),
        offsets_(plan.offsets),
        isolated_(plan.isolated),
        hashes_(hashes),
        sampled_(sampled),
        cut_(cut),
        carried_(carried),
        fills_(fills) {
    for (const Patch& p : enc.resources.patches) {
      if (const auto* r = std::get_if<RampPatch>(&p)) ramps_[r->draw_data_offset] = r;
      if (const auto* i = std::get_if<ImagePatch>(&p)) images_[i->draw_data_offset] = i;
    }
    find_isolated_layers(enc, isolated_);
    open_.push_back({0, 0, w, h});
    within_.push_back({});
  }

  // False when the encoding is malformed (the replay stops there; so does the analysis, and the
  // caller draws everything).
  bool run() {
    const auto& data = enc_.draw_data;
    const std::size_t n = enc_.draw_tags.size();
    boxes_.assign(n, PixelBox{});
    cursors_.resize(n);
    offsets_.resize(n);
    hashes_.assign(n, 0);
    sampled_.clear();
    cut_.clear();
    carried_.clear();
    fills_.fills.clear();
    fills_.rects.clear();
    std::size_t dd = 0;
    for (std::size_t index = 0; index < n; ++index) {
      const std::uint32_t tag = enc_.draw_tags[index];
      if (tag == draw_tag::Glyphs && dd + 2 > data.size()) return false;
      const std::uint32_t size = draw_data_size(tag, data.data() + dd);
      if ((size == 0 && tag != draw_tag::EndClip) || dd + size > data.size()) return false;
      const std::uint32_t* d = data.data() + dd;
      const bool has_path = draw_has_path(tag);
      if (has_path) cursors_[index] = cursor_;
      offsets_[index] = static_cast<std::uint32_t>(dd);
      const bool path_ok = has_path ? cursor_.read(enc_, path_) : true;
      Hash h;
      h.add(std::uint64_t{tag});
      PixelBox box;
      switch (tag) {
        case draw_tag::BeginClip:
          box = begin_clip(d, path_ok, isolated_[index], static_cast<std::uint32_t>(index), h);
          break;
        case draw_tag::EndClip:
          if (open_.size() > 1) {
            box = open_.back();
            open_.pop_back();
            if (within_.back().carried) {
              carried_.push_back(static_cast<std::uint32_t>(index));
              rects_.pop_back();
            }
            within_.pop_back();
            if (open_group_.back()) --groups_;
            open_group_.pop_back();
          }
          break;
        case draw_tag::BlurRect:
          box = blur(d, h);
          break;
        case draw_tag::Glyphs:
          box = glyphs(d, static_cast<std::uint32_t>(dd), size, h);
          break;
        default:
          if (path_ok) box = draw_path(tag, d, static_cast<std::uint32_t>(dd), size, h);
          if (path_ok && !box.empty()) note_rect_fill(tag, d, size, index);
          break;
      }
      // Under rectangular clips an object changes only where their sides cross it (cut along
      // them, or sampled from where they start a row). A group composites under its parent's.
      if (!box.empty() && (carried_.empty() || carried_.back() != index)) {
        const Within& under = within_[within_.size() - (tag == draw_tag::BeginClip ? 2 : 1)];
        for (std::size_t r = under.rects_begin; r < under.rects_end; ++r)
          h.add_sides(rects_[r], box);
      }
      boxes_[index] = box.empty() ? PixelBox{} : box;
      hashes_[index] = h.h;
      if (sampled_brush_ && !box.empty())
        sampled_.push_back({static_cast<std::uint32_t>(index), gradient_brush_});
      // Drawn on the canvas (a group's surface is never clipped to the damage) with edges that
      // an area's side may cut.
      if (!edges_safe_ && groups_ == 0 && !box.empty())
        cut_.push_back({static_cast<std::uint32_t>(index), edge_margin_,
                        edges_whole_ || !has_path || !path_ok, round_points_});
      sampled_brush_ = false;
      gradient_brush_ = false;
      edges_safe_ = true;
      edges_whole_ = false;
      round_points_ = false;
      if (tag == draw_tag::BeginClip && group_next_) ++groups_;
      dd += size;
    }
    return true;
  }

 private:
  const PixelBox& top() const { return open_.back(); }

  void add_brush(std::uint32_t tag, std::uint32_t at, Hash& h) {
    sampled_brush_ =
        tag == draw_tag::Linear || tag == draw_tag::Radial || tag == draw_tag::Image;
    gradient_brush_ = tag == draw_tag::Linear || tag == draw_tag::Radial;
    if (tag == draw_tag::Linear || tag == draw_tag::Radial || tag == draw_tag::Sweep) {
      const auto it = ramps_.find(at);
      if (it == ramps_.end()) return;
      const RampPatch& r = *it->second;
      h.add(std::uint64_t{static_cast<std::uint8_t>(r.extend)});
      const auto& stops = enc_.resources.color_stops;
      for (std::uint32_t i = r.stops_start; i < r.stops_end && i < stops.size(); ++i) {
        h.add(stops[i].offset);
        for (float c : {stops[i].color.r, stops[i].color.g, stops[i].color.b, stops[i].color.a})
          h.add(c);
      }
    } else if (tag == draw_tag::Image) {
      const auto it = images_.find(at);
      if (it == images_.end()) return;
      const Image& image = it->second->image;
      h.add(image.data.id());
      h.add(image.data.size());
      h.add(std::uint64_t{image.width} << 32 | image.height);
      h.add(std::uint64_t{static_cast<std::uint8_t>(image.format)} << 8 |
            static_cast<std::uint8_t>(image.alpha_type));
      // Pixels changed under the same identity draw again.
      h.add(caches_.image_stamp(image.data.id()));
    }
  }

  // The path under the transform, when that is one upright rectangle.
  std::optional<Rect> upright_rect() const {
    const Affine& m = cursor_.transform;
    std::array<Point, 5> p;
    std::size_t n = 0;
    bool closed = false;
    for (const PathEl& el : path_) {
      if (closed) return std::nullopt;
      switch (el.kind) {
        case PathEl::Kind::MoveTo:
          if (n != 0) return std::nullopt;
          p[n++] = m * el.p[0];
          break;
        case PathEl::Kind::LineTo:
          if (n == 0 || n == p.size()) return std::nullopt;
          p[n++] = m * el.p[0];
          break;
        case PathEl::Kind::ClosePath:
          closed = true;
          break;
        default:
          return std::nullopt;
      }
    }
    if (n == 5 && p[4].x == p[0].x && p[4].y == p[0].y) n = 4;
    if (n != 4) return std::nullopt;
    // Sides alternately horizontal and vertical, none of them empty.
    for (std::size_t i = 0; i < 4; ++i) {
      const Point a = p[i], b = p[(i + 1) % 4], c = p[(i + 2) % 4];
      const bool flat = a.y == b.y && a.x != b.x, upright = a.x == b.x && a.y != b.y;
      const bool next_flat = b.y == c.y && b.x != c.x;
      if (!(flat || upright) || flat == next_flat) return std::nullopt;
    }
    double x0 = p[0].x, y0 = p[0].y, x1 = p[0].x, y1 = p[0].y;
    for (const Point& q : std::span(p).first(4)) {
      x0 = std::min(x0, q.x);
      y0 = std::min(y0, q.y);
      x1 = std::max(x1, q.x);
      y1 = std::max(y1, q.y);
    }
    if (!std::isfinite(x0) || !std::isfinite(y0) || !std::isfinite(x1) || !std::isfinite(y1))
      return std::nullopt;
    return Rect{x0, y0, x1, y1};
  }

  // A solid fill of an upright rectangle on the canvas under plain rectangular clips only.
  void note_rect_fill(std::uint32_t tag, const std::uint32_t* d, std::uint32_t size,
                      std::size_t index) {
    if (tag != draw_tag::Color || (cursor_.style.flags_and_miter_limit & 2u) || groups_ != 0)
      return;
    const Within& under = within_.back();
    if (!under.rects_only) return;
    const std::optional<Rect> rect = upright_rect();
    if (!rect) return;
    Hash paint;
    paint.add(std::uint64_t{tag});
    for (std::uint32_t i = 0; i < size; ++i)
      paint.add(std::uint64_t{d[i]});
    const auto first = static_cast<std::uint32_t>(fills_.rects.size());
    fills_.rects.push_back(*rect);
    fills_.rects.insert(fills_.rects.end(), rects_.begin() + static_cast<std::ptrdiff_t>(under.rects_begin),
                        rects_.begin() + static_cast<std::ptrdiff_t>(under.rects_end));
    fills_.fills.push_back({static_cast<std::uint32_t>(index), paint.h, first,
                            static_cast<std::uint32_t>(fills_.rects.size())});
  }

  PixelBox begin_clip(const std::uint32_t* d, bool path_ok, bool isolated, std::uint32_t index,
                      Hash& h) {
    const float alpha = f32(d[1]);
    group_next_ = isolated || d[0] != 0 || !(alpha >= 1.f);
    open_group_.push_back(group_next_);
    edges_safe_ = !path_ok || rectilinear(path_, cursor_.transform);
    edge_margin_ = 1.0;
    h.add(std::uint64_t{d[0]});
    h.add(std::uint64_t{d[1]});
    h.add(std::uint64_t{isolated});
    // A plain clip to a rectangle draws nothing: where its sides lie, the objects under it carry.
    // Under a clip of another shape it would cut that shape's edges: hashed whole then.
    const std::optional<Rect> rect =
        path_ok && !group_next_ && within_.back().rects_only ? upright_rect() : std::nullopt;
    PixelBox box;
    if (path_ok) {
      if (!rect) {
        h.add(std::uint64_t{cursor_.style.flags_and_miter_limit & 1u});
        h.add(cursor_.transform);
        h.add(path_);
      }
      box = device_box(path_, cursor_.transform, 1.0).intersect(top());
    }
    if (box.empty()) box = {};
    open_.push_back(box);
    // A group draws on a surface of its own, where no clip of its parent's applies.
    Within next{rects_.size(), rects_.size()};
    if (!group_next_) {
      next = within_.back();
      next.rects_only = next.rects_only && rect.has_value();
      next.carried = rect.has_value();
      if (rect) {
        rects_.push_back(*rect);
        next.rects_end = rects_.size();
        carried_.push_back(index);
      }
    }
    within_.push_back(next);
    return box;
  }

  PixelBox blur(const std::uint32_t* d, Hash& h) {
    for (int i = 0; i < 16; ++i)
      h.add(std::uint64_t{d[i]});
    for (int i = 0; i < 16; ++i) {
      if (!std::isfinite(f32(d[i]))) return {};
    }
    const Affine m = read_affine(d);
    const Rect rect = Rect{f64(d[10]), f64(d[11]), f64(d[12]), f64(d[13])}.normalized();
    if (!(rect.width() > 0.0) || !(rect.height() > 0.0) || !m.inverse()) return {};
    const double sigma = std::max(static_cast<double>(f32(d[15])), 1e-3);
    const double reach = 3.0 * sigma + 1.0;
    const BezPath outer = rect_path(rect.inset(-reach));
    return grow(device_box(outer.elements(), m, 1.0), 1).intersect(top());
  }

  PixelBox draw_path(std::uint32_t tag, const std::uint32_t* d, std::uint32_t at,
                     std::uint32_t size, Hash& h) {
    for (std::uint32_t i = 0; i < size; ++i)
      h.add(std::uint64_t{d[i]});
    add_brush(tag, at, h);
    const Style& style = cursor_.style;
    h.add(std::uint64_t{style.flags_and_miter_limit} << 32 | style.line_width);
    h.add(cursor_.transform);
    h.add(path_);
    double margin = 2.0;
    edges_safe_ = rectilinear(path_, cursor_.transform);
    if (style.flags_and_miter_limit & 2u) {
      const Stroke k = decode_stroke(style);
      round_points_ = k.start_cap == Cap::Round || k.end_cap == Cap::Round ||
                      (path_.size() > 2 && !(k.join == Join::Miter && k.miter_limit >= 1.5));
      edges_safe_ = edges_safe_ && !round_points_;
      if (!(k.width > 0.0) || !std::isfinite(k.width)) return {};
      const Affine& t = cursor_.transform;
      const double scale = std::max(std::abs(t.a) + std::abs(t.c), std::abs(t.b) + std::abs(t.d));
      const double miter = std::isfinite(k.miter_limit) ? std::max(k.miter_limit, 1.0) : 10.0;
      margin += k.width * scale * std::max(miter, 1.5);
      if (!std::isfinite(margin) || margin > 1e7) {
        edges_whole_ = true;
        return top();
      }
    }
    edge_margin_ = margin;
    return device_box(path_, cursor_.transform, margin).intersect(top());
  }

  PixelBox glyphs(const std::uint32_t* d, std::uint32_t at, std::uint32_t size, Hash& h) {
    const auto& res = enc_.resources;
    if (d[0] >= res.glyph_runs.size()) return {};
    // The run's index is left out: a run drawn earlier or later shifts it.
    for (std::uint32_t i = 1; i < size; ++i)
      h.add(std::uint64_t{d[i]});
    add_brush(d[1], at + 2, h);
    const GlyphRun& run = res.glyph_runs[d[0]];
    edges_safe_ = false;
    h.add(run.font.data.id());
    h.add(std::uint64_t{run.font.index});
    h.add(run.transform);
    h.add(std::uint64_t{run.glyph_transform.has_value()});
    if (run.glyph_transform) h.add(*run.glyph_transform);
    h.add(run.font_size);
    const Stroke* stroke = std::get_if<Stroke>(&run.style);
    if (stroke) {
      h.add(stroke->width);
      h.add(stroke->miter_limit);
      h.add(std::uint64_t{static_cast<std::uint8_t>(stroke->join)} << 16 |
            std::uint64_t{static_cast<std::uint8_t>(stroke->start_cap)} << 8 |
            static_cast<std::uint8_t>(stroke->end_cap));
      for (double v : stroke->dash_pattern)
        h.add(v);
      h.add(stroke->dash_offset);
    } else {
      h.add(std::uint64_t{static_cast<std::uint8_t>(std::get<FillRule>(run.style))} | 0x200);
    }
    if (run.glyphs_start > run.glyphs_end || run.glyphs_end > res.glyphs.size()) return {};
    if (run.coords_start > run.coords_end || run.coords_end > res.normalized_coords.size())
      return {};
    for (std::uint32_t i = run.coords_start; i < run.coords_end; ++i)
      h.add(std::uint64_t{static_cast<std::uint16_t>(res.normalized_coords[i])});
    constexpr double kInf = std::numeric_limits<double>::infinity();
    double x0 = kInf, y0 = kInf, x1 = -kInf, y1 = -kInf;
    const Affine base = run.transform.to_affine();
    for (std::uint32_t i = run.glyphs_start; i < run.glyphs_end; ++i) {
      const Glyph& g = res.glyphs[i];
      h.add(std::uint64_t{g.id});
      h.add(g.x);
      h.add(g.y);
      if (!std::isfinite(g.x) || !std::isfinite(g.y)) continue;
      const Point o = base * Point{static_cast<double>(g.x), static_cast<double>(g.y)};
      x0 = std::min(x0, o.x);
      y0 = std::min(y0, o.y);
      x1 = std::max(x1, o.x);
      y1 = std::max(y1, o.y);
    }
    const float font_size = run.font_size;
    if (!(font_size > 0.f) || !std::isfinite(font_size) || !(x0 <= x1) || !(y0 <= y1)) return {};
    const auto bounds = caches_.glyphs.em_bounds(run.font);
    if (!bounds) return {};
    if (bounds->bitmaps) {  // scaled colour bitmaps
      sampled_brush_ = true;
      gradient_brush_ = false;
    }
    const auto* em = &bounds->box;
    // Each glyph lies within the font's box (widened by a quarter em) scaled to the size,
    // placed by the glyph transform and the run's linear part, around its origin.
    const double s = static_cast<double>(font_size);
    const double ex0 = ((*em)[0] - 0.25) * s, ey0 = ((*em)[1] - 0.25) * s,
                 ex1 = ((*em)[2] + 0.25) * s, ey1 = ((*em)[3] + 0.25) * s;
    const Affine per_glyph = run.glyph_transform ? run.glyph_transform->to_affine() : Affine{};
    const Affine linear{base.a, base.b, base.c, base.d, 0.0, 0.0};
    const Affine shape = linear * per_glyph;
    double dx0 = kInf, dy0 = kInf, dx1 = -kInf, dy1 = -kInf;
    for (const Point corner : {Point{ex0, ey0}, Point{ex1, ey0}, Point{ex0, ey1}, Point{ex1, ey1}}) {
      const Point p = shape * corner;
      dx0 = std::min(dx0, p.x);
      dy0 = std::min(dy0, p.y);
      dx1 = std::max(dx1, p.x);
      dy1 = std::max(dy1, p.y);
    }
    double margin = 2.0;
    if (stroke) {
      const Affine full = linear * per_glyph;
      const double scale =
          std::max(std::abs(full.a) + std::abs(full.c), std::abs(full.b) + std::abs(full.d));
      const double miter =
          std::isfinite(stroke->miter_limit) ? std::max(stroke->miter_limit, 1.0) : 10.0;
      margin += stroke->width * scale * std::max(miter, 1.5);
    }
    const double bx0 = x0 + dx0 - margin, by0 = y0 + dy0 - margin, bx1 = x1 + dx1 + margin,
                 by1 = y1 + dy1 + margin;
    if (!std::isfinite(bx0) || !std::isfinite(by0) || !std::isfinite(bx1) || !std::isfinite(by1))
      return top();
    const auto clamp = [](double v) { return std::clamp(v, -1e9, 1e9); };
    return PixelBox{static_cast<int>(std::floor(clamp(bx0))), static_cast<int>(std::floor(clamp(by0))),
                    static_cast<int>(std::ceil(clamp(bx1))), static_cast<int>(std::ceil(clamp(by1)))}
        .intersect(top());
  }

  const Encoding& enc_;
  Caches& caches_;
  std::vector<PixelBox>& boxes_;
  std::vector<PathCursor>& cursors_;
  std::vector<std::uint32_t>& offsets_;
  std::vector<bool>& isolated_;
  std::vector<std::uint64_t>& hashes_;
  std::vector<SampledObject>& sampled_;
  std::vector<CutObject>& cut_;
  std::vector<std::uint32_t>& carried_;
  RectFills& fills_;
  // Per open layer, the canvas first: the plain rectangular clips open on the surface drawn on,
  // rects_[rects_begin, rects_end).
  struct Within {
    std::size_t rects_begin = 0, rects_end = 0;
    bool rects_only = true;  // every plain clip open on the surface is a rectangle
    bool carried = false;    // this layer's clip is the last of them
  };
  std::vector<Within> within_;
  std::vector<Rect> rects_;
  bool sampled_brush_ = false;
  bool gradient_brush_ = false;  // the sampled brush is a gradient
  bool edges_safe_ = true;
  double edge_margin_ = 0.0;  // how far the last object's pixels reach beyond its path
  bool edges_whole_ = false;   // the last object's box counts as its slanted edges
  bool round_points_ = false;  // the last stroke has round caps or joins
  bool group_next_ = false;        // the BeginClip just read opens a group
  std::vector<bool> open_group_;   // per open layer
  int groups_ = 0;                 // open groups
  std::unordered_map<std::uint32_t, const RampPatch*> ramps_;
  std::unordered_map<std::uint32_t, const ImagePatch*> images_;
  std::vector<PixelBox> open_;  // the open layers' boxes, the canvas first
  PathCursor cursor_;
  std::vector<PathEl> path_;
};

}  // namespace

bool analyze(const Encoding& enc, Caches& caches, int width, int height,
             DamagePlan& plan, std::vector<std::uint64_t>& hashes,
             std::vector<SampledObject>& sampled, std::vector<CutObject>& cut,
             std::vector<std::uint32_t>& carried, RectFills& fills) {
  return Analysis(enc, caches, width, height, plan, hashes, sampled, cut, carried, fills).run();
}

void tile_hashes(const std::vector<PixelBox>& boxes, const std::vector<std::uint64_t>& hashes,
                 int cols, int rows, std::vector<std::uint64_t>& tiles) {
  constexpr int t = DamagePlan::kTile;
  tiles.assign(static_cast<std::size_t>(cols) * static_cast<std::size_t>(rows), Hash{}.h);
  for (std::size_t i = 0; i < boxes.size(); ++i) {
    const PixelBox& b = boxes[i];
    if (b.empty()) continue;
    const int tx0 = std::clamp(b.x0 / t, 0, cols), ty0 = std::clamp(b.y0 / t, 0, rows);
    const int tx1 = std::clamp((b.x1 + t - 1) / t, 0, cols),
              ty1 = std::clamp((b.y1 + t - 1) / t, 0, rows);
    for (int y = ty0; y < ty1; ++y) {
      std::uint64_t* row = tiles.data() + static_cast<std::ptrdiff_t>(y) * cols;
      for (int x = tx0; x < tx1; ++x) {
        Hash h{row[x]};
        h.add(hashes[i]);
        row[x] = h.h;
      }
    }
  }
}

void object_keys(const std::vector<PixelBox>& boxes, const std::vector<std::uint64_t>& hashes,
                 const std::vector<std::uint32_t>& carried, std::vector<std::uint64_t>& keys) {
  keys.assign(boxes.size(), 0);
  for (std::size_t i = 0; i < boxes.size(); ++i) {
    const PixelBox& b = boxes[i];
    if (b.empty()) continue;
    Hash h{hashes[i]};
    h.add(std::uint64_t{static_cast<std::uint32_t>(b.x0)} << 32 | static_cast<std::uint32_t>(b.y0));
    h.add(std::uint64_t{static_cast<std::uint32_t>(b.x1)} << 32 | static_cast<std::uint32_t>(b.y1));
    keys[i] = h.h | 1;
  }
  for (const std::uint32_t i : carried)
    keys[i] = 0;
}

namespace {

int floor_px(double v) {
  return static_cast<int>(std::floor(std::clamp(v, -1e9, 1e9)));
}
int ceil_px(double v) {
  return static_cast<int>(std::ceil(std::clamp(v, -1e9, 1e9)));
}

// A fill's pixels are its rectangle's coverage times its clips'. Along a side, a pixel at least a
// pixel away from every position that moved sees each rectangle's side where it saw it before,
// or sees a moved one wholly on the same side both times: the strips around the moved positions
// hold every pixel that can change. False when the fills cannot be compared that way.
bool moved_sides(std::span<const Rect> was, std::span<const Rect> is,
                 std::vector<PixelBox>& changed) {
  if (was.size() != is.size() || was.empty()) return false;
  // Cairo composites a fill one way within pixel-aligned sides and another within others, and
  // under a clip whose side lies on the fill another way than under one whose side lies off it:
  // a side may move only as far as keeps that, a clip's side with the fill's or far from it.
  const auto aligned = [](double v) { return v == std::floor(v); };
  const auto near = [&](double v, bool x) {
    for (const Rect& r : {was[0], is[0]})
      if (x ? (r.x0 - 2 <= v && v <= r.x1 + 2) : (r.y0 - 2 <= v && v <= r.y1 + 2)) return true;
    return false;
  };
  for (std::size_t k = 0; k < was.size(); ++k) {
    const Rect &p = was[k], &q = is[k];
    const std::tuple<double, double, double, double, bool> sides[] = {
        {p.x0, q.x0, was[0].x0, is[0].x0, true},
        {p.x1, q.x1, was[0].x1, is[0].x1, true},
        {p.y0, q.y0, was[0].y0, is[0].y0, false},
        {p.y1, q.y1, was[0].y1, is[0].y1, false}};
    for (const auto& [u, v, own_u, own_v, x] : sides) {
      if (u == v) continue;
      if (aligned(u) != aligned(v)) return false;
      if (k > 0 && !(u == own_u && v == own_v) && (near(u, x) || near(v, x))) return false;
    }
  }
  const auto meet = [](std::span<const Rect> rects) {
    Rect r = rects[0];
    for (const Rect& o : rects.subspan(1))
      r = {std::max(r.x0, o.x0), std::max(r.y0, o.y0), std::min(r.x1, o.x1), std::min(r.y1, o.y1)};
    return r;
  };
  const Rect a = meet(was), b = meet(is);
  if (!(a.x0 < a.x1 && a.y0 < a.y1 && b.x0 < b.x1 && b.y0 < b.y1)) return false;
  const double rx0 = std::min(a.x0, b.x0), rx1 = std::max(a.x1, b.x1);
  const double ry0 = std::min(a.y0, b.y0), ry1 = std::max(a.y1, b.y1);
  std::vector<double> u, v, moved;
  for (int side = 0; side < 4; ++side) {
    const auto value = [side](const Rect& r) {
      return side == 0 ? r.x0 : side == 1 ? r.x1 : side == 2 ? r.y0 : r.y1;
    };
    u.clear();
    v.clear();
    for (const Rect& r : was)
      u.push_back(value(r));
    for (const Rect& r : is)
      v.push_back(value(r));
    std::sort(u.begin(), u.end());
    std::sort(v.begin(), v.end());
    if (u == v) continue;
    moved.clear();
    std::set_symmetric_difference(u.begin(), u.end(), v.begin(), v.end(),
                                  std::back_inserter(moved));
    const auto [lo, hi] = std::minmax_element(moved.begin(), moved.end());
    if (side < 2)
      changed.push_back({floor_px(*lo) - 2, floor_px(ry0) - 2, ceil_px(*hi) + 2, ceil_px(ry1) + 2});
    else
      changed.push_back({floor_px(rx0) - 2, floor_px(*lo) - 2, ceil_px(rx1) + 2, ceil_px(*hi) + 2});
  }
  return true;
}

}  // namespace

bool changed_objects(const LastRender& last, const ThisRender& now,
                     std::span<const PixelBox> areas, std::vector<KeySlot>& table,
                     std::vector<PixelBox>& changed) {
  changed.clear();
  // Objects outside the areas neither change pixels in them nor stack with those that do.
  PixelBox around{INT32_MAX, INT32_MAX, INT32_MIN, INT32_MIN};
  for (const PixelBox& a : areas)
    around = {std::min(around.x0, a.x0), std::min(around.y0, a.y0), std::max(around.x1, a.x1),
              std::max(around.y1, a.y1)};
  const auto overlap = [](const PixelBox& a, const PixelBox& b) {
    return a.x0 < b.x1 && b.x0 < a.x1 && a.y0 < b.y1 && b.y0 < a.y1;
  };
  const auto inside = [&](const PixelBox& b) {
    return overlap(b, around) &&
           std::any_of(areas.begin(), areas.end(), [&](const PixelBox& a) { return overlap(b, a); });
  };
  const auto last_box = [&](std::size_t i) {
    const auto& b = last.boxes[i];
    return PixelBox{b[0], b[1], b[2], b[3]};
  };
  std::size_t relevant = 0;
  for (std::size_t i = 0; i < last.keys.size(); ++i)
    relevant += last.keys[i] != 0 && inside(last_box(i));
  std::size_t size = 16;
  while (size < 2 * relevant)
    size *= 2;
  table.assign(size, KeySlot{});
  const std::size_t mask = size - 1;
  // The n-th object with a key goes in under that key taken n times further.
  const auto further = [](std::uint64_t k) {
    Hash h{k};
    h.add(std::uint64_t{0x51ed27});
    return h.h | 1;
  };
  const auto find = [&](std::uint64_t k) -> KeySlot& {
    for (std::size_t at = (k ^ k >> 29) & mask;; at = (at + 1) & mask)
      if (table[at].key == k || table[at].key == 0) return table[at];
  };
  const auto slot_of = [&](std::size_t i) -> KeySlot& {
    std::uint64_t k = last.keys[i];
    KeySlot* slot = &find(k);
    while (slot->at != i)
      slot = &find(k = further(k));
    return *slot;
  };
  for (std::size_t i = 0; i < last.keys.size(); ++i) {
    std::uint64_t k = last.keys[i];
    if (k == 0 || !inside(last_box(i))) continue;
    for (KeySlot* slot = &find(k);; slot = &find(k = further(k)))
      if (slot->key == 0) {
        *slot = {k, static_cast<std::uint32_t>(i), false};
        break;
      }
  }
  // The last render's rectangle fills that may give their place, by paint and then order.
  std::vector<std::uint32_t> givers;
  for (std::uint32_t f = 0; f < last.fills.size(); ++f) {
    const std::uint32_t i = last.fills[f].index;
    if (i < last.keys.size() && last.keys[i] != 0 && inside(last_box(i))) givers.push_back(f);
  }
  const auto by_paint = [&](std::uint32_t f, std::pair<std::uint64_t, std::uint32_t> p) {
    return std::pair(last.fills[f].paint, last.fills[f].index) < p;
  };
  std::sort(givers.begin(), givers.end(), [&](std::uint32_t f, std::uint32_t g) {
    return std::pair(last.fills[f].paint, last.fills[f].index) <
           std::pair(last.fills[g].paint, last.fills[g].index);
  });
  std::size_t next_fill = 0;
  std::int64_t last_matched = -1;
  // A fill that came in place of one that went, after everything matched so far.
  const auto take_place = [&](std::size_t i) {
    while (next_fill < now.fills.size() && now.fills[next_fill].index < i)
      ++next_fill;
    if (next_fill == now.fills.size() || now.fills[next_fill].index != i) return false;
    const TileGrid::Fill& f = now.fills[next_fill];
    const auto first_after = static_cast<std::uint32_t>(last_matched + 1);
    for (auto g = std::lower_bound(givers.begin(), givers.end(), std::pair(f.paint, first_after),
                                   by_paint);
         g != givers.end() && last.fills[*g].paint == f.paint; ++g) {
      const TileGrid::Fill& o = last.fills[*g];
      KeySlot& slot = slot_of(o.index);
      if (slot.taken) continue;
      if (!moved_sides(last.fill_rects.subspan(o.first, o.last - o.first),
                       now.fill_rects.subspan(f.first, f.last - f.first), changed))
        return false;
      slot.taken = true;
      last_matched = o.index;
      return true;
    }
    return false;
  };
  for (std::size_t i = 0; i < now.keys.size(); ++i) {
    std::uint64_t k = now.keys[i];
    if (k == 0 || !inside(now.boxes[i])) continue;
    KeySlot* slot = &find(k);
    while (slot->key != 0 && slot->taken)
      slot = &find(k = further(k));
    if (slot->key == 0) {
      if (!take_place(i)) changed.push_back(now.boxes[i]);
      continue;
    }
    slot->taken = true;
    // The objects both have, in another order, may stack differently anywhere they overlap.
    if (slot->at <= last_matched) return false;
    last_matched = slot->at;
  }
  for (const KeySlot& slot : table)
    if (slot.key != 0 && !slot.taken) changed.push_back(last_box(slot.at));
  return true;
}

std::uint64_t Caches::image_stamp(std::uint64_t id) const {
  for (auto it = image_changes.rbegin(); it != image_changes.rend(); ++it)
    if (it->id == id) return it->epoch;
  return 0;
}

void Caches::note_image_change(std::uint64_t id) {
  constexpr std::size_t kKeptChanges = 256;
  image_changes.push_back({id, ++image_epoch});
  if (image_changes.size() > kKeptChanges) {
    dropped_epoch = image_changes.front().epoch;
    image_changes.erase(image_changes.begin());
  }
}

}  // namespace plat::vector::detail
