/*
 * Paints a frame from stored recordings where a fingerprint shows that the content is unchanged.
 * paint_cached finds the repaint boundaries, records each under its key and replays it while its
 * hash holds; the stretches between go to the painter with StatelessSubtrees, which offers
 * recordings of small subtrees found by hash alone. Both fingerprints come from hash_node, written
 * through Hasher into the cache's scratch buffer. Recordings are made relative to the subtree's
 * origin, so a move alone keeps them valid. Those that a frame did not use are dropped.
 */
#include "vistral_compositor/render/cache.hpp"

#include <xxhash.h>

#include <algorithm>
#include <cstring>
#include <optional>
#include <string_view>
#include <variant>

namespace vistral_compositor::render::cache {

using plat::vector::Affine;

namespace {

// Changing it invalidates nothing stored: recordings live only as long as the window.
constexpr XXH64_hash_t kFingerprintSeed = 0x7669'7374'7261'6c31ULL;

struct BoundaryRange {
  std::size_t start = 0;
  std::size_t end = 0;
  std::uint64_t key = 0;
};

// At least i + 1, so a range holds its own node even when subtree_end is not beyond it.
std::size_t end_of(const MountedNode& node, std::size_t i) {
  return std::max(node.subtree_end, i + 1);
}

void hash_affine(const Affine& m, Hasher& h) {
  for (double v : {m.a, m.b, m.c, m.d, m.e, m.f})
    h.f64(v);
}

void hash_point(const plat::vector::Point& p, Hasher& h) {
  h.f64(p.x);
  h.f64(p.y);
}

void hash_shadow(const Shadow& s, Hasher& h) {
  hash_color(s.color, h);
  h.f64(s.blur);
  h.f64(s.spread);
  h.f64(s.offset_x);
  h.f64(s.offset_y);
}

void hash_insets(const std::optional<Insets>& in, Hasher& h) {
  h.flag(in.has_value());
  if (!in) return;
  for (float v : {in->top, in->right, in->bottom, in->left})
    h.f32(v);
}

void hash_gradient(const plat::vector::Gradient& g, Hasher& h) {
  h.value(static_cast<std::uint8_t>(g.kind.index()));
  if (const auto* l = std::get_if<plat::vector::LinearGradient>(&g.kind)) {
    hash_point(l->start, h);
    hash_point(l->end, h);
  } else if (const auto* r = std::get_if<plat::vector::RadialGradient>(&g.kind)) {
    hash_point(r->start_center, h);
    h.f32(r->start_radius);
    hash_point(r->end_center, h);
    h.f32(r->end_radius);
  } else if (const auto* s = std::get_if<plat::vector::SweepGradient>(&g.kind)) {
    hash_point(s->center, h);
    h.f32(s->start_angle);
    h.f32(s->end_angle);
  }
  h.value(static_cast<std::uint8_t>(g.extend));
  h.value(g.stops.size());
  for (const auto& stop : g.stops) {
    h.f32(stop.offset);
    hash_color(stop.color, h);
  }
}

void hash_image(const plat::vector::ImageBrush& b, Hasher& h) {
  // The pixels are told apart by the id of their data and are not read, so the cost does not grow
  // with the image.
  h.value(b.image.data.id());
  h.value(b.image.width);
  h.value(b.image.height);
  h.value(static_cast<std::uint8_t>(b.image.format));
  h.value(static_cast<std::uint8_t>(b.image.alpha_type));
  h.value(static_cast<std::uint8_t>(b.x_extend));
  h.value(static_cast<std::uint8_t>(b.y_extend));
  h.value(static_cast<std::uint8_t>(b.quality));
  h.f32(b.alpha);
}

template <class T, class F>
void hash_opt(const std::optional<T>& v, Hasher& h, F&& feed) {
  // The flag keeps an unset value apart from a set one: no alpha writes only the flag, alpha 0
  // writes the flag and a float.
  h.flag(v.has_value());
  if (v) feed(*v);
}

void hash_text(const TextSpec& t, Hasher& h) {
  h.text(t.text);
  h.f32(t.size);
  hash_color(t.color, h);
  hash_opt(t.max_lines, h, [&](std::size_t n) { h.value(n); });
  h.flag(t.ellipsis);
  hash_opt(t.family, h, [&](const std::string& f) { h.text(f); });
  for (float v : {t.weight, t.line_height, t.letter_spacing, t.word_spacing, t.font_width})
    h.f32(v);
  for (bool v : {t.italic, t.underline, t.strikethrough, t.no_wrap, t.overflow_anywhere})
    h.flag(v);
  h.text(t.features);
  h.text(t.variations);
  hash_opt(t.runs, h, [&](const std::vector<TextRun>& runs) {
    // The count comes before the items, so the end of one list cannot pass for the start of the
    // next field.
    h.value(runs.size());
    for (const TextRun& r : runs) {
      h.value(r.start);
      h.value(r.end);
      hash_color(r.color, h);
    }
  });
  hash_opt(t.spans, h, [&](const std::vector<TextSpan>& spans) {
    h.value(spans.size());
    for (const TextSpan& s : spans) {
      hash_opt(s.family, h, [&](const std::string& f) { h.text(f); });
      hash_opt(s.size, h, [&](float v) { h.f32(v); });
      hash_opt(s.weight, h, [&](float v) { h.f32(v); });
      hash_opt(s.color, h, [&](const Color& c) { hash_color(c, h); });
      hash_opt(s.italic, h, [&](bool v) { h.flag(v); });
      hash_opt(s.underline, h, [&](bool v) { h.flag(v); });
      hash_opt(s.strikethrough, h, [&](bool v) { h.flag(v); });
      h.value(s.range.start);
      h.value(s.range.end);
    }
  });
  h.value(static_cast<std::uint8_t>(t.align));
}

void hash_clip_shapes(const ViewRare& rare, Hasher& h) {
  hash_insets(rare.clip_box_inset, h);
  hash_insets(rare.clip_inset, h);
  hash_opt(rare.clip_ellipse, h, [&](const ClipEllipse& e) {
    for (float v : {e.cx_px, e.cx_percent, e.cy_px, e.cy_percent})
      h.f32(v);
    for (const EllipseRadius* r : {&e.rx, &e.ry})
      for (float v : {r->kind, r->px, r->percent_w, r->percent_h, r->percent_diagonal})
        h.f32(v);
  });
  h.value(static_cast<std::uint8_t>(rare.clip_polygon.rule));
  hash_opt(rare.clip_polygon.points, h, [&](const std::vector<PolygonPoint>& points) {
    h.value(points.size());
    for (const PolygonPoint& p : points)
      for (float v : {p.x_px, p.x_percent, p.y_px, p.y_percent})
        h.f32(v);
  });
  h.value(static_cast<std::uint8_t>(rare.clip_path_svg.rule));
  hash_opt(rare.clip_path_svg.data, h, [&](const std::string& d) { h.text(d); });
}

// Everything `rango::paint_range` reads of a node outside hover, drop and live attributes.
// What painting reads of the rare record. Beyond the attributes a fingerprint needs at least,
// it takes the blend mode, clip shapes, transform origin, sticky insets and drop shadows:
// without them a changed blend or clip shape would stay stale on screen until something else
// changed.
void hash_rare(const ViewRare& rare, Hasher& h) {
  hash_opt(rare.radii, h, [&](const CornerRadii& r) {
    for (double v : {r.top_left, r.top_right, r.bottom_right, r.bottom_left})
      h.f64(v);
  });
  hash_opt(rare.border, h, [&](const Border& b) {
    h.f64(b.width);
    hash_color(b.color, h);
  });
  hash_opt(rare.shadow, h, [&](const Shadow& s) { hash_shadow(s, h); });
  hash_opt(rare.transform, h, [&](const Affine& m) { hash_affine(m, h); });
  hash_opt(rare.translate_fraction, h, [&](const plat::vector::Point& p) { hash_point(p, h); });
  hash_opt(rare.fill_gradient, h, [&](const plat::vector::Gradient& g) { hash_gradient(g, h); });
  h.flag(rare.gradient_in_surface);
  hash_opt(rare.image, h, [&](const plat::vector::ImageBrush& b) { hash_image(b, h); });
  h.value(static_cast<std::uint8_t>(rare.image_fit));
  hash_opt(rare.blend, h, [&](const plat::vector::BlendMode& b) {
    h.value(static_cast<std::uint8_t>(b.mix));
    h.value(static_cast<std::uint8_t>(b.compose));
  });
  hash_opt(rare.transform_origin, h, [&](const TransformOrigin& o) {
    hash_point(o.offset, h);
    hash_point(o.fraction, h);
  });
  hash_opt(rare.sticky, h, [&](const Sticky& s) {
    for (const auto& v : {s.top, s.right, s.bottom, s.left})
      hash_opt(v, h, [&](float f) { h.f32(f); });
  });
  hash_clip_shapes(rare, h);
  // Filters other than drop shadows are left out. Each shadow is led by a true and the list is
  // closed by a false, so two shadows give true, shadow, true, shadow, false and no count is
  // needed.
  for (const FilterOp& f : rare.filters)
    if (const auto* drop = std::get_if<FilterOp::DropShadow>(&f.op)) {
      h.flag(true);
      hash_shadow(drop->shadow, h);
    }
  h.flag(false);
}

// Everything `rango::paint_range` reads of a node outside hover, drop and live attributes.
void hash_node(const MountedNode& node, const ComputedLayout& layout, float ox, float oy,
               Hasher& h) {
  // Positions are taken from the origin of the range: a node at x 120 in a subtree at x 100 writes
  // 20, and still does when the whole subtree moves to 300.
  if (auto r = layout.get(node.layout_node)) {
    for (float v : {r->x - ox, r->y - oy, r->w, r->h})
      h.f32(v);
  } else {
    h.value(~std::uint32_t{0});
  }
  hash_opt(node.fill, h, [&](const Color& c) { hash_color(c, h); });
  h.f64(node.radius);
  hash_opt(node.alpha, h, [&](float a) { h.f32(a); });
  h.flag(node.clip);
  h.flag(node.over_layer);
  h.flag(node.text != nullptr);
  if (node.text) hash_text(*node.text, h);
  // Most nodes have no rare record; theirs would hash as all defaults anyway.
  h.flag(node.rare != nullptr);
  if (node.rare) hash_rare(*node.rare, h);
}

bool holds_index(std::optional<std::size_t> i, std::size_t start, std::size_t end) {
  return i && *i >= start && *i < end;
}

}  // namespace

void RepaintCache::begin_frame() {
  seen.clear();
}

// A boundary painted directly is not in `seen`, so its recording goes too, and it is recorded
// again once it can be cached.
void RepaintCache::gc() {
  std::erase_if(entries, [&](const auto& e) { return !seen.contains(e.first); });
}

void RepaintCache::gc_subtrees() {
  std::erase_if(subtrees, [&](const auto& e) { return e.second.frame != frames; });
}

void RepaintCache::clear() {
  entries.clear();
  seen.clear();
  subtrees.clear();
}

// An effect covers the node's whole subtree: paint_cached lists no boundary below one, and
// StatelessSubtrees records no range that holds one.
bool has_effect(const MountedNode& node) {
  if (node.clip || node.alpha || node.over_layer) return true;
  if (!node.rare) return false;
  const ViewRare& r = *node.rare;
  return r.blend || r.transform || r.translate_fraction || r.mask || r.sticky || r.clip_inset ||
         r.clip_ellipse || r.clip_polygon.points || r.clip_path_svg.data || r.clip_box_inset;
}

// Names state that hash_node does not cover, such as paint_with, underlay and mask. A new
// attribute that painting reads must go into the hash or be listed here, or a stale recording
// would be replayed.
bool is_live(const MountedNode& node) {
  if (node.paint_with || node.underlay) return true;
  if (!node.rare) return false;
  const ViewRare& r = *node.rare;
  return r.paint_gpu || r.paint_over || r.mask || r.animation || r.ripple || r.hero;
}

// The buffer belongs to the caller and keeps its size between fingerprints, so repeated ones
// seldom allocate; two hashers must not fill it at the same time.
Hasher::Hasher(std::vector<std::uint8_t>& storage) : storage_(storage) {
  if (storage_.size() < 4096) storage_.resize(4096);
}

void Hasher::grow(std::size_t more) {
  // Doubling keeps reallocations few, and the second term covers one large write: 4096 bytes with
  // 4090 used and 10000 more gives 14090.
  storage_.resize(std::max(storage_.size() * 2, used_ + more));
}

std::uint64_t Hasher::finish() const {
  // Only the first used_ bytes count, as the rest may be left from a longer fingerprint.
  return XXH3_64bits_withSeed(storage_.data(), used_, kFingerprintSeed);
}

void hash_color(const Color& color, Hasher& hasher) {
  for (float v : {color.r, color.g, color.b, color.a})
    hasher.f32(v);
}

std::uint64_t boundary_hash(std::span<const MountedNode> nodes, const ComputedLayout& layout,
                            std::size_t start, std::size_t end, float origin_x, float origin_y,
                            std::vector<std::uint8_t>& scratch) {
  Hasher h(scratch);
  h.value(static_cast<std::uint64_t>(end - start));
  for (std::size_t i = start; i < end; ++i)
    hash_node(nodes[i], layout, origin_x, origin_y, h);
  return h.finish();
}

std::uint64_t boundary_hash(std::span<const MountedNode> nodes, const ComputedLayout& layout,
                            std::size_t start, std::size_t end, float origin_x, float origin_y) {
  std::vector<std::uint8_t> scratch;
  return boundary_hash(nodes, layout, start, end, origin_x, origin_y, scratch);
}

namespace {

// Larger subtrees are split into their children, so that one change inside repaints little.
constexpr std::size_t kMaxSubtreeNodes = 256;

// Hands the painter the recording of every subtree that shows nothing of the frame's state.
class StatelessSubtrees final : public rango::SubtreeSource {
 public:
  StatelessSubtrees(const PaintFrame& frame, vistral_text::TypesetterProsa& typesetter,
                    RepaintCache& cache)
      : frame_(frame), typesetter_(typesetter), cache_(cache) {
    const auto nodes = frame.nodes;
    // next[i] is the first stateful index at or after i, or the node count when there is none. It
    // is filled from the back: five nodes with only node 3 stateful give 3, 3, 3, 3, 5, 5. append
    // can then test a whole range with one lookup.
    auto& next = cache.next_stateful;
    next.resize(nodes.size() + 1);
    next[nodes.size()] = nodes.size();
    for (std::size_t i = nodes.size(); i-- > 0;) {
      const MountedNode& n = nodes[i];
      // A node with a repaint boundary counts as well, so a shared recording never swallows a
      // boundary.
      const bool stateful = frame.hovered == i || frame.drop_target == i || has_effect(n) ||
                            is_live(n) || (n.rare && n.rare->repaint_boundary);
      next[i] = stateful ? i : next[i + 1];
    }
  }

