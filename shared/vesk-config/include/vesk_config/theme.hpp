// The vocabulary of the look: theme ids, named accents, accent words and palette slots, with the
// small pure operations that parse, validate and resolve them. Names and words compare exactly
// and case-sensitively; "trim" removes White_Space from both ends.
#pragma once

#include <array>
#include <cstdint>
#include <expected>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace vesk_config {

struct VeskConfig;

struct Rgb {
  std::uint8_t r = 0, g = 0, b = 0;
  bool operator==(const Rgb&) const = default;
};

struct ThemeName {
  std::string_view id;       // stored in `theme_variant`
  std::string_view display;  // the toolkit's theme of that name
};
inline constexpr std::array<ThemeName, 7> kThemes{{
    {"iriset", "Iriset"},
    {"iriset-light", "Iriset Light"},
    {"ombrel", "Ombrel"},
    {"dark", "Dark"},
    {"light", "Light"},
    {"aurora", "Aurora"},
    {"sunset", "Sunset"},
}};

struct NamedAccent {
  std::string_view name;
  std::string_view hex;  // "#RRGGBB", upper case
};
inline constexpr std::array<NamedAccent, 5> kNamedAccents{{
    {"quarnell", "#6E8CDC"},
    {"tessarim", "#B9C9E8"},
    {"tarvik", "#E8C97A"},
    {"fabro", "#E89B6E"},
    {"haldrune", "#8FB58C"},
}};

// What `accent` may be besides a hexadecimal colour, in the order messages list them.
inline constexpr std::array<std::string_view, 7> kAccentWords{
    "default", "quarnell", "tessarim", "tarvik", "fabro", "haldrune", "gradient"};

// The sixteen palette slots, slot 0 first.
inline constexpr std::array<std::string_view, 16> kPaletteSlots{
    "bg_app",         "bg_panel",  "bg_panel_alt",    "bg_input",
    "bg_input_focus", "bg_button", "bg_button_hover", "bg_selected",
    "bg_row_hover",   "fg_text",   "fg_muted",        "fg_placeholder",
    "fg_destructive", "border",    "border_focus",    "accent"};

// ---- Defaults of the configuration record ----
std::string default_theme_variant();         // "iriset"
std::string default_accent();                // "gradient"
std::vector<std::string> default_accents();  // the five named accents' colours, in table order

// ---- Operations ----
// The display name of a theme id compared with its ASCII letters lowered (nothing trimmed).
std::optional<std::string_view> canonical_theme_name(std::string_view id);
// Trimmed, any number of leading '#' dropped, then six or three hexadecimal digits ("abc" is
// #AABBCC); anything else is none.
std::optional<Rgb> parse_hex_rgb(std::string_view text);
// A named accent's colour or a hexadecimal colour; none for "default" and "gradient".
std::optional<Rgb> accent_rgb(std::string_view accent);
// accent_rgb as "#RRGGBB" in upper case.
std::optional<std::string> accent_hex(std::string_view accent);
// An accent word or a hexadecimal colour, else "accent inválido: {value} (usar {words} o un hex
// #RRGGBB)".
std::expected<void, std::string> validate_accent(std::string_view accent);
bool is_palette_slot(std::string_view name);  // trimmed first
bool accent_is_gradient(std::string_view accent);
// The accent is "gradient" and the palette has no "accent" slot of its own.
bool sigue_al_gradiente(const VeskConfig& config);

}  // namespace vesk_config
