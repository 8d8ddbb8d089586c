/*
 * Draws a run of mounted nodes into a scene by walking the flat list in order, parents before
 * children. What a node opens for its subtree (layers, transforms, clip rectangles) goes on stacks
 * along with the index where the subtree ends. Before the next node is drawn, close_until unwinds
 * whatever ends at or before it, so the state in force belongs to that node's ancestors. A
 * SubtreeSource may supply a whole subtree, in which case the walk jumps past it.
 */
#include "vistral_compositor/render/rango.hpp"

#include <algorithm>
#include <cmath>
#include <limits>
#include <vector>

#include "vistral_compositor/render/geometria.hpp"
#include "vistral_compositor/render/pintado.hpp"
#include "vistral_compositor/render/sonda.hpp"
#include "vistral_text/draw.hpp"
#include "vistral_text/typesetter.hpp"

namespace vistral_compositor::render::rango {

using plat::vector::Affine;
using plat::vector::BezPath;
using plat::vector::FillRule;
using plat::vector::Scene;

namespace {

// A scene layer still open, closed once the walk reaches closes_at, the index just past the
// subtree that opened it.
struct OpenLayer {
  std::size_t closes_at = 0;
  // Marks the layers counted in open_clips_, so that closing one lowers the count.
  bool clip = false;
  // A mask layer: the node whose masks close it, with the transform and rectangle it opened
  // under.
  std::optional<std::size_t> mask_node;
  Affine mask_transform;
  plat::vector::Rect mask_rect;
};

// Holds the transform to go back to, not the one the node applies.
struct SavedTransform {
  std::size_t closes_at = 0;
  Affine transform;
};

// A laid-out rectangle in the precision drawing works in.
struct Box {
  double x = 0.0;
  double y = 0.0;
  double w = 0.0;
  double h = 0.0;
  PaintRect rect;  // as laid out, for painters
};

// Rectangle of a clipping node, kept as the viewport for sticky descendants.
struct ClipRect {
  std::size_t closes_at = 0;
  Box rect;
};

class RangePainter {
 public:
  RangePainter(Scene& scene, const PaintFrame& frame, vistral_text::TypesetterProsa& typesetter,
               const Affine& base, SubtreeSource* subtrees)
      : scene_(scene),
        frame_(frame),
        typesetter_(typesetter),
        t_(base),
        max_capas_(medicion::max_capas()),
        subtrees_(subtrees) {}

  void run(std::size_t start, std::size_t end) {
    const bool probe = medicion::sonda_capas_activa();
    // The probe counts what is drawn node by node.
    if (probe) subtrees_ = nullptr;
    std::size_t j = start;
    while (j < end) {
      close_until(j);
      const MountedNode& node = frame_.nodes[j];
      // Over-layer subtrees are skipped here, except at the start of the range, so a call that
      // starts at such a node does draw it. The max with j + 1 guarantees that the walk moves on.
      if (j != start && node.over_layer) {
        j = std::max(node.subtree_end, j + 1);
        continue;
      }
      // A subtree painted on its own starts with no clip open; the same holds here as long as
      // images would still be clipped.
      if (subtrees_ && open_clips_ < kMaxClips) {
        const std::size_t sub_end = std::min(std::max(node.subtree_end, j + 1), end);
        // A false return means nothing was supplied, and the node is painted here in the usual
        // way.
        if (subtrees_->append(scene_, j, sub_end, t_)) {
          j = sub_end;
          continue;
        }
      }
      // A node without a rectangle draws nothing itself, but the walk still goes on to its
      // children.
      if (auto r = frame_.layout.get(node.layout_node))
        paint_node(j, node, Box{r->x, r->y, r->w, r->h, {r->x, r->y, r->w, r->h}});
      deepest_ = std::max(deepest_, layers_.size());
      ++j;
    }
    // A subtree can end beyond the range, so closing up to end could leave layers open. The
    // largest index closes them all.
    close_until(std::numeric_limits<std::size_t>::max());
    if (probe) {
      auto u32 = [](std::size_t v) { return static_cast<std::uint32_t>(v); };
      medicion::reportar_capas({.deepest = u32(deepest_),
                                .images_drawn = u32(images_drawn_),
                                .image_nodes = u32(image_nodes_),
                                .nodes = u32(end - start)});
    }
  }

