/*
 * Turns CSS-like text into font stacks and OpenType settings, and writes one style property at a
 * time into a Style. The parsers cut their input at commas outside quotes and drop an entry they
 * can't read without giving up the rest, so bad text yields a shorter list, not an error. Features
 * and variations share the tag reader and differ in the values they accept. Applying a property
 * overwrites the matching field, so with several of one kind the last one wins.
 */
#include "plat/text/style.hpp"

#include <charconv>
#include <optional>

#include "collection.hpp"

namespace plat::text {

namespace {

// Read in both directions. The names must be in lower case, because the parser lowers a word
// before it compares it with them.
constexpr std::pair<std::string_view, GenericFamily> kGenerics[] = {
    {"sans-serif", GenericFamily::SansSerif}, {"serif", GenericFamily::Serif},
    {"monospace", GenericFamily::Monospace},  {"cursive", GenericFamily::Cursive},
    {"fantasy", GenericFamily::Fantasy},      {"system-ui", GenericFamily::SystemUi},
    {"emoji", GenericFamily::Emoji},
};

bool is_blank(char c) {
  return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f';
}

std::string_view trim(std::string_view s) {
  // The empty check has to come first, as front() and back() on an empty view are undefined; a
  // blank-only string ends up empty.
  while (!s.empty() && is_blank(s.front()))
    s.remove_prefix(1);
  while (!s.empty() && is_blank(s.back()))
    s.remove_suffix(1);
  return s;
}

// Splits at commas outside quotes.
std::vector<std::string_view> split_list(std::string_view text) {
  std::vector<std::string_view> parts;
  // Holds the quote character that is open, or 0; the other kind of quote inside it is plain text.
  char quote = 0;
  std::size_t start = 0;
  for (std::size_t i = 0; i < text.size(); ++i) {
    const char c = text[i];
    if (quote) {
      if (c == quote) quote = 0;
    } else if (c == '"' || c == '\'') {
      quote = c;
    } else if (c == ',') {
      parts.push_back(text.substr(start, i - start));
      start = i + 1;
    }
  }
  // The last piece has no comma after it. Empty text thus gives one empty piece, which the callers
  // skip, and an unclosed quote takes the rest of the text into this piece.
  parts.push_back(text.substr(start));
  return parts;
}

// An entry "tag value": the tag (quoted or not, four printable ASCII bytes) and the rest.
std::optional<std::pair<std::uint32_t, std::string_view>> split_tag(std::string_view entry) {
  entry = trim(entry);
  std::string_view tag;
  if (!entry.empty() && (entry.front() == '"' || entry.front() == '\'')) {
    // For "wght" 700 the closing quote is at 5, so the tag is the 4 bytes from 1, and the blank
    // and 700 remain.
    const std::size_t close = entry.find(entry.front(), 1);
    if (close == std::string_view::npos) return std::nullopt;
    tag = entry.substr(1, close - 1);
    entry.remove_prefix(close + 1);
  } else {
    std::size_t end = 0;
    while (end < entry.size() && !is_blank(entry[end]))
      ++end;
    tag = entry.substr(0, end);
    entry.remove_prefix(end);
  }
  if (tag.size() != 4) return std::nullopt;
  std::uint32_t value = 0;
  for (const char c : tag) {
    // Bytes of non-ASCII characters fail here whether char is signed (negative) or unsigned (above
    // 0x7E).
    if (c < 0x20 || c > 0x7E) return std::nullopt;
    // The first character ends up in the highest byte: wght becomes 0x77676874.
    value = (value << 8) | static_cast<std::uint8_t>(c);
  }
  return std::make_pair(value, trim(entry));
}

}  // namespace

std::string_view generic_name(GenericFamily family) {
  for (const auto& [name, g] : kGenerics)
    if (g == family) return name;
  return "sans-serif";
}

FontStack parse_font_stack(std::string_view css_list) {
  FontStack stack;
  for (std::string_view part : split_list(css_list)) {
    part = trim(part);
    if (part.empty()) continue;
    // A quoted name is a family even if it spells a generic keyword. The size check keeps a lone
    // quote from counting as both ends.
    if (part.size() >= 2 && (part.front() == '"' || part.front() == '\'') &&
        part.back() == part.front()) {
      const std::string_view name = trim(part.substr(1, part.size() - 2));
      if (!name.empty()) stack.emplace_back(std::string(name));
      continue;
    }
    const std::string lower = detail::ascii_lower(part);
    bool generic = false;
    for (const auto& [name, g] : kGenerics) {
      if (lower == name) {
        stack.emplace_back(g);
        generic = true;
      }
    }
    if (!generic) stack.emplace_back(std::string(part));
  }
  return stack;
}

std::vector<FontSetting> parse_feature_settings(std::string_view text) {
  std::vector<FontSetting> out;
  for (std::string_view entry : split_list(text)) {
    if (trim(entry).empty()) continue;
    auto tagged = split_tag(entry);
    if (!tagged) continue;
    const auto [tag, rest] = *tagged;
    int value = 1;
    if (rest == "on" || rest.empty()) {
      value = 1;
    } else if (rest == "off") {
      value = 0;
    } else {
      // The number must fill the whole rest: 1.5 stops at the dot and is dropped, as are 2x, -1
      // and a value too large for int.
      const auto r = std::from_chars(rest.data(), rest.data() + rest.size(), value);
      if (r.ec != std::errc{} || r.ptr != rest.data() + rest.size() || value < 0) continue;
    }
    out.push_back({tag, static_cast<float>(value)});
  }
  return out;
}

std::vector<FontSetting> parse_variation_settings(std::string_view text) {
  std::vector<FontSetting> out;
  for (std::string_view entry : split_list(text)) {
    if (trim(entry).empty()) continue;
    auto tagged = split_tag(entry);
    if (!tagged) continue;
    const auto [tag, rest] = *tagged;
    float value = 0.f;
    const auto r = std::from_chars(rest.data(), rest.data() + rest.size(), value);
    // Unlike a feature, a variation needs a number: a bare tag, on and off are all dropped.
    if (rest.empty() || r.ec != std::errc{} || r.ptr != rest.data() + rest.size()) continue;
    out.push_back({tag, value});
  }
  return out;
}

void apply(Style& style, const StyleProperty& property) {
  // One overload per property and no catch-all, so std::visit fails to compile when the variant
  // gains an alternative that has none here.
  struct Visitor {
    Style& s;
    // An empty list keeps text visible in the default family.
    void operator()(const prop::FontStack& p) {
      s.families = p.families.empty() ? text::FontStack{GenericFamily::SansSerif} : p.families;
    }
    void operator()(const prop::FontSize& p) { s.size = p.value; }
    void operator()(const prop::LineHeight& p) { s.line_height = p.factor; }
    void operator()(const prop::FontWeight& p) { s.attrs.weight = p.value; }
    void operator()(const prop::FontItalic& p) { s.attrs.italic = p.italic; }
    // Ratio to percent: 0.75 is stored as 75.
    void operator()(const prop::FontWidth& p) { s.attrs.width = p.ratio * 100.f; }
    void operator()(const prop::Underline& p) { s.underline = p.on; }
    void operator()(const prop::Strikethrough& p) { s.strikethrough = p.on; }
    void operator()(const prop::UnderlineMetrics& p) { s.underline_metrics = p.metrics; }
    void operator()(const prop::StrikethroughMetrics& p) { s.strikethrough_metrics = p.metrics; }
    void operator()(const prop::LetterSpacing& p) { s.letter_spacing = p.value; }
    void operator()(const prop::WordSpacing& p) { s.word_spacing = p.value; }
    void operator()(const prop::Wrap& p) { s.wrap = p.mode; }
    void operator()(const prop::FontFeatures& p) { s.features = p.settings; }
    void operator()(const prop::FontVariations& p) { s.variations = p.settings; }
  };
  std::visit(Visitor{style}, property);
}

}  // namespace plat::text
