// Alignment and glyph runs: each line is placed within the container, justified lines spread
// their free space over their blanks, and clusters become positioned glyph runs.
#include <algorithm>

#include "paragraph_data.hpp"

namespace plat::text {

namespace detail {

namespace {

// Two neighbouring clusters share a glyph run only while these fields are equal. The item index
// covers font, size and variations; the brush and decorations come from the style, because one
// item can hold clusters of differently coloured or underlined text.
struct RunKey {
  std::uint32_t item;
  std::uint8_t level;
  std::uint32_t brush;
  bool underline;
  bool strikethrough;
  std::optional<Decoration> underline_metrics;
  std::optional<Decoration> strikethrough_metrics;
  bool operator==(const RunKey&) const = default;
};

RunKey key_of(const ParagraphData& d, const Cluster& c) {
  const Style& s = d.styles[c.style];
  return {c.item,
          c.level,
          s.brush,
          s.underline,
          s.strikethrough,
          s.underline_metrics,
          s.strikethrough_metrics};
}

// Free space is measured without the trailing whitespace, which in a right-to-left line lies at
// the left end and must hang outside the content. With width 100, content 60 and trailing
// whitespace 5, free is 40: an rtl Start line begins at 35, so its blanks take 35 to 40 and its
// content 40 to 100. Justify lands here only when nothing is spread, and then acts as Start.
float line_offset(bool rtl, Alignment align, float free, const LineMetrics& m) {
  switch (align) {
    case Alignment::Center:
      return rtl ? free * 0.5f - m.trailing_whitespace : free * 0.5f;
    case Alignment::End:
      return rtl ? -m.trailing_whitespace : free;
    case Alignment::Justify:
    case Alignment::Start:
      break;
  }
  return rtl ? free - m.trailing_whitespace : 0.f;
}

void emit_runs(ParagraphData& d, std::size_t li) {
  Line& line = d.lines[li];
  const LineData& ld = d.line_data[li];
  line.runs_start = static_cast<std::uint32_t>(d.runs.size());
  GlyphRun* run = nullptr;
  RunKey current{};
  for (std::size_t k = 0; k < ld.visual.size(); ++k) {
    const Cluster& c = d.clusters[ld.visual[k]];
    // A cluster with neither glyphs nor width draws nothing, and skipping it before the key test
    // keeps it from splitting a run.
    if (c.glyph_start == c.glyph_end && ld.w[k] == 0.f) continue;
    const Item& item = d.items[c.item];
    const RunKey key = key_of(d, c);
    // Clusters without a font are not merged, so each gets a run of its own.
    if (!run || !(key == current) || item.font == kNone) {
      d.runs.emplace_back();
      run = &d.runs.back();
      current = key;
      const Style& s = d.styles[c.style];
      run->offset = ld.x[k];
      run->baseline = line.metrics.baseline;
      run->text_start = c.start;
      run->text_end = c.end;
      run->rtl = (c.level & 1) != 0;
      run->brush = s.brush;
      run->underline = s.underline;
      run->strikethrough = s.strikethrough;
      if (item.font != kNone) {
        const ItemFont& f = d.fonts[item.font];
        run->font = f.font;
        run->font_size = f.size;
        run->normalized_coords = f.coords;
        run->glyph_transform = f.glyph_transform;
        run->embolden = f.embolden;
        // Metrics set in the style win over those of the font.
        run->underline_metrics = s.underline_metrics.value_or(f.underline);
        run->strikethrough_metrics = s.strikethrough_metrics.value_or(f.strikethrough);
      } else {
        run->font_size = s.size;
      }
    }
    // Clusters arrive in visual order, so in a right-to-left run the later text comes first and
    // both ends of the range may have to move.
    run->text_start = std::min<std::size_t>(run->text_start, c.start);
    run->text_end = std::max<std::size_t>(run->text_end, c.end);
    run->advance += ld.w[k];
    float x = ld.x[k];
    for (std::uint32_t g = c.glyph_start; g < c.glyph_end; ++g) {
      const ShapedGlyph& sg = d.glyphs[g];
      // Offsets from shaping point up while line coordinates grow downward, hence the subtraction.
      run->glyphs.push_back({sg.id, x + sg.x_offset, line.metrics.baseline - sg.y_offset});
      // Pushed in step with glyphs, so an emboldened run has one entry per glyph at the same
      // index.
      if (run->embolden > 0.f) run->bold_outlines.push_back(sg.bold);
      x += sg.advance;
    }
  }
  line.runs_end = static_cast<std::uint32_t>(d.runs.size());
}

}  // namespace

void align_lines(ParagraphData& d, std::optional<float> container_width, Alignment alignment) {
  const float width = container_width.value_or(d.width);
  const bool rtl = (d.base_level & 1) != 0;
  // Runs are rebuilt from nothing, so a paragraph can be aligned again without breaking its lines
  // again.
  d.runs.clear();
  for (std::size_t li = 0; li < d.lines.size(); ++li) {
    Line& line = d.lines[li];
    LineData& ld = d.line_data[li];
    LineMetrics& m = line.metrics;
    const float content = m.advance - m.trailing_whitespace;
    const float free = width - content;
    Alignment align = alignment;
    const bool last_of_paragraph = line.hard_break || li + 1 == d.lines.size();
    float extra = 0.f;
    // Walks back over blanks, newlines and invisible clusters to the end of the visible content,
    // so that trailing blanks neither count nor widen when justifying.
    std::uint32_t content_end = ld.cluster_end;
    while (content_end > ld.cluster_start) {
      const Cluster& c = d.clusters[content_end - 1];
      if (!(c.is(kWhitespace) || c.is(kNewline) || c.is(kInvisible))) break;
      --content_end;
    }
    // An overflowing line keeps its start edge in place and spills over the other side, whichever
    // alignment was asked for.
    if (free < 0.f) align = Alignment::Start;
    if (align == Alignment::Justify) {
      std::uint32_t blanks = 0;
      for (std::uint32_t i = ld.cluster_start; i < content_end; ++i)
        if (d.clusters[i].is(kWhitespace)) ++blanks;
      // Free space of 12 over 3 blanks widens each by 4. The last line and lines ending in a hard
      // break stay unspread.
      if (!last_of_paragraph && blanks > 0) extra = free / static_cast<float>(blanks);
    }
    // A spread line fills the width exactly, so only the hanging rtl whitespace shifts it.
    m.offset =
        extra > 0.f ? (rtl ? -m.trailing_whitespace : 0.f) : line_offset(rtl, align, free, m);
    ld.x.clear();
    ld.w.clear();
    float x = m.offset;
    for (const std::uint32_t ci : ld.visual) {
      const Cluster& c = d.clusters[ci];
      float w = c.advance;
      // Here ci is a logical cluster index, so the test against content_end holds even where bidi
      // reordering moved the cluster.
      if (extra > 0.f && c.is(kWhitespace) && ci < content_end) w += extra;
      ld.x.push_back(x);
      ld.w.push_back(w);
      x += w;
    }
    // Reads the x and w just filled, so it has to come last.
    emit_runs(d, li);
  }
}

}  // namespace detail

Paragraph::Paragraph() : data_(std::make_shared<detail::ParagraphData>()) {}

Paragraph::Paragraph(std::shared_ptr<detail::ParagraphData> data) : data_(std::move(data)) {}

// Copy on write: when another Paragraph shares the data, this one takes its own copy first, so
// changes stay invisible to the others. Methods that change the layout must go through here.
detail::ParagraphData& Paragraph::mut() {
  if (data_.use_count() > 1) data_ = std::make_shared<detail::ParagraphData>(*data_);
  return *data_;
}

// New lines have no positions yet, so they are aligned at once; an earlier call to align is lost
// and must be repeated.
void Paragraph::break_all_lines(std::optional<float> max_width) {
  auto& d = mut();
  detail::break_lines(d, max_width);
  detail::align_lines(d, std::nullopt, Alignment::Start);
}

void Paragraph::align(std::optional<float> container_width, Alignment alignment) {
  detail::align_lines(mut(), container_width, alignment);
}

const std::string& Paragraph::text() const {
  return data_->text;
}
float Paragraph::width() const {
  return data_->width;
}
float Paragraph::full_width() const {
  return data_->full_width;
}
float Paragraph::height() const {
  return data_->height;
}
bool Paragraph::is_rtl() const {
  return (data_->base_level & 1) != 0;
}
std::span<const Line> Paragraph::lines() const {
  return data_->lines;
}
ContentWidths Paragraph::content_widths() const {
  return data_->content;
}

// The line must come from this paragraph's current layout, since its indices point into the
// present run list. The span goes stale with the next break or align, which clears that list.
std::span<const GlyphRun> Paragraph::runs(const Line& line) const {
  return std::span<const GlyphRun>(data_->runs)
      .subspan(line.runs_start, line.runs_end - line.runs_start);
}

}  // namespace plat::text
