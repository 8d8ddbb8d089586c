/*
 * Turns strings and styles into positioned lines and runs, using the embedded fonts together with
 * those of the system source. Plain text goes through a cache keyed on text, style and typography,
 * and clamping to a line count works by laying out shorter prefixes through that same cache. Text
 * with spans is built on each call. Both routes end in one helper that marks the emoji, builds,
 * breaks the lines and aligns them. Cached layouts depend on the font collection, so handing it
 * out for changes empties the cache.
 */
#include "vistral_text/typesetter.hpp"

#include <algorithm>
#include <cmath>

#include "embedded.hpp"
#include "plat/unicode/text.hpp"

namespace vistral_text {

namespace embedded {

const Fonts& fonts() {
  auto blob = [](const unsigned char* data, std::size_t size) {
    return plat::vector::Blob(std::vector<std::uint8_t>(data, data + size));
  };
  // Initialisation of a local static is thread-safe, so engines started at once on several threads
  // still share one set.
  static const Fonts fonts{
      blob(Inter_Regular_otf, Inter_Regular_otf_size),
      blob(DejaVuSans_ttf, DejaVuSans_ttf_size),
      blob(LiberationMono_Regular_ttf, LiberationMono_Regular_ttf_size),
      blob(LiberationMono_Bold_ttf, LiberationMono_Bold_ttf_size),
  };
  return fonts;
}

}  // namespace embedded

namespace {

using plat::text::prop::FontStack;

constexpr std::string_view kMonospace = "Liberation Mono";

bool ends_with(std::string_view s, std::string_view suffix) {
  // The size test comes first because the unsigned subtraction would wrap for a suffix longer than
  // the text.
  return s.size() >= suffix.size() && s.substr(s.size() - suffix.size()) == suffix;
}

// Start of the last character of a non-empty text.
std::size_t last_char_start(std::string_view s) {
  std::size_t i = s.size() - 1;
  // UTF-8 continuation bytes have the form 10xxxxxx. In "a…", four bytes long, i goes from 3 to 2
  // to 1 and stops on the lead byte of the ellipsis.
  while (i > 0 && (static_cast<unsigned char>(s[i]) & 0xC0) == 0x80)
    --i;
  return i;
}

std::string_view trim_end_white_space(std::string_view s) {
  while (!s.empty()) {
    const std::size_t start = last_char_start(s);
    const std::u32string last = plat::unicode::to_utf32(s.substr(start));
    // A tail that does not decode to exactly one code point ends the trimming and stays in the
    // text.
    if (last.size() != 1 || !plat::unicode::is_white_space(last[0])) break;
    s = s.substr(0, start);
  }
  return s;
}

}  // namespace

plat::text::Alignment to_alignment(TextAlign align) {
  switch (align) {
    case TextAlign::Center:
      return plat::text::Alignment::Center;
    case TextAlign::End:
      return plat::text::Alignment::End;
    case TextAlign::Justify:
      return plat::text::Alignment::Justify;
    case TextAlign::Start:
      break;
  }
  return plat::text::Alignment::Start;
}

// Builds a stack with Liberation Mono first and at most one Nerd Font family behind it.
std::string stack_monospace(const std::vector<std::string>& families) {
  std::vector<std::pair<int, std::string>> candidates;
  for (const std::string& name : families) {
    if (name.find("Nerd Font") == std::string::npos) continue;
    // Lower is better: a name ending in "Nerd Font Mono" ranks 0, one ending in "Nerd Font" 1, and
    // one with the words elsewhere, such as "X Nerd Font Propo", 2.
    const int rank = ends_with(name, "Nerd Font Mono") ? 0 : ends_with(name, "Nerd Font") ? 1 : 2;
    candidates.emplace_back(rank, name);
  }
  // Pairs compare by rank and then by name, so the choice does not depend on the order in which
  // families are listed: "B Nerd Font Mono" beats "A Nerd Font".
  std::stable_sort(candidates.begin(), candidates.end());
  if (candidates.empty()) return std::string(kMonospace);
  return std::string(kMonospace) + ", " + candidates.front().second;
}

TypesetterProsa::TypesetterProsa() : TypesetterProsa(plat::text::fontconfig_source()) {}

TypesetterProsa::TypesetterProsa(std::unique_ptr<plat::text::SystemFontSource> source)
    : font_context_(std::move(source)) {
  const embedded::Fonts& fonts = embedded::fonts();
  const auto inter = font_context_.register_fonts(fonts.inter);
  if (!inter.empty()) {
    // Inter goes ahead of the families already set for sans-serif, which remain behind it as
    // alternatives.
    std::vector<std::string> sans = inter;
    const auto before = font_context_.generic_family(plat::text::GenericFamily::SansSerif);
    sans.insert(sans.end(), before.begin(), before.end());
    font_context_.set_generic_family(plat::text::GenericFamily::SansSerif, std::move(sans));
  }
  const auto dejavu = font_context_.register_fonts(fonts.dejavu_sans);
  // Zyyy is the script code for characters common to many scripts, such as symbols; appending
  // leaves earlier fallbacks ahead of DejaVu Sans.
  if (!dejavu.empty()) font_context_.append_fallbacks("Zyyy", {dejavu.front()});
  font_context_.register_fonts(fonts.liberation_mono);
  font_context_.register_fonts(fonts.liberation_mono_bold);
  // Comes last so that the list of names already holds the embedded families.
  monospace_stack_ = stack_monospace(font_context_.family_names());
}

plat::text::FontStack TypesetterProsa::stack_for(const std::string& family) const {
  // Only the exact name is swapped for the prepared stack; a longer list that merely contains it
  // is parsed as written.
  return plat::text::parse_font_stack(family == kMonospace ? monospace_stack_ : family);
}

namespace {

// Emoji ranges, then lines broken and aligned as the style asks.
template <class B>
plat::text::Layout<B> finish(plat::text::RangedBuilder<B>& builder, std::string_view text,
                             const TextStyle& style) {
  // Has to precede build, because properties pushed afterwards could not reach the built layout.
  empujar_familia_emoji(builder, text);
  plat::text::Layout<B> layout = builder.build();
  // Lines must be broken before they are aligned, since alignment shares out the space left on
  // each finished line.
  layout.break_all_lines(style.max_width);
  layout.align(style.max_width, to_alignment(style.align));
  return layout;
}

}  // namespace

template <class B>
void TypesetterProsa::push_style(plat::text::RangedBuilder<B>& builder,
                                 const TextStyle& style) const {
  namespace prop = plat::text::prop;
  builder.push_default(prop::FontSize{style.size});
  builder.push_default(prop::LineHeight{style.line_height});
  builder.push_default(prop::FontWeight{style.weight});
  // Switches are pushed only when on; otherwise the builder's own defaults stand.
  if (style.italic) builder.push_default(prop::FontItalic{true});
  if (style.family) builder.push_default(FontStack{stack_for(*style.family)});
  if (style.underline) builder.push_default(prop::Underline{true});
  if (style.strikethrough) builder.push_default(prop::Strikethrough{true});
}

PlainLayout TypesetterProsa::layout(std::string_view text, const TextStyle& style) {
  return layout_inner(text, style, {});
}

PlainLayout TypesetterProsa::layout_inner(std::string_view text, const TextStyle& style,
                                          const Typography& typography) {
  // The return type makes this a copy, so the caller's layout outlives eviction or clearing of the
  // cache entry.
  return cached_plain(text, style, typography);
}

// The reference points into the cache, so callers must copy or read it before a later insertion or
// a clear can drop the entry.
const PlainLayout& TypesetterProsa::cached_plain(std::string_view text, const TextStyle& style,
                                                 const Typography& typography) {
  // The key owns its text because the entry outlives the caller's view. Typography is part of it,
  // so the same words with other letter spacing get their own entry.
  ShapeKey key{std::string(text), style, typography};
  if (const PlainLayout* hit = cache_.find(key)) return *hit;
  // Built while the key is still intact; the next line moves it into the cache.
  PlainLayout built = build_plain(key);
  return cache_.insert(std::move(key), std::move(built));
}

PlainLayout TypesetterProsa::build_plain(const ShapeKey& key) {
  namespace prop = plat::text::prop;
  const Typography& t = key.typography;
  plat::text::RangedBuilder<plat::text::NoBrush> b(plain_context_, font_context_, key.text, true);
  push_style(b, key.style);
  if (t.letter_spacing != 0.f) b.push_default(prop::LetterSpacing{t.letter_spacing});
  if (t.word_spacing != 0.f) b.push_default(prop::WordSpacing{t.word_spacing});
  if (t.overflow_anywhere) b.push_default(prop::Wrap{plat::text::OverflowWrap::Anywhere});
  if (!t.features.empty())
    b.push_default(prop::FontFeatures{plat::text::parse_feature_settings(t.features)});
  if (!t.variations.empty())
    b.push_default(prop::FontVariations{plat::text::parse_variation_settings(t.variations)});
  // The width is a percentage and the property a ratio: 75 becomes 0.75. Values within 0.01 of 100
  // count as normal and push nothing.
  if (std::fabs(t.font_width - 100.f) > 0.01f)
    b.push_default(prop::FontWidth{t.font_width / 100.f});
  return finish(b, key.text, key.style);
}

PlainLayout TypesetterProsa::layout_clamped(std::string_view text, const TextStyle& style,
                                            const Clamp& clamp, const Typography& typography) {
  return cached_clamped(text, style, clamp, typography);
}

TextExtent TypesetterProsa::measure_clamped(std::string_view text, const TextStyle& style,
                                            const Clamp& clamp, const Typography& typography) {
  // Reads the cached layout in place, which spares the copy that layout_clamped makes.
  const PlainLayout& l = cached_clamped(text, style, clamp, typography);
  return {l.width(), l.full_width(), l.height()};
}

// Each layout is read before the next one is asked for: the cache keeps it that long.
const PlainLayout& TypesetterProsa::cached_clamped(std::string_view text, const TextStyle& style,
                                                   const Clamp& clamp,
                                                   const Typography& typography) {
  auto lay = [&](std::string_view t) -> const PlainLayout& {
    return cached_plain(t, style, typography);
  };
  const PlainLayout& full = lay(text);
  // No limit, a limit of 0 and a text that already fits all return the full layout.
  if (!clamp.max_lines || *clamp.max_lines == 0 || full.lines().size() <= *clamp.max_lines)
    return full;
  const std::size_t m = *clamp.max_lines;
  // The check above guarantees that line m - 1 exists. With m = 2 and five lines, the cut is the
  // byte where the second line ends, capped at the length of the text.
  std::size_t cut = std::min(full.lines()[m - 1].text_end, text.size());
  // Backs up to a character boundary; a cut at the very end is one already, and text[cut] would be
  // out of range there.
  while (cut > 0 && cut < text.size() && (static_cast<unsigned char>(text[cut]) & 0xC0) == 0x80)
    --cut;
  std::string_view prefix = trim_end_white_space(text.substr(0, cut));
  if (!clamp.ellipsis) return lay(prefix);
  // The ellipsis may itself spill onto a further line, so characters come off the end until the
  // result fits: "mundo…", then "mund…", then "mun…". The prefix shrinks each round, and an empty
  // one is accepted whatever its line count, so the loop ends.
  while (true) {
    // The joined string is a temporary, but the cache key copies it; prefix views the caller's
    // text, so it stays valid from one attempt to the next.
    const PlainLayout& attempt = lay(std::string(prefix) + "\u2026");
    if (prefix.empty() || attempt.lines().size() <= m) return attempt;
    prefix = trim_end_white_space(prefix.substr(0, last_char_start(prefix)));
  }
}

RichLayout TypesetterProsa::layout_spans(std::string_view text, std::span<const TextSpan> spans,
                                         const TextStyle& style, plat::vector::Color color) {
  namespace prop = plat::text::prop;
  plat::text::RangedBuilder<RunBrush> b(rich_context_, font_context_, text, true);
  push_style(b, style);
  b.push_default_brush(RunBrush{color});
  for (const TextSpan& span : spans) {
    const std::size_t start = span.range.start;
    const std::size_t end = span.range.end;
    // Offsets are bytes. Empty, reversed or overlong spans are skipped whole: in a six-byte text,
    // {3, 3}, {5, 2} and {4, 7} have no effect.
    if (!(start < end && end <= text.size())) continue;
    // An unset field keeps the default, while a field set to false is still pushed, so a span can
    // switch off italics that the style turned on.
    if (span.size) b.push(prop::FontSize{*span.size}, start, end);
    if (span.weight) b.push(prop::FontWeight{*span.weight}, start, end);
    if (span.italic) b.push(prop::FontItalic{*span.italic}, start, end);
    if (span.family) b.push(FontStack{plat::text::parse_font_stack(*span.family)}, start, end);
    if (span.color) b.push_brush(RunBrush{*span.color}, start, end);
    if (span.underline) b.push(prop::Underline{*span.underline}, start, end);
    if (span.strikethrough) b.push(prop::Strikethrough{*span.strikethrough}, start, end);
  }
  return finish(b, text, style);
}

RichLayout TypesetterProsa::layout_runs(std::string_view text, std::span<const TextRun> runs,
                                        const TextStyle& style, plat::vector::Color color) {
  // A run is a span that sets only the colour.
  std::vector<TextSpan> spans;
  spans.reserve(runs.size());
  for (const TextRun& run : runs)
    spans.push_back({.color = run.color, .range = {run.start, run.end}});
  return layout_spans(text, spans, style, color);
}

bool TypesetterProsa::hay_familia(std::string_view name) const {
  return font_context_.has_family(name);
}

std::vector<std::string> TypesetterProsa::familias_disponibles() const {
  std::vector<std::string> names = font_context_.family_names();
  // std::unique drops only neighbouring duplicates, so the names must be sorted first.
  std::sort(names.begin(), names.end());
  names.erase(std::unique(names.begin(), names.end()), names.end());
  return names;
}

bool TypesetterProsa::hay_fuente_de_emoji() const {
  return !font_context_.generic_family(plat::text::GenericFamily::Emoji).empty();
}

plat::text::FontCollection& TypesetterProsa::font_context_mut() {
  // Layouts shaped with the old fonts must not be served after a change. The clearing happens only
  // on this call, so ask for the reference again before each change instead of keeping it.
  cache_.clear();
  return font_context_;
}

}  // namespace vistral_text
