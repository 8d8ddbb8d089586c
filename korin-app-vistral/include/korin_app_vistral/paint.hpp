// The piano-roll painter and the snapshot it draws from. The main view fills a `RollSnapshot` on
// every call and hands it, by value, to the canvas's painter; the painter never reads the model.
//
//   paint::RollSnapshot snap = main_view::roll_snapshot(model);
//   canvas.paint_with([snap](Scene& s, TypesetterProsa& t, PaintRect r) {
//     paint::paint_piano_roll(s, t, r, snap);
//   });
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

// Draws the piano roll into the node's rectangle. Draws nothing yet.
void paint_piano_roll(plat::vector::Scene& scene, vistral_text::TypesetterProsa& text,
                      vistral_compositor::PaintRect rect, const RollSnapshot& snapshot);

}  // namespace korin_app_vistral::paint
