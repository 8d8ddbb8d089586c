// The toolkit's text engine: the font collection with the embedded fonts, plain layouts
// through a two-generation shape cache, clamped layouts with an ellipsis, rich layouts with
// styled spans or coloured runs, and questions about the available families.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <random>
#include <span>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "plat/text/font.hpp"
#include "plat/text/layout.hpp"
#include "plat/vector/brush.hpp"
#include "vistral_text/emoji.hpp"
#include "vistral_text/records.hpp"

namespace vistral_text {

// The one-colour brush of rich layouts (sRGB, 0..1).
struct RunBrush {
  plat::vector::Color color;
  bool operator==(const RunBrush&) const = default;
};

using PlainLayout = plat::text::Layout<plat::text::NoBrush>;
using RichLayout = plat::text::Layout<RunBrush>;

// How a layout sets its text; the defaults make an everyday label. In a rich layout this is
// what spans and runs start from.
struct TextStyle {
  float size = 16.f;
  std::optional<float> max_width;  // none: lines end only at hard breaks
  TextAlign align = TextAlign::Start;
  float line_height = 1.2f;  // a factor of the size
  bool italic = false;
  std::optional<std::string> family;  // font-family text; none: the default family
  float weight = 400.f;
  bool underline = false;
  bool strikethrough = false;
};

// The finer settings only plain layouts take.
struct Typography {
  float letter_spacing = 0.f;
  float word_spacing = 0.f;
  bool overflow_anywhere = false;  // a word too long for the line may break anywhere
  std::string features;            // font-feature-settings text
  std::string variations;          // font-variation-settings text
  float font_width = 100.f;        // percent of the normal width
};

// Where a clamped layout stops.
struct Clamp {
  std::optional<std::size_t> max_lines;  // none or 0: every line
  bool ellipsis = false;                 // the last line kept ends with "…"
};

// What a measurement needs of a plain layout.
struct TextExtent {
  float width = 0.f;       // PlainLayout::width()
  float full_width = 0.f;  // PlainLayout::full_width()
  float height = 0.f;
};

// Everything a plain layout depends on. Floats compare by bit pattern (0.0 and -0.0
// differ, a NaN equals itself); the family is the caller's text, before any substitution.
struct ShapeKey {
  std::string text;
  TextStyle style;
  Typography typography;

  bool operator==(const ShapeKey& other) const;
};

// Hashes the same fields, floats by their bits, under a per-map seed.
struct ShapeKeyHash {
  std::uint64_t seed = 0;
  std::size_t operator()(const ShapeKey& key) const;
};

// Plain layouts by key in two generations: a hit in `previous` moves back to `current`; when
// `current` is full, it becomes `previous` and the old `previous` is dropped.
struct ShapeCache {
  using Map = std::unordered_map<ShapeKey, PlainLayout, ShapeKeyHash>;

  explicit ShapeCache(std::uint64_t seed = std::random_device{}());

  Map current;
  Map previous;
  std::size_t capacity = 512;
  std::uint64_t hits = 0;
  std::uint64_t misses = 0;

  // The stored layout, counting a hit; none counts a miss.
  std::optional<PlainLayout> get(const ShapeKey& key);
  // The same without the copy: valid until the second insert after it.
  const PlainLayout* find(const ShapeKey& key);
  // Stores a freshly built layout, rotating the generations first when `current` is full; the
  // stored one is valid until the second insert after it.
  const PlainLayout& insert(ShapeKey key, PlainLayout layout);
  // Empties both maps; the counters stay.
  void clear();

 private:
  Map fresh_map();
  std::mt19937_64 seeds_;
};

class TypesetterProsa {
 public:
  // The system's fonts through fontconfig, plus the embedded ones.
  TypesetterProsa();
  static TypesetterProsa make() { return TypesetterProsa(); }
  // The fonts a source lists (tests give a fixed list), plus the embedded ones.
  explicit TypesetterProsa(std::unique_ptr<plat::text::SystemFontSource> source);

  // A plain layout through the cache, with the finer settings at their defaults.
  PlainLayout layout(std::string_view text, const TextStyle& style = {});
  // A plain layout through the cache, with every setting.
  PlainLayout layout_inner(std::string_view text, const TextStyle& style,
                           const Typography& typography);
  // At most max_lines lines, cut after a line and, with the ellipsis, ended by "…" with no white
  // space before it. Every attempt goes through the cache.
  PlainLayout layout_clamped(std::string_view text, const TextStyle& style, const Clamp& clamp,
                             const Typography& typography = {});
  // The sizes of layout_clamped's layout, read in the cache without copying it out.
  TextExtent measure_clamped(std::string_view text, const TextStyle& style, const Clamp& clamp,
                             const Typography& typography = {});
  // A rich layout with styled spans over text in `color` (later spans win; bad ranges are
  // skipped); not cached.
  RichLayout layout_spans(std::string_view text, std::span<const TextSpan> spans,
                          const TextStyle& style = {}, plat::vector::Color color = {});
  // A rich layout with coloured runs over text in `color` (bad ranges are skipped); not cached.
  RichLayout layout_runs(std::string_view text, std::span<const TextRun> runs,
                         const TextStyle& style = {}, plat::vector::Color color = {});

  // Some family has this name, ignoring ASCII case.
  bool hay_familia(std::string_view name) const;
  // Every family name, sorted by bytes, without repeats.
  std::vector<std::string> familias_disponibles() const;
  // The emoji generic family lists at least one family.
  bool hay_fuente_de_emoji() const;
  // The collection, for registering more fonts; empties the cache first (counters kept).
  plat::text::FontCollection& font_context_mut();

  // The family list that stands in for "Liberation Mono".
  const std::string& monospace_stack() const { return monospace_stack_; }
  const ShapeCache& cache() const { return cache_; }

 private:
  PlainLayout build_plain(const ShapeKey& key);
  // layout_inner's layout in the cache, valid until the second layout after it.
  const PlainLayout& cached_plain(std::string_view text, const TextStyle& style,
                                  const Typography& typography);
  // layout_clamped's layout in the cache, valid until the second layout after it.
  const PlainLayout& cached_clamped(std::string_view text, const TextStyle& style,
                                    const Clamp& clamp, const Typography& typography);
  // The style's settings as the builder's defaults.
  template <class B>
  void push_style(plat::text::RangedBuilder<B>& builder, const TextStyle& style) const;
  // The family text as a font stack, "Liberation Mono" exactly standing for the monospace stack.
  plat::text::FontStack stack_for(const std::string& family) const;

  plat::text::LayoutContext plain_context_;
  plat::text::LayoutContext rich_context_;
  plat::text::FontCollection font_context_;
  std::string monospace_stack_;
  ShapeCache cache_;
};

// "Liberation Mono", followed by the best installed Nerd Font (names ending in "Nerd Font
// Mono" first, then "Nerd Font", then the rest, each by bytes) when there is one.
std::string stack_monospace(const std::vector<std::string>& families);

// The engine's alignment for a TextAlign.
plat::text::Alignment to_alignment(TextAlign align);

}  // namespace vistral_text
