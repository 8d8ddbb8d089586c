// Measuring labels without an engine at hand (each thread keeps its own), self-contained text
// blocks, and drawing laid-out paragraphs into a vector scene: glyph runs, then each run's
// underline and strikethrough.
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "plat/vector/brush.hpp"
#include "plat/vector/geometry.hpp"
#include "plat/vector/scene.hpp"
#include "vistral_text/typesetter.hpp"

namespace vistral_text {

// A text to lay out at a point.
struct TextBlock {
  std::optional<std::string> family;
  std::optional<float> max_width;
  std::string_view text;
  plat::vector::Color color;
  double x = 0.0;  // the layout's top-left corner in scene coordinates
  double y = 0.0;
  float size = 16.f;
  float line_height = 1.2f;
  bool italic = false;
  TextAlign align = TextAlign::Start;
};

// Width of the widest line without trailing white space, measured with this thread's engine
// (made on first use, kept until the thread ends); 0 for an empty text, which makes no engine.
float text_width(std::string_view text, float size);
// The same with the given engine.
float text_width_with(TypesetterProsa& engine, std::string_view text, float size);
// True once this thread has made its measuring engine.
bool measuring_engine_exists();

// The block laid out through the cache (weight 400, nothing else set).
PlainLayout layout_block(TypesetterProsa& engine, const TextBlock& block);
struct Size {
  float width = 0.f;
  float height = 0.f;
};
Size measure(TypesetterProsa& engine, const TextBlock& block);
// The block drawn in its colour at (x, y).
void draw_block(plat::vector::Scene& scene, TypesetterProsa& engine, const TextBlock& block);

// Glyphs and decorations of every run, with one brush.
void draw_layout(plat::vector::Scene& scene, const PlainLayout& layout,
                 const plat::vector::Color& color, double x, double y);
void draw_layout_xf(plat::vector::Scene& scene, const PlainLayout& layout,
                    const plat::vector::Color& color, const plat::vector::Affine& transform);
void draw_layout_brush_xf(plat::vector::Scene& scene, const PlainLayout& layout,
                          const plat::vector::Brush& brush, const plat::vector::Affine& transform);
// Each run in its own colour.
void draw_layout_runs(plat::vector::Scene& scene, const RichLayout& layout, double x, double y);
void draw_layout_runs_xf(plat::vector::Scene& scene, const RichLayout& layout,
                         const plat::vector::Affine& transform);

}  // namespace vistral_text
