// Shared pieces of the rasterizer's source files (not a public header).
#pragma once

#include <cairo.h>

#include <algorithm>
#include <array>
#include <bit>
#include <cstdint>
#include <span>
#include <unordered_map>
#include <vector>

#include "glyph_cache.hpp"
#include "plat/vector/brush.hpp"
#include "plat/vector/encoding.hpp"
#include "plat/vector/geometry.hpp"
#include "plat/vector/raster.hpp"

namespace plat::vector::detail {

// One drawing target: the root canvas or an open layer. A surface covers the canvas region
// (x0, y0, w, h); user space is canvas pixels, so every matrix set on `cr` starts with the
// translation by (-x0, -y0).
struct Layer {
  enum class Kind { Root, ClipOnly, Group };
  Kind kind = Kind::Root;
  cairo_surface_t* surface = nullptr;  // owned by Root and Group layers
  cairo_t* cr = nullptr;               // owned by Root and Group layers
  int x0 = 0, y0 = 0, w = 0, h = 0;
  // How a Group closes.
  BlendMode blend;
  float alpha = 1.f;
  bool luminance = false;
  bool empty = false;  // its clip covers nothing visible: dropped on close
  std::vector<PathEl> clip;
  Affine clip_transform;
  FillRule clip_rule = FillRule::NonZero;
};

cairo_matrix_t to_cairo(const Affine& a);
// Sets the user space of `layer` to `m` in canvas pixels.
void set_matrix(const Layer& layer, const Affine& m);
// Appends path elements in the current user space (a fresh path is not started).
void append_path(cairo_t* cr, std::span<const PathEl> path);
// Canvas-space box of `path` under `m` (control points included), rounded out and widened
// by `margin` pixels.
struct PixelBox {
  int x0 = 0, y0 = 0, x1 = 0, y1 = 0;
  bool empty() const { return x1 <= x0 || y1 <= y0; }
  PixelBox intersect(const PixelBox& o) const {
    return {std::max(x0, o.x0), std::max(y0, o.y0), std::min(x1, o.x1), std::min(y1, o.y1)};
  }
};
PixelBox device_box(std::span<const PathEl> path, const Affine& m, double margin);
// How far a stroke's pixels may reach past its path under `m`: a pixel of antialiasing and a
// miter at its limit.
double stroke_reach(const Stroke& stroke, const Affine& m);
// Whether every edge of `path` under `m`, closing ones included, is horizontal or vertical.
bool rectilinear(std::span<const PathEl> path, const Affine& m);
PixelBox layer_box(const Layer& layer);

// A new ARGB32 surface, cleared; null when cairo cannot make one.
cairo_surface_t* make_surface(int w, int h);

// Layers (raster_layers.cpp). The clip fields of `layer` must be set.
Layer open_group(const Layer& parent, Layer layer);
void open_clip(Layer& parent_view, const Layer& layer);
void close_group(Layer& parent, Layer& layer);

// Premultiplied ARGB32 (cairo's native word) for 0..1 channels.
std::uint32_t premul_argb(const Color& c);
// 256 premultiplied colours along the stops, interpolated in sRGB.
std::array<std::uint32_t, 256> ramp(std::span<const ColorStop> stops);
// Position t mapped into 0..1 by the extend mode.
float extend_t(float t, Extend extend);

// A hash of the values that decide an object's pixels, fed word by word.
struct Hash {
  std::uint64_t h = 0x8f3a1c5be2d7961bULL;
  void add(std::uint64_t w) {
    h = (h ^ w) * 0xbf58476d1ce4e5b9ULL;
    h ^= h >> 31;
  }
  void add(double v) { add(std::bit_cast<std::uint64_t>(v)); }
  void add(float v) { add(std::uint64_t{std::bit_cast<std::uint32_t>(v)}); }
  void add(const Affine& a) {
    for (double v : {a.a, a.b, a.c, a.d, a.e, a.f})
      add(v);
  }
  void add(const Transform& t) {
    for (float v : t.m)
      add(v);
  }
  // Where the rectangle's sides lie as seen from within `box`.
  void add_sides(const Rect& r, const PixelBox& box) {
    const auto x = [&](double v) {
      return std::clamp(v, static_cast<double>(box.x0), static_cast<double>(box.x1));
    };
    const auto y = [&](double v) {
      return std::clamp(v, static_cast<double>(box.y0), static_cast<double>(box.y1));
    };
    for (double v : {x(r.x0), y(r.y0), x(r.x1), y(r.y1)})
      add(v);
  }
  void add(std::span<const PathEl> path) {
    for (const PathEl& el : path) {
      add(std::uint64_t{static_cast<std::uint8_t>(el.kind)} | 0x100);
      for (std::size_t i = 0; i < el.point_count(); ++i) {
        add(el.p[i].x);
        add(el.p[i].y);
      }
    }
  }
};

// Brushes (raster_paint.cpp): a cairo pattern for Color, Linear, Radial; the full brush
// transform is read from the draw data. Sweep gradients become an image of the region.
cairo_pattern_t* solid_pattern(const std::uint32_t* data);
// The same colour as one premultiplied ARGB32 word.
std::uint32_t solid_argb(const std::uint32_t* data);
cairo_pattern_t* gradient_pattern(std::uint32_t tag, const std::uint32_t* data,
                                  std::span<const ColorStop> stops, Extend extend);
cairo_pattern_t* sweep_pattern(const std::uint32_t* data, std::span<const ColorStop> stops,
                               Extend extend, const PixelBox& box);

struct Caches;
// Blurred rounded rectangles (raster_blur.cpp), composited source-over onto `layer`; the
// computed pixels are kept in `caches` while every render draws the same one. With `limit`,
// only the pixels within it are computed and drawn.
void draw_blur(const Layer& layer, const std::uint32_t* data, Caches& caches,
               const PixelBox* limit = nullptr);

// Reads a float stored as a draw-data word.
float f32(std::uint32_t word);
// The same, widened.
inline double f64(std::uint32_t word) {
  return static_cast<double>(f32(word));
}
Affine read_affine(const std::uint32_t* words);

}  // namespace plat::vector::detail

