// Paragraph layout: a text with ranged styles is itemized (script, bidi level, font),
// shaped with HarfBuzz, broken into lines with ICU's line breaking and aligned. The result
// answers widths, lines with their byte ranges, and positioned glyph runs in the vector
// scene's form.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "plat/text/font.hpp"
#include "plat/text/style.hpp"
#include "plat/vector/blob.hpp"
#include "plat/vector/encoding.hpp"
#include "plat/vector/geometry.hpp"

namespace plat::text {

// Vertical metrics of one line box, in layout coordinates (y grows downward from the
// layout's top). The line's ascent and descent are the largest of its fonts'; the leading
// (line height − ascent − descent) is split in half above and below them.
struct LineMetrics {
  float ascent = 0.f;
  float descent = 0.f;
  float leading = 0.f;
  float line_height = 0.f;
  float baseline = 0.f;
  float min_coord = 0.f;  // top of the line box
  float max_coord = 0.f;  // bottom of the line box
  float offset = 0.f;     // x where the line starts after alignment
  float advance = 0.f;    // natural width, trailing white space included
  float trailing_whitespace = 0.f;
};

struct Line {
  std::size_t text_start = 0;  // byte range of the text the line holds
  std::size_t text_end = 0;
  LineMetrics metrics;
  bool hard_break = false;  // ends with a mandatory break (a newline)
  std::uint32_t runs_start = 0;
  std::uint32_t runs_end = 0;
};

// A stretch of glyphs of one font, size and style on one line, in visual order.
struct GlyphRun {
  plat::vector::FontData font;
  float font_size = 0.f;
  std::vector<std::int16_t> normalized_coords;  // F2Dot14 per axis of the face
  // A slant for a face with no italic of its own.
  std::optional<plat::vector::Affine> glyph_transform;
  // Synthetic bold: the outlines grown by this much (pixels) and every advance widened by it;
  // `bold_outlines` then holds each glyph's grown outline in em units, y up (empty for a
  // glyph without one).
  float embolden = 0.f;
  std::vector<std::shared_ptr<const plat::vector::BezPath>> bold_outlines;
  // Glyph positions in layout coordinates: x along the line, y at the baseline.
  std::vector<plat::vector::Glyph> glyphs;
  float offset = 0.f;  // x where the run starts
  float advance = 0.f;
  float baseline = 0.f;
  std::size_t text_start = 0;
  std::size_t text_end = 0;
  bool rtl = false;
  std::uint32_t brush = 0;
  bool underline = false;
  bool strikethrough = false;
  Decoration underline_metrics;  // the style's explicit values, else the font's
  Decoration strikethrough_metrics;
};

struct ContentWidths {
  float min = 0.f;  // widest piece between break opportunities
  float max = 0.f;  // widest line with no width limit
};

namespace detail {
struct ParagraphData;
struct Scratch;
struct StyleRanges;
}  // namespace detail

// A laid-out paragraph. Copies are cheap: they share the data until one of them is broken
// or aligned again.
class Paragraph {
 public:
  Paragraph();

  // Breaks into lines no wider than max_width (trailing white space hangs); none keeps each
  // paragraph of the text on one line. Lines are then start-aligned.
  void break_all_lines(std::optional<float> max_width);
  // Places every line within container_width (none: the layout's width); a line wider
  // than the container starts at its start edge. Justify spreads the free space over the
  // blanks of every line but those ending a paragraph.
  void align(std::optional<float> container_width, Alignment alignment);

  const std::string& text() const;
  // The widest line without its trailing white space.
  float width() const;
  // The widest line with its trailing white space.
  float full_width() const;
  float height() const;
  // Base direction: right-to-left when the first strong character is.
  bool is_rtl() const;
  std::span<const Line> lines() const;
  // The glyph runs of a line, left to right.
  std::span<const GlyphRun> runs(const Line& line) const;
  ContentWidths content_widths() const;