  // Returning false leaves the subtree to the painter. A fingerprint is taken only for a range
  // with a layout, no stateful node and at most 256 nodes.
  bool append(plat::vector::Scene& scene, std::size_t i, std::size_t end,
              const Affine& transform) override {
    if (cache_.next_stateful[i] < end || end - i > kMaxSubtreeNodes) return false;
    const MountedNode& node = frame_.nodes[i];
    // A lone box paints for less than its fingerprint costs.
    if (end - i == 1 && !node.text) return false;
    const auto r = frame_.layout.get(node.layout_node);
    if (!r) return false;
    const float ox = r->x, oy = r->y;
    // The hash is the whole key, so equal subtrees in different places, such as repeated rows,
    // share one recording even within a frame.
    const std::uint64_t h =
        boundary_hash(frame_.nodes, frame_.layout, i, end, ox, oy, cache_.scratch);
    auto [found, fresh] = cache_.subtrees.try_emplace(h);
    if (fresh) {
      ++cache_.subtree_misses;
      // Recorded as if the subtree's corner lay at (0, 0); the append below moves it to where the
      // subtree is now.
      rango::paint_range(found->second.scene, frame_, typesetter_, i, end,
                         Affine::translate(-double{ox}, -double{oy}));
    } else {
      ++cache_.subtree_hits;
    }
    found->second.frame = cache_.frames;
    scene.append(found->second.scene, transform * Affine::translate(double{ox}, double{oy}));
    return true;
  }

