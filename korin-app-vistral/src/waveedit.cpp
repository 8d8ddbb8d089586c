// The waveform editor. Geometry is worked in float, as the layout hands it, and widened to double
// only where the scene takes it.
#include "korin_app_vistral/waveedit.hpp"

#include <fmt/format.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <string>
#include <vector>

#include "button/button.hpp"
#include "loqen_localize/korin_ids.hpp"
#include "loqen_localize/localize.hpp"
#include "plat/num.hpp"
#include "scene_draw.hpp"

namespace korin_app_vistral::waveedit {

namespace {

namespace lay = plat::layout;
namespace pv = plat::vector;
namespace vc = vistral_compositor;
using korin_core::WaveOp;
using korin_editor_core::EditCommand;
using msg::Msg;

using draw::at;
using draw::line;
using draw::rgba8;

constexpr pv::Color kSelectionFill = rgba8(255, 240, 120, 36);
constexpr pv::Color kSelectionEdge = rgba8(255, 230, 90, 200);
constexpr pv::Color kGrid = rgba8(110, 112, 130, 90);
constexpr pv::Color kCentre = rgba8(110, 112, 130, 130);
constexpr pv::Color kPlayhead = rgba8(255, 240, 120, 230);
constexpr std::uint8_t kWaveAlpha = 175;
// Bounds the grid loop however long the score is: with a line every 4 beats, at most 129 are
// drawn.
constexpr std::uint32_t kGridBeatLimit = 512;
// Above zero because `envelope` divides by the span.
constexpr float kMinSpan = 0.01f;
constexpr float kMinTempo = 0.000001f;  // as the score's duration floors it

// Draws the wave as one closed shape: along the tops from left to right, back along the mirrored
// bottoms, then filled. The caller must pass at least one peak, or n - 1 wraps, and a positive
// `ppb` and `span`, since both are divisors; `paint_wave` checks this before calling.
void envelope(pv::Scene& scene, float x, float mid, float h, float ppb, float span,
              std::span<const float> peaks, std::uint64_t columns, const pv::Color& colour) {
  const std::uint64_t n = peaks.size();
  // Leaves 8 px free above and below a full peak, so a height of 100 gives 42; a very low strip
  // still gets 2 px.
  const float amplitude = std::max(h * 0.5f - 8.f, 2.f);
  std::vector<float> lows;
  lows.reserve(columns + 1);
  pv::BezPath path;
  path.reserve(2 * (columns + 1) + 2);
  path.move_to(at(x, mid));
  for (std::uint64_t i = 0; i <= columns; ++i) {
    const float col = static_cast<float>(i);
    // The column's place in the track, from 0 to 1. At 10 px per beat over a span of 8 beats,
    // column 40 is beat 4, so t is 0.5 and 400 peaks give index 200.
    const float t = std::min(col / ppb / span, 1.f);
    // t reaches 1 at the track's end, which would index one past the last peak, hence the cap at n
    // - 1.
    const std::uint64_t k =
        std::min(plat::num::saturating_cast<std::uint64_t>(t * static_cast<float>(n)), n - 1);
    const float p = peaks[k] * amplitude;
    path.line_to(at(x + col, mid - p));
    lows.push_back(mid + p);
  }
  // Counts from `columns` down to 0; the test comes before the decrement, so the unsigned index
  // never wraps inside the loop.
  for (std::uint64_t i = columns + 1; i-- > 0;)
    path.line_to(at(x + static_cast<float>(i), lows[i]));
  path.close_path();
  scene.fill(pv::FillRule::NonZero, pv::Affine::identity(), colour, std::nullopt, path);
}

// Wraps the operation as an editor command in a message, so a button changes nothing itself.
Msg add_op(std::size_t track, WaveOp::Kind op) {
  return Msg(Msg::Edit{EditCommand{EditCommand::AddWaveOp{track, WaveOp{std::move(op)}}}});
}

}  // namespace

// A difference of 0.001 beats or less, such as a plain click leaves, counts as no selection. The
// absolute value makes the order of the two ends irrelevant here.
bool selection_counts(const std::optional<Selection>& selection) {
  return selection && std::fabs(selection->second - selection->first) > 0.001f;
}

// The track's end in beats, by its notes or its clip, whichever is later. A 10 s clip starting at
// beat 4 at 120 bpm lasts 20 beats and ends at 24. An index past the tracks gives the floor
// instead of failing, so callers need no check of their own.
float track_span(const korin_core::Score& score, std::size_t index) {
  if (index >= score.tracks.size()) return kMinSpan;
  const korin_core::Track& track = score.tracks[index];
  float end = track.duration();
  // A zero rate is left out because it divides the sample count below.
  if (track.audio && !track.audio->samples.empty() && track.audio->sample_rate != 0) {
    const korin_core::AudioClip& clip = *track.audio;
    const float seconds =
        static_cast<float>(clip.samples.size()) / static_cast<float>(clip.sample_rate);
    end = std::max(end, clip.start_beat + seconds / (60.f / std::max(score.tempo_bpm, kMinTempo)));
  }
  return std::max(end, kMinSpan);  // a NaN end gives the floor
}

MsgView wbtn(std::string_view label, const vistral_theme::Theme& theme, Msg on_click) {
  const button::ButtonPalette palette{
      .bg = theme.bg_button, .bg_hover = theme.bg_button_hover, .fg = theme.fg_text, .radius = 5.0};
  return screens::node()
      .size({lay::px(104.f), lay::px(26.f)})
      .child(button::button_view<Msg>(label, palette, std::move(on_click)));
}

// Paints from back to front: selection, grid, centre line, wave, playhead. Everything shares one
// scale from beats to pixels, so the layers line up.
void paint_wave(pv::Scene& scene, vc::PaintRect r, std::span<const float> peaks,
                float visible_beats, float span, const std::optional<Selection>& selection,
                std::optional<float> playhead, paint::TrackColour colour) {
  // Written as negated comparisons so that a NaN size returns too.
  if (!(r.w > 1.f) || !(r.h > 1.f)) return;
  // 800 px over 32 visible beats gives 25 px per beat; the floors keep the scale positive, as
  // `envelope` needs.
  const float ppb = std::max(r.w / std::max(visible_beats, 1.f), 0.001f);

  if (selection_counts(selection)) {
    const float xa = r.x + selection->first * ppb;
    const float xb = r.x + selection->second * ppb;
    scene.fill(pv::FillRule::NonZero, pv::Affine::identity(), kSelectionFill, std::nullopt,
               pv::rect_path({static_cast<double>(xa), static_cast<double>(r.y),
                              static_cast<double>(xb), static_cast<double>(r.y + r.h)}));
    line(scene, xa, r.y, xa, r.y + r.h, 1.f, kSelectionEdge);
    line(scene, xb, r.y, xb, r.y + r.h, 1.f, kSelectionEdge);
  }

  const std::uint32_t last =
      std::min(plat::num::saturating_cast<std::uint32_t>(std::ceil(visible_beats)), kGridBeatLimit);
  for (std::uint32_t j = 0; j <= last; j += 4) {
    const float gx = r.x + static_cast<float>(j) * ppb;
    // Lines go from left to right, so the first one past the edge ends the loop.
    if (gx > r.x + r.w) break;
    line(scene, gx, r.y, gx, r.y + r.h, 0.6f, kGrid);
  }

  const float mid = r.y + r.h * 0.5f;
  line(scene, r.x, mid, r.x + r.w, mid, 0.7f, kCentre);

  if (!peaks.empty() && span > 0.f) {
    // The wave stops where the track does: 8 beats at 25 px take 200 columns even on a wider
    // canvas, and a longer track is cut at the canvas edge.
    const std::uint64_t columns =
        plat::num::saturating_cast<std::uint64_t>(std::ceil(std::min(span * ppb, r.w)));
    if (columns > 0)
      envelope(scene, r.x, mid, r.h, ppb, span, peaks, columns, paint::rgba(colour, kWaveAlpha));
  }

  if (playhead) {
    const float px = r.x + *playhead * ppb;
    // A playhead outside the canvas is left out rather than held at its edge.
    if (r.x <= px && px <= r.x + r.w) line(scene, px, r.y, px, r.y + r.h, 1.6f, kPlayhead);
  }
}

// Rebuilt from the model: the painter and the buttons hold values taken here, so a new selection
// or playhead position shows only after the next build.
MsgView body(const appmodel::Model& model, const vistral_theme::Theme& theme) {
  const korin_core::Score& score = model.editor.score;
  const std::size_t track = model.editor.active_track;
  const bool valid = track < score.tracks.size();
  const float span = track_span(score, track);
  // The scale covers the whole score, at least 8 beats, while `span` covers the active track
  // alone.
  const float visible = std::max(score.duration_beats(), 8.f);
  const std::optional<Selection> selection = model.wave_selection;
  const bool counts = selection_counts(selection);
  // Without a selection that counts, the operations span the whole track.
  const float from = counts ? selection->first : 0.f;
  const float to = counts ? selection->second : span;

  std::vector<float> peaks;
  // Copied because the painter keeps its own peaks; a track with no entry yet draws just the
  // centre line and grid.
  if (auto it = model.onda_peaks.find(track); it != model.onda_peaks.end()) peaks = it->second;
  std::optional<float> playhead;
  // Uses the tempo stored when playback started, not the score's current one, because the buffer
  // was rendered with it: 6 s at 120 bpm is beat 12.
  if (model.player && model.playing)
    playhead = model.player->position_seconds() * model.play_bpm / 60.f;
  const paint::TrackColour colour = paint::track_colour(track);

  MsgView buttons =
      screens::node()
          .size({lay::pct(100.f), lay::px(34.f)})
          .padding({.right = lay::px(8.f), .left = lay::px(8.f)})
          .gap({lay::px(6.f), lay::px(0.f)})
          .align_items(lay::AlignItems::Center)
          .fill(theme.bg_panel_alt)
          .children(vc::views(
              wbtn("Silenciar", theme, add_op(track, WaveOp::Silence{from, to})),
              wbtn("Atenuar", theme, add_op(track, WaveOp::Gain{from, to, 0.5f})),
              wbtn("Amplificar", theme, add_op(track, WaveOp::Gain{from, to, 1.6f})),
              wbtn("Fade in", theme, add_op(track, WaveOp::FadeIn{from, to})),
              wbtn("Fade out", theme, add_op(track, WaveOp::FadeOut{from, to})),
              wbtn("Limpiar onda", theme,
                   Msg(Msg::Edit{EditCommand{EditCommand::ClearWave{track}}}))));

  const std::string selection_text =
      counts ? fmt::format("sel [{:.2f}, {:.2f}) beats", selection->first, selection->second)
             : loqen_localize::t(loqen_localize::korin_ids::no_selection_whole_track);
  // The name is read only for a valid index; otherwise the label leaves it blank.
  const std::string label = fmt::format("onda · {}  —  {}",
                                        valid ? score.tracks[track].name : std::string(),
                                        selection_text);
  // A text node draws over its whole box, padding or not: the text sits in a padded holder.
  MsgView label_line = screens::node()
                           .size({lay::pct(100.f), lay::px(20.f)})
                           .padding({.right = lay::px(10.f), .left = lay::px(10.f)})
                           .align_items(lay::AlignItems::Center)
                           .child(screens::node()
                                      .text_aligned(label, 12.f, theme.fg_muted,
                                                    vc::TextAlign::Start)
                                      .size({lay::pct(0.f), lay::auto_length})
                                      .flex_grow(1.f)
                                      .flex_shrink(1.f));

  MsgView top = screens::node()
                    .flex_direction(lay::FlexDirection::Column)
                    .size({lay::pct(100.f), lay::px(56.f)})
                    .children(vc::views(std::move(buttons), std::move(label_line)));

  // Press and drag report raw pixels and drop the vertical position; the press adds the canvas
  // width, which gives its x a scale.
  MsgView canvas =
      screens::node()
          .size({lay::pct(100.f), lay::pct(100.f)})
          .min_size({lay::px(0.f), lay::px(0.f)})
          .flex_grow(1.f)
          .flex_shrink(1.f)
          .fill(theme.bg_panel)
          .on_click_at([](float x, float, float w, float) { return Msg(Msg::WavePress{x, w}); })
          .draggable_at([](vc::DragPhase phase, float dx, float, float x0, float) {
            return Msg(Msg::WaveDrag{dx, x0, phase});
          })
          .paint_with([peaks = std::move(peaks), visible, span, selection, playhead, colour](
                          pv::Scene& scene, vistral_text::TypesetterProsa&, vc::PaintRect rect) {
            paint_wave(scene, rect, peaks, visible, span, selection, playhead, colour);
          });

  return screens::node()
      .flex_direction(lay::FlexDirection::Column)
      .size({lay::pct(100.f), lay::pct(100.f)})
      .flex_grow(1.f)
      .flex_shrink(1.f)  // under the menubar and toolbar rows, the window's height is too much
      .fill(theme.bg_app)
      .children(vc::views(std::move(top), std::move(canvas)));
}

}  // namespace korin_app_vistral::waveedit