  const detail::ParagraphData& data() const { return *data_; }
  explicit Paragraph(std::shared_ptr<detail::ParagraphData> data);

 private:
  detail::ParagraphData& mut();
  std::shared_ptr<detail::ParagraphData> data_;
};

// Scratch state reused from one build to the next (line and character break iterators,
// the bidi object and the shaping buffer). One thread at a time.
class LayoutContext {
 public:
  LayoutContext();
  ~LayoutContext();
  LayoutContext(LayoutContext&&) noexcept;
  LayoutContext& operator=(LayoutContext&&) noexcept;

  detail::Scratch& scratch() { return *scratch_; }

 private:
  std::unique_ptr<detail::Scratch> scratch_;
};

namespace detail {
// Defaults plus ranged properties in push order; a later push wins on overlapping bytes.
struct StyleRanges {
  struct Entry {
    StyleProperty property;
    std::optional<std::uint32_t> brush;  // set: a brush entry, `property` unused
    std::size_t start = 0;
    std::size_t end = 0;
  };
  Style defaults;
  std::vector<Entry> entries;
};

Paragraph build_paragraph(LayoutContext& context, FontCollection& fonts, std::string text,
                          const StyleRanges& styles, bool quantize);
}  // namespace detail

// True when start < end <= text size and both ends fall on character boundaries.
bool is_char_range(std::string_view text, std::size_t start, std::size_t end);

// A paragraph and the brushes its runs index.
template <class B>
struct Layout {
  Paragraph paragraph;
  std::vector<B> brushes;

  float width() const { return paragraph.width(); }
  float full_width() const { return paragraph.full_width(); }
  float height() const { return paragraph.height(); }
  std::span<const Line> lines() const { return paragraph.lines(); }
  std::span<const GlyphRun> runs(const Line& line) const { return paragraph.runs(line); }
  const B& brush(const GlyphRun& run) const { return brushes[run.brush]; }
  void break_all_lines(std::optional<float> max_width) { paragraph.break_all_lines(max_width); }
  void align(std::optional<float> width, Alignment a) { paragraph.align(width, a); }
};

// The brush of layouts whose runs carry none.
struct NoBrush {
  bool operator==(const NoBrush&) const = default;
};

// Builds one paragraph: defaults for the whole text, then properties on byte ranges.
// Ranges that are empty, reversed, past the end or not on character boundaries are ignored.
// "Quantize" rounds line metrics (ascent, descent, baseline) to whole pixels, never glyph
// positions or line heights.
template <class B>
class RangedBuilder {
 public:
  RangedBuilder(LayoutContext& context, FontCollection& fonts, std::string_view text, bool quantize)
      : context_(context), fonts_(fonts), text_(text), quantize_(quantize) {
    brushes_.push_back(B{});
  }

  void push_default(const StyleProperty& property) { apply(ranges_.defaults, property); }
  void push(const StyleProperty& property, std::size_t start, std::size_t end) {
    if (is_char_range(text_, start, end)) ranges_.entries.push_back({property, {}, start, end});
  }
  void push_default_brush(const B& brush) { ranges_.defaults.brush = intern(brush); }
  void push_brush(const B& brush, std::size_t start, std::size_t end) {
    if (is_char_range(text_, start, end))
      ranges_.entries.push_back({prop::FontSize{}, intern(brush), start, end});
  }

  Layout<B> build() {
    return {detail::build_paragraph(context_, fonts_, text_, ranges_, quantize_), brushes_};
  }

 private:
  std::uint32_t intern(const B& brush) {
    for (std::size_t i = 0; i < brushes_.size(); ++i)
      if (brushes_[i] == brush) return static_cast<std::uint32_t>(i);
    brushes_.push_back(brush);
    return static_cast<std::uint32_t>(brushes_.size() - 1);
  }

  LayoutContext& context_;
  FontCollection& fonts_;
  std::string text_;
  bool quantize_;
  detail::StyleRanges ranges_;
  std::vector<B> brushes_;
};

}  // namespace plat::text