 private:
  // Subtrees nest, so the innermost entry is at the back and ends first. Testing the back of each
  // stack is therefore enough.
  void close_until(std::size_t j) {
    while (!layers_.empty() && layers_.back().closes_at <= j) {
      const OpenLayer& top = layers_.back();
      if (top.mask_node) {
        // The mask has to be drawn while its content layer is still open, since it acts on what
        // that layer holds. It uses the stored transform and rectangle, because t_ may have
        // changed since the layer opened.
        const ViewRare& rare = frame_.nodes[*top.mask_node].raro();
        const MaskPlacement* placement = rare.mask_placement ? &*rare.mask_placement : nullptr;
        pintado::paint_mask_close(scene_, *rare.mask, rare.masks, top.mask_rect, top.mask_transform,
                                  placement);
      }
      if (top.clip && open_clips_ > 0) --open_clips_;
      scene_.pop_layer();
      layers_.pop_back();
    }
    while (!transforms_.empty() && transforms_.back().closes_at <= j) {
      // A node that is both sticky and transformed has two entries with the same end. Popping in
      // reverse first restores the sticky transform and then the one from before the node.
      t_ = transforms_.back().transform;
      transforms_.pop_back();
    }
    while (!clip_rects_.empty() && clip_rects_.back().closes_at <= j)
      clip_rects_.pop_back();
  }

  // The layer takes the current t_, so a node's own transform must be in place before this is
  // called.
  void push_layer(std::size_t closes_at, plat::vector::BlendMode blend, float alpha,
                  const BezPath& clip, FillRule rule = FillRule::NonZero) {
    scene_.push_layer(blend, alpha, t_, clip, rule);
    layers_.push_back({.closes_at = closes_at});
  }

  void paint_node(std::size_t j, const MountedNode& node, const Box& r) {
    const ViewRare& rare = node.raro();
    const std::size_t end = std::max(node.subtree_end, j + 1);
    const double x0 = r.x, y0 = r.y;
    const double x1 = x0 + r.w, y1 = y0 + r.h;
    const BezPath node_path = plat::vector::rect_path({x0, y0, x1, y1});
    if (rare.image) ++image_nodes_;

    // Drawn before the node's sticky shift and transform are applied, so neither of them moves the
    // underlay.
    if (node.underlay) scene_.append(*node.underlay, t_);
    // Has to come before the node's own clip rectangle is pushed, or a sticky node that clips
    // would take itself as its viewport.
    if (rare.sticky) stick(end, *rare.sticky, r);
    if (node.clip) clip_rects_.push_back({end, r});
    if (auto a = pintado::resolve_node_transform(
            rare.transform, rare.translate_fraction, rare.transform_origin,
            vistral_layout::Rect{r.rect.x, r.rect.y, r.rect.w, r.rect.h})) {
      transforms_.push_back({end, t_});
      t_ = t_ * *a;
    }
    // Nesting order decides the result: the mask acts on the content first, then the alpha, and
    // the blend meets the backdrop last. Blend and alpha layers are left out once max_capas_
    // layers are open, but a mask layer is not.
    if (rare.blend && layers_.size() < max_capas_) push_layer(end, *rare.blend, 1.f, node_path);
    if (node.alpha && layers_.size() < max_capas_)
      push_layer(end, {}, std::clamp(*node.alpha, 0.f, 1.f), node_path);
    if (rare.mask) {
      push_layer(end, {}, 1.f, node_path);
      layers_.back().mask_node = j;
      layers_.back().mask_transform = t_;
      layers_.back().mask_rect = {x0, y0, x1, y1};
    }

    shadows(node, rare, r);
    const plat::vector::RoundedRect rr =
        geometria::node_rrect(x0, y0, x1, y1, node.radius, rare.radii, 0.0);
    background(j, node, rare, r, rr.to_path());
    if (rare.border && rare.border->width > 0.0 && rare.border->color.a > 0.f && r.w > 0.0 &&
        r.h > 0.0) {
      // A stroke is centred on its path, so half the width goes to node_rrect: a border 4 wide is
      // drawn around a path moved by 2.
      const auto inner =
          geometria::node_rrect(x0, y0, x1, y1, node.radius, rare.radii, rare.border->width / 2);
      scene_.stroke({.width = rare.border->width}, t_, rare.border->color, std::nullopt,
                    inner.to_path());
    }
    if (rare.image) image(*rare.image, rare.image_fit, r, rr.to_path());
    if (node.paint_with) painter(node.paint_with, r);
    if (node.text) text(*node.text, r);
    // Opened last, so this layer applies to the children and not to the node's own background,
    // border or text. No clip layer is opened once kMaxClips are in place.
    if (node.clip && open_clips_ < kMaxClips) {
      if (auto shape = geometria::clip_shape(rare, x0, y0, r.w, r.h)) {
        push_layer(end, {}, 1.f, shape->path, shape->rule);
        layers_.back().clip = true;
        ++open_clips_;
      }
    }
  }

