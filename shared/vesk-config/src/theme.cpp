/*
 * Turns the theme and accent texts of a configuration into values a caller can use, and supplies
 * their defaults. Accent texts pass through one hex parser: names from the accent table are first
 * replaced by their hex, and anything else must itself be hex. Formatting and validation build on
 * that parser, so they accept the same spellings. Nothing here keeps state, and failure comes back
 * as an empty optional or an error text.
 */
#include "vesk_config/theme.hpp"

#include <fmt/format.h>

#include <algorithm>

#include "plat/unicode/text.hpp"
#include "vesk_config/config.hpp"

namespace vesk_config {

namespace {

using plat::unicode::trim_white_space;

std::optional<std::uint8_t> hex_digit(char c) {
  if (c >= '0' && c <= '9') return static_cast<std::uint8_t>(c - '0');
  if (c >= 'a' && c <= 'f') return static_cast<std::uint8_t>(c - 'a' + 10);
  if (c >= 'A' && c <= 'F') return static_cast<std::uint8_t>(c - 'A' + 10);
  return std::nullopt;
}

template <std::size_t N>
bool is_one_of(std::string_view word, const std::array<std::string_view, N>& words) {
  return std::find(words.begin(), words.end(), word) != words.end();
}

}  // namespace

std::string default_theme_variant() {
  return "iriset";
}

std::string default_accent() {
  return "gradient";
}

std::vector<std::string> default_accents() {
  std::vector<std::string> out;
  for (const NamedAccent& a : kNamedAccents)
    out.emplace_back(a.hex);
  return out;
}

std::optional<std::string_view> canonical_theme_name(std::string_view id) {
  std::string lowered(id);
  // Folds ASCII letters only, independent of locale; the table's ids have to be lowercase to be
  // found.
  for (char& c : lowered)
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  for (const ThemeName& t : kThemes)
    if (t.id == lowered) return t.display;
  return std::nullopt;  // the empty id included
}

std::optional<Rgb> parse_hex_rgb(std::string_view text) {
  std::string_view digits = trim_white_space(text);
  // Drops any run of leading '#'. When nothing else is left the search gives npos, and the min
  // turns that into the whole length.
  digits.remove_prefix(std::min(digits.find_first_not_of('#'), digits.size()));
  std::uint8_t v[6] = {};
  if (digits.size() != 6 && digits.size() != 3) return std::nullopt;
  for (std::size_t i = 0; i < digits.size(); ++i) {
    const auto d = hex_digit(digits[i]);
    if (!d) return std::nullopt;
    v[i] = *d;
  }
  // Short form: times 17 repeats the digit, so "f80" gives 255, 136, 0, the same as "ff8800".
  if (digits.size() == 3)
    return Rgb{static_cast<std::uint8_t>(v[0] * 17), static_cast<std::uint8_t>(v[1] * 17),
               static_cast<std::uint8_t>(v[2] * 17)};
  return Rgb{static_cast<std::uint8_t>(v[0] * 16 + v[1]),
             static_cast<std::uint8_t>(v[2] * 16 + v[3]),
             static_cast<std::uint8_t>(v[4] * 16 + v[5])};
}

std::optional<Rgb> accent_rgb(std::string_view accent) {
  const std::string_view value = trim_white_space(accent);
  // These two words have no single colour. They give the same empty result as malformed text, so
  // the result alone can't tell them apart.
  if (value == "default" || value == "gradient") return std::nullopt;
  for (const NamedAccent& a : kNamedAccents)
    if (a.name == value) return parse_hex_rgb(a.hex);
  return parse_hex_rgb(value);
}

std::optional<std::string> accent_hex(std::string_view accent) {
  const auto rgb = accent_rgb(accent);
  if (!rgb) return std::nullopt;
  return fmt::format("#{:02X}{:02X}{:02X}", rgb->r, rgb->g, rgb->b);
}

std::expected<void, std::string> validate_accent(std::string_view accent) {
  const std::string_view value = trim_white_space(accent);
  if (is_one_of(value, kAccentWords) || parse_hex_rgb(value)) return {};
  return std::unexpected(fmt::format("accent inválido: {} (usar {} o un hex #RRGGBB)", value,
                                     fmt::join(kAccentWords, "|")));
}

bool is_palette_slot(std::string_view name) {
  return is_one_of(trim_white_space(name), kPaletteSlots);
}

bool accent_is_gradient(std::string_view accent) {
  return trim_white_space(accent) == "gradient";
}

// An "accent" entry in the palette overrides the gradient, whatever colour it holds.
bool sigue_al_gradiente(const VeskConfig& config) {
  return accent_is_gradient(config.accent) && !config.palette.contains("accent");
}

}  // namespace vesk_config
