/*
 * Turns laid-out text into drawing commands on a vector scene, and measures text through the same
 * layouts. The drawing entry points for plain layouts funnel into one brush-and-transform function
 * and those for rich layouts into another; both then walk lines and runs in the same template,
 * which differs only in how a run's brush is chosen. A run paints its glyphs first and its
 * decorations over them. A block is laid out anew on each measure or draw, so cheap repeats depend
 * on passing the same engine and its cache.
 */
#include "vistral_text/draw.hpp"

#include <memory>

namespace vistral_text {

namespace {

using plat::vector::Affine;
using plat::vector::Brush;
using plat::vector::Scene;

// One engine per thread, made by the first non-empty text_width call, so its cache needs no lock.
thread_local std::unique_ptr<TypesetterProsa> measure_ts;

// A synthetic-bold run: its grown outlines filled as one path.
void fill_bold(Scene& scene, const plat::text::GlyphRun& run, const Brush& brush,
               const Affine& transform) {
  plat::vector::BezPath path;
  const double size = run.font_size;
  // Glyphs and outlines pair up by index; stopping at the shorter vector keeps both lookups in
  // range.
  for (std::size_t i = 0; i < run.glyphs.size() && i < run.bold_outlines.size(); ++i) {
    if (!run.bold_outlines[i]) continue;
    const auto& g = run.glyphs[i];
    // Applied right to left: scale to the font size and flip y, since outlines grow upwards and
    // the scene downwards, then the run's glyph transform, then the glyph's position. At size 24
    // the outline point (0.5, 0.7) becomes (12, -16.8) before it is moved.
    const Affine place = Affine::translate(g.x, g.y) * run.glyph_transform.value_or(Affine{}) *
                         Affine::scale(size, -size);
    path.extend(plat::vector::transformed(*run.bold_outlines[i], place));
  }
  // A single fill for the run keeps a translucent brush from painting twice where grown glyphs
  // overlap.
  scene.fill(plat::vector::FillRule::NonZero, transform, brush, std::nullopt, path);
}

void decoration(Scene& scene, const plat::text::GlyphRun& run,
                const plat::text::Decoration& metrics, const Brush& brush,
                const Affine& transform) {
  // The offset counts upwards from the baseline while y grows downwards: baseline 20 and offset -2
  // put the top at 22.
  const double top = static_cast<double>(run.baseline - metrics.offset);
  const plat::vector::Rect rect{run.offset, top, static_cast<double>(run.offset + run.advance),
                                top + static_cast<double>(metrics.size)};
  scene.fill(plat::vector::FillRule::NonZero, transform, brush, std::nullopt,
             plat::vector::rect_path(rect));
}

void draw_run(Scene& scene, const plat::text::GlyphRun& run, const Brush& brush,
              const Affine& transform) {
  // A run without font bytes or glyphs skips only this step; its decorations are still drawn.
  if (run.font.data.size() > 0 && !run.glyphs.empty()) {
    // The glyph command below carries no emboldening, so grown outlines have to go in as a path
    // instead.
    if (run.embolden > 0.f && !run.bold_outlines.empty()) {
      fill_bold(scene, run, brush, transform);
    } else {
      plat::vector::DrawGlyphs draw;
      draw.font = run.font;
      draw.font_size = run.font_size;
      draw.transform = transform;
      draw.glyph_transform = run.glyph_transform;
      draw.normalized_coords = run.normalized_coords;
      draw.style = plat::vector::FillRule::NonZero;
      draw.brush = brush;
      scene.draw_glyphs(draw, run.glyphs);
    }
  }
  if (run.underline) decoration(scene, run, run.underline_metrics, brush, transform);
  if (run.strikethrough) decoration(scene, run, run.strikethrough_metrics, brush, transform);
}

template <class B, class BrushOf>
void draw_runs(Scene& scene, const plat::text::Layout<B>& layout, const Affine& transform,
               BrushOf brush_of) {
  for (const plat::text::Line& line : layout.lines())
    for (const plat::text::GlyphRun& run : layout.runs(line))
      draw_run(scene, run, brush_of(run), transform);
}

}  // namespace

bool measuring_engine_exists() {
  return measure_ts != nullptr;
}

float text_width(std::string_view text, float size) {
  // Tested before the engine is made, so an empty text never costs a thread its font setup.
  if (text.empty()) return 0.f;
  if (!measure_ts) measure_ts = std::make_unique<TypesetterProsa>();
  return text_width_with(*measure_ts, text, size);
}

float text_width_with(TypesetterProsa& engine, std::string_view text, float size) {
  // Returning here also leaves the engine's cache and its counters untouched.
  if (text.empty()) return 0.f;
  return engine.layout(text, {.size = size}).width();
}

PlainLayout layout_block(TypesetterProsa& engine, const TextBlock& block) {
  // Fields not named here, such as weight and underline, keep the defaults of TextStyle.
  return engine.layout(block.text, {.size = block.size,
                                    .max_width = block.max_width,
                                    .align = block.align,
                                    .line_height = block.line_height,
                                    .italic = block.italic,
                                    .family = block.family});
}

Size measure(TypesetterProsa& engine, const TextBlock& block) {
  const PlainLayout layout = layout_block(engine, block);
  return {layout.width(), layout.height()};
}

void draw_block(Scene& scene, TypesetterProsa& engine, const TextBlock& block) {
  draw_layout_brush_xf(scene, layout_block(engine, block), block.color,
                       Affine::translate(block.x, block.y));
}

void draw_layout(Scene& scene, const PlainLayout& layout, const plat::vector::Color& color,
                 double x, double y) {
  draw_layout_brush_xf(scene, layout, color, Affine::translate(x, y));
}

void draw_layout_xf(Scene& scene, const PlainLayout& layout, const plat::vector::Color& color,
                    const Affine& transform) {
  draw_layout_brush_xf(scene, layout, color, transform);
}

void draw_layout_brush_xf(Scene& scene, const PlainLayout& layout, const Brush& brush,
                          const Affine& transform) {
  draw_runs(scene, layout, transform, [&](const plat::text::GlyphRun&) { return brush; });
}

void draw_layout_runs(Scene& scene, const RichLayout& layout, double x, double y) {
  draw_layout_runs_xf(scene, layout, Affine::translate(x, y));
}

void draw_layout_runs_xf(Scene& scene, const RichLayout& layout, const Affine& transform) {
  // A run's colour is looked up through its layout, so the layout passed must be the one that owns
  // the runs.
  draw_runs(scene, layout, transform,
            [&](const plat::text::GlyphRun& run) { return Brush{layout.brush(run).color}; });
}

}  // namespace vistral_text
