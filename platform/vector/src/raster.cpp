// The rasterizer's front: the canvas, the caches kept between renders, the conversion to
// RGBA bytes, and the stroke and paint helpers the replay uses.
#include "plat/vector/raster.hpp"

#include <algorithm>
#include <array>
#include <bit>
#include <cmath>
#include <span>
#include <string>

#include "glyph_cache.hpp"
#include "plat/num/texels.hpp"
#include "raster_internal.hpp"

namespace plat::vector {

using namespace detail;

std::string to_string(const RasterError& error) {
  return "vistral-raster: " + error.message;
}

namespace {

// Counted in draw() calls, not frames: a partial render of five areas ages the entries by five.
// Partial renders apply the same limit to blurs.
constexpr std::uint64_t kImageKeepRenders = 60;  // an image unused this long is forgotten

// The image's pixels as cairo's premultiplied native words; null when its bytes are short.
cairo_surface_t* convert_image(const Image& image) {
  const std::uint64_t w = image.width, h = image.height;
  // The side limit also keeps w * h * 4 far from overflow and makes the casts to int exact.
  // Surplus bytes are accepted.
  if (w == 0 || h == 0 || w > kMaxRasterSide || h > kMaxRasterSide || image.data.size() < w * h * 4)
    return nullptr;
  cairo_surface_t* s = make_surface(static_cast<int>(w), static_cast<int>(h));
  if (!s) return nullptr;
  cairo_surface_flush(s);
  unsigned char* base = cairo_image_surface_get_data(s);
  const int stride = cairo_image_surface_get_stride(s);
  const std::uint8_t* src = image.data.bytes().data();
  const bool bgra = image.format == ImageFormat::Bgra8;
  const bool premultiplied = image.alpha_type == ImageAlphaType::AlphaPremultiplied;
  for (std::uint64_t y = 0; y < h; ++y) {
    auto* row = reinterpret_cast<std::uint32_t*>(base + static_cast<std::ptrdiff_t>(y) * stride);
    for (std::uint64_t x = 0; x < w; ++x) {
      const std::uint8_t* p = src + (y * w + x) * 4;
      std::uint32_t r = bgra ? p[2] : p[0], g = p[1], b = bgra ? p[0] : p[2];
      const std::uint32_t a = p[3];
      if (!premultiplied) {
        // Adding 127 rounds to the nearest value: r = 200 with a = 128 gives 25727 / 255 = 100. A
        // full 255 comes out as exactly a.
        r = (r * a + 127) / 255;
        g = (g * a + 127) / 255;
        b = (b * a + 127) / 255;
      }
      // Premultiplied colour may not exceed alpha. Input that claims to be premultiplied is not
      // checked beforehand, so the min enforces it: r = 200 with a = 100 is stored as 100.
      row[x] = a << 24 | std::min(r, a) << 16 | std::min(g, a) << 8 | std::min(b, a);
    }
  }
  cairo_surface_mark_dirty(s);
  return s;
}

cairo_line_join_t cairo_join(Join j) {
  switch (j) {
    case Join::Bevel:
      return CAIRO_LINE_JOIN_BEVEL;
    case Join::Miter:
      return CAIRO_LINE_JOIN_MITER;
    case Join::Round:
      return CAIRO_LINE_JOIN_ROUND;
  }
  // Reached only by a value outside the enumerators; it falls back to round, as cairo_cap does.
  return CAIRO_LINE_JOIN_ROUND;
}

cairo_line_cap_t cairo_cap(Cap c) {
  switch (c) {
    case Cap::Butt:
      return CAIRO_LINE_CAP_BUTT;
    case Cap::Square:
      return CAIRO_LINE_CAP_SQUARE;
    case Cap::Round:
      return CAIRO_LINE_CAP_ROUND;
  }
  return CAIRO_LINE_CAP_ROUND;
}

}  // namespace

namespace detail {

// Sets width, join, cap and miter limit on the context; the width is in user units, so the matrix
// in force when the stroke is made scales it.
void set_stroke(cairo_t* cr, const Stroke& stroke) {
  cairo_set_line_width(cr, stroke.width);
  cairo_set_line_join(cr, cairo_join(stroke.join));
  // cairo has one cap for both ends; the start cap serves.
  cairo_set_line_cap(cr, cairo_cap(stroke.start_cap));
  // An infinite or NaN limit becomes 10, and anything below 1 is raised to 1: 0.5 gives 1, 4 stays
  // 4.
  cairo_set_miter_limit(
      cr, std::isfinite(stroke.miter_limit) ? std::max(stroke.miter_limit, 1.0) : 10.0);
}

// Fills or strokes the context's current path with the pattern, consuming the path. The matrix is
// back to the caller's on return, but the source and the OVER operator stay changed.
void paint_path(const Layer& layer, cairo_pattern_t* pattern, double alpha, bool stroke) {
  cairo_t* cr = layer.cr;
  cairo_matrix_t saved;
  cairo_get_matrix(cr, &saved);
  // cairo ties a pattern to the user space in force at cairo_set_source, so the source is set
  // under the layer's base matrix and the caller's matrix is put back afterwards. The path is
  // unaffected by the switch, while a stroke's pen needs the restored matrix.
  set_matrix(layer, Affine{});
  cairo_set_source(cr, pattern);
  cairo_set_matrix(cr, &saved);
  cairo_set_operator(cr, CAIRO_OPERATOR_OVER);
  if (alpha >= 1.0) {
    stroke ? cairo_stroke(cr) : cairo_fill(cr);
    return;
  }
  // The shape is painted opaque into a group and the group is then blended once, which applies
  // alpha to any kind of pattern without altering it. A negative alpha counts as 0.
  cairo_push_group(cr);
  stroke ? cairo_stroke(cr) : cairo_fill(cr);
  cairo_pop_group_to_source(cr);
  cairo_paint_with_alpha(cr, std::max(alpha, 0.0));
}

// Each cached entry owns one reference to its surface, released here, in forget_unused_images or
// in Rasterizer::mark_changed.
Caches::~Caches() {
  for (auto& [id, img] : images)
    cairo_surface_destroy(img.surface);
  for (CachedBlur& b : blurs)
    cairo_surface_destroy(b.surface);
}

// Finds the converted surface by the image's data id, converting on first use. The caller borrows
// the result: it must not destroy it, nor keep it beyond the upkeep at the end of draw(). A failed
// conversion is not stored, so the next call tries again.
cairo_surface_t* Caches::image_surface(const Image& image) {
  auto it = images.find(image.data.id());
  if (it == images.end()) {
    cairo_surface_t* s = convert_image(image);
    if (!s) return nullptr;
    it = images.emplace(image.data.id(), CachedImage{s, 0}).first;
  }
  // Stamping on every lookup is what keeps the entry alive; the 0 given at insertion never
  // survives this line.
  it->second.last_used = render_count;
  return it->second.surface;
}

// Runs after a successful replay, when entries used by it carry the current render_count. After a
// full draw, a blur that was not used goes at once; after a partial one it may belong to another
// area, so it gets the same grace as images.
void Caches::forget_unused_images(bool partial) {
  std::erase_if(blurs, [&](const CachedBlur& b) {
    if (b.last_used == render_count) return false;
    if (partial && render_count - b.last_used <= kImageKeepRenders) return false;
    cairo_surface_destroy(b.surface);
    return true;
  });
  for (auto it = images.begin(); it != images.end();) {
    // An image last used at render 100 survives render 160 and is dropped at 161.
    if (render_count - it->second.last_used > kImageKeepRenders) {
      cairo_surface_destroy(it->second.surface);
      it = images.erase(it);
    } else {
      ++it;
    }
  }
}

}  // namespace detail

// Everything a Rasterizer keeps between renders: the inherited caches, the canvases used by
// render_into, and the working vectors of render_native, which draws on the caller's memory
// instead of a canvas.
struct Rasterizer::Impl : Caches {
  // Canvases are kept between renders, one per size of the last two: a fresh one per frame
  // costs more in page faults than drawing a frame, and a window's frame alternates with its
  // smaller over-layer.
  std::array<cairo_surface_t*, 2> canvases{};