 private:
  const PaintFrame& frame_;
  vistral_text::TypesetterProsa& typesetter_;
  RepaintCache& cache_;
};

}  // namespace

void paint_cached(plat::vector::Scene& scene, const PaintFrame& frame,
                  vistral_text::TypesetterProsa& typesetter, RepaintCache& cache) {
  cache.begin_frame();
  // Must come before painting, because append stamps recordings with this number and gc_subtrees
  // drops those with another.
  ++cache.frames;
  const auto nodes = frame.nodes;
  const std::size_t count = nodes.size();
  StatelessSubtrees stateless(frame, typesetter, cache);

  std::vector<BoundaryRange> boundaries;
  std::vector<std::size_t> effects;  // ends of the effect subtrees around the current node
  for (std::size_t i = 0; i < count; ++i) {
    while (!effects.empty() && effects.back() <= i)
      effects.pop_back();
    const MountedNode& node = nodes[i];
    const std::size_t end = std::min(end_of(node, i), count);
    if (effects.empty() && node.rare && node.rare->repaint_boundary)
      boundaries.push_back({i, end, *node.rare->repaint_boundary});
    // Pushed after the boundary test, so a node's own effect does not stop it from being a
    // boundary; an ancestor's does.
    if (has_effect(node)) effects.push_back(end);
  }

  if (boundaries.empty()) {
    // With no boundary `seen` is empty, so this drops every recording in entries.
    cache.gc();
    rango::paint_range(scene, frame, typesetter, 0, count, {}, &stateless);
    cache.gc_subtrees();
    return;
  }

  std::size_t painted = 0;
  for (const BoundaryRange& b : boundaries) {
    // Skips a boundary inside one already handled: after the range 2 to 10, one starting at 4 is
    // below painted = 10.
    if (b.start < painted) continue;
    if (painted < b.start)
      rango::paint_range(scene, frame, typesetter, painted, b.start, {}, &stateless);
    painted = b.end;

    float ox = 0.f, oy = 0.f;
    if (auto r = frame.layout.get(nodes[b.start].layout_node)) ox = r->x, oy = r->y;
    // Hover, drop target and live state are not in the fingerprint, so such a boundary is painted
    // afresh, though its quiet subtrees may still be replayed.
    const bool direct = holds_index(frame.hovered, b.start, b.end) ||
                        holds_index(frame.drop_target, b.start, b.end) ||
                        std::any_of(nodes.begin() + static_cast<std::ptrdiff_t>(b.start),
                                    nodes.begin() + static_cast<std::ptrdiff_t>(b.end), is_live);
    if (direct) {
      rango::paint_range(scene, frame, typesetter, b.start, b.end, {}, &stateless);
      continue;
    }

    const std::uint64_t h =
        boundary_hash(nodes, frame.layout, b.start, b.end, ox, oy, cache.scratch);
    auto found = cache.entries.find(b.key);
    // Key and hash must both match: the key finds the boundary's earlier recording, the hash tells
    // whether it still fits.
    if (found != cache.entries.end() && found->second.hash == h) {
      ++cache.hits;
    } else {
      ++cache.misses;
      CachedBoundary fresh{.hash = h};
      // No subtree source is passed, so the recording holds its content directly and the subtrees
      // inside are not stored a second time.
      rango::paint_range(fresh.scene, frame, typesetter, b.start, b.end,
                         Affine::translate(-double{ox}, -double{oy}));
      // A key holds one recording; two boundaries sharing a key with different content would
      // replace each other's and miss on every frame.
      found = cache.entries.insert_or_assign(b.key, std::move(fresh)).first;
    }
    cache.seen.insert(b.key);
    scene.append(found->second.scene, Affine::translate(double{ox}, double{oy}));
  }
  if (painted < count) rango::paint_range(scene, frame, typesetter, painted, count, {}, &stateless);
  // Runs once `seen` and the frame stamps are complete; any earlier, recordings still to be
  // replayed would be lost.
  cache.gc();
  cache.gc_subtrees();
}

}  // namespace vistral_compositor::render::cache
