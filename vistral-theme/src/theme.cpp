/*
 * Holds the fixed colour palettes and derives new colours from them. Lookups go by name: by_name
 * searches both tables, while all and next_after use kBuiltIn alone. girado copies a theme and
 * passes its slots through girar_matiz, which finds a colour's hue, turns it, then searches for
 * the saturation and value that bring back the old luminance. The tables are constexpr and themes
 * are returned by value, so callers never share state.
 */
#include "vistral_theme/theme.hpp"

#include <cmath>
#include <cstdint>

#include "canal.hpp"
#include "plat/num.hpp"

namespace vistral_theme {

namespace {

// Each byte n of 0xRRGGBB becomes n / 255. `alpha` is not masked, so it must stay within 0 to 255:
// 0xeb gives 235 / 255, about 0.92.
constexpr Color rgba(std::uint32_t rgb, std::uint32_t alpha) {
  return {static_cast<float>(rgb >> 16 & 0xFF) / 255.f, static_cast<float>(rgb >> 8 & 0xFF) / 255.f,
          static_cast<float>(rgb & 0xFF) / 255.f, static_cast<float>(alpha) / 255.f};
}
constexpr Color rgb(std::uint32_t rgb) {
  return rgba(rgb, 0xFF);
}

// Slots in order, four to a row: bg_app, bg_panel, bg_panel_alt, bg_input; bg_input_focus,
// bg_button, bg_button_hover, bg_selected; bg_row_hover, fg_text, fg_muted, fg_placeholder;
// fg_destructive, border, border_focus, accent.
// clang-format off
constexpr Theme kIriset{"Iriset",
    rgb(0x0d0e0f), rgb(0x17181b), rgb(0x141116), rgb(0x0a0b0c),
    rgb(0x121417), rgb(0x152f23), rgb(0x1c4431), rgb(0x1d5dcc),
    rgb(0x372e08), rgb(0xf5f2e9), rgb(0x9ca2ad), rgb(0x676c75),
    rgb(0xff5257), rgb(0x423647), rgb(0x337eff), rgb(0x337eff)};
constexpr Theme kIrisetLight{"Iriset Light",
    rgb(0xfffdf7), rgb(0xf0f4fb), rgb(0xf0e4f5), rgb(0xffffff),
    rgb(0xf7faff), rgb(0xb7edd4), rgb(0x93dbba), rgb(0x99beff),
    rgb(0xfceca9), rgb(0x17191c), rgb(0x575c66), rgb(0x858c99),
    rgb(0xc70a10), rgb(0xc8b2d1), rgb(0x0a53d1), rgb(0x0a53d1)};
constexpr Theme kOmbrel{"Ombrel",
    rgb(0x141311), rgb(0x1e1c1a), rgb(0x191816), rgb(0x181715),
    rgb(0x201e1c), rgb(0x2a2825), rgb(0x383531), rgb(0x1a4a40),
    rgb(0x282623), rgb(0xe8e6e0), rgb(0xa09a90), rgb(0x706b63),
    rgb(0xe87461), rgb(0x36332f), rgb(0x2bd9a6), rgb(0x2bd9a6)};
constexpr Theme kDark{"Dark",
    rgb(0x0e1016), rgb(0x161a24), rgb(0x12161e), rgb(0x10141c),
    rgb(0x141a26), rgb(0x242a38), rgb(0x364056), rgb(0x3a4e80),
    rgb(0x242c3c), rgb(0xd6dee8), rgb(0x8c98aa), rgb(0x5f697a),
    rgb(0xdc6e6e), rgb(0x2e3646), rgb(0x6e8cdc), rgb(0x6e8cdc)};
constexpr Theme kLight{"Light",
    rgb(0xf4f6fa), rgb(0xe8ecf2), rgb(0xe0e6f0), rgb(0xffffff),
    rgb(0xfafcff), rgb(0xdce2ec), rgb(0xc8d2e2), rgb(0xa0b4dc),
    rgb(0xd6deec), rgb(0x18202d), rgb(0x566274), rgb(0x8c96a8),
    rgb(0xa83030), rgb(0xbec7d6), rgb(0x305cc4), rgb(0x305cc4)};
constexpr Theme kAurora{"Aurora",
    rgb(0x081216), rgb(0x0e1c22), rgb(0x0c181e), rgb(0x0a161c),
    rgb(0x0e1e26), rgb(0x142c34), rgb(0x1e424e), rgb(0x1e5a64),
    rgb(0x142e38), rgb(0xd6e8e8), rgb(0x82a8a8), rgb(0x5a7878),
    rgb(0xdc6e6e), rgb(0x26464e), rgb(0x50c8c8), rgb(0x50c8c8)};
constexpr Theme kSunset{"Sunset",
    rgb(0x160e0e), rgb(0x221616), rgb(0x1c1212), rgb(0x1c1212),
    rgb(0x241816), rgb(0x36221c), rgb(0x4e3226), rgb(0x784026),
    rgb(0x38241c), rgb(0xeedcc8), rgb(0xae8e78), rgb(0x786050),
    rgb(0xdc6464), rgb(0x462e24), rgb(0xe88c46), rgb(0xe88c46)};
// Every slot is a grey, black or white, so girado gives this palette back unchanged at any angle.
constexpr Theme kPrint{"Print",
    rgb(0xffffff), rgb(0xffffff), rgb(0xf6f6f6), rgb(0xffffff),
    rgb(0xf8f8f8), rgb(0xeeeeee), rgb(0xe0e0e0), rgb(0xdcdcdc),
    rgb(0xf0f0f0), rgb(0x000000), rgb(0x5a5a5a), rgb(0x8c8c8c),
    rgb(0x000000), rgb(0x000000), rgb(0x000000), rgb(0x000000)};
// The one palette here whose border_focus differs from its accent.
constexpr Theme kClassicBlue{"Classic Blue",
    rgb(0xecf0f9), rgb(0xd6dff7), rgb(0x3c64be), rgb(0xffffff),
    rgb(0xf8faff), rgb(0xdee6f6), rgb(0xc6d6f4), rgb(0x316ac5),
    rgb(0xd6e2f8), rgb(0x141e32), rgb(0x4e5c78), rgb(0x828ea8),
    rgb(0xb02020), rgb(0x7a98ce), rgb(0x316ac5), rgb(0x245edc)};
constexpr Theme kSilver{"Silver",
    rgb(0xf6f6f8), rgb(0xececf0), rgba(0xf2f2f5, 0xeb), rgb(0xffffff),
    rgb(0xfcfcff), rgb(0xe4e4e9), rgb(0xd6d6dd), rgb(0x0a84ff),
    rgb(0xe8eaf0), rgb(0x1c1c20), rgb(0x6e6e78), rgb(0xa0a0aa),
    rgb(0xd73a32), rgb(0xd0d0d7), rgb(0x0a84ff), rgb(0x0a84ff)};
constexpr Theme kFrost{"Frost",
    rgb(0xeff0f1), rgb(0xfcfcfc), rgb(0x31363b), rgb(0xffffff),
    rgb(0xf8fcfe), rgb(0xe0e2e4), rgb(0xd0d3d6), rgb(0x3daee9),
    rgb(0xe3e5e7), rgb(0x232629), rgb(0x63686d), rgb(0x969ba0),
    rgb(0xda4453), rgb(0xbcc0c4), rgb(0x3daee9), rgb(0x3daee9)};
constexpr Theme kTeal{"Teal",
    rgb(0x008080), rgb(0xc0c0c0), rgb(0x000080), rgb(0xffffff),
    rgb(0xffffff), rgb(0xc0c0c0), rgb(0xd0d0d0), rgb(0x000080),
    rgb(0xc8c8c8), rgb(0x000000), rgb(0x404040), rgb(0x707070),
    rgb(0x800000), rgb(0x808080), rgb(0x000080), rgb(0x000080)};
constexpr Theme kSlate{"Slate",
    rgb(0x2d465a), rgb(0xaeb2c3), rgb(0x788296), rgb(0xdcdee6),
    rgb(0xebedf4), rgb(0xa0a6b9), rgb(0xb0b6c8), rgb(0x5a8282),
    rgb(0xa8aec0), rgb(0x141820), rgb(0x404854), rgb(0x646c78),
    rgb(0x8c2828), rgb(0x6c7486), rgb(0x408484), rgb(0x408484)};
// clang-format on

constexpr std::array<Theme, 7> kBuiltIn{kIriset, kIrisetLight, kOmbrel, kDark,
                                        kLight,  kAurora,      kSunset};
// Found through by_name only; next_after treats these names as unknown.
constexpr std::array<Theme, 6> kFurther{kPrint, kClassicBlue, kSilver, kFrost, kTeal, kSlate};

// sRGB to linear light.
float lineal(float x) {
  // Dark values take the straight part of the curve: 10 / 255 is about 0.039 and gives 0.003,
  // while 0.5 takes the power and gives about 0.214.
  return x <= 0.04045f ? x / 12.92f : std::pow((x + 0.055f) / 1.055f, 2.4f);
}

float luminancia(float r, float g, float b) {
  return 0.2126f * lineal(r) + 0.7152f * lineal(g) + 0.0722f * lineal(b);
}

// The turned hue: its sector of the colour wheel (0 to 5) and where it lies within it.
struct Tono {
  int sector = 0;
  // Not the plain fraction: it rises from 0 to 1 in even sectors and falls back in odd ones, so
  // positions 0.5 and 1.5 both give 0.5.
  float f = 0.f;
};

// The colour of saturation s and value v at the hue, without alpha.
Color en_tono(Tono tono, float s, float v) {
  const float c = s * v;
  const float x = tono.f * c;
  // Lifts all three channels so that the largest equals v: with s 0.5 and v 0.8, c and m are both
  // 0.4 and the channels lie between 0.4 and 0.8.
  const float m = v - c;
  float r = c, g = 0.f, b = x;  // sector 5, and every sector past 4
  // clang-format off
  switch (tono.sector) {
    case 0: r = c,   g = x,   b = 0.f; break;
    case 1: r = x,   g = c,   b = 0.f; break;
    case 2: r = 0.f, g = c,   b = x;   break;
    case 3: r = 0.f, g = x,   b = c;   break;
    case 4: r = x,   g = 0.f, b = c;   break;
    default: break;
  }
  // clang-format on
  return {r + m, g + m, b + m, 1.f};
}

float luminancia_en(Tono tono, float s, float v) {
  const Color c = en_tono(tono, s, v);
  return luminancia(c.r, c.g, c.b);
}

}  // namespace

Color girar_matiz(const Color& color, float degrees) {
  const float r = color.r, g = color.g, b = color.b;
  // fmax and fmin pass over a NaN channel, as the other channels still say what the colour is.
  const float max = std::fmax(std::fmax(r, g), b);
  const float min = std::fmin(std::fmin(r, g), b);
  const float delta = max - min;
  // Greys and black return before the angle is looked at, so even a NaN angle leaves them exact.
  // This also keeps the divisions by delta and max from dividing by zero.
  if (delta <= 0.f || max <= 0.f) return color;

  float h;
  if (max == r) {
    h = 60.f * std::fmod((g - b) / delta, 6.f);
  } else if (max == g) {
    h = 60.f * ((b - r) / delta + 2.f);
  } else {
    h = 60.f * ((r - g) / delta + 4.f);
  }
  // Only the red branch goes negative, when blue exceeds green: (1, 0, 0.5) gives -30, which
  // becomes 330.
  if (h < 0.f) h += 360.f;
  const float s = delta / max;
  // For example 0xf6f6f8 has s = 2 / 248, about 0.008, and comes back as it is.
  if (s < 0.02f) return color;  // a grey keeps no hue worth turning
  const float y0 = luminancia(r, g, b);

  float o = std::fmod(degrees + h, 360.f);
  // A tiny negative remainder can round up to exactly 360. Then p is 6, which en_tono handles in
  // its default case with f 0, the same pure red as sector 0.
  if (o < 0.f) o += 360.f;
  const float p = o / 60.f;
  // A NaN or infinite angle makes p NaN: sector 0, and every channel NaN.
  const Tono tono{plat::num::saturating_cast<int>(p), 1.f - std::fabs(std::fmod(p, 2.f) - 1.f)};

  // Keep the saturation unless even full value is too dark for the luminance.
  float sat = s;
  // Full value is the brightest this hue gets at saturation s. Less saturation adds white and
  // raises the luminance, so the search runs between 0 and s.
  if (y0 > luminancia_en(tono, s, 1.f)) {
    float low = 0.f, high = s;
    for (int i = 0; i < 20; ++i) {
      const float mid = (low + high) * 0.5f;
      if (luminancia_en(tono, mid, 1.f) < y0) {
        high = mid;
      } else {
        low = mid;
      }
    }
    // The lower bound is the side that was still bright enough, so the value search below can
    // reach y0.
    sat = low;
  }
  float low = 0.f, high = 1.f;
  // With the saturation fixed, luminance grows with value. Twenty halvings narrow the range to
  // 2^-20, about 1e-6.
  for (int i = 0; i < 20; ++i) {
    const float mid = (low + high) * 0.5f;
    if (luminancia_en(tono, sat, mid) < y0) {
      low = mid;
    } else {
      high = mid;
    }
  }
  Color out = en_tono(tono, sat, (low + high) * 0.5f);
  // en_tono sets alpha to 1, so the original has to be put back.
  out.a = color.a;
  return out;
}

Theme Theme::default_() {
  return kDark;
}

std::array<Theme, 7> Theme::all() {
  return kBuiltIn;
}

std::optional<Theme> Theme::by_name(std::string_view name) {
  for (const Theme& t : kBuiltIn)
    if (t.name == name) return t;
  for (const Theme& t : kFurther)
    if (t.name == name) return t;
  return std::nullopt;
}

Theme Theme::next_after(std::string_view name) {
  // The remainder wraps the last entry, Sunset at 6, round to Iriset at 0.
  for (std::size_t i = 0; i < kBuiltIn.size(); ++i)
    if (kBuiltIn[i].name == name) return kBuiltIn[(i + 1) % kBuiltIn.size()];
  return kBuiltIn[0];
}

Theme Theme::girado(float degrees) const {
  // The copy carries over the name and fg_destructive, which the loop skips so that the warning
  // colour keeps its hue.
  Theme out = *this;
  for (Color Theme::*slot : kSlots)
    if (slot != &Theme::fg_destructive) out.*slot = girar_matiz(this->*slot, degrees);
  return out;
}

Color Theme::sunken() const {
  const Color& c = bg_app;
  // On the stored sRGB values, not linear light: a quick dark-or-light test.
  const float y = 0.2126f * c.r + 0.7152f * c.g + 0.0722f * c.b;
  // Dark's 0x0e1016 is halved to 0x07080b; Light's red 0xf4 is 244, and 244 * 0.93 = 226.9 gives
  // 0xe3.
  const float factor = y < 0.5f ? 0.5f : 0.93f;
  // Rounding to whole bytes makes the result equal to a colour written in hex, with no fraction
  // left over from the factor.
  const auto quantised = [](float x) { return static_cast<float>(detail::a_byte(x)) / 255.f; };
  return {quantised(c.r * factor), quantised(c.g * factor), quantised(c.b * factor),
          quantised(c.a)};
}

}  // namespace vistral_theme
