// The arrangement overview driven by hand: a lane turned into a waveform, a mute, a section
// marker dragged along the ribbon, a new track, the track editor and back.
#include <cmath>

#include "guion.hpp"
#include "korin_app_vistral/overview_screen.hpp"

namespace korin_guion {

namespace {

Node lane(std::size_t i) {
  return where("lane " + std::to_string(i), [i](const vistral_compositor::MountedNode& n) {
    return n.rare && n.rare->animation &&
           n.rare->animation->key == korin_app_vistral::overview::kLaneEnterKey + i;
  });
}

}  // namespace

// The ribbon is 988 px wide in the 1200 px window (the test checks the reported box): beat 16 of
// the fixture's 32 lies 494 px in, and 40 px move a marker by 40 × 32 / 988 beats.
Guion vista_general() {
  const Node ribbon = child(parent(text("secciones")), 1);
  return {key("Escape"),
          wait_node(lane(1), 20),
          click_node(inside(lane(1), text("midi"))),
          wait_until("lane 1 shows its envelope", 20,
                     [](const Model& m) {
                       return m.editor.score.tracks.size() > 1 &&
                              m.editor.score.tracks[1].view == korin_core::TrackView::Onda &&
                              m.onda_peaks.contains(1);
                     }),
          pointer_move(600.f, 632.f),  // away from every control
          // Past the screen's 320 ms entry slide, whose last sub-pixel steps shift the strip.
          wait_ticks(10),
          checkpoint(),
          wait_ticks(2),
          report_box(child(lane(1), 1)),
          report_box(ribbon),
          click_node(inside(lane(0), text("M"))),
          Step{"drag the ribbon from beat 16 by 40 px", AtNode{.node = ribbon,
                                                               .gesture = AtNode::Gesture::Drag,
                                                               .dx = 40.f,
                                                               .dy = 0.f,
                                                               .offset = std::pair(494.f, 9.f)}},
          click_text("+ pista nueva"),
          wait_until("lane 0 muted, a third track, lane 1 a waveform, verso moved by 40 px", 20,
                     [](const Model& m) {
                       const auto& s = m.editor.score;
                       const float moved = 16.f + 40.f * 32.f / 988.f;
                       return s.tracks.size() == 3 && s.tracks[0].mute &&
                              s.tracks[1].view == korin_core::TrackView::Onda &&
                              s.sections.size() == 2 && s.sections[1].name == "verso" &&
                              std::fabs(s.sections[1].start_beat - moved) <= 32.f / 988.f;
                     }),
          key("S", "s"),
          wait_until("the score saved", 20,
                     [](const Model& m) { return m.status.starts_with("saved → "); }),
          checkpoint(),
          wait_ticks(2),
          click_node(where("lane 0's name",
                           [](const vistral_compositor::MountedNode& n) {
                             return n.text && n.text->text.ends_with("melodía");
                           })),
          wait_until("the track editor of track 0", 20,
                     [](const Model& m) { return m.screen == 2 && m.editor.active_track == 0; }),
          checkpoint(),
          wait_ticks(2),
          wait_node(text("pistas"), 20),  // the model may be ahead of the frame on screen
          click_text("pistas"),
          wait_until("the overview again", 20, [](const Model& m) { return m.screen == 1; }),
          checkpoint(),
          wait_ticks(2),
          key("Escape"),  // quits from the overview, before the script's own end
          wait_ticks(100),
          end()};
}

}  // namespace korin_guion
