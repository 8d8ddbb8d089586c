// The piano roll driven by hand on the two-track fixture: from home to the overview and into
// track 0's roll, a note added by a click on an empty cell, moved two beats by a drag, the move
// undone, the metronome switched on, and out through the overview with Escape.
#include <fstream>
#include <iterator>
#include <memory>
#include <optional>

#include "guion.hpp"
#include "korin_app/geometry.hpp"
#include "korin_core/score_json.hpp"

namespace korin_guion {

namespace {

namespace geo = korin_app::geometry;

// The empty cell the click fills: no note of the fixture lies at this pitch.
constexpr std::uint8_t kPitch = 70;
constexpr float kCellBeat = 2.25f;  // snapped to beat 2
constexpr float kMoveBeats = 2.f;

// What the steps learn as they run: the canvas on screen, the rows and beats it shows, and the
// added note's start before the drag.
struct Learnt {
  Box canvas;
  geo::PitchRange rows;
  float beats = 8.f;
  float start = 0.f;
  float duration = 0.f;

  std::optional<geo::GridGeometry> grid() const {
    return geo::grid_geometry(canvas.w, canvas.h, rows.lo, rows.hi, beats);
  }
  // The window point of the centre of the note at `kPitch` from `start` for `duration` beats.
  std::pair<float, float> note_centre(float from, float duration) const {
    const geo::NoteRect r = grid()->note_rect(rows.hi, kPitch, from, duration);
    return {canvas.x + r.x + r.w / 2.f, canvas.y + r.y + r.h / 2.f};
  }
};

Node lane_name() {
  return where("lane 0's name", [](const vistral_compositor::MountedNode& n) {
    return n.text && n.text->text.ends_with("melodía");
  });
}

Node roll_canvas() {
  return where("the piano-roll canvas", [](const vistral_compositor::MountedNode& n) {
    return n.paint_with && n.rare && n.rare->draggable_at;
  });
}

// The added note of track 0, in the model or in a score.
const korin_core::ScoreNote* added(const korin_core::Score& s) {
  if (s.tracks.empty()) return nullptr;
  for (const korin_core::ScoreNote& n : s.tracks[0].notes)
    if (n.pitch.number == kPitch) return &n;
  return nullptr;
}

// The score as last saved to its file.
std::optional<korin_core::Score> saved_score(const Model& m) {
  if (!m.editor.save_path) return std::nullopt;
  std::ifstream in(*m.editor.save_path, std::ios::binary);
  const std::string text{std::istreambuf_iterator<char>(in), {}};
  auto score = korin_core::read_score_json(text);
  return score ? std::optional(std::move(*score)) : std::nullopt;
}

// A press at the point `where` gives when the step runs, moved right by what `by` gives in four
// steps, and the release.
Step press_at(std::string what, std::function<std::pair<float, float>()> where,
              std::function<float()> by = nullptr) {
  return {std::move(what), Push{[where, by](Uint32 window) {
            const auto [x0, y0] = where();
            const float dx = by ? by() : 0.f;
            std::vector<SDL_Event> out{motion_event(window, x0, y0),
                                       button_event(window, x0, y0, true)};
            float px = x0;
            for (int i = 1; dx != 0.f && i <= 4; ++i) {
              const float x = x0 + dx * static_cast<float>(i) / 4.f;
              out.push_back(motion_event(window, x, y0, x - px, 0.f));
              px = x;
            }
            out.push_back(button_event(window, x0 + dx, y0, false));
            return out;
          }}};
}

Step ctrl_z() {
  return {"key Ctrl+Z", Push{[](Uint32 window) {
            std::vector<SDL_Event> out;
            for (const bool down : {true, false}) {
              SDL_Event e{};
              e.type = down ? SDL_KEYDOWN : SDL_KEYUP;
              e.key.windowID = window;
              e.key.state = down ? SDL_PRESSED : SDL_RELEASED;
              e.key.keysym.sym = SDLK_z;
              e.key.keysym.scancode = SDL_SCANCODE_Z;
              e.key.keysym.mod = KMOD_LCTRL;
              out.push_back(e);
            }
            return out;
          }}};
}

}  // namespace

Guion piano_roll() {
  auto learnt = std::make_shared<Learnt>();
  const auto away = [] { return pointer_move(1100.f, 630.f); };  // on the canvas's empty corner
  // One step a line.
  // clang-format off
  return {
      key("Escape"),
      wait_until("the overview", 20, [](const Model& m) { return m.screen == 1; }),
      wait_node(lane_name(), 20),
      click_node(lane_name()),
      wait_until("the track editor of track 0", 20,
                 [](const Model& m) { return m.screen == 2 && m.editor.active_track == 0; }),
      away(),
      wait_ticks(10),  // past the screen's entry slide
      Step{"learn the canvas",
           WaitShown{[learnt](Shown& shown, float w, float h) {
                       const auto box = shown.find(roll_canvas(), w, h);
                       if (box) learnt->canvas = *box;
                       return box.has_value();
                     },
                     5}},
      wait_until("learn the rows and beats", 1,
                 [learnt](const Model& m) {
                   learnt->rows = geo::pitch_range_with_offset(m.editor.score, m.pitch_offset);
                   const auto& loop = m.editor.loop_region;
                   learnt->beats = geo::visible_beats(m.editor.score, loop ? loop->end : 0.f);
                   return learnt->grid().has_value();
                 }),
      report_box(roll_canvas()),
      press_at("click the empty cell of pitch 70 at beat 2.25",
               [learnt] {
                 const geo::GridGeometry g = *learnt->grid();
                 return std::pair(
                     learnt->canvas.x + g.beat_x(kCellBeat),
                     learnt->canvas.y + g.row_top(learnt->rows.hi, kPitch) + g.row_height / 2.f);
               }),
      wait_until("the saved score holds the added note", 20,
                 [learnt](const Model& m) {
                   const auto file = saved_score(m);
                   const korin_core::ScoreNote* n = file ? added(*file) : nullptr;
                   if (n) learnt->start = n->start;
                   if (n) learnt->duration = n->duration;
                   return n != nullptr && added(m.editor.score) != nullptr;
                 }),
      away(),
      wait_ticks(2),
      checkpoint(),
      wait_ticks(2),
      press_at(
          "drag the note two beats to the right",
          [learnt] { return learnt->note_centre(learnt->start, learnt->duration); },
          [learnt] { return kMoveBeats * learnt->grid()->px_per_beat; }),
      wait_until("the note two beats later, the drag over", 20,
                 [learnt](const Model& m) {
                   const korin_core::ScoreNote* n = added(m.editor.score);
                   return n && n->start == learnt->start + kMoveBeats && !m.editor.drag_origin;
                 }),
      // A drag does not save; selecting the moved note is an edit, which does.
      press_at(
          "click the moved note",
          [learnt] { return learnt->note_centre(learnt->start + kMoveBeats, learnt->duration); }),
      wait_until("the saved score holds the note two beats later", 20,
                 [learnt](const Model& m) {
                   const auto file = saved_score(m);
                   const korin_core::ScoreNote* n = file ? added(*file) : nullptr;
                   return n && n->start == learnt->start + kMoveBeats;
                 }),
      ctrl_z(),
      wait_until("one undo puts the note back and keeps it", 20,
                 [learnt](const Model& m) {
                   const korin_core::ScoreNote* n = added(m.editor.score);
                   return n && n->start == learnt->start;
                 }),
      away(),
      wait_ticks(2),
      checkpoint(),
      wait_ticks(2),
      key("M", "m"),
      wait_until("the metronome on", 20,
                 [](const Model& m) { return m.editor.metronome.has_value(); }),
      wait_ticks(2),
      checkpoint(),
      wait_ticks(2),
      key("Escape"),
      wait_until("the overview again", 20, [](const Model& m) { return m.screen == 1; }),
      key("Escape"),
      wait_ticks(100),
      end()};
  // clang-format on
}

}  // namespace korin_guion
