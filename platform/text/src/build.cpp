// Building a paragraph: styles resolved per byte, bidi levels and scripts per character,
// a font chosen for every character cluster, and the clusters grouped into items to shape.
#include <unicode/uchar.h>
#include <unicode/uscript.h>

#include <algorithm>
#include <bit>
#include <cmath>
#include <set>

#include "collection.hpp"
#include "paragraph_data.hpp"

namespace plat::text {

namespace detail {

Scratch::Scratch() {
  UErrorCode err = U_ZERO_ERROR;
  bidi = ubidi_open();
  line_breaks = ubrk_open(UBRK_LINE, "", nullptr, 0, &err);
  // ICU calls return at once when the error code already holds a failure, so it is reset to let
  // the second iterator open on its own.
  err = U_ZERO_ERROR;
  graphemes = ubrk_open(UBRK_CHARACTER, "", nullptr, 0, &err);
  buffer = hb_buffer_create();
}

Scratch::~Scratch() {
  hb_buffer_destroy(buffer);
  if (graphemes) ubrk_close(graphemes);
  if (line_breaks) ubrk_close(line_breaks);
  ubidi_close(bidi);
}

namespace {

// Characters a font need not map for a cluster to count as covered.
bool ignorable(char32_t c) {
  // These are variation selectors, the zero-width joiner and non-joiner, line and paragraph
  // separators, and control characters such as a newline.
  return (c >= 0xFE00 && c <= 0xFE0F) || (c >= 0xE0100 && c <= 0xE01EF) || c == 0x200C ||
         c == 0x200D || c == 0x2028 || c == 0x2029 ||
         u_charType(static_cast<UChar32>(c)) == U_CONTROL_CHAR;
}

// Cuts the text at each range edge and resolves one style per segment. A single range 2..5 over 8
// bytes gives the cuts 0, 2, 5, 8 and so three segments. Entries apply in list order, so the later
// of two overlapping ones wins.
void resolve_styles(const StyleRanges& ranges, ParagraphData& d, Scratch& s) {
  std::vector<std::size_t> cuts{0, d.text.size()};
  for (const auto& e : ranges.entries) {
    cuts.push_back(e.start);
    cuts.push_back(e.end);
  }
  std::sort(cuts.begin(), cuts.end());
  cuts.erase(std::unique(cuts.begin(), cuts.end()), cuts.end());
  d.styles.clear();
  // Index 0 stays the default style; itemize relies on this for the font of an empty line.
  d.styles.push_back(ranges.defaults);
  s.cp_style.assign(s.index.size(), 0);
  std::size_t cp = 0;
  for (std::size_t k = 0; k + 1 < cuts.size(); ++k) {
    Style style = ranges.defaults;
    for (const auto& e : ranges.entries) {
      // Since the edges of the ranges are all cuts, an entry covers a segment wholly or not at
      // all, and this test needs no partial case.
      if (e.start > cuts[k] || e.end < cuts[k + 1]) continue;
      if (e.brush) {
        style.brush = *e.brush;
      } else {
        apply(style, e.property);
      }
    }
    // Equal styles share one index, so two segments that end up looking the same do not split
    // glyph runs.
    auto it = std::find(d.styles.begin(), d.styles.end(), style);
    const auto index = static_cast<std::uint32_t>(it - d.styles.begin());
    if (it == d.styles.end()) d.styles.push_back(std::move(style));
    // The code point position carries over from one segment to the next, which makes this a single
    // pass over the text.
    for (; cp < s.index.size() && s.index.starts[cp] < cuts[k + 1]; ++cp)
      s.cp_style[cp] = index;
  }
}

// The base direction comes from the first strongly directional character; text without one is laid
// out left to right. An empty text still gets its base level, and then returns before ICU is asked
// for levels.
void resolve_bidi(ParagraphData& d, Scratch& s) {
  const auto n16 = static_cast<std::int32_t>(s.index.utf16.size());
  s.cp_level.assign(s.index.size(), 0);
  const UBiDiDirection base = ubidi_getBaseDirection(s.index.utf16.data(), n16);
  d.base_level = base == UBIDI_RTL ? 1 : 0;
  if (n16 == 0) return;
  UErrorCode err = U_ZERO_ERROR;
  ubidi_setPara(s.bidi, s.index.utf16.data(), n16, d.base_level, nullptr, &err);
  if (U_FAILURE(err)) return;
  const UBiDiLevel* levels = ubidi_getLevels(s.bidi, &err);
  if (U_FAILURE(err) || !levels) return;
  // ICU reports levels per UTF-16 unit. Both halves of a surrogate pair map to the same code point
  // and write the same slot.
  for (std::int32_t i = 0; i < n16; ++i)
    s.cp_level[s.index.utf16_cp[static_cast<std::size_t>(i)]] = levels[i];
}

// Common and inherited characters take the script before them, so the comma in "a, b" becomes
// Latin and does not break the item. The raw script is kept beside it for the choice of fallback
// fonts.
void resolve_scripts(Scratch& s) {
  const std::size_t n = s.index.size();
  s.cp_script.assign(n, USCRIPT_COMMON);
  s.cp_raw_script.assign(n, USCRIPT_COMMON);
  int previous = USCRIPT_COMMON;
  for (std::size_t i = 0; i < n; ++i) {
    UErrorCode err = U_ZERO_ERROR;
    int script = uscript_getScript(static_cast<UChar32>(s.index.cps[i]), &err);
    if (U_FAILURE(err)) script = USCRIPT_COMMON;
    s.cp_raw_script[i] = script;
    if (script == USCRIPT_COMMON || script == USCRIPT_INHERITED) script = previous;
    s.cp_script[i] = script;
    previous = script;
  }
  // A leading stretch of common characters takes the first real script after it.
  std::size_t first = 0;
  while (first < n && s.cp_script[first] == USCRIPT_COMMON)
    ++first;
  // Text with no real script at all, such as digits only, stays common.
  if (first < n)
    for (std::size_t i = 0; i < first; ++i)
      s.cp_script[i] = s.cp_script[first];
}

std::string script_code(int script) {
  if (script == USCRIPT_INHERITED || script == USCRIPT_COMMON) return "Zyyy";
  const char* name = uscript_getShortName(static_cast<UScriptCode>(script));
  return name ? name : "Zyyy";
}

// Picks a collection entry for a cluster and turns it into an index into the paragraph's fonts.
// The choice looks at character coverage; item_font then settles variations and synthetic styles.
class FontChooser {
 public:
  FontChooser(FontCollection& fonts, ParagraphData& d) : fonts_(fonts), c_(fonts.data()), d_(d) {}