  void stick(std::size_t end, const Sticky& s, const Box& r) {
    // Without a clipping ancestor the viewport starts at 0 and has no far edge, so the right and
    // bottom insets have no effect.
    constexpr double inf = std::numeric_limits<double>::infinity();
    double vx0 = 0.0, vy0 = 0.0, vx1 = inf, vy1 = inf;
    if (!clip_rects_.empty()) {
      const auto& v = clip_rects_.back().rect;
      vx0 = v.x, vy0 = v.y, vx1 = vx0 + v.w, vy1 = vy0 + v.h;
    }
    // The near inset first; the far one only when the near one does not move the node.
    auto offset = [](std::optional<float> near, std::optional<float> far, double v0, double v1,
                     double n0, double n1) {
      double d = 0.0;
      // With the viewport starting at 100, an inset of 10 and the node at 80, the shift is 30. For
      // the far side, a viewport ending at 300, an inset of 0 and a node ending at 340 give -40.
      if (near && v0 + double{*near} - n0 > 0.0) d = v0 + double{*near} - n0;
      if (d == 0.0 && far && n1 > v1 - double{*far}) d = (v1 - double{*far}) - n1;
      return d;
    };
    const double dy = offset(s.top, s.bottom, vy0, vy1, r.y, r.y + r.h);
    const double dx = offset(s.left, s.right, vx0, vx1, r.x, r.x + r.w);
    if (dx == 0.0 && dy == 0.0) return;
    transforms_.push_back({end, t_});
    t_ = t_ * Affine::translate(dx, dy);
  }

  void shadow(const Shadow& s, double radius, const Box& r) {
    // The negated tests also turn away NaN sizes.
    if (!(s.color.a > 0.f) || !(r.w > 0.0) || !(r.h > 0.0)) return;
    // The offset moves the box and the spread grows it on both sides: x = 10, w = 100, offset 4
    // and spread 2 give 12 to 116. The corner radius grows by the spread too, and is held at 0
    // when a negative spread would take it lower.
    const double x0 = r.x + s.offset_x - s.spread;
    const double y0 = r.y + s.offset_y - s.spread;
    const double x1 = r.x + r.w + s.offset_x + s.spread;
    const double y1 = r.y + r.h + s.offset_y + s.spread;
    scene_.draw_blurred_rounded_rect(t_, {x0, y0, x1, y1}, s.color,
                                     std::fmax(0.0, radius + s.spread), s.blur);
  }

  void shadows(const MountedNode& node, const ViewRare& rare, const Box& r) {
    if (rare.shadow) shadow(*rare.shadow, node.radius, r);
    // Goes from last to first, so the first filter listed ends up on top.
    for (auto f = rare.filters.rbegin(); f != rare.filters.rend(); ++f) {
      if (const auto* drop = std::get_if<FilterOp::DropShadow>(&f->op))
        shadow(drop->shadow, node.radius, r);
    }
  }

  void background(std::size_t j, const MountedNode& node, const ViewRare& rare, const Box& r,
                  const BezPath& shape) {
    // Stays empty when the node is neither hovered nor a drop target, or has no colour for that
    // state. The gradient, then the plain fill, is used instead.
    std::optional<Color> colour;
    const bool dropping = frame_.drop_target == j;
    if (dropping || frame_.hovered == j) {
      if (dropping && rare.drop_hover_fill)
        colour = rare.drop_hover_fill;
      else if (node.hover_fill)
        colour = node.hover_fill;
      else
        colour = node.fill;
    }
    if (colour) {
      scene_.fill(FillRule::NonZero, t_, *colour, std::nullopt, shape);
    } else if (rare.fill_gradient) {
      // Stretches a gradient defined on a unit square over the box: with x = 10 and w = 200, 0.5
      // lands at 110. A surface gradient keeps its own coordinates.
      const std::optional<Affine> unit =
          rare.gradient_in_surface ? std::nullopt
                                   : std::optional<Affine>(Affine{r.w, 0.0, 0.0, r.h, r.x, r.y});
      scene_.fill(FillRule::NonZero, t_, *rare.fill_gradient, unit, shape);
    } else if (node.fill) {
      scene_.fill(FillRule::NonZero, t_, *node.fill, std::nullopt, shape);
    }
  }

