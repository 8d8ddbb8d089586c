// Shaping every item with HarfBuzz into clusters (logical order, glyphs in visual order
// within each), and marking where ICU allows a line to break.
#include <unicode/uchar.h>

#include <algorithm>

#include "collection.hpp"
#include "paragraph_data.hpp"

namespace plat::text::detail {

namespace {

bool is_newline(char32_t c) {
  return c == '\n' || c == '\v' || c == '\f' || c == '\r' || c == 0x85 || c == 0x2028 ||
         c == 0x2029;
}

bool is_word_separator(char32_t c) {
  return c == 0x20 || c == 0xA0 || c == 0x1361 || c == 0x10100 || c == 0x10101 || c == 0x1039F ||
         c == 0x1091F;
}

// Judges a cluster by its first character alone.
std::uint8_t flags_of(const Scratch& s, std::uint32_t start) {
  const std::size_t cp = s.index.cp_at(start);
  const char32_t c = s.index.cps[cp];
  std::uint8_t flags = 0;
  if (u_isUWhiteSpace(static_cast<UChar32>(c))) flags |= kWhitespace;
  if (is_word_separator(c)) flags |= kWordSeparator;
  // In a CR LF pair the LF alone carries the newline flag, so the pair ends one line and not two.
  const bool crlf = c == '\r' && cp + 1 < s.index.size() && s.index.cps[cp + 1] == '\n';
  if (is_newline(c) && !crlf) flags |= kNewline;
  // Tab is a control character too, but is left out so that it keeps its advance.
  if (c != '\t' && (is_newline(c) || u_charType(static_cast<UChar32>(c)) == U_CONTROL_CHAR))
    flags |= kInvisible;
  return flags;
}

std::vector<hb_feature_t> features_of(const Style& style) {
  std::vector<hb_feature_t> out;
  // Each setting covers the whole buffer, which holds a single item.
  for (const FontSetting& f : style.features)
    out.push_back({f.tag, static_cast<std::uint32_t>(f.value), HB_FEATURE_GLOBAL_START,
                   HB_FEATURE_GLOBAL_END});
  return out;
}

// An item no face can show: one empty cluster per character.
void unshaped(const Scratch& s, ParagraphData& d, std::uint32_t item_index) {
  const Item& item = d.items[item_index];
  for (std::size_t cp = s.index.cp_at(item.start);
       cp < s.index.size() && s.index.starts[cp] < item.end; ++cp) {
    Cluster c;
    c.start = s.index.starts[cp];
    // Also read for the last character, so starts needs one entry more than there are characters:
    // the end of the text.
    c.end = s.index.starts[cp + 1];
    c.glyph_start = c.glyph_end = static_cast<std::uint32_t>(d.glyphs.size());
    c.item = item_index;
    c.style = s.cp_style[cp];
    c.level = item.level;
    c.flags = flags_of(s, c.start);
    d.clusters.push_back(c);
  }
}

}  // namespace

// Rebuilds clusters and glyphs item by item in logical order; mark_breaks() relies on the clusters
// being sorted by start. The text index and the style of each character must already be filled for
// this text.
void shape_items(Scratch& s, FontCollection& fonts, ParagraphData& d) {
  CollectionData& c = fonts.data();
  d.clusters.clear();
  d.glyphs.clear();
  hb_buffer_t* buf = s.buffer;
  for (std::uint32_t item_index = 0; item_index < d.items.size(); ++item_index) {
    const Item& item = d.items[item_index];
    if (item.font == kNone) {
      unshaped(s, d, item_index);
      continue;
    }
    const ItemFont& font = d.fonts[item.font];
    const Style& style = d.styles[item.style];
    // An item with a font must name an entry whose face opens, as the result is used without a
    // check.
    Face* face = c.face(font.entry);
    hb_font_t* hb = face->font(font.variations);
    hb_buffer_clear_contents(buf);
    // The whole text goes in with the item as a range, so HarfBuzz sees the characters on either
    // side, which matters for joining scripts such as Arabic. Cluster values are therefore byte
    // offsets into the full text.
    hb_buffer_add_utf8(buf, d.text.data(), static_cast<int>(d.text.size()), item.start,
                       static_cast<int>(item.end - item.start));
    hb_buffer_set_direction(buf, (item.level & 1) ? HB_DIRECTION_RTL : HB_DIRECTION_LTR);
    hb_buffer_set_script(buf, item.script);
    hb_buffer_guess_segment_properties(buf);
    // Controls and line separators shape as blanks; they are hidden afterwards.
    unsigned count = 0;
    // Before shaping, codepoint holds a character; afterwards it holds a glyph id, so the
    // replacement has to happen here.
    hb_glyph_info_t* in = hb_buffer_get_glyph_infos(buf, &count);
    for (unsigned i = 0; i < count; ++i)
      if (is_newline(in[i].codepoint) ||
          u_charType(static_cast<UChar32>(in[i].codepoint)) == U_CONTROL_CHAR)
        in[i].codepoint = ' ';
    const auto features = features_of(style);
    hb_shape(hb, buf, features.data(), static_cast<unsigned>(features.size()));
    // Fetched again because shaping can change the number of glyphs and move the arrays.
    const hb_glyph_info_t* info = hb_buffer_get_glyph_infos(buf, &count);
    const hb_glyph_position_t* pos = hb_buffer_get_glyph_positions(buf, &count);
    // Turns font units into pixels: at size 16 with 1000 units per em, an advance of 500 becomes
    // 8.
    const float scale = font.size / static_cast<float>(face->upem());
    const bool rtl = (item.level & 1) != 0;
    const float bold_units = static_cast<float>(face->upem()) / 24.f;

    // Walk clusters in logical order: buffer order for left-to-right, reversed otherwise.
    std::vector<std::pair<unsigned, unsigned>> groups;  // buffer index ranges [a, b)
    for (unsigned i = 0; i < count;) {
      unsigned j = i + 1;
      // Neighbouring glyphs with one cluster value belong together: a ligature is one glyph for
      // several characters, a base with marks may be several glyphs for one cluster.
      while (j < count && info[j].cluster == info[i].cluster)
        ++j;
      groups.emplace_back(i, j);
      i = j;
    }
    // Right-to-left output comes in visual order with falling cluster values, say 4, 2, 0.
    // Reversing the groups gives 0, 2, 4, while the glyphs inside each group stay in visual order.
    if (rtl) std::reverse(groups.begin(), groups.end());
    // Marks where this item's clusters begin, so the last pass sets their ends alone: starts 0, 3,
    // 5 with item end 9 give ends 3, 5, 9.
    const std::size_t first_cluster = d.clusters.size();
    for (const auto& [a, b] : groups) {
      Cluster cl;
      cl.start = info[a].cluster;
      cl.item = item_index;
      cl.level = item.level;
      cl.style = s.cp_style[s.index.cp_at(cl.start)];
      cl.flags = flags_of(s, cl.start);
      cl.glyph_start = static_cast<std::uint32_t>(d.glyphs.size());
      float advance = 0.f;
      if (!cl.is(kInvisible)) {
        for (unsigned g = a; g < b; ++g) {
          ShapedGlyph glyph;
          glyph.id = info[g].codepoint;
          glyph.x_offset = static_cast<float>(pos[g].x_offset) * scale;
          glyph.y_offset = static_cast<float>(pos[g].y_offset) * scale;
          glyph.advance = static_cast<float>(pos[g].x_advance) * scale;
          if (font.embolden > 0.f) {
            // Glyphs without an advance, such as combining marks, must stay at zero or they would
            // push the following text away from their base.
            if (glyph.advance != 0.f) glyph.advance += font.embolden;
            glyph.bold = face->bold_outline(glyph.id, font.coords, bold_units);
          }
          advance += glyph.advance;
          d.glyphs.push_back(std::move(glyph));
        }
        const Style& cs = d.styles[cl.style];
        // Spacing is added once per cluster and not to its glyphs, so a ligature gets it once and
        // a cluster's advance can differ from its glyphs' sum.
        advance += cs.letter_spacing;
        if (cl.is(kWordSeparator)) advance += cs.word_spacing;
      }
      cl.glyph_end = static_cast<std::uint32_t>(d.glyphs.size());
      cl.advance = advance;
      d.clusters.push_back(cl);
    }
    // Ends: the next cluster's start in logical order, the item's end for the last.
    for (std::size_t k = first_cluster; k < d.clusters.size(); ++k)
      d.clusters[k].end = k + 1 < d.clusters.size() ? d.clusters[k + 1].start : item.end;
  }
}

// Expects the clusters of shape_items(). ICU's boundaries are UTF-16 offsets, so each is converted
// to a byte offset before looking for a cluster that starts there.
void mark_breaks(Scratch& s, ParagraphData& d) {
  if (d.clusters.empty()) return;
  UErrorCode err = U_ZERO_ERROR;
  // ICU refers to this text without copying it, so it must stay unchanged while the iterator is in
  // use.
  ubrk_setText(s.line_breaks, s.index.utf16.data(), static_cast<std::int32_t>(s.index.utf16.size()),
               &err);
  // With no cluster marked, lines end only at newlines or where the style allows breaks anywhere.
  if (U_FAILURE(err)) return;
  // Starts after offset 0, as a break before the first character means nothing.
  for (std::int32_t b = ubrk_following(s.line_breaks, 0); b != UBRK_DONE;
       b = ubrk_next(s.line_breaks)) {
    const std::uint32_t byte = s.index.byte_of_utf16(b);
    auto it = std::lower_bound(d.clusters.begin(), d.clusters.end(), byte,
                               [](const Cluster& c, std::uint32_t v) { return c.start < v; });
    // A boundary inside a cluster, for example within a ligature, is ignored, since clusters are
    // not split; the one at the end of the text finds no cluster.
    if (it != d.clusters.end() && it->start == byte) it->flags |= kBreakBefore;
  }
}

}  // namespace plat::text::detail