  // The entry for a cluster of code points, kNone when the collection has no usable face.
  std::size_t choose(const Style& style, int script, int raw_script,
                     std::span<const char32_t> cps) {
    // Candidates rank in this order: the first face that covers the whole cluster, then the first
    // that at least maps its base character, then the first that loads, and last any loadable face
    // of the collection.
    std::size_t partial = kNone;
    std::size_t first = kNone;
    std::set<const Family*> seen;
    auto try_family = [&](const Family* family) -> std::size_t {
      // A family may turn up in the style, a generic list and several fallback lists; it is tested
      // only once.
      if (!family || !seen.insert(family).second) return kNone;
      const std::size_t entry = c_.match(*family, style.attrs);
      Face* face = c_.face(entry);
      if (!face) return kNone;
      if (first == kNone) first = entry;
      // Starting from true means that an empty cluster, or one made of ignorable characters only,
      // accepts the first face that loads.
      bool all = true;
      bool base = false;
      bool counted = false;
      for (const char32_t c : cps) {
        if (ignorable(c)) continue;
        const bool has = face->has_char(c);
        // Only the first character that is not ignorable counts as the base, so a face lacking
        // just a combining mark can still serve as the partial match.
        if (!counted) base = has;
        counted = true;
        all = all && has;
      }
      if (all) return entry;
      if (base && partial == kNone) partial = entry;
      return kNone;
    };
    auto try_names = [&](const std::vector<std::string>& names) -> std::size_t {
      for (const auto& name : names)
        if (auto e = try_family(c_.family(name)); e != kNone) return e;
      return kNone;
    };
    for (const FamilyName& name : style.families) {
      std::size_t e = kNone;
      if (const auto* named = std::get_if<std::string>(&name)) {
        e = try_family(c_.family(*named));
      } else {
        e = try_names(c_.generics[static_cast<std::size_t>(std::get<GenericFamily>(name))]);
      }
      if (e != kNone) return e;
    }
    // The character's own script goes first. For a comma inside Arabic text that is the common
    // list, then the Arabic one. Repeated scripts cost little, because the families were already
    // seen.
    for (const int sc : {raw_script, script, static_cast<int>(USCRIPT_COMMON)})
      if (auto e = try_names(fonts_.fallback_families(script_code(sc))); e != kNone) return e;
    if (partial != kNone) return partial;
    if (first != kNone) return first;
    // Nothing named or listed could be loaded, so any readable face will do, whatever it covers.
    for (std::size_t e = 0; e < c_.entries.size(); ++e)
      if (c_.face(e)) return e;
    return kNone;
  }

