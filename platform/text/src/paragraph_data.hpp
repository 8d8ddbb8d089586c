// What a built paragraph holds: its shaped clusters in logical order, the fonts of its items,
// and, once broken and aligned, its lines, visual cluster positions and glyph runs.
#pragma once

#include <hb.h>
#include <unicode/ubidi.h>
#include <unicode/ubrk.h>

#include <cstdint>
#include <limits>
#include <memory>
#include <optional>
#include <unordered_map>
#include <vector>

#include "plat/text/layout.hpp"
#include "text_index.hpp"

namespace plat::text::detail {

inline constexpr std::uint32_t kNone = std::numeric_limits<std::uint32_t>::max();

struct ShapedGlyph {
  std::uint32_t id = 0;
  float x_offset = 0.f;  // pixels, y up
  float y_offset = 0.f;
  float advance = 0.f;
  std::shared_ptr<const plat::vector::BezPath> bold;
};

// A face at a size with its variations and synthesis, as runs and line metrics need it.
struct ItemFont {
  std::size_t entry = 0;
  plat::vector::FontData font;
  float size = 0.f;
  std::vector<FontSetting> variations;
  std::vector<std::int16_t> coords;
  std::optional<plat::vector::Affine> glyph_transform;
  float embolden = 0.f;  // pixels
  float ascent = 0.f;    // pixels
  float descent = 0.f;
  Decoration underline;
  Decoration strikethrough;
};

// Items are maximal stretches of one font, shaping style, script and bidi level.
struct Item {
  std::uint32_t font = kNone;  // index into fonts; kNone without any usable face
  std::uint32_t style = 0;
  std::uint8_t level = 0;
  hb_script_t script = HB_SCRIPT_UNKNOWN;
  std::uint32_t start = 0;  // bytes
  std::uint32_t end = 0;
};

enum ClusterFlag : std::uint8_t {
  kWhitespace = 1,   // Unicode White_Space
  kNewline = 2,      // ends its line
  kInvisible = 4,    // controls: no glyphs, no advance
  kBreakBefore = 8,  // a line may break before this cluster
  kWordSeparator = 16,
};

struct Cluster {
  std::uint32_t start = 0;  // bytes
  std::uint32_t end = 0;
  std::uint32_t glyph_start = 0;  // glyphs in visual order
  std::uint32_t glyph_end = 0;
  std::uint32_t item = 0;
  std::uint32_t style = 0;
  float advance = 0.f;  // glyph advances plus letter and word spacing
  std::uint8_t flags = 0;
  std::uint8_t level = 0;

  bool is(ClusterFlag f) const { return (flags & f) != 0; }
};

struct LineData {
  std::uint32_t cluster_start = 0;
  std::uint32_t cluster_end = 0;
  std::vector<std::uint32_t> visual;  // cluster indices left to right
  std::vector<float> x;               // after alignment, per visual cluster
  std::vector<float> w;               // advance plus any justification
};

struct ParagraphData {
  std::string text;
  std::vector<Style> styles;
  std::vector<ItemFont> fonts;
  std::vector<Item> items;
  std::vector<Cluster> clusters;
  std::vector<ShapedGlyph> glyphs;
  std::uint8_t base_level = 0;
  bool quantize = true;
  std::uint32_t empty_font = kNone;  // metrics of a line with no cluster
  ContentWidths content;

  std::vector<Line> lines;
  std::vector<LineData> line_data;
  std::vector<GlyphRun> runs;
  float width = 0.f;
  float full_width = 0.f;
  float height = 0.f;
};

// Reused from one build to the next.
struct Scratch {
  TextIndex index;
  UBiDi* bidi = nullptr;
  UBreakIterator* line_breaks = nullptr;
  UBreakIterator* graphemes = nullptr;
  hb_buffer_t* buffer = nullptr;
  std::vector<std::uint32_t> cp_style;
  std::vector<std::uint8_t> cp_level;
  std::vector<int> cp_script;      // resolved: Common and Inherited take their neighbours'
  std::vector<int> cp_raw_script;  // as the character says
  std::unordered_map<std::uint64_t, std::size_t> face_choice;

  Scratch();
  ~Scratch();
};

// Steps of a build and of breaking and aligning (build.cpp, shape.cpp, lines.cpp, align.cpp).
void shape_items(Scratch& s, FontCollection& fonts, ParagraphData& d);
void mark_breaks(Scratch& s, ParagraphData& d);
ContentWidths content_widths(const ParagraphData& d);
void break_lines(ParagraphData& d, std::optional<float> max_width);
void align_lines(ParagraphData& d, std::optional<float> container_width, Alignment alignment);

}  // namespace plat::text::detail