namespace plat::vector::detail {

// Images converted for cairo, by data identity, with the render that last used them.
struct CachedImage {
  cairo_surface_t* surface = nullptr;
  std::uint64_t last_used = 0;
};

// A blurred rectangle as computed: its draw-data words and device box, and its pixels.
struct CachedBlur {
  std::array<std::uint32_t, 20> key{};
  cairo_surface_t* surface = nullptr;
  std::uint64_t last_used = 0;
};

// Small solid shapes as coverage masks (raster_masks.cpp). Cairo spends as long stroking a
// 16 px icon as filling fifty rectangles; a shape drawn again, moved by whole pixels, only
// blends its mask. Every shape that qualifies goes through its mask, on its first render too,
// so a damaged render still matches a full one byte for byte.
class ShapeMasks {
 public:
  // Blends `argb` through the coverage of `path` under `m` (stroked with `stroke`, else filled
  // by `rule`) into the layer, within its clip; `margin` is how far its pixels reach past the
  // path. False when the shape does not qualify (too big, a fill of upright edges only, which
  // cairo fills fast, or a clip that is not whole-pixel rectangles): it is then drawn as before.
  bool draw(const Layer& layer, std::span<const PathEl> path, const Affine& m,
            const Stroke* stroke, FillRule rule, double margin, std::uint32_t argb,
            std::uint64_t render);
  // Drops the masks no render has used for a while.
  void forget_unused(std::uint64_t render);

 private:
  struct Entry {
    std::vector<PathEl> path;
    std::array<double, 6> m{};  // the linear part and the translation's fraction
    bool stroke = false;
    Stroke style;  // width, join, start cap, miter limit
    FillRule rule = FillRule::NonZero;
    GlyphMask mask;
    std::uint64_t last_used = 0;
  };
  std::unordered_multimap<std::uint64_t, Entry> masks_;
  std::size_t bytes_ = 0;
};

// What the rasterizer keeps between renders.
struct Caches {
  GlyphCache glyphs;
  ShapeMasks shapes;
  std::unordered_map<std::uint64_t, CachedImage> images;
  std::vector<CachedBlur> blurs;  // the shadows of one frame, within a pixel budget
  std::uint64_t render_count = 0;
  // Images marked changed, newest last, each with the epoch of its mark (a bounded list:
  // `dropped_epoch` is the newest epoch no longer in it).
  struct ImageChange {
    std::uint64_t id = 0;
    std::uint64_t epoch = 0;
  };
  std::vector<ImageChange> image_changes;
  std::uint64_t image_epoch = 0;
  std::uint64_t dropped_epoch = 0;