  // The item font of an entry under a style, made once per paragraph.
  std::uint32_t item_font(std::size_t entry, const Style& style) {
    // The entry must have come from choose, which returns only entries whose face loads; face is
    // used below without a null test.
    const FaceEntry& fe = *c_.entries[entry];
    Face* face = c_.face(entry);
    std::vector<FontSetting> variations = style.variations;
    auto has_setting = [&](std::uint32_t tag) {
      return std::any_of(variations.begin(), variations.end(),
                         [&](const FontSetting& v) { return v.tag == tag; });
    };
    constexpr std::uint32_t wght = HB_TAG('w', 'g', 'h', 't');
    constexpr std::uint32_t wdth = HB_TAG('w', 'd', 't', 'h');
    // A variable font follows the style's weight and width, unless the style sets that axis
    // itself.
    if (face->has_axis(wght) && !has_setting(wght))
      variations.push_back({wght, style.attrs.weight});
    if (face->has_axis(wdth) && !has_setting(wdth)) variations.push_back({wdth, style.attrs.width});
    // Bold is synthesized only when the face cannot supply it: weight 700 on a 400 face without a
    // weight axis qualifies, while a colour font does not.
    const bool bold = style.attrs.weight > 500.f && fe.attrs.weight <= 500.f &&
                      !face->has_axis(wght) && !face->is_color();
    // Slanting likewise needs an upright face with neither an italic nor a slant axis.
    const bool oblique = style.attrs.italic && !fe.attrs.italic &&
                         !face->has_axis(HB_TAG('i', 't', 'a', 'l')) &&
                         !face->has_axis(HB_TAG('s', 'l', 'n', 't'));
    // FreeType's own emboldening strength: a 24th of the em.
    const float embolden = bold ? style.size / 24.f : 0.f;
    // Sizes are compared by their bits, so only identical values share a font. The slant angle is
    // fixed, so whether a transform is present is enough to compare.
    for (std::size_t i = 0; i < d_.fonts.size(); ++i) {
      const ItemFont& f = d_.fonts[i];
      if (f.entry == entry &&
          std::bit_cast<std::uint32_t>(f.size) == std::bit_cast<std::uint32_t>(style.size) &&
          f.variations == variations && f.embolden == embolden &&
          f.glyph_transform.has_value() == oblique)
        return static_cast<std::uint32_t>(i);
    }
    ItemFont f;
    f.entry = entry;
    f.font = face->data();
    f.size = style.size;
    f.variations = variations;
    hb_font_t* font = face->font(variations);
    unsigned length = 0;
    const int* coords = hb_font_get_var_coords_normalized(font, &length);
    for (unsigned i = 0; i < length; ++i)
      f.coords.push_back(static_cast<std::int16_t>(coords[i]));
    if (oblique)
      f.glyph_transform = plat::vector::Affine::skew(-std::tan(14.0 * M_PI / 180.0), 0.0);
    f.embolden = embolden;
    // Face metrics are in font units. At size 16 with 1000 units per em the scale is 0.016, and an
    // ascent of 800 becomes 12.8.
    const float scale = style.size / static_cast<float>(face->upem());
    f.ascent = face->ascent(font) * scale;
    f.descent = face->descent(font) * scale;
    const Decoration u = face->underline(font);
    const Decoration st = face->strikethrough(font);
    f.underline = {u.offset * scale, u.size * scale};
    f.strikethrough = {st.offset * scale, st.size * scale};
    d_.fonts.push_back(std::move(f));
    return static_cast<std::uint32_t>(d_.fonts.size() - 1);
  }

