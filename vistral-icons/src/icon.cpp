/*
 * Turns an icon value into its name or its drawing, and a symbol in UTF-8 text into an icon. Names
 * come from an array indexed by the value, and drawings from a switch that calls one function of
 * the detail namespace per value. The glyph table is written by icon, then flattened and sorted by
 * the compiler, so a lookup at run time is a trim, one decoding step and a binary search. The
 * tables are constants, so no call depends on an earlier one.
 */
#include "vistral_icons/icon.hpp"

#include <algorithm>
#include <array>
#include <string_view>
#include <utility>

#include "drawings.hpp"
#include "plat/unicode/text.hpp"

namespace vistral_icons {

namespace {

// clang-format off
constexpr std::array<std::string_view, Icon::kCount> kNames{
    "file", "folder", "folder_open", "save", "open", "plus", "minus", "x",
    "check", "edit", "trash", "chevron_up", "chevron_down", "chevron_left", "chevron_right", "home",
    "search", "info", "warning", "error", "bell", "settings", "more", "play",
    "pause", "stop", "skip_back", "skip_forward", "rewind", "fast_forward", "volume", "volume_mute",
    "repeat", "shuffle", "record", "equalizer", "camera", "gauge", "image", "music",
    "film", "archive", "code", "file_text", "link", "font", "grid", "rows",
    "table", "columns", "globe", "mountain", "leaf", "user", "droplet", "clock",
    "power", "mail", "keyboard", "palette", "lock", "key", "monitor", "sparkle",
    "mic", "mouse", "cloud", "moon", "refresh", "puzzle", "copy", "move",
    "eyedropper", "marquee", "bucket", "brush", "eraser", "gradient", "wand", "lasso",
    "polygon", "type", "stamp", "bandage", "pen", "layers", "select_all", "expand",
    "contract", "scissors", "paste", "duplicate", "crop", "trim", "mask", "invert",
    "mirror", "mirror_v", "square", "circle", "rounded_square", "star", "hexagon", "line",
    "flatten", "rotate_cw", "rotate_ccw", "shadow", "brightness", "contrast", "color_wheel", "blur",
    "levels", "curve", "segment", "heart", "upscale", "list_prev", "list_next", "eye",
};
// clang-format on

// The glyphs of each icon that has any. U+002B, the plus sign, is the only ASCII one; the
// double triangles U+23E9 and U+23EA are skips, not seeks.
struct Glifos {
  // An icon without glyphs, such as minus or home, has no row, so from_glyph never returns it.
  Icon icon;
  // Each char32_t is one glyph, so size() counts glyphs and not bytes: the row for file holds two.
  // The view points at a string literal, which lives as long as the program.
  std::u32string_view scalars;
};
// Rows, and the scalars inside a row, may stand in any order because kGlyphs is sorted afterwards.
// A scalar may appear only once in the whole table. Adding one also means raising the count
// asserted below and the one in icon_test.cpp, and a row for a new icon raises the number of icons
// expected there.
constexpr Glifos kTabla[] = {
    {Icon::file, U"\u2399\U0001F5A8"},
    {Icon::folder, U"\U0001F4C1\U0001F4C2"},
    {Icon::save, U"\U0001F4BE"},
    {Icon::plus, U"+\u2795"},
    {Icon::x, U"\u00D7\u2715\u2716\u2717"},
    {Icon::check, U"\u2713\u2714"},
    {Icon::edit, U"\u270E\u270F\U0001F589"},
    {Icon::trash, U"\U0001F5D1"},
    {Icon::chevron_up, U"\u25B2\u25B3"},
    {Icon::chevron_down, U"\u25BC\u25BD"},
    {Icon::chevron_left, U"\u2039\u25C0\u25C1"},
    {Icon::chevron_right, U"\u203A\u25B7\u25B8\u276D\u276F\u27E9"},
    {Icon::search, U"\U0001F50D\U0001F50E"},
    {Icon::info, U"\u2139\u24D8"},
    {Icon::warning, U"\u26A0"},
    {Icon::bell, U"\U0001F514"},
    {Icon::settings, U"\u2699\U0001F527\U0001F6E0"},
    {Icon::more, U"\u2026\u22EF"},
    {Icon::play, U"\u23F5\u25B6\u25BA"},
    {Icon::pause, U"\u23F8"},
    {Icon::stop, U"\u23F9\u25A0"},
    {Icon::skip_back, U"\u23EA\u23EE"},
    {Icon::skip_forward, U"\u23E9\u23ED"},
    {Icon::volume, U"\U0001F508\U0001F509\U0001F50A"},
    {Icon::volume_mute, U"\U0001F507"},
    {Icon::repeat, U"\U0001F501\U0001F502"},
    {Icon::shuffle, U"\U0001F500"},
    {Icon::record, U"\u23FA\u25C9\u25CF\u26AB"},
    {Icon::equalizer, U"\U0001F39A\U0001F39B"},
    {Icon::camera, U"\U0001F4F7\U0001F4F8"},
    {Icon::image, U"\U0001F5BC"},
    {Icon::music, U"\u266A\u266B\U0001F3B5\U0001F3B6"},
    {Icon::film, U"\U0001F39E\U0001F3AC\U0001F4FD"},
    {Icon::archive, U"\u26C1\U0001F4E6\U0001F5DC"},
    {Icon::code, U"\u2317\u25AB\u25AD"},
    {Icon::file_text, U"\U0001F4C3\U0001F4C4\U0001F4DD"},
    {Icon::link, U"\u26D3\U0001F517"},
    {Icon::grid, U"\u229E\u25A4\u25A6\U00010A55"},
    {Icon::rows, U"\u2261\u2263\u2630\U0001D362"},
    {Icon::globe, U"\U0001F30D\U0001F30E\U0001F30F\U0001F310"},
    {Icon::user, U"\U0001F464\U0001F64D\U0001F9D1"},
    {Icon::clock, U"\u231A\u23F0\u25F4\u25F5\u25F6\u25F7\U0001F550\U0001F552"},
    {Icon::power, U"\u23FB\u23FC\u2B58"},
    {Icon::mail, U"\u2709\U0001F4E7\U0001F4E8\U0001F4E9"},
    {Icon::keyboard, U"\u2328"},
    {Icon::palette, U"\U0001F3A8"},
    {Icon::lock, U"\U0001F50F\U0001F510\U0001F512"},
    {Icon::key, U"\U0001F511\U0001F5DD"},
    {Icon::monitor, U"\U0001F4BB\U0001F5A5\U0001F5B3"},
    {Icon::sparkle, U"\u2605\u2606\u2726\u2727\u2728\u2729\u2735\u2736\u2737\u2747\u2748\u274B"},
    {Icon::mic, U"\U0001F399\U0001F3A4"},
    {Icon::mouse, U"\U0001F5B1"},
    {Icon::cloud, U"\u2601"},
    {Icon::moon, U"\u25D0\u263E\U0001F319\U0001F31A"},
    {Icon::refresh, U"\u21B6\u21BA\u21BB\u238C\u27F3\u2941\U0001F503\U0001F504"},
    {Icon::puzzle, U"\U0001F9E9"},
    {Icon::copy, U"\u2398\u29C9\U0001F4CB"},
    {Icon::eraser, U"\u2326\u232B"},
    {Icon::layers, U"\u25C6\u25C7\u25C8"},
    {Icon::expand, U"\u2197\u21F1\u26F6"},
    {Icon::scissors, U"\u2701\u2702\u2703\u2704"},
    {Icon::duplicate, U"\u2389"},
};

// The same as (scalar value, icon) pairs sorted for a binary search, built at compile time.
constexpr std::size_t kGlyphCount = [] {
  // A std::array needs its length as a constant, so the rows are counted here before kGlyphs is
  // filled from them.
  std::size_t n = 0;
  for (const Glifos& row : kTabla)
    n += row.scalars.size();
  return n;
}();
// Pins the total, so a glyph dropped or added by accident stops the build.
static_assert(kGlyphCount == 170);
using Glyph = std::pair<char32_t, Icon::Id>;
// Flattens the rows: the one for file becomes {U+2399, file} and {U+1F5A8, file}. Since
// kGlyphCount sums the same rows, n ends exactly at the array's size and no slot keeps its default
// pair, which would otherwise sort to the front as a glyph of value 0.
constexpr std::array<Glyph, kGlyphCount> kGlyphs = [] {
  std::array<Glyph, kGlyphCount> out{};
  std::size_t n = 0;
  for (const Glifos& row : kTabla)
    for (char32_t c : row.scalars)
      out[n++] = {c, row.icon.id()};
  // Pairs compare by scalar first, so this gives the order that lower_bound needs and puts equal
  // scalars side by side for the check below. After it the plus sign, the lowest value, comes
  // first.
  std::ranges::sort(out);
  return out;
}();
// Looking at neighbours is enough only because the array is sorted. Without this check a scalar
// listed under two icons would quietly resolve to the one with the lower id.
static_assert(std::ranges::adjacent_find(kGlyphs, {}, &Glyph::first) == kGlyphs.end(),
              "a glyph stands for one icon");

// These are the three UTF-8 bytes of the selector. The first is a lead byte, so in valid UTF-8 a
// match at the end of a text cannot begin in the middle of another character.
constexpr std::string_view kEmojiPresentation = "\xEF\xB8\x8F";  // U+FE0F

}  // namespace

// The id is the index, so kNames must keep the order of the icon values. Too many names do not
// compile, but too few would leave empty views at the end, which the name test rejects. The result
// refers to a literal: nothing is copied and it stays valid.
std::string_view Icon::name() const {
  return kNames[id_];
}

// Builds the drawing anew on each call and returns it in units of the 24 by 24 grid;
// paint_grid_path does the scaling and centring. A new icon value needs a case here. Without one
// it would fall through to the empty path at the end, and the drawing test fails on an empty path.
BezPath Icon::path() const {
  using namespace detail;
  // clang-format off
  switch (id_) {
    case Icon::file:           return path_file();
    case Icon::folder:         return path_folder();
    case Icon::folder_open:    return path_folder_open();
    case Icon::save:           return path_save();
    case Icon::open:           return path_open();
    case Icon::plus:           return path_plus();
    case Icon::minus:          return path_minus();
    case Icon::x:              return path_x();
    case Icon::check:          return path_check();
    case Icon::edit:           return path_edit();
    case Icon::trash:          return path_trash();
    // The argument is the clockwise turn in degrees from the upward chevron: 90 points right, 180
    // down and 270 left.
    case Icon::chevron_up:     return path_chevron(0);
    case Icon::chevron_down:   return path_chevron(180);
    case Icon::chevron_left:   return path_chevron(270);
    case Icon::chevron_right:  return path_chevron(90);
    case Icon::home:           return path_home();
    case Icon::search:         return path_search();
    case Icon::info:           return path_info();
    case Icon::warning:        return path_warning();
    case Icon::error:          return path_error();
    case Icon::bell:           return path_bell();
    case Icon::settings:       return path_settings();
    case Icon::more:           return path_more();
    case Icon::play:           return path_play();
    case Icon::pause:          return path_pause();
    case Icon::stop:           return path_stop();
    // For the paired icons with a direction, here and in path_seek and path_list_skip, true
    // selects the backward one.
    case Icon::skip_back:      return path_skip(true);
    case Icon::skip_forward:   return path_skip(false);
    case Icon::rewind:         return path_seek(true);
    case Icon::fast_forward:   return path_seek(false);
    case Icon::volume:         return path_volume(false);
    case Icon::volume_mute:    return path_volume(true);
    case Icon::repeat:         return path_repeat();
    case Icon::shuffle:        return path_shuffle();
    // A polygon of 20 sides with radius 5, made of 21 elements, since path_circle repeats the
    // first point at the end.
    case Icon::record:         return path_circle(12, 12, 5, 20);
    case Icon::equalizer:      return path_equalizer();
    case Icon::camera:         return path_camera();
    case Icon::gauge:          return path_gauge();
    case Icon::image:          return path_image();
    case Icon::music:          return path_music();
    case Icon::film:           return path_film();
    case Icon::archive:        return path_archive();
    case Icon::code:           return path_code();
    case Icon::file_text:      return path_file_text();
    case Icon::link:           return path_link();
    case Icon::font:           return path_font();
    case Icon::grid:           return path_grid();
    case Icon::rows:           return path_rows();
    case Icon::table:          return path_table();
    case Icon::columns:        return path_columns();
    case Icon::globe:          return path_globe();
    case Icon::mountain:       return path_mountain();
    case Icon::leaf:           return path_leaf();
    case Icon::user:           return path_user();
    case Icon::droplet:        return path_droplet();
    case Icon::clock:          return path_clock();
    case Icon::power:          return path_power();
    case Icon::mail:           return path_mail();
    case Icon::keyboard:       return path_keyboard();
    case Icon::palette:        return path_palette();
    case Icon::lock:           return path_lock();
    case Icon::key:            return path_key();
    case Icon::monitor:        return path_monitor();
    case Icon::sparkle:        return path_sparkle();
    case Icon::mic:            return path_mic();
    case Icon::mouse:          return path_mouse();
    case Icon::cloud:          return path_cloud();
    case Icon::moon:           return path_moon();
    case Icon::refresh:        return path_refresh();
    case Icon::puzzle:         return path_puzzle();
    case Icon::copy:           return path_copy();
    case Icon::move:           return path_move();
    case Icon::eyedropper:     return path_eyedropper();
    case Icon::marquee:        return path_marquee();
    case Icon::bucket:         return path_bucket();
    case Icon::brush:          return path_brush();
    case Icon::eraser:         return path_eraser();
    case Icon::gradient:       return path_gradient();
    case Icon::wand:           return path_wand();
    case Icon::lasso:          return path_lasso();
    case Icon::polygon:        return path_polygon();
    case Icon::type:           return path_type();
    case Icon::stamp:          return path_stamp();
    case Icon::bandage:        return path_bandage();
    case Icon::pen:            return path_pen();
    case Icon::layers:         return path_layers();
    case Icon::select_all:     return path_select_all();
    case Icon::expand:         return path_expand();
    case Icon::contract:       return path_contract();
    case Icon::scissors:       return path_scissors();
    case Icon::paste:          return path_paste();
    case Icon::duplicate:      return path_duplicate();
    case Icon::crop:           return path_crop();
    case Icon::trim:           return path_trim();
    case Icon::mask:           return path_mask();
    case Icon::invert:         return path_invert();
    // The flag tells which way the axis lies: false gives an upright axis with triangles left and
    // right, true a level one with triangles above and below.
    case Icon::mirror:         return path_mirror(false);
    case Icon::mirror_v:       return path_mirror(true);
    case Icon::square:         return path_square();
    // Not path_circle, which builds polygons from a centre and a radius. This one takes no
    // arguments and draws a wide ellipse from cubics.
    case Icon::circle:         return path_circulo();
    case Icon::rounded_square: return path_rounded_square();
    case Icon::star:           return path_star();
    case Icon::hexagon:        return path_hexagon();
    case Icon::line:           return path_line();
    case Icon::flatten:        return path_flatten();
    case Icon::rotate_cw:      return path_rotate(true);
    case Icon::rotate_ccw:     return path_rotate(false);
    case Icon::shadow:         return path_shadow();
    case Icon::brightness:     return path_brightness();
    case Icon::contrast:       return path_contrast();
    case Icon::color_wheel:    return path_color_wheel();
    case Icon::blur:           return path_blur();
    case Icon::levels:         return path_levels();
    case Icon::curve:          return path_curve();
    case Icon::segment:        return path_segment();
    case Icon::heart:          return path_heart();
    case Icon::upscale:        return path_upscale();
    case Icon::list_prev:      return path_list_skip(true);
    case Icon::list_next:      return path_list_skip(false);
    case Icon::eye:            return path_eye();
  }
  // clang-format on
  return {};  // unreachable: every value has its case
}

// Accepts exactly one symbol, with white space around it and emoji selectors after it. For two
// spaces, U+25B6, U+FE0F and two spaces, trimming leaves six bytes and dropping the selector
// three, which decode to U+25B6 and give play. All steps work on views of the caller's text, and
// the allocation test checks that nothing is allocated.
std::optional<Icon> Icon::from_glyph(std::string_view text) {
  std::string_view rest = plat::unicode::trim_white_space(text);
  // Only after trimming: "▶ \uFE0F" keeps its space and is two symbols.
  while (rest.ends_with(kEmojiPresentation))
    rest.remove_suffix(kEmojiPresentation.size());
  // Empty or malformed text yields no scalar, so a text made only of selectors ends here too.
  const std::optional<plat::unicode::Scalar> only = plat::unicode::first_scalar(rest);
  // The scalar must use up all remaining bytes. In "++" it has length 1 of 2, so the text is
  // refused, as is a plus sign followed by a stray byte. The empty case is tested first because
  // `only` is dereferenced next.
  if (!only || only->length != rest.size()) return std::nullopt;
  // Finds the first entry whose scalar is not below the one sought, which need not be equal to it.
  const auto hit = std::ranges::lower_bound(kGlyphs, only->value, {}, &Glyph::first);
  // U+1F551 is not in the table and lands on the entry for U+1F552, so without the comparison it
  // would pass for a clock. A value above the last entry gives end(), which must be ruled out
  // before hit is read.
  if (hit == kGlyphs.end() || hit->first != only->value) return std::nullopt;
  return Icon(hit->second);
}

}  // namespace vistral_icons