  Caches() = default;
  Caches(const Caches&) = delete;
  Caches& operator=(const Caches&) = delete;
  ~Caches();
  // The image as a cairo surface, converted on first use; null when its bytes are too short.
  cairo_surface_t* image_surface(const Image& image);
  // Forgets images no render has used for a while, and blurs the last render did not draw
  // (with `partial`, only blurs unused for as long as an image).
  void forget_unused_images(bool partial = false);
  // The epoch of the image's latest mark still listed; 0 when none.
  std::uint64_t image_stamp(std::uint64_t id) const;
  void note_image_change(std::uint64_t id);
};

// The device box (within the canvas) and the content hash of every draw object; the objects
// painted from a sampled pattern (gradients, images, colour glyphs); those drawn on the canvas
// with edges that are neither horizontal nor vertical; and the clips whose effect the objects
// under them carry. False when the encoding is malformed (raster_damage.cpp).
// `carried`: the plain clips to one upright rectangle (their BeginClip and EndClip), which draw
// nothing themselves: the objects under them hash where the rectangles' sides cross them.
struct CutObject;
struct DamagePlan;
// The plain rectangle fills of a render (see TileGrid::Fill), by index, with their rectangles.
struct RectFills {
  std::vector<TileGrid::Fill> fills;
  std::vector<Rect> rects;
};
struct SampledObject {
  std::uint32_t index = 0;
  bool rows_apart = false;  // a gradient: each row is sampled on its own
};
// The boxes, and where each object's path and draw data start, go into `plan`.
bool analyze(const Encoding& enc, Caches& caches, int width, int height,
             DamagePlan& plan, std::vector<std::uint64_t>& hashes,
             std::vector<SampledObject>& sampled, std::vector<CutObject>& cut,
             std::vector<std::uint32_t>& carried, RectFills& fills);
// Clipped to an area, cairo cuts a shape's edges where they cross the area's sides, which moves
// their coverage a little; pixman fills a row of a sampled pattern stepping from where the row's
// run starts, and cairo picks how to sample an image from the operation's extents. So each area
// grows over the whole of every image it touches and sideways over every gradient (whose rows
// are sampled apart), and sideways over every shape whose
// slanted or curved edges one of its sides crosses, in the rows where it crosses them: rows are
// not cut (an area's top and bottom only limit the rows drawn), so an area splits into bands
// where only some of its rows cross such edges (a tall rounded strip beside a change grows only
// the bands of its corners). Then two areas whose box adds few pixels to theirs draw as that box,
// one pass for two, when widening would leave the box as it is.
// The plan gives the objects' boxes and where to read their paths again.
void widen_areas(std::vector<PixelBox>& areas, const Encoding& enc, const DamagePlan& plan,
                 const std::vector<SampledObject>& sampled, const std::vector<CutObject>& cut);
// Per tile (DamagePlan::kTile pixels, cols × rows, row by row), the hashes of the objects whose
// box touches it, combined in order.
void tile_hashes(const std::vector<PixelBox>& boxes, const std::vector<std::uint64_t>& hashes,
                 int cols, int rows, std::vector<std::uint64_t>& tiles);

// Per draw object, a key of its hash and box; 0 for one that draws nothing (an empty box, or a
// carried clip).
void object_keys(const std::vector<PixelBox>& boxes, const std::vector<std::uint64_t>& hashes,
                 const std::vector<std::uint32_t>& carried, std::vector<std::uint64_t>& keys);
struct KeySlot {
  std::uint64_t key = 0;  // 0: free
  std::uint32_t at = 0;
  bool taken = false;
};
// Of the objects touching `areas`, the boxes of those that one of two renders has and the other
// lacks (by key). A pixel of the areas outside all of them is covered by the same objects in the
// same order in both, so it holds the same, unless the objects both have come in another order:
// false then. A plain rectangle fill that came takes the place of one of the same paint that
// went, in the same order: only the strips along the sides that moved (its own or its clips')
// change then.
struct LastRender {
  std::span<const std::uint64_t> keys;
  std::span<const std::array<std::int32_t, 4>> boxes;
  std::span<const TileGrid::Fill> fills;
  std::span<const Rect> fill_rects;
};
struct ThisRender {
  std::span<const std::uint64_t> keys;
  std::span<const PixelBox> boxes;
  std::span<const TileGrid::Fill> fills;
  std::span<const Rect> fill_rects;
};
bool changed_objects(const LastRender& last, const ThisRender& now,
                     std::span<const PixelBox> areas, std::vector<KeySlot>& table,
                     std::vector<PixelBox>& changed);
// Each area cut down to the changes within it: the few rectangles, row band by row band, that
// cover them (their box when they need many); one with none dropped.
void trim_areas(std::vector<PixelBox>& areas, const std::vector<PixelBox>& changed);

// Reads the path streams in draw order: each draw object that owns a path takes the elements up
// to its PathEnd, with the transform and style markers met on the way (raster_replay.cpp).
struct PathCursor {
  std::size_t tag_at = 0, data_at = 0, transform_at = 0, style_at = 0;
  Affine transform;
  Style style;
  // False when the path cannot be drawn (unknown tag, short data, non-finite or singular).
  bool read(const Encoding& enc, std::vector<PathEl>& path);
  // Moves past the next path as read() would, without reading it.
  void skip(const Encoding& enc);
};
Stroke decode_stroke(const Style& style);

// An object drawn on the canvas with edges that are neither horizontal nor vertical, and how far
// its pixels reach beyond its path.
struct CutObject {
  std::uint32_t index = 0;
  double margin = 0.0;  // as its box's
  bool whole = false;   // every part counts as slanted (glyph runs)
  bool points = false;  // round caps or joins: every point of the path counts too
};
// Boxes around the parts of `path` under `m` that are not horizontal or vertical lines (curves,
// slanted lines), and around every point with `points`, each rounded out and grown by `margin`.
void slanted_boxes(std::span<const PathEl> path, const Affine& m, double margin, bool points,
                   std::vector<PixelBox>& out);
// A plain layer (normal, source-over, opaque) can be a clip on its parent's surface, unless a
// layer inside it reads its backdrop (a mask, a compose or a blend mode): then it needs a
// surface of its own, or the parent's pixels would be read too. Per draw object: BeginClip
// objects that need one.
void find_isolated_layers(const Encoding& enc, std::vector<bool>& isolated);

// One pass of a damaged render: the draw objects' device boxes and the area drawn again. One
// rectangle per pass: cairo clipped to several boxes cuts the shapes' polygons along them, which
// changes their edges' coverage; clipped to one box it only limits the rows and columns drawn.
struct DamagePlan {
  static constexpr int kTile = 32;
  std::vector<PixelBox> boxes;  // per draw object; empty: it draws nothing
  // Per draw object: the path cursor before its path, where its draw data starts, and whether a
  // BeginClip needs a surface of its own. A pass goes straight to the objects it touches.
  std::vector<PathCursor> cursors;
  std::vector<std::uint32_t> offsets;
  std::vector<bool> isolated;
  PixelBox area;