  void image(const plat::vector::ImageBrush& brush, ImageFit fit, const Box& r,
             const BezPath& shape) {
    const double iw = brush.image.width;
    const double ih = brush.image.height;
    if (!(iw > 0.0 && ih > 0.0 && r.w > 0.0 && r.h > 0.0)) return;
    const double sx = r.w / iw;
    const double sy = r.h / ih;
    Affine place;
    // Centres the scaled image in the box. A 100 by 50 image covering 200 by 200 is scaled by 4
    // and starts 100 to the left of the box.
    auto centred = [&](double s) {
      return Affine{s, 0.0, 0.0, s, (r.w - s * iw) / 2 + r.x, (r.h - s * ih) / 2 + r.y};
    };
    switch (fit) {
      case ImageFit::Cover:
        place = centred(std::max(sx, sy));
        break;
      case ImageFit::Fill:
        place = Affine{sx, 0.0, 0.0, sy, r.x, r.y};
        break;
      case ImageFit::Natural:
        place = centred(1.0);
        break;
      case ImageFit::Contain:
      case ImageFit::Default:
        place = centred(std::min(sx, sy));
        break;
    }
    const bool clipped = open_clips_ < kMaxClips;
    if (clipped) scene_.push_layer({}, 1.f, t_, shape);
    // The image's layer is opened and closed within this method and is not on layers_, so it is
    // added by hand to the depth count.
    deepest_ = std::max(deepest_, layers_.size() + (clipped ? 1 : 0));
    scene_.fill(FillRule::NonZero, t_ * place, brush, std::nullopt,
                plat::vector::rect_path({0.0, 0.0, iw, ih}));
    ++images_drawn_;
    if (clipped) scene_.pop_layer();
  }

  // Painters draw in window coordinates; under a transform their drawing is recorded apart and
  // appended under it, so it follows its node the way hit testing does.
  void painter(const Painter& paint, const Box& r) {
    const PaintRect rect = r.rect;
    if (t_ == Affine{}) {
      paint(scene_, typesetter_, rect);
      return;
    }
    scratch_.reset();
    paint(scratch_, typesetter_, rect);
    scene_.append(scratch_, t_);
  }

  void text(const TextSpec& t, const Box& r) {
    vistral_text::TextStyle style = pintado::text_style_of(t, r.rect.w + 1.f);
    auto corner = [&](float height, bool centre) {
      // Centred text also sits in the middle vertically: 16 high in a box of 40 starts 12 down.
      // Text taller than the box starts at its top.
      const double down = centre ? std::fmax(0.0, (r.h - double{height}) / 2) : 0.0;
      return t_ * Affine::translate(r.x, r.y + down);
    };
    const bool centre = t.align == TextAlign::Center;
    if (t.spans && !t.spans->empty()) {
      const auto layout = typesetter_.layout_spans(t.text, *t.spans, style, t.color);
      vistral_text::draw_layout_runs_xf(scene_, layout, corner(layout.height(), centre));
    } else if (!t.runs) {
      const auto layout = pintado::painted_layout(typesetter_, t, r.rect.w);
      vistral_text::draw_layout_xf(scene_, layout, t.color, corner(layout.height(), centre));
    } else {
      // Text with runs is laid out without a wrapping width or italics and starts at the top of
      // the box, whatever its alignment.
      style.max_width.reset();
      style.italic = false;
      const auto layout = typesetter_.layout_runs(t.text, *t.runs, style, t.color);
      vistral_text::draw_layout_runs_xf(scene_, layout, corner(layout.height(), false));
    }
  }

  Scene& scene_;
  const PaintFrame& frame_;
  vistral_text::TypesetterProsa& typesetter_;
  // Transform in force at the current node. It starts as the caller's base, and transforms_ holds
  // the values to return to.
  Affine t_;
  std::size_t max_capas_;
  SubtreeSource* subtrees_;
  std::vector<OpenLayer> layers_;
  std::vector<SavedTransform> transforms_;
  std::vector<ClipRect> clip_rects_;
  std::size_t open_clips_ = 0;
  Scene scratch_;
  std::size_t deepest_ = 0;
  std::size_t images_drawn_ = 0;
  std::size_t image_nodes_ = 0;
};

}  // namespace

void paint_range(Scene& scene, const PaintFrame& frame, vistral_text::TypesetterProsa& typesetter,
                 std::size_t start, std::size_t end, const Affine& base, SubtreeSource* subtrees) {
  // The end is capped at the node count, so a caller may pass a larger value to mean the rest of
  // the list.
  RangePainter(scene, frame, typesetter, base, subtrees)
      .run(start, std::min(end, frame.nodes.size()));
}

}  // namespace vistral_compositor::render::rango