 private:
  FontCollection& fonts_;
  CollectionData& c_;
  ParagraphData& d_;
};

// Brush and decorations are left out on purpose of shaping: a colour change inside a word keeps
// one item, so ligatures and kerning survive, and the runs are split by style later.
bool same_shaping(const Style& a, const Style& b) {
  return std::bit_cast<std::uint32_t>(a.size) == std::bit_cast<std::uint32_t>(b.size) &&
         a.features == b.features && a.variations == b.variations && a.attrs == b.attrs;
}

// Walks the text by grapheme cluster, gives each one a font, and extends the last item while font,
// level, script and shaping style agree. Styles, levels and scripts must already be resolved for
// the same index.
void itemize(Scratch& s, FontCollection& fonts, ParagraphData& d) {
  FontChooser chooser(fonts, d);
  const TextIndex& ix = s.index;
  d.items.clear();
  s.face_choice.clear();
  std::size_t previous_entry = kNone;
  std::int32_t at = 0;
  UErrorCode err = U_ZERO_ERROR;
  ubrk_setText(s.graphemes, ix.utf16.data(), static_cast<std::int32_t>(ix.utf16.size()), &err);
  // The search for a boundary after 0 finds none in an empty text, so no items are made.
  for (std::int32_t next = ubrk_following(s.graphemes, 0); next != UBRK_DONE;
       at = next, next = ubrk_following(s.graphemes, next)) {
    const std::size_t first = ix.utf16_cp[static_cast<std::size_t>(at)];
    // The end of the text has no code point to look up, so it maps to the code point count.
    const std::size_t last = next >= static_cast<std::int32_t>(ix.utf16.size())
                                 ? ix.size()
                                 : ix.utf16_cp[static_cast<std::size_t>(next)];
    const std::span<const char32_t> cps(ix.cps.data() + first, last - first);
    // Style, level and script are taken from the first code point for the whole cluster, so a
    // style edge inside a cluster takes effect only after it.
    const std::uint32_t style_index = s.cp_style[first];
    const Style& style = d.styles[style_index];
    const bool all_ignorable = std::all_of(cps.begin(), cps.end(), ignorable);
    std::size_t entry = kNone;
    // A newline or stray joiner stays with the font before it, which avoids a needless item break.
    if (all_ignorable && previous_entry != kNone) {
      entry = previous_entry;
    } else {
      // The low 21 bits hold the code point, with the raw script from bit 27, the resolved script
      // from bit 37 and the style index from bit 48. Both scripts belong in the key because choose
      // consults the fallbacks of both.
      const std::uint64_t key = (static_cast<std::uint64_t>(std::min(style_index, 0xFFFFu)) << 48) |
                                (static_cast<std::uint64_t>(s.cp_script[first] & 0x3FF) << 37) |
                                (static_cast<std::uint64_t>(s.cp_raw_script[first] & 0x3FF) << 27) |
                                static_cast<std::uint64_t>(cps.front());
      // The key has room for one code point, so longer clusters are chosen afresh.
      auto it = cps.size() == 1 ? s.face_choice.find(key) : s.face_choice.end();
      if (it != s.face_choice.end()) {
        entry = it->second;
      } else {
        entry = chooser.choose(style, s.cp_script[first], s.cp_raw_script[first], cps);
        if (cps.size() == 1) s.face_choice.emplace(key, entry);
      }
    }
    previous_entry = entry;
    Item item;
    item.font = entry == kNone ? kNone : chooser.item_font(entry, style);
    item.style = style_index;
    item.level = s.cp_level[first];
    item.script = hb_script_from_string(script_code(s.cp_script[first]).c_str(), -1);
    item.start = ix.starts[first];
    item.end = ix.starts[last];
    if (!d.items.empty()) {
      Item& back = d.items.back();
      // The merged item keeps the style index of its first cluster; same_shaping guarantees that
      // the rest shapes alike.
      if (back.font == item.font && back.level == item.level && back.script == item.script &&
          same_shaping(d.styles[back.style], style)) {
        back.end = item.end;
        continue;
      }
    }
    d.items.push_back(item);
  }
  // Metrics of a line with no character: the default style's first font.
  const std::size_t entry = chooser.choose(d.styles[0], USCRIPT_LATIN, USCRIPT_LATIN, {});
  // The empty span passed to choose lets the first loadable face win without a coverage test.
  d.empty_font = entry == kNone ? kNone : chooser.item_font(entry, d.styles[0]);
}

}  // namespace

}  // namespace detail

// Accepts only non-empty ranges whose ends fall between UTF-8 characters. In a two-byte "é" (C3
// A9) the range 0..2 passes, while 0..1 fails because A9 is a continuation byte.
bool is_char_range(std::string_view text, std::size_t start, std::size_t end) {
  auto boundary = [&](std::size_t i) {
    return i == text.size() || (static_cast<unsigned char>(text[i]) & 0xC0) != 0x80;
  };
  // The order matters: both ends are known to lie within the text before boundary reads a byte.
  return start < end && end <= text.size() && boundary(start) && boundary(end);
}

LayoutContext::LayoutContext() : scratch_(std::make_unique<detail::Scratch>()) {}
LayoutContext::~LayoutContext() = default;
LayoutContext::LayoutContext(LayoutContext&&) noexcept = default;
LayoutContext& LayoutContext::operator=(LayoutContext&&) noexcept = default;

// The order of the steps is fixed: itemize reads the styles, levels and scripts, shaping reads the
// items, and line breaking needs shaped clusters with their breaks marked. The paragraph comes
// back already broken without a width limit and aligned to the start, so it can be measured at
// once.
Paragraph detail::build_paragraph(LayoutContext& context, FontCollection& fonts, std::string text,
                                  const StyleRanges& styles, bool quantize) {
  auto d = std::make_shared<ParagraphData>();
  d->text = std::move(text);
  d->quantize = quantize;
  Scratch& s = context.scratch();
  // The scratch is reused between paragraphs, so its index is refilled first and the steps after
  // it size their arrays by it.
  s.index.assign(d->text);
  resolve_styles(styles, *d, s);
  resolve_bidi(*d, s);
  resolve_scripts(s);
  itemize(s, fonts, *d);
  shape_items(s, fonts, *d);
  mark_breaks(s, *d);
  d->content = content_widths(*d);
  break_lines(*d, std::nullopt);
  align_lines(*d, std::nullopt, Alignment::Start);
  return Paragraph(std::move(d));
}

}  // namespace plat::text
