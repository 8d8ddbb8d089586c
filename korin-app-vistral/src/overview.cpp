/*
 * Builds the screen that stacks one lane per track, and computes the loudness envelope a lane can
 * show. body works out one length in beats and one playhead and hands both to the lanes, so their
 * time scales agree; the section ribbon shares that length. For each track strip_of copies what
 * the painter needs into a Strip, which lane passes on to lane_strip and its paint closure.
 * compute_onda_peaks is not called from here: strip_of only looks up the model's stored peaks by
 * track index. Clicks and drags leave as messages, and nothing here alters the model.
 */
#include "korin_app_vistral/overview.hpp"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <utility>

#include "button/button.hpp"
#include "empty/empty.hpp"
#include "korin_app_vistral/overview_screen.hpp"
#include "korin_app_vistral/screens.hpp"
#include "korin_synth/audio.hpp"
#include "loqen_localize/korin_ids.hpp"
#include "loqen_localize/localize.hpp"
#include "render_common.hpp"
#include "view_common.hpp"

namespace korin_app_vistral::overview {

namespace {

using korin_core::Track;

// Folds level(p) for the positions [first, end) into the buckets, position p going to bucket
// ⌊p × buckets / span⌋ (at most the last). Each bucket's positions are walked as one run, its
// first position ⌈k × span / buckets⌉ formed in 128 bits so that no product can wrap.
template <class Level>
void fold_peaks(std::vector<float>& peaks, std::uint64_t first, std::uint64_t end,
                std::uint64_t span, Level&& level) {
  // Adding kPeakBuckets - 1 before dividing rounds up. With 4 buckets and a span of 10 the starts
  // are 0, 3, 5 and 8: position 2 falls in bucket 0 (2 × 4 / 10 = 0) and position 3 in bucket 1
  // (12 / 10 = 1).
  const auto bucket_start = [span](std::size_t k) {
    const unsigned __int128 num = static_cast<unsigned __int128>(k) * span;
    return static_cast<std::uint64_t>((num + kPeakBuckets - 1) / kPeakBuckets);
  };
  for (std::size_t k = 0; k < kPeakBuckets; ++k) {
    // Buckets that lie wholly before first or after end get lo >= hi, so their loop does not run
    // and they keep their value.
    const std::uint64_t lo = std::max(bucket_start(k), first);
    // The last bucket runs to end itself, not to a computed start, so no trailing position is
    // dropped.
    const std::uint64_t hi = k + 1 == kPeakBuckets ? end : std::min(bucket_start(k + 1), end);
    // Starting from the stored value lets a second fold add to the first: each bucket keeps the
    // larger of the two levels, not their sum.
    float peak = peaks[k];
    for (std::uint64_t p = lo; p < hi; ++p) {
      const float v = level(p);
      if (v > peak) peak = v;  // a NaN never wins
    }
    peaks[k] = peak;
  }
}

}  // namespace

// Returns kPeakBuckets values, scaled so that the loudest is 1. An index past the tracks or a
// track of zero length gives all zeros. Notes and audio clip are folded one after the other into
// the same buckets, and scaling comes last because it needs the maximum of both.
std::vector<float> compute_onda_peaks(const korin_core::Score& score, std::size_t index) {
  std::vector<float> peaks(kPeakBuckets, 0.f);
  if (index >= score.tracks.size()) return peaks;
  const Track& track = score.tracks[index];

  // Keeps the tempo at 1 or more before it is turned into seconds per beat. std::fmax also returns
  // 1 when the tempo is NaN, which std::max would not do reliably.
  const float tempo = std::fmax(score.tempo_bpm, 1.f);
  const float spb = timing::seconds_per_beat(tempo);
  const bool clip = track.audio && !track.audio->samples.empty();
  // The clip's start as a frame number at kPeakRate, the same unit the render is counted in; it
  // stays 0 without a clip.
  const std::uint64_t offset =
      clip ? timing::beats_to_frames(track.audio->start_beat, spb, kPeakRate) : 0;
  // Playback never reaches a clip two hours or more in, and left in the render it would stretch
  // the render to that bound: the envelope leaves it out too.
  const bool placed = clip && offset < korin_synth::audio::max_frames(kPeakRate);

  // A score holding a copy of this one track, so the other tracks neither sound in the render nor
  // lengthen it. The clip is dropped from the copy below, and the caller's track stays as it was.
  korin_core::Score alone;
  alone.tempo_bpm = tempo;
  alone.add_track(track);
  if (clip && !placed) alone.tracks[0].audio.reset();
  // A track without notes renders silence, which adds nothing to the peaks: only its length
  // counts, and a take's minutes of zeros are not worth making.
  const auto osc = timing::oscillators(kPeakRate);
  const std::size_t frames = osc.frames(alone);
  if (frames == 0) return peaks;

  // Without wave edits the gain is a flat 1 and the beat conversion is skipped for each frame.
  const bool edits = track.wave && !track.wave->ops.empty();
  const auto gain = [&](std::uint64_t frame) {
    // wave_gain_at is asked in beats, so the frame number is converted back with the same spb and
    // rate that placed the clip.
    return edits ? track.wave_gain_at(timing::frame_to_beat(frame, spb, kPeakRate)) : 1.f;
  };

  if (!alone.tracks[0].notes.empty()) {
    // Samples are interleaved: channel c of frame i sits at i × channels + c, so in stereo frame 5
    // uses samples 10 and 11. The frame's level is its loudest channel, not an average.
    const korin_synth::audio::AudioBuffer render = osc.render(alone);
    // At least 1, so a buffer that reports no channels still steps through the samples one per
    // frame.
    const std::size_t channels = std::max<std::size_t>(render.channels, 1);
    fold_peaks(peaks, 0, frames, frames, [&](std::uint64_t i) {
      const float g = gain(i);
      float v = 0.f;
      for (std::size_t c = 0; c < channels; ++c) {
        const float a = std::fabs(render.samples[i * channels + c] * g);
        if (a > v) v = a;
      }
      return v;
    });
  }

  if (placed) {
    std::vector<float> storage;
    // storage is declared outside the call and outlives both folds' use of r, because the returned
    // span may point into it.
    const std::span<const float> r = timing::shaped_clip(*track.audio, kPeakRate, storage);
    if (!r.empty()) {
      // The span reaches at least to the clip's end, so each clip position lies below it. With
      // 1000 frames, an offset of 900 and 300 samples it becomes 1200.
      const std::uint64_t span = std::max<std::uint64_t>(frames, offset + r.size());
      // Positions are counted from the start of the score, so p - offset leads back into the clip
      // while gain takes p as it is.
      fold_peaks(peaks, offset, offset + r.size(), span,
                 [&](std::uint64_t p) { return std::fabs(r[p - offset] * gain(p)); });
    }
  }

  float m = 0.f;
  for (float p : peaks)
    m = std::max(m, p);
  // Scales the loudest bucket to 1: peaks of 0.2 and 0.5 become 0.4 and 1. At or below 1e-6 the
  // values are left alone, which avoids a division by zero and keeps near silence from being blown
  // up to full height.
  if (m > 1e-6f)
    for (float& p : peaks)
      p /= m;
  return peaks;
}

namespace {

namespace lay = plat::layout;
namespace vc = vistral_compositor;
using msg::Msg;
using EditCommand = korin_editor_core::EditCommand;

Msg edit(EditCommand::Kind command) {
  return Msg(Msg::Edit{EditCommand{std::move(command)}});
}

// The name button's and the footer button's box: the button's default box, kept from growing.
vc::Style wide_button_style() {
  vc::Style style = button::button_default_style();
  style.flex_grow = 0.f;
  style.flex_shrink = 1.f;
  return style;
}

// A canvas takes the width its row leaves, from a zero basis, however little that is.
MsgView canvas(const vistral_theme::Theme& theme) {
  return screens::node()
      .size({lay::pct(0.f), lay::pct(100.f)})
      .min_size({lay::px(0.f), lay::px(0.f)})
      .flex_grow(1.f)
      .flex_shrink(1.f)
      .fill(theme.bg_panel_alt);
}

// Gathers into one value what paint_strip reads, so the paint closure holds no reference to the
// track or the model.
Strip strip_of(const korin_core::Track& track, std::size_t index, const appmodel::Model& model,
               float beats, std::optional<float> playhead) {
  Strip strip;
  strip.wave = track.view == korin_core::TrackView::Onda;
  strip.notes.reserve(track.notes.size());
  for (const korin_core::ScoreNote& n : track.notes) {
    const std::uint8_t pitch = n.pitch.number;
    strip.notes.push_back({pitch, n.start, n.duration});
    // The pitch range is tracked as the notes are copied, because the painter spreads its rows
    // between these two. Without notes both keep the defaults of Strip.
    strip.lowest = std::min(strip.lowest, pitch);
    strip.highest = std::max(strip.highest, pitch);
  }
  // Peaks are stored under the track's index. A missing entry leaves strip.peaks unset, and the
  // wave view then shows only its centre line.
  if (auto it = model.onda_peaks.find(index); it != model.onda_peaks.end())
    strip.peaks = it->second;
  strip.beats = beats;
  strip.playhead = playhead;
  strip.colour = paint::track_colour(index);
  return strip;
}

// One track's row: a fixed-width header with the name above the toggles, then the strip, which
// takes the rest of the width.
MsgView lane(const korin_core::Track& track, std::size_t index, bool active, Strip strip,
             const vistral_theme::Theme& theme) {
  // The flag and the colour are copied out first because strip is moved into lane_strip at the
  // end.
  const bool wave = strip.wave;
  const paint::TrackColour colour = strip.colour;
  const std::string label = (active ? "\u25b6 " : "  ") + track.name;
  const button::ButtonPalette name_palette{.bg = theme.bg_button,
                                           .bg_hover = theme.bg_button_hover,
                                           .fg = paint::rgba(colour, 255),
                                           .radius = 5.0};
  // Its recipe reads "width 0 %, grow 1" like a canvas's, but in the header's column grow acts on
  // the height and the width would stay 0: the holder takes the column's width and its own height.
  MsgView name =
      screens::node()
          .size({lay::pct(100.f), lay::px(26.f)})
          .flex_shrink(1.f)
          .child(button::button_styled<Msg>(label, wide_button_style(), vc::TextAlign::Center,
                                            name_palette, Msg(Msg::SelectTrack{index})));
  // The three buttons and two gaps take 30 + 4 + 30 + 4 + 58 = 126 px of the header's 196. The
  // last button is labelled with the view now shown, and its message asks for the opposite one.
  MsgView toggles =
      screens::node()
          .size({lay::pct(100.f), lay::px(28.f)})
          .gap({lay::px(4.f), lay::px(0.f)})
          .align_items(lay::AlignItems::Center)
          .children(vc::views(
              mini("M", 30.f, track.mute, theme, edit(EditCommand::ToggleTrackMute{index})),
              mini("S", 30.f, track.solo, theme, edit(EditCommand::ToggleTrackSolo{index})),
              mini(wave ? "onda" : "midi", 58.f, wave, theme,
                   Msg(Msg::TrackLaneWave{index, !wave}))));
  MsgView header = screens::node()
                       .flex_direction(lay::FlexDirection::Column)
                       .size({lay::px(196.f), lay::pct(100.f)})
                       .gap({lay::px(0.f), lay::px(4.f)})
                       .children(vc::views(std::move(name), std::move(toggles)));
  // A zero basis with grow 1 shares the free height equally between the lanes, and the minimum
  // keeps each at 56 px or more. The enter animation's key is built from the track's index, so it
  // belongs to the position in the list.
  return screens::node()
      .size({lay::pct(100.f), lay::pct(0.f)})
      .min_size({lay::auto_length, lay::px(56.f)})
      .flex_basis(lay::px(0.f))
      .flex_grow(1.f)
      .flex_shrink(1.f)
      .padding({.top = lay::px(5.f),
                .right = lay::px(6.f),
                .bottom = lay::px(5.f),
                .left = lay::px(6.f)})
      .gap({lay::px(6.f), lay::px(0.f)})
      .align_items(lay::AlignItems::Stretch)
      .fill(active ? theme.bg_selected : theme.bg_panel)
      .animated_enter(kLaneEnterKey + index, kLaneEnter)
      .children(vc::views(std::move(header), lane_strip(index, std::move(strip), theme)));
}

// Takes the place of the lanes and grows as they do, so the footer stays at the bottom. The icon
// and subtitle reuse the muted colour at lower opacity, about 0.38 and 0.55.
MsgView empty_state(const vistral_theme::Theme& theme) {
  namespace ids = loqen_localize::korin_ids;
  const vc::Color muted = theme.fg_muted;
  const empty::EmptyPalette palette{.icon = {muted.r, muted.g, muted.b, 96.f / 255.f},
                                    .title = muted,
                                    .subtitle = {muted.r, muted.g, muted.b, 140.f / 255.f}};
  const std::string title = loqen_localize::t(ids::no_tracks);
  const std::string subtitle = loqen_localize::t(ids::add_first_track);
  return screens::node()
      .size({lay::pct(100.f), lay::pct(0.f)})
      .min_size({lay::auto_length, lay::px(56.f)})
      .flex_grow(1.f)
      .flex_shrink(1.f)
      .align_items(lay::AlignItems::Center)
      .justify_content(lay::AlignContent::Center)
      .child(empty::empty_view<Msg>(vistral_icons::Icon::music, title, subtitle, palette));
}

// The row's 38 px less 4 px of padding above and below leave exactly the 30 px of the button's
// holder.
MsgView footer(const vistral_theme::Theme& theme) {
  const button::ButtonPalette palette{
      .bg = theme.bg_button, .bg_hover = theme.bg_button_hover, .fg = theme.fg_text, .radius = 5.0};
  MsgView add = button::button_styled<Msg>(loqen_localize::t(loqen_localize::korin_ids::new_track),
                                           wide_button_style(), vc::TextAlign::Center, palette,
                                           edit(EditCommand::AddTrack{}));
  return screens::node()
      .size({lay::pct(100.f), lay::px(38.f)})
      .padding({.top = lay::px(4.f),
                .right = lay::px(6.f),
                .bottom = lay::px(4.f),
                .left = lay::px(6.f)})
      .align_items(lay::AlignItems::Center)
      .child(screens::node().size({lay::px(180.f), lay::px(30.f)}).child(std::move(add)));
}

}  // namespace

// The sections are taken by value and moved into the paint closure, which may run after the
// caller's list is gone.
MsgView section_ribbon_row(std::vector<Section> sections, float beats,
                           const vistral_theme::Theme& theme) {
  MsgView label = screens::node()
                      .text_aligned("secciones", 10.f, theme.fg_muted, vc::TextAlign::Start)
                      .size({lay::px(196.f), lay::pct(100.f)})
                      .padding({.top = lay::px(3.f), .left = lay::px(8.f)});
  // Both handlers always answer; the update keeps the gesture.
  MsgView ribbon = canvas(theme)
                       .on_click_at([](float x, float, float w, float) {
                         // The press carries the ribbon's width along with x, so the position can
                         // be read as a fraction of the ribbon; the drag sends only its dx and
                         // phase.
                         return Msg(Msg::SectionRibbonPress{x, w});
                       })
                       .draggable_at([](vc::DragPhase phase, float dx, float, float, float) {
                         return Msg(Msg::SectionRibbonDrag{dx, phase});
                       })
                       .paint_with([sections = std::move(sections), beats](
                                       plat::vector::Scene& scene,
                                       vistral_text::TypesetterProsa& text, vc::PaintRect rect) {
                         paint_section_ribbon(scene, text, rect, sections, beats);
                       });
  return screens::node()
      .size({lay::pct(100.f), lay::px(18.f)})
      .children(vc::views(std::move(label), std::move(ribbon)));
}

// The strip is moved into the paint closure, which owns it from then on. A click anywhere on the
// canvas selects the track, whatever the position.
MsgView lane_strip(std::size_t index, Strip strip, const vistral_theme::Theme& theme) {
  return canvas(theme)
      .on_click_at([index](float, float, float, float) { return Msg(Msg::SelectTrack{index}); })
      .paint_with(
          [strip = std::move(strip)](plat::vector::Scene& scene, vistral_text::TypesetterProsa&,
                                     vc::PaintRect rect) { paint_strip(scene, rect, strip); });
}

// The active flag only picks the palette; what a click does is decided by the message the caller
// passes.
MsgView mini(std::string_view label, float width, bool active, const vistral_theme::Theme& theme,
             Msg on_click) {
  const button::ButtonPalette palette = screens::toggle_palette(active, theme);
  return screens::node()
      .size({lay::px(width), lay::px(26.f)})
      .child(button::button_view<Msg>(label, palette, std::move(on_click)));
}

// Order matters here: the ribbon comes first, then the lanes, then the empty state if nothing was
// added, and the footer last.
MsgView body(const appmodel::Model& model, const vistral_theme::Theme& theme) {
  const korin_core::Score& score = model.editor.score;
  // At least 8 beats are shown, so a 4-beat score fills half of the strip and does not stretch
  // across it.
  const float beats = std::max(score.duration_beats(), 8.f);
  std::optional<float> playhead;
  // Seconds become beats through the player's own bpm, not the score's tempo: 30 s at 120 bpm is
  // beat 60. When nothing plays the playhead stays empty and the strips draw none.
  if (model.player && model.playing)
    playhead = model.player->position_seconds() * model.play_bpm / 60.f;

  vc::Views<Msg> rows;
  // Two rows beyond the tracks cover the footer plus either the ribbon or the empty state.
  rows.reserve(score.tracks.size() + 2);
  if (!score.sections.empty()) {
    std::vector<Section> sections;
    sections.reserve(score.sections.size());
    for (const auto& s : score.sections)
      sections.push_back({s.name, s.start_beat});
    rows.push_back(section_ribbon_row(std::move(sections), beats, theme));
  }
  for (std::size_t i = 0; i < score.tracks.size(); ++i) {
    const korin_core::Track& track = score.tracks[i];
    rows.push_back(lane(track, i, i == model.editor.active_track,
                        strip_of(track, i, model, beats, playhead), theme));
  }
  // Must run before the footer is added, or rows would never be empty. A score with sections but
  // no tracks already has its ribbon and so gets no empty state.
  if (rows.empty()) rows.push_back(empty_state(theme));
  rows.push_back(footer(theme));

  return screens::node()
      .flex_direction(lay::FlexDirection::Column)
      .size({lay::pct(100.f), lay::pct(100.f)})
      .padding(lay::px(8.f))
      .gap({lay::px(0.f), lay::px(6.f)})
      .flex_grow(1.f)
      .flex_shrink(1.f)
      .fill(theme.bg_app)
      .children(std::move(rows));
}

}  // namespace korin_app_vistral::overview
