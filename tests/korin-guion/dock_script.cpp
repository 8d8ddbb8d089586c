// The right dock driven by hand: the master delay switched on and set to a quarter, the pad
// preset on track 0, a dropped WAV's pitch dragged up an octave on the key panel's slider, both
// saved; then the layout-options popup opened and closed again.
#include <cmath>

#include "guion.hpp"
#include "korin_app_vistral/overview_screen.hpp"

namespace korin_guion {

namespace {

// Finds a lane by the key of its entrance animation, kLaneEnterKey + i with i from 0, and not by
// its text. Used as the outer node of inside(), it picks one lane's "onda" or "midi" when other
// lanes may show the same word.
Node overview_lane(std::size_t i) {
  return where("lane " + std::to_string(i), [i](const vistral_compositor::MountedNode& n) {
    return n.rare && n.rare->animation &&
           n.rare->animation->key == korin_app_vistral::overview::kLaneEnterKey + i;
  });
}

// Only the end has to match, so text shown ahead of the name does not matter. The predicate keeps
// its own copy of `end`, since it runs long after this call has returned.
Node name_ending(std::string end) {
  return where("the name " + end, [end](const vistral_compositor::MountedNode& n) {
    return n.text && n.text->text.ends_with(end);
  });
}

// The last node with this accessible label: the dock comes after the project sidebar.
Node last_label(std::string name) {
  // Built by hand because label() gives the first match. The `within` index is ignored: the search
  // covers the whole tree, even when this node is the inner one of inside().
  return Node{
      "the last " + name,
      [name](const LaidTree& t, std::optional<std::size_t>) -> std::optional<std::size_t> {
        const auto& nodes = t.mounted.nodes;
        // The test comes before the decrement, so three nodes are visited as 2, 1, 0 and an empty
        // tree skips the loop without the unsigned index wrapping.
        for (std::size_t i = nodes.size(); i-- > 0;)
          if (nodes[i].semantics && nodes[i].semantics->label && *nodes[i].semantics->label == name)
            return i;
        return std::nullopt;
      }};
}

bool dock_saved(const Model& m) {
  return m.status.starts_with("saved");
}

}  // namespace

// The nodes declared here are queries, looked up afresh in the frame of each step that uses them,
// so they can name controls whose panel is not open yet.
Guion right_dock() {
  // The delay row's switch, and the effects panel's column that holds the row.
  const Node delay_row = parent(parent(text("Delay master")));
  // The search stays within the node labelled "tono", so a draggable bar elsewhere in the window
  // is not taken instead.
  const Node tono_bar =
      inside(label("tono"),
             where("a draggable bar", [](const auto& n) { return n.rare && n.rare->draggable; }));
  // Waits on the model and on nodes are paired because a change reaches the model before a frame
  // shows it. The pointer is moved to the same spot before each of the first two checkpoints, so
  // hover looks the same in both kept frames.
  return {
      key("Escape"),
      wait_until("the overview", 20, [](const Model& m) { return m.screen == 1; }),
      wait_node(name_ending("melodía"), 20),
      click_node(name_ending("melodía")),
      wait_until("the piano roll of track 0", 20,
                 [](const Model& m) { return m.screen == 2 && m.editor.active_track == 0; }),
      wait_node(label("Efectos"), 20),
      click_node(label("Efectos")),
      wait_node(text("Delay master"), 20),
      click_node(child(delay_row, 1)),
      wait_until("the delay on", 20,
                 [](const Model& m) { return m.editor.score.master_delay.has_value(); }),
      wait_node(inside(parent(delay_row), text("1/4")), 20),
      click_node(inside(parent(delay_row), text("1/4"))),
      wait_until("a delay of a quarter", 20,
                 [](const Model& m) {
                   // Delay time is counted in beats, so "1/4" must give 1.0, a quarter note. The
                   // optional is tested first because the delay may be absent.
                   const auto& d = m.editor.score.master_delay;
                   return d && std::fabs(d->time_beats - 1.f) < 1e-6f;
                 }),
      click_node(label("Instrumento")),
      wait_node(text("pad"), 20),
      click_text("pad"),
      wait_until("the pad on track 0", 20,
                 [](const Model& m) {
                   // The button reads "pad", but the track stores the preset's full name, which
                   // the panel then shows after "actual:".
                   const auto& p = m.editor.score.tracks[0].instrument;
                   return p && p->name == "Pad cálido";
                 }),
      wait_node(text("actual: Pad cálido"), 20),
      key("s", "s"),
      wait_until("saved", 20, dock_saved),
      pointer_move(700.f, 632.f),
      wait_ticks(10),
      checkpoint(),
      wait_ticks(2),
      drop_file(kFrontCenter),
      wait_until("the dropped clip's lane on the overview", 20,
                 [](const Model& m) {
                   // The dropped clip becomes the third track, index 2, after the two already
                   // there, and the drop also leads from the piano roll back to the overview. The
                   // size is tested first so that index 2 is never read out of range.
                   return m.screen == 1 && m.editor.score.tracks.size() == 3 &&
                          m.editor.score.tracks[2].audio.has_value();
                 }),
      wait_node(inside(overview_lane(2), text("onda")), 20),
      click_node(inside(overview_lane(2), text("onda"))),
      wait_until("the clip's lane shows notes", 20,
                 [](const Model& m) {
                   // Clicking "onda" switches the lane from its waveform to notes, after which the
                   // same lane shows "midi". The next step waits for that word, so the click on
                   // the clip's name meets the redrawn lane.
                   return m.editor.score.tracks.size() == 3 &&
                          m.editor.score.tracks[2].view == korin_core::TrackView::Midi;
                 }),
      wait_node(inside(overview_lane(2), text("midi")), 20),
      click_node(name_ending("Front_Center")),
      wait_until("the piano roll of track 2", 20,
                 [](const Model& m) { return m.screen == 2 && m.editor.active_track == 2; }),
      wait_node(label("Tonalidad"), 20),
      click_node(label("Tonalidad")),
      wait_node(tono_bar, 20),
      Step{"drag the tono bar by three moves of 10 px",
           AtNode{.node = tono_bar, .gesture = AtNode::Gesture::Drag, .dx = 30.f, .moves = 3}},
      wait_until("an octave up", 20,
                 [](const Model& m) {
                   // The drag of 30 px, sent as three moves of 10, has to end at 12 semitones. The
                   // tolerance leaves room for float rounding along the way.
                   const auto& a = m.editor.score.tracks[2].audio;
                   return a && std::fabs(a->pitch_semitones - 12.f) < 1e-4f;
                 }),
      key("s", "s"),
      wait_until("saved again", 20, dock_saved),
      pointer_move(700.f, 632.f),
      wait_ticks(10),
      checkpoint(),
      wait_ticks(2),
      click_node(last_label("Opciones de disposición")),
      wait_until("the dock's options open", 20,
                 [](const Model& m) { return m.sidebar_der.options_open; }),
      wait_node(text("Rail"), 20),
      checkpoint(),
      wait_ticks(2),
      click(300.f, 500.f),
      wait_until("the dock's options closed", 20,
                 [](const Model& m) { return !m.sidebar_der.options_open; }),
      // The saves' toasts may still lie in the overlay: the card alone has to go.
      Step{"wait for no \"Rail\" within 20 ticks",
           WaitShown{[](Shown& s, float w, float h) { return !s.find(text("Rail"), w, h); }, 20}},
      key("Escape"),
      wait_until("the overview", 20, [](const Model& m) { return m.screen == 1; }),
      key("Escape"),  // the overview quits
      wait_ticks(100),
      end(),
  };
}

}  // namespace korin_guion