  ~Impl() {
    for (cairo_surface_t*& c : canvases)
      drop(c);
  }
  static void drop(cairo_surface_t*& c) {
    if (c) cairo_surface_destroy(c);
    c = nullptr;
  }
  // The scene over `base` onto `surface`, then the caches' upkeep; with a plan, only its
  // changed tiles.
  std::expected<void, RasterError> draw(const Scene& scene, cairo_surface_t* surface,
                                        const Color& base, const DamagePlan* plan = nullptr);
  DamageStats stats;
  DamagePlan plan;
  std::vector<std::uint64_t> hashes, tiles;  // kept for their storage
  std::vector<std::uint32_t> carried;
  std::vector<detail::SampledObject> sampled;
  std::vector<detail::CutObject> cut;
  detail::RectFills fills;
  // Swapped with the grid's vector at the end of render_native, so after that it holds the keys of
  // an older frame until object_keys fills it again.
  std::vector<std::uint64_t> keys;
  std::vector<KeySlot> key_table;
  std::vector<PixelBox> changed_boxes;
  // Forgets the canvas that was just drawn on (after a failed render).
  void drop_canvas() { drop(canvases[0]); }
  // Returns a canvas of exactly this size in slot 0, or null when none can be made. Slot 0 is
  // always the latest one requested, which is why drop_canvas clears that slot. The old picture is
  // still on a reused canvas; draw() paints over it.
  cairo_surface_t* canvas_for(int w, int h) {
    auto fits = [&](cairo_surface_t* c) {
      return c && cairo_image_surface_get_width(c) == w && cairo_image_surface_get_height(c) == h;
    };
    if (!fits(canvases[0])) {
      // With A in slot 0 and B in slot 1, asking for B just swaps them. Asking for a new size C
      // also swaps, then drops B, the one unused for longer, and leaves C and A.
      std::swap(canvases[0], canvases[1]);
      if (!fits(canvases[0])) {
        drop(canvases[0]);
        canvases[0] = make_surface(w, h);
      }
    }
    return canvases[0];
  }
};

// The scene over `base` onto `surface`, then the caches' upkeep.
std::expected<void, RasterError> Rasterizer::Impl::draw(const Scene& scene,
                                                        cairo_surface_t* surface,
                                                        const Color& base,
                                                        const DamagePlan* plan) {
  // Must come before the replay, because cache entries are stamped with this number and the upkeep
  // below compares against it.
  ++render_count;
  Layer root;
  root.w = cairo_image_surface_get_width(surface);
  root.h = cairo_image_surface_get_height(surface);
  root.surface = surface;
  root.cr = cairo_create(root.surface);
  // Clipping before the base is painted confines both the clearing and the replay to the plan's
  // area, leaving the other pixels as they were.
  if (plan) plan->clip(root);
  // SOURCE replaces what the surface held, alpha included; with OVER, a translucent base would let
  // the previous picture show through.
  cairo_set_operator(root.cr, CAIRO_OPERATOR_SOURCE);
  cairo_set_source_rgba(
      root.cr, static_cast<double>(std::clamp(base.r, 0.f, 1.f)),
      static_cast<double>(std::clamp(base.g, 0.f, 1.f)),
      static_cast<double>(std::clamp(base.b, 0.f, 1.f)),
      static_cast<double>(std::isnan(base.a) ? 0.f : std::clamp(base.a, 0.f, 1.f)));
  cairo_paint(root.cr);
  cairo_set_operator(root.cr, CAIRO_OPERATOR_OVER);

  replay(scene.encoding(), *this, root, plan);

  // A cairo context keeps its first error and ignores later drawing, so one check after the replay
  // covers all of it. It has to be read before the context is destroyed.
  const cairo_status_t status = cairo_status(root.cr);
  cairo_destroy(root.cr);
  if (status != CAIRO_STATUS_SUCCESS)
    return std::unexpected(RasterError{std::string("cairo: ") + cairo_status_to_string(status)});
  cairo_surface_flush(root.surface);
  // Upkeep waits until the replay is over, since trimming may free glyphs the replay still refers
  // to. A failed draw returns earlier and skips it.
  glyphs.trim();
  shapes.forget_unused(render_count);
  forget_unused_images(plan != nullptr);
  return {};
}

Rasterizer::Rasterizer() : impl_(std::make_unique<Impl>()) {}
// Defined here because destroying or moving the unique_ptr needs Impl to be complete. A moved-from
// Rasterizer holds no Impl and may only be destroyed or assigned to.
Rasterizer::~Rasterizer() = default;
Rasterizer::Rasterizer(Rasterizer&&) noexcept = default;
Rasterizer& Rasterizer::operator=(Rasterizer&&) noexcept = default;

std::expected<Pixmap, RasterError> Rasterizer::render(const Scene& scene, std::uint32_t width,
                                                      std::uint32_t height, const Color& base) {
  Pixmap out;
  auto done = render_into(scene, width, height, base, out);
  if (!done) return std::unexpected(done.error());
  return out;
}

namespace {

std::expected<void, RasterError> check_size(std::uint32_t width, std::uint32_t height) {
  // Only the upper limit is an error. Zero sides pass, and the callers return success for them
  // without drawing.
  if (width > kMaxRasterSide || height > kMaxRasterSide) {
    return std::unexpected(RasterError{"tamaño no admitido " + std::to_string(width) + "×" +
                                       std::to_string(height) + " (máximo " +
                                       std::to_string(kMaxRasterSide) + " por lado)"});
  }
  return {};
}

}  // namespace

// Draws on a kept canvas, then copies it row by row into `out`, whose storage is reused. `out` is
// resized before drawing, so after a failed draw it has the new size but not the picture.
std::expected<void, RasterError> Rasterizer::render_into(const Scene& scene, std::uint32_t width,
                                                         std::uint32_t height, const Color& base,
                                                         Pixmap& out) {
  if (auto fits = check_size(width, height); !fits) return fits;
  out.width = width;
  out.height = height;
  out.data.resize(static_cast<std::size_t>(width) * height * 4);
  if (width == 0 || height == 0) return {};

  cairo_surface_t* canvas = impl_->canvas_for(static_cast<int>(width), static_cast<int>(height));
  if (!canvas) return std::unexpected(RasterError{"cairo: sin memoria para la imagen"});
  if (auto drawn = impl_->draw(scene, canvas, base); !drawn) {
    // A cairo surface in error stays in error, so keeping this canvas could make every later
    // render of the same size fail.
    impl_->drop_canvas();
    return drawn;
  }
  const unsigned char* src = cairo_image_surface_get_data(canvas);
  const int stride = cairo_image_surface_get_stride(canvas);
  // Cairo's native-endian 0xAARRGGBB words to bytes R, G, B, A.
  static_assert(std::endian::native == std::endian::little, "the words' bytes are B, G, R, A");
  // Rows in `out` are packed tightly, while the canvas's rows are a stride apart, hence the copy
  // by rows.
  const std::size_t row_bytes = static_cast<std::size_t>(width) * 4;
  for (std::uint32_t y = 0; y < height; ++y) {
    const auto* row =
        reinterpret_cast<const std::byte*>(src + static_cast<std::ptrdiff_t>(y) * stride);
    plat::num::swap_red_blue(
        {row, row_bytes},
        std::as_writable_bytes(std::span(out.data)).subspan(y * row_bytes, row_bytes));
  }
  return {};
}

std::expected<void, RasterError> Rasterizer::render_native(const Scene& scene,
                                                           std::uint32_t width,
                                                           std::uint32_t height,
                                                           const Color& base,
                                                           std::span<std::byte> pixels,
                                                           std::uint32_t bytes_per_row) {
  // With nothing kept from an earlier frame there is nothing to compare, so the whole picture is
  // drawn.
  return render_native(scene, width, height, base, pixels, bytes_per_row, KeptPixels{});
}

// Draws straight into the caller's pixels. Given a grid from the previous frame, it compares tile
// hashes, narrows the differences to a few areas and runs draw() once for each; otherwise it draws
// everything. The grid is only meaningful if `pixels` still holds the picture drawn when it was
// filled, apart from the `foreign` rectangle.
std::expected<void, RasterError> Rasterizer::render_native(const Scene& scene,
                                                           std::uint32_t width,
                                                           std::uint32_t height,
                                                           const Color& base,
                                                           std::span<std::byte> pixels,
                                                           std::uint32_t bytes_per_row,
                                                           const KeptPixels& kept) {
  Impl& m = *impl_;
  m.stats = {};
  // The grid holds nothing until this render has drawn.
  const bool was_valid = kept.grid && kept.grid->valid_;
  // Cleared before the first possible return, so a refused size, a bad buffer or a failed draw
  // leaves a grid that forces the next render to draw everything.
  if (kept.grid) kept.grid->valid_ = false;
  if (auto fits = check_size(width, height); !fits) return fits;
  if (width == 0 || height == 0) return {};
  const std::size_t row_bytes = std::size_t{width} * 4;
  // The last row needs no padding: 100×10 pixels at 512 bytes per row need 512 * 9 + 400 = 5008
  // bytes. Zero height has already returned, so height - 1 cannot wrap.
  if (bytes_per_row % 4 != 0 || bytes_per_row < row_bytes ||
      pixels.size() < std::size_t{bytes_per_row} * (height - 1) + row_bytes)
    return std::unexpected(RasterError{"destino de " + std::to_string(pixels.size()) +
                                       " bytes demasiado chico para " + std::to_string(width) +
                                       "×" + std::to_string(height)});
  // A surface of cairo's over the caller's memory: creating one allocates no pixels.
  {
    // Made only to learn whether cairo accepts this layout, so an unusable one is reported even
    // when no tile turns out to have changed. The surface that is drawn on is created further
    // down.
    cairo_surface_t* surface = cairo_image_surface_create_for_data(
        reinterpret_cast<unsigned char*>(pixels.data()), CAIRO_FORMAT_ARGB32,
        static_cast<int>(width), static_cast<int>(height), static_cast<int>(bytes_per_row));
    const cairo_status_t status = cairo_surface_status(surface);
    cairo_surface_destroy(surface);
    if (status != CAIRO_STATUS_SUCCESS) {
      return std::unexpected(RasterError{std::string("cairo: ") + cairo_status_to_string(status)});
    }
  }
  bool partial = false;
  std::vector<PixelBox> areas;
  TileGrid* grid = kept.grid;
  const int w = static_cast<int>(width), h = static_cast<int>(height);
  // Rounded up, so a picture one pixel wider than a tile has two columns and the last one is
  // partly outside the picture.
  const int cols = (w + DamagePlan::kTile - 1) / DamagePlan::kTile;
  const int rows = (h + DamagePlan::kTile - 1) / DamagePlan::kTile;
  m.stats.tiles = static_cast<std::uint32_t>(cols * rows);
  m.stats.tiles_drawn = m.stats.tiles;
  // Compared as bits rather than floats: a NaN then equals itself, and 0 against -0 merely costs a
  // full redraw.
  const std::array<std::uint32_t, 4> base_bits{
      std::bit_cast<std::uint32_t>(base.r), std::bit_cast<std::uint32_t>(base.g),
      std::bit_cast<std::uint32_t>(base.b), std::bit_cast<std::uint32_t>(base.a)};
  bool analysed = false;
  if (grid) {
    // When the analysis fails, the render is still done in full, but its grid stays invalid and
    // the next frame cannot be partial either.
    analysed = analyze(scene.encoding(), m, w, h, m.plan, m.hashes, m.sampled, m.cut,
                       m.carried, m.fills);
    if (analysed) {
      tile_hashes(m.plan.boxes, m.hashes, cols, rows, m.tiles);
      object_keys(m.plan.boxes, m.hashes, m.carried, m.keys);
    }
    // Any doubt draws everything.
    const bool comparable = analysed && was_valid && grid->width_ == width &&
                            grid->height_ == height && grid->base_ == base_bits &&
                            m.dropped_epoch <= grid->image_epoch_ &&
                            grid->tiles_.size() == m.tiles.size();
    // Equal tile counts, part of the test above, also keep the index into the grid's old hashes
    // within range.
    if (comparable) {
      std::vector<std::uint8_t> changed(m.tiles.size(), 0);
      for (std::size_t i = 0; i < m.tiles.size(); ++i)
        changed[i] = m.tiles[i] != grid->tiles_[i];
      const PixelRect& f = kept.foreign;
      // Tiles touched by the foreign rectangle are redrawn even if their hashes match. Its start
      // is rounded down and its end up, so one pixel on each side of a tile border marks both
      // tiles; the clamps drop what lies outside the grid.
      if (!f.empty()) {
        constexpr std::uint32_t t = DamagePlan::kTile;
        const auto c = static_cast<std::uint32_t>(cols), r = static_cast<std::uint32_t>(rows);
        for (std::uint32_t y = std::min(f.y0 / t, r); y < std::min((f.y1 + t - 1) / t, r); ++y)
          for (std::uint32_t x = std::min(f.x0 / t, c); x < std::min((f.x1 + t - 1) / t, c); ++x)
            changed[y * c + x] = 1;
      }
      areas = damage_areas(changed, cols, rows, w, h);
      // Within the changed tiles, only the pixels of objects that came or went can differ.
      if (!areas.empty() &&
          changed_objects({grid->keys_, grid->boxes_, grid->fills_, grid->fill_rects_},
                          {m.keys, m.plan.boxes, m.fills.fills, m.fills.rects}, areas, m.key_table,
                          m.changed_boxes)) {
        // No object accounts for the foreign pixels, so their rectangle joins the boxes
        // explicitly; otherwise the trimming could cut them out of the areas.
        if (!f.empty())
          m.changed_boxes.push_back({static_cast<int>(std::min<std::uint32_t>(f.x0, width)),
                                     static_cast<int>(std::min<std::uint32_t>(f.y0, height)),
                                     static_cast<int>(std::min<std::uint32_t>(f.x1, width)),
                                     static_cast<int>(std::min<std::uint32_t>(f.y1, height))});
        trim_areas(areas, m.changed_boxes);
      }
      // Done after the trimming so that the added pixels are not trimmed away again.
      widen_areas(areas, scene.encoding(), m.plan, m.sampled, m.cut);
      // Tiles under some area (areas grown over sampled objects may overlap).
      std::fill(changed.begin(), changed.end(), 0);
      for (const PixelBox& a : areas)
        for (int y = a.y0 / DamagePlan::kTile; y < (a.y1 + DamagePlan::kTile - 1) / DamagePlan::kTile; ++y)
          for (int x = a.x0 / DamagePlan::kTile; x < (a.x1 + DamagePlan::kTile - 1) / DamagePlan::kTile; ++x)
            changed[static_cast<std::size_t>(y * cols + x)] = 1;
      std::uint32_t n = 0;
      for (const std::uint8_t c : changed)
        n += c;
      m.stats.full = false;
      m.stats.tiles_drawn = n;
      m.stats.passes = static_cast<std::uint32_t>(areas.size());
      partial = true;
    }
  }
  // Starts out as success, which is the result when a partial render finds no areas and leaves the
  // pixels untouched.
  std::expected<void, RasterError> drawn;
  if (!partial || !areas.empty()) {
    cairo_surface_t* surface = cairo_image_surface_create_for_data(
        reinterpret_cast<unsigned char*>(pixels.data()), CAIRO_FORMAT_ARGB32, w, h,
        static_cast<int>(bytes_per_row));
    if (!partial) drawn = m.draw(scene, surface, base);
    // One complete replay per area, each clipped to it; the first failure ends the loop.
    for (std::size_t i = 0; partial && drawn && i < areas.size(); ++i) {
      m.plan.area = areas[i];
      drawn = m.draw(scene, surface, base, &m.plan);
    }
    cairo_surface_destroy(surface);
  }
  if (grid) {
    // The remaining fields are stored even after a failure, which is harmless because they are
    // compared only when this flag was set.
    grid->valid_ = drawn && analysed;
    grid->width_ = width;
    grid->height_ = height;
    grid->base_ = base_bits;
    grid->image_epoch_ = m.image_epoch;
    // Swapping gives the grid this frame's data and hands its old vectors back to be refilled,
    // avoiding fresh allocations.
    grid->tiles_.swap(m.tiles);
    grid->keys_.swap(m.keys);
    grid->fills_.swap(m.fills.fills);
    grid->fill_rects_.swap(m.fills.rects);
    grid->boxes_.resize(m.plan.boxes.size());
    for (std::size_t i = 0; i < m.plan.boxes.size(); ++i) {
      const PixelBox& b = m.plan.boxes[i];
      grid->boxes_[i] = {b.x0, b.y0, b.x1, b.y1};
    }
  }
  return drawn;
}

// Describes the latest render_native call; render and render_into leave it alone. The reference
// sees the next call's numbers once that runs.
const DamageStats& Rasterizer::last_damage() const {
  return impl_->stats;
}

// To be called when pixels change under an unchanged id, since lookups go by id alone. The change
// is noted even if the image is not cached, because a grid may still describe a frame that used
// it; the next lookup converts the image afresh.
void Rasterizer::mark_changed(std::uint64_t image_id) {
  impl_->note_image_change(image_id);
  const auto it = impl_->images.find(image_id);
  if (it == impl_->images.end()) return;
  cairo_surface_destroy(it->second.surface);
  impl_->images.erase(it);
}

std::size_t Rasterizer::cached_images() const {
  return impl_->images.size();
}
std::size_t Rasterizer::cached_glyphs() const {
  return impl_->glyphs.size();
}

}  // namespace plat::vector