  // Whether draw object `index` touches the area (asked of every object, every pass).
  bool touches(std::size_t index) const {
    return index >= boxes.size() || !boxes[index].intersect(area).empty();
  }
  // Restricts drawing on `layer` to the area.
  void clip(const Layer& layer) const;
};

// Rectangles covering the changed tiles (cols × rows, row by row), few of them, within the
// canvas (raster_damage.cpp).
std::vector<PixelBox> damage_areas(const std::vector<std::uint8_t>& changed, int cols, int rows,
                                   int width, int height);

// Draws every object of the encoding onto `root` (raster_replay.cpp); with a plan, only the
// objects that touch its changed tiles, clipped to them.
void replay(const Encoding& encoding, Caches& caches, const Layer& root,
            const DamagePlan* plan = nullptr);

// Fills (or strokes, with the stroke settings already on `layer.cr`) the current path with
// `pattern`, whose matrix maps canvas pixels to brush space, at `alpha`.
void paint_path(const Layer& layer, cairo_pattern_t* pattern, double alpha, bool stroke);
// Sets cairo's stroke settings (the user space must already be the path's).
void set_stroke(cairo_t* cr, const Stroke& stroke);

// The integer-pixel rectangles of the layer's current clip, in surface pixels; false when the
// clip is not such a list (a shape, or fractional edges) (raster_masks.cpp).
bool clip_rects(const Layer& layer, std::vector<PixelBox>& out);
// Blends premultiplied `argb` through the mask, its top-left pixel at (x, y) of the surface's
// pixels, within `clip`.
void blit(unsigned char* base, int stride, const GlyphMask& m, int x, int y, const PixelBox& clip,
          std::uint32_t argb);

// Glyph runs (raster_glyphs.cpp): outlines painted with the brush pattern, colour bitmaps
// with their own colours at `bitmap_alpha`. `solid_argb`, when given, is the brush as one
// premultiplied colour, which lets translated runs use cached coverage masks.
void draw_glyph_run(const Layer& layer, GlyphCache& cache, const Resources& resources,
                    const GlyphRun& run, cairo_pattern_t* pattern, double alpha,
                    double bitmap_alpha, const std::uint32_t* solid_argb);

}  // namespace plat::vector::detail
