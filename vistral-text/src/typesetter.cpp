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
  return s.size() >= suffix.size() && s.substr(s.size() - suffix.size()) == suffix;
}

// Start of the last character of a non-empty text.
std::size_t last_char_start(std::string_view s) {
  std::size_t i = s.size() - 1;
  while (i > 0 && (static_cast<unsigned char>(s[i]) & 0xC0) == 0x80)
    --i;
  return i;
}

std::string_view trim_end_white_space(std::string_view s) {
  while (!s.empty()) {
    const std::size_t start = last_char_start(s);
    const std::u32string last = plat::unicode::to_utf32(s.substr(start));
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

std::string stack_monospace(const std::vector<std::string>& families) {
  std::vector<std::pair<int, std::string>> candidates;
  for (const std::string& name : families) {
    if (name.find("Nerd Font") == std::string::npos) continue;
    const int rank = ends_with(name, "Nerd Font Mono") ? 0 : ends_with(name, "Nerd Font") ? 1 : 2;
    candidates.emplace_back(rank, name);
  }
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
    std::vector<std::string> sans = inter;
    const auto before = font_context_.generic_family(plat::text::GenericFamily::SansSerif);
    sans.insert(sans.end(), before.begin(), before.end());
    font_context_.set_generic_family(plat::text::GenericFamily::SansSerif, std::move(sans));
  }
  const auto dejavu = font_context_.register_fonts(fonts.dejavu_sans);
  if (!dejavu.empty()) font_context_.append_fallbacks("Zyyy", {dejavu.front()});
  font_context_.register_fonts(fonts.liberation_mono);
  font_context_.register_fonts(fonts.liberation_mono_bold);
  monospace_stack_ = stack_monospace(font_context_.family_names());
}

plat::text::FontStack TypesetterProsa::stack_for(const std::string& family) const {
  return plat::text::parse_font_stack(family == kMonospace ? monospace_stack_ : family);
}

PlainLayout TypesetterProsa::layout(std::string_view text, float size,
                                    std::optional<float> max_width, TextAlign align,
                                    float line_height, bool italic,
                                    const std::optional<std::string>& family, float weight,
                                    bool underline, bool strikethrough, float letter_spacing,
                                    float word_spacing) {
  return layout_inner(text, size, max_width, align, line_height, italic, family, weight, underline,
                      strikethrough, letter_spacing, word_spacing, false, "", "", 100.f);
}

PlainLayout TypesetterProsa::layout_inner(std::string_view text, float size,
                                          std::optional<float> max_width, TextAlign align,
                                          float line_height, bool italic,
                                          const std::optional<std::string>& family, float weight,
                                          bool underline, bool strikethrough, float letter_spacing,
                                          float word_spacing, bool overflow_anywhere,
                                          std::string_view features, std::string_view variations,
                                          float font_width) {
  ShapeKey key{std::string(text),
               std::string(features),
               std::string(variations),
               family,
               max_width,
               size,
               line_height,
               weight,
               letter_spacing,
               word_spacing,
               font_width,
               italic,
               underline,
               strikethrough,
               overflow_anywhere,
               align};
  if (auto hit = cache_.get(key)) return *hit;
  PlainLayout built = build_plain(key);
  cache_.insert(std::move(key), built);
  return built;
}

PlainLayout TypesetterProsa::build_plain(const ShapeKey& k) {
  namespace prop = plat::text::prop;
  plat::text::RangedBuilder<plat::text::NoBrush> b(plain_context_, font_context_, k.text, true);
  b.push_default(prop::FontSize{k.size});
  b.push_default(prop::LineHeight{k.line_height});
  b.push_default(prop::FontWeight{k.weight});
  if (k.italic) b.push_default(prop::FontItalic{true});
  if (k.family) b.push_default(FontStack{stack_for(*k.family)});
  if (k.underline) b.push_default(prop::Underline{true});
  if (k.strikethrough) b.push_default(prop::Strikethrough{true});
  if (k.letter_spacing != 0.f) b.push_default(prop::LetterSpacing{k.letter_spacing});
  if (k.word_spacing != 0.f) b.push_default(prop::WordSpacing{k.word_spacing});
  if (k.overflow_anywhere) b.push_default(prop::Wrap{plat::text::OverflowWrap::Anywhere});
  if (!k.features.empty())
    b.push_default(prop::FontFeatures{plat::text::parse_feature_settings(k.features)});
  if (!k.variations.empty())
    b.push_default(prop::FontVariations{plat::text::parse_variation_settings(k.variations)});
  if (std::fabs(k.font_width - 100.f) > 0.01f)
    b.push_default(prop::FontWidth{k.font_width / 100.f});
  empujar_familia_emoji(b, k.text);
  PlainLayout layout = b.build();
  layout.break_all_lines(k.max_width);
  layout.align(k.max_width, to_alignment(k.align));
  return layout;
}

PlainLayout TypesetterProsa::layout_clamped(
    std::string_view text, float size, std::optional<float> max_width, TextAlign align,
    float line_height, bool italic, const std::optional<std::string>& family, float weight,
    std::optional<std::size_t> max_lines, bool ellipsis, bool underline, bool strikethrough,
    float letter_spacing, float word_spacing, bool overflow_anywhere, std::string_view features,
    std::string_view variations, float font_width) {
  auto lay = [&](std::string_view t) {
    return layout_inner(t, size, max_width, align, line_height, italic, family, weight, underline,
                        strikethrough, letter_spacing, word_spacing, overflow_anywhere, features,
                        variations, font_width);
  };
  PlainLayout full = lay(text);
  if (!max_lines || *max_lines == 0 || full.lines().size() <= *max_lines) return full;
  const std::size_t m = *max_lines;
  std::size_t cut = std::min(full.lines()[m - 1].text_end, text.size());
  while (cut > 0 && cut < text.size() && (static_cast<unsigned char>(text[cut]) & 0xC0) == 0x80)
    --cut;
  std::string_view prefix = trim_end_white_space(text.substr(0, cut));
  if (!ellipsis) return lay(prefix);
  while (true) {
    PlainLayout attempt = lay(std::string(prefix) + "\u2026");
    if (prefix.empty() || attempt.lines().size() <= m) return attempt;
    prefix = trim_end_white_space(prefix.substr(0, last_char_start(prefix)));
  }
}

RichLayout TypesetterProsa::layout_spans(std::string_view text, float size,
                                         plat::vector::Color color, float weight, float line_height,
                                         bool italic, const std::optional<std::string>& family,
                                         bool underline, bool strikethrough,
                                         std::span<const TextSpan> spans,
                                         std::optional<float> max_width, TextAlign align) {
  namespace prop = plat::text::prop;
  plat::text::RangedBuilder<RunBrush> b(rich_context_, font_context_, text, true);
  b.push_default(prop::FontSize{size});
  b.push_default(prop::LineHeight{line_height});
  b.push_default(prop::FontWeight{weight});
  if (italic) b.push_default(prop::FontItalic{true});
  if (family) b.push_default(FontStack{stack_for(*family)});
  b.push_default_brush(RunBrush{color});
  if (underline) b.push_default(prop::Underline{true});
  if (strikethrough) b.push_default(prop::Strikethrough{true});
  for (const TextSpan& span : spans) {
    const std::size_t start = span.range.start;
    const std::size_t end = span.range.end;
    if (!(start < end && end <= text.size())) continue;
    if (span.size) b.push(prop::FontSize{*span.size}, start, end);
    if (span.weight) b.push(prop::FontWeight{*span.weight}, start, end);
    if (span.italic) b.push(prop::FontItalic{*span.italic}, start, end);
    if (span.family) b.push(FontStack{plat::text::parse_font_stack(*span.family)}, start, end);
    if (span.color) b.push_brush(RunBrush{*span.color}, start, end);
    if (span.underline) b.push(prop::Underline{*span.underline}, start, end);
    if (span.strikethrough) b.push(prop::Strikethrough{*span.strikethrough}, start, end);
  }
  empujar_familia_emoji(b, text);
  RichLayout layout = b.build();
  layout.break_all_lines(max_width);
  layout.align(max_width, to_alignment(align));
  return layout;
}

RichLayout TypesetterProsa::layout_runs(std::string_view text, float size,
                                        plat::vector::Color color, std::span<const TextRun> runs,
                                        TextAlign align, float line_height, float weight,
                                        bool underline, bool strikethrough,
                                        const std::optional<std::string>& family) {
  namespace prop = plat::text::prop;
  plat::text::RangedBuilder<RunBrush> b(rich_context_, font_context_, text, true);
  if (family) b.push_default(FontStack{stack_for(*family)});
  b.push_default(prop::FontSize{size});
  b.push_default(prop::LineHeight{line_height});
  b.push_default(prop::FontWeight{weight});
  b.push_default_brush(RunBrush{color});
  if (underline) b.push_default(prop::Underline{true});
  if (strikethrough) b.push_default(prop::Strikethrough{true});
  for (const TextRun& run : runs)
    if (run.start < run.end && run.end <= text.size())
      b.push_brush(RunBrush{run.color}, run.start, run.end);
  empujar_familia_emoji(b, text);
  RichLayout layout = b.build();
  layout.break_all_lines(std::nullopt);
  layout.align(std::nullopt, to_alignment(align));
  return layout;
}

bool TypesetterProsa::hay_familia(std::string_view name) const {
  return font_context_.has_family(name);
}

std::vector<std::string> TypesetterProsa::familias_disponibles() const {
  std::vector<std::string> names = font_context_.family_names();
  std::sort(names.begin(), names.end());
  names.erase(std::unique(names.begin(), names.end()), names.end());
  return names;
}

bool TypesetterProsa::hay_fuente_de_emoji() const {
  return !font_context_.generic_family(plat::text::GenericFamily::Emoji).empty();
}

plat::text::FontCollection& TypesetterProsa::font_context_mut() {
  cache_.clear();
  return font_context_;
}

}  // namespace vistral_text
