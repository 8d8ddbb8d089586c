// The project sidebar driven by hand: two versions sealed around a note, the older one restored
// and the score saved, a second project opened and left again.
#include "guion.hpp"

namespace korin_guion {

namespace {

// The piano-roll canvas: the one node that takes presses, drags and secondary presses with
// their positions.
Node sidebar_canvas() {
  return where("the piano-roll canvas", [](const vistral_compositor::MountedNode& n) {
    return n.rare && n.rare->on_click_at && n.rare->draggable_at && n.rare->on_right_click_at;
  });
}

std::size_t notes_of(const Model& m) {
  std::size_t n = 0;
  for (const auto& t : m.editor.score.tracks)
    n += t.notes.size();
  return n;
}

std::size_t versions_of(const Model& m, std::size_t project) {
  return project < m.proyectos.size() ? m.proyectos[project].num_versiones() : 0;
}

}  // namespace

// Beat 20 of the fixture's 32 at its highest pitch holds no note: 560 px into the canvas lies
// past the 56 px gutter at about 25 px a beat, and 40 px down is the first row under the ruler.
Guion barra_proyectos() {
  const Node top_lane = child(parent(parent(text("versión 2  (actual)"))), 0);
  const Node lane_name = where("lane 0's name", [](const vistral_compositor::MountedNode& n) {
    return n.text && n.text->text.ends_with("melodía");
  });
  const Node save = text("\uff0b guardar versión");
  return {
      key("Escape"),
      wait_until("the overview", 20, [](const Model& m) { return m.screen == 1; }),
      wait_node(lane_name, 20), click_node(lane_name),
      wait_until("the piano roll of track 0", 20,
                 [](const Model& m) { return m.screen == 2 && m.editor.active_track == 0; }),
      wait_node(save, 20), click_node(save),
      wait_until("one version", 20, [](const Model& m) { return versions_of(m, 0) == 1; }),
      click_node(sidebar_canvas(), std::pair(560.f, 40.f)),
      wait_until("a note added", 20, [](const Model& m) { return notes_of(m) == 25; }),
      click_node(save),
      wait_until("two versions", 20, [](const Model& m) { return versions_of(m, 0) == 2; }),
      wait_node(text("versión 1"), 20), pointer_move(700.f, 632.f),  // away from every control
      // Past the screen's 320 ms entry slide, which shifts the lane while it runs.
      wait_ticks(10), checkpoint(), wait_ticks(2), report_box(top_lane), click_text("versión 1"),
      wait_until("versión 1 restored, without the note", 20,
                 [](const Model& m) { return versions_of(m, 0) == 1 && notes_of(m) == 24; }),
      wait_node(text("versión 1  (actual)"), 20),
      key("S", "s"),
      wait_until("the score saved", 20,
                 [](const Model& m) { return m.status.starts_with("saved → "); }),
      click_node(label("Abrir proyecto nuevo")),
      wait_until("proyecto 2 open", 20,
                 [](const Model& m) {
                   return m.proyectos.size() == 2 && m.active_proyecto == 1 &&
                          m.proyectos[1].nombre == "proyecto 2";
                 }),
      wait_node(text("P"), 20), checkpoint(), wait_ticks(2),
      click_text("J"),  // project 0's tooth: its name reads "JSON …"
      wait_until("project 0 again", 20, [](const Model& m) { return m.active_proyecto == 0; }),
      key("Escape"),
      wait_until("the overview", 20, [](const Model& m) { return m.screen == 1; }),
      key("Escape"),  // quits from the overview, before the script's own end
      wait_ticks(100),
      end(),
  };
}

}  // namespace korin_guion
