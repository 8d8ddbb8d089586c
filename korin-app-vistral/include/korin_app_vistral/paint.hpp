// The piano-roll painter and the snapshot it draws from. The main view fills a `RollSnapshot` on
// every call and hands it, by value, to the canvas's painter; the painter never reads the model.
// It draws with the canvas geometry the hit tests use (korin_app/geometry.hpp), so what is drawn
// is what a press finds.
//
//   paint::RollSnapshot snap = main_view::roll_snapshot(model);
//   canvas.paint_with([snap](Scene& s, TypesetterProsa& t, PaintRect r) {
//     paint::paint_piano_roll(s, t, r, snap);
//   });
//   paint::status_line(snap);  // "demo  ·  osc  ·  120 bpm · key C major · snap 1/4 · …"
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>

#include "korin_core/scale.hpp"
#include "korin_core/score.hpp"
#include "korin_editor_core/editor_state.hpp"
#include "plat/vector/scene.hpp"
#include "vistral_compositor/view_records.hpp"
#include "vistral_text/typesetter.hpp"

namespace korin_app_vistral::paint {

// A track's colour as 8-bit sRGB components; each screen applies its own alpha.
struct TrackColour {
  std::uint8_t r = 0;
  std::uint8_t g = 0;
  std::uint8_t b = 0;
  bool operator==(const TrackColour&) const = default;
};

// The colour of track `index`: six colours repeating, so neighbouring tracks differ. The overview,
// the piano roll and the waveform editor all draw a track in it.
TrackColour track_colour(std::size_t index);

// The 8-bit colour with an 8-bit alpha, as the scene takes it (each component ÷ 255).
plat::vector::Color rgba(TrackColour colour, std::uint8_t alpha);

// A theme colour as three bytes, alpha left out: each channel × 255, clamped to 0..255 and
// truncated (NaN gives 0). Painters capture these when the view is built.
std::array<std::uint8_t, 3> color_bytes(const plat::vector::Color& colour);

// Everything the piano roll draws, as it was when the view was built. The score copy shares its
// clips' samples, so taking one copies notes and texts only.
struct RollSnapshot {
  std::optional<korin_editor_core::NoteRef> selection;
  korin_core::Score score;
  std::string source;
  std::string engine;
  std::string status;
  std::string key_text;  // describe_key of the score's key
  std::optional<korin_core::Scale> key;
  std::optional<float> playhead_seconds;  // only while playing through a player
  std::string snap_name;                  // "free", "1/1" … "1/8t"
  std::size_t active_track = 0;
  std::size_t undo_count = 0;
  std::optional<korin_editor_core::LoopRegion> loop_region;
  float play_bpm = 120.f;
  float visible_beats = 8.f;
  bool playing = false;
  bool metronome = false;
  bool snap_to_key = false;
  std::uint8_t pitch_lo = 60;
  std::uint8_t pitch_hi = 72;
};

// The ruler's one-line status: source, engine, tempo, key, snap, undo depth, metronome, loop,
// master effects, the active track with its flags and lanes, and the status message.
std::string status_line(const RollSnapshot& snapshot);

// Draws the piano roll into the node's rectangle: rows with their keys, the beat grid, the ruler
// with the status line, the loop, the shown tracks' notes, the active track's lanes, the sections
// and the playhead, later ones over earlier ones. Nothing on a node at most 56 × 28 px. Rows past
// the bottom and notes right of the grid are drawn: the canvas clips them.
void paint_piano_roll(plat::vector::Scene& scene, vistral_text::TypesetterProsa& text,
                      vistral_compositor::PaintRect rect, const RollSnapshot& snapshot);

// One automation lane over the grid at (gx, gy), gw × gh, `ppb` pixels a beat, values lo..hi
// from the bottom up: a line from the grid's left edge through every point to its right edge
// (cut at the first point past it) and an 8 px square on every point inside the grid. Nothing
// for an absent or empty lane.
void paint_automation_lane(plat::vector::Scene& scene,
                           const std::optional<korin_core::AutomationLane>& lane, float gx,
                           float gy, float gw, float gh, float ppb, float lo, float hi,
                           const plat::vector::Color& colour);

}  // namespace korin_app_vistral::paint
