// The recording panel and its keyboard painter. Geometry is worked in float, as the layout hands
// it, and widened to double only where the scene takes it.
#include <fmt/format.h>

#include <algorithm>
#include <cstdint>
#include <string>
#include <vector>

#include "button/button.hpp"
#include "korin_app_vistral/record_panel.hpp"
#include "scene_draw.hpp"
#include "view_common.hpp"
#include "vistral_text/draw.hpp"

namespace korin_app_vistral::record {

namespace {

namespace lay = plat::layout;
namespace pv = plat::vector;
namespace vc = vistral_compositor;
using msg::Msg;

using draw::rgba8;

constexpr pv::Color kWhite = rgba8(228, 228, 234, 255);
constexpr pv::Color kBlack = rgba8(40, 42, 50, 255);
constexpr pv::Color kOutline = rgba8(90, 92, 104, 255);
constexpr pv::Color kWhiteLabel = rgba8(60, 62, 72, 255);
constexpr pv::Color kBlackLabel = rgba8(220, 222, 230, 255);
constexpr pv::Color kHeader = rgba8(240, 110, 110, 255);
constexpr std::uint8_t kHeldWhiteAlpha = 235;
// Two octaves and two more notes. Since the run starts on a multiple of 12, that makes 15 white
// keys and 11 black ones, the last being black.
constexpr std::int32_t kSemitones = 26;
constexpr std::uint32_t kWhiteMask = 0xAB5;  // pitch classes 0 2 4 5 7 9 11

// Looks up the pitch class as a bit of the mask: note 61 gives 61 % 12 = 1, bit 1 is clear, so it
// is a black key.
bool white(std::uint8_t note) {
  return (kWhiteMask >> (note % 12)) & 1u;
}

// Takes two corners, not a corner and a size. The outline goes on after the fill and is centred on
// the edge, so half its width falls outside the rectangle.
void key(pv::Scene& scene, float x0, float y0, float x1, float y1, const pv::Color& fill) {
  const pv::BezPath path = pv::rect_path({static_cast<double>(x0), static_cast<double>(y0),
                                          static_cast<double>(x1), static_cast<double>(y1)});
  scene.fill(pv::FillRule::NonZero, pv::Affine::identity(), fill, std::nullopt, path);
  scene.stroke(pv::Stroke{.width = 1.0}, pv::Affine::identity(), kOutline, std::nullopt, path);
}

// Writes the character that plays this note, if the layout has one. Notes past the end of the
// layout's labels get no text, and their key is still painted by the caller.
void label(pv::Scene& scene, vistral_text::TypesetterProsa& text, std::uint8_t note,
           std::int32_t octave, float x, float y, float size, float width,
           const pv::Color& colour) {
  const auto l = label_for_midi(note, octave);
  if (!l) return;
  vistral_text::draw_block(scene, text,
                           {.max_width = width,
                            .text = *l,
                            .color = colour,
                            .x = static_cast<double>(x),
                            .y = static_cast<double>(y),
                            .size = size,
                            .line_height = 1.f});
}

}  // namespace

// Lays the notes out from the octave's first one and paints them in two passes, all white keys and
// then all black ones, since the black keys overlap the white and must end up on top. `held` holds
// note bytes and is matched against the same byte values.
void paint_keyboard(pv::Scene& scene, vistral_text::TypesetterProsa& text, vc::PaintRect r,
                    std::int32_t octave, std::span<const std::uint8_t> held,
                    std::array<std::uint8_t, 3> highlight) {
  // Written as a negation so that a size that is not a number is refused as well.
  if (!(r.w > 4.f) || !(r.h > 4.f)) return;
  const float x0 = r.x + 12.f;
  const float y0 = r.y + 12.f;
  // A 12 px margin on both sides can use up a small panel: a height of 10 would leave -14, and the
  // floor keeps it at 1.
  const float k_h = std::max(r.h - 24.f, 1.f);
  const float usable = std::max(r.w - 24.f, 1.f);

  // Notes as bytes, as they are played (at octave 8 the top keys lie past MIDI's 127).
  const std::int64_t base = std::int64_t{octave} * 12 + 12;
  std::vector<std::uint8_t> notes;
  notes.reserve(kSemitones);
  for (std::int32_t i = 0; i < kSemitones; ++i)
    notes.push_back(static_cast<std::uint8_t>(base + i));
  const auto is_held = [&](std::uint8_t n) { return std::ranges::find(held, n) != held.end(); };
  // White keys alone share the width; black ones take none of it. A panel 624 wide leaves 600, and
  // 15 white keys get 40 each.
  const std::size_t whites = static_cast<std::size_t>(std::ranges::count_if(notes, white));
  const float w = usable / static_cast<float>(std::max<std::size_t>(whites, 1));

  const auto [hr, hg, hb] = highlight;
  const pv::Color held_white = paint::rgba({hr, hg, hb}, kHeldWhiteAlpha);
  // ⌊0.8 × byte⌋, exactly, in integers.
  const auto dim = [](std::uint8_t c) { return static_cast<std::uint8_t>(c * 4 / 5); };
  // Opaque, because a black key lies across the edge between two white ones, which would otherwise
  // show through it.
  const pv::Color held_black = paint::rgba({dim(hr), dim(hg), dim(hb)}, 255);

  // Counts the white keys already placed, so it is the slot of the next one. With 40 px keys the
  // third white key starts 80 px in and ends at 119, the last pixel being left as a gap.
  std::size_t c = 0;
  for (std::uint8_t n : notes) {
    if (!white(n)) continue;
    const float left = x0 + static_cast<float>(c) * w;
    key(scene, left, y0, left + w - 1.f, y0 + k_h, is_held(n) ? held_white : kWhite);
    label(scene, text, n, octave, left + w / 2.f - 4.f, y0 + k_h - 24.f, 13.f, w, kWhiteLabel);
    ++c;
  }

  const float b_w = 0.62f * w;
  const float b_h = 0.62f * k_h;
  // Starts again, now as the number of white keys to the left of the current black one. That
  // product is the boundary the black key is centred on: with 40 px keys the first black key has c
  // = 1 and a width of 24.8, and runs from 27.6 to 52.4.
  c = 0;
  for (std::uint8_t n : notes) {
    if (white(n)) {
      ++c;
      continue;
    }
    const float left = x0 + static_cast<float>(c) * w - b_w / 2.f;
    key(scene, left, y0, left + b_w, y0 + b_h, is_held(n) ? held_black : kBlack);
    label(scene, text, n, octave, left + b_w / 2.f - 3.f, y0 + b_h - 18.f, 11.f, b_w,
          kBlackLabel);
  }
}

// `active` only picks the palette; the message sent on a click is the same either way.
MsgView btn(std::string_view label, float width, bool active, const vistral_theme::Theme& theme,
            Msg on_click) {
  const button::ButtonPalette palette = screens::toggle_palette(active, theme);
  return screens::node()
      .size({lay::px(width), lay::px(28.f)})
      .child(button::button_view<Msg>(label, palette, std::move(on_click)));
}

// Builds the panel from the model: a header row with its buttons above a keyboard that takes the
// rest. Without a recording it returns an empty view, and that test must stay ahead of the
// dereference below.
MsgView body(const appmodel::Model& model, const vistral_theme::Theme& theme) {
  if (!model.recording) return MsgView();
  const appmodel::Recording& rec = *model.recording;
  const auto& tracks = model.editor.score.tracks;
  // The track index is checked against the score as it is now; an index past its end shows an
  // empty name.
  const std::string name = rec.track < tracks.size() ? tracks[rec.track].name : std::string();
  const std::string header =
      fmt::format("\u25cf GRABANDO · pista «{}» · beat {:.1f} · {} notas · octava {}", name,
                  rec.beat, rec.count, rec.octave);

  // Starts from zero width and grows, so the title takes just what the fixed-width buttons leave.
  MsgView title = screens::node()
                      .size({lay::pct(0.f), lay::pct(100.f)})
                      .flex_grow(1.f)
                      .flex_shrink(1.f)
                      .align_items(lay::AlignItems::Center)
                      .child(screens::node()
                                 .text_aligned(header, 14.f, kHeader, vc::TextAlign::Start)
                                 .size({lay::pct(0.f), lay::auto_length})
                                 .flex_grow(1.f)
                                 .flex_shrink(1.f));
  MsgView row =
      screens::node()
          .size({lay::pct(100.f), lay::px(44.f)})
          .padding({.right = lay::px(10.f), .left = lay::px(10.f)})
          .gap({lay::px(6.f), lay::px(0.f)})
          .align_items(lay::AlignItems::Center)
          .fill(theme.bg_panel_alt)
          .children(vc::views(
              std::move(title),
              btn(rec.backing ? "fondo: sí" : "fondo: no", 96.f, rec.backing, theme,
                  Msg(Msg::RecordBackingToggle{})),
              btn("oct \u2212", 56.f, false, theme, Msg(Msg::RecordOctave{-1})),
              btn("oct +", 56.f, false, theme, Msg(Msg::RecordOctave{1})),
              btn("\u25a0 Detener", 96.f, true, theme, Msg(Msg::RecordToggle{}))));

  // Only the notes are copied out, not their start times. The painter below owns this vector, so
  // it can run after this function has returned without referring to the model.
  std::vector<std::uint8_t> held;
  held.reserve(rec.held.size());
  for (const auto& [note, start] : rec.held)
    held.push_back(note);
  MsgView keyboard =
      screens::node()
          .size({lay::pct(100.f), lay::pct(100.f)})
          .min_size({lay::px(0.f), lay::px(0.f)})
          .flex_grow(1.f)
          .flex_shrink(1.f)
          .fill(theme.bg_panel)
          .paint_with([held = std::move(held), octave = rec.octave,
                       highlight = paint::color_bytes(theme.accent)](
                          pv::Scene& scene, vistral_text::TypesetterProsa& text,
                          vc::PaintRect rect) {
            paint_keyboard(scene, text, rect, octave, held, highlight);
          });

  return screens::node()
      .flex_direction(lay::FlexDirection::Column)
      .size({lay::pct(100.f), lay::pct(100.f)})
      .flex_grow(1.f)
      .flex_shrink(1.f)  // under the menubar and toolbar rows, the window's height is too much
      .fill(theme.bg_app)
      .children(vc::views(std::move(row), std::move(keyboard)));
}

}  // namespace korin_app_vistral::record
