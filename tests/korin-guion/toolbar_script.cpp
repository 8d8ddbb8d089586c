// The toolbar driven by hand on the demo score: home has none, the overview's items add a track,
// play and stop, open the chord screen and come back, home again, then the key s saves.
#include "guion.hpp"

namespace korin_guion {

namespace {

// Waits, within `bound` ticks, until the frame on screen holds no such node.
Step wait_without(Node node, int bound) {
  std::string what = "wait for no " + node.what + " within " + std::to_string(bound) + " ticks";
  return {std::move(what), WaitShown{[node = std::move(node)](Shown& s, float w, float h) {
                                       return !s.find(node, w, h).has_value();
                                     },
                                     bound}};
}

bool toolbar_saved(const Model& m) {
  return m.status.starts_with("saved → ");
}

}  // namespace

Guion barra() {
  const Node inicio = label("inicio");
  const Node acordes = label("acordes");
  return {
      wait_node(text("Archivo"), 20),  // the home frame is on screen
      wait_without(inicio, 1),
      key("Escape"),
      wait_until("the overview", 20, [](const Model& m) { return m.screen == 1; }),
      wait_node(inicio, 20),
      click_node(label("pista")),
      wait_until("a third track", 20,
                 [](const Model& m) { return m.editor.score.tracks.size() == 3; }),
      click_node(label("play")),
      wait_node(label("stop"), 20),
      click_node(label("stop")),
      wait_node(label("play"), 20),
      click_node(acordes),
      wait_until("the chord screen", 20, [](const Model& m) { return m.screen == 3; }),
      pointer_move(600.f, 632.f),  // away from every control, so no item shows its hover
      wait_ticks(10),              // past the screen's entry slide
      checkpoint(),
      wait_ticks(2),
      report_box(acordes),
      click_node(acordes),
      wait_until("the overview again", 20, [](const Model& m) { return m.screen == 1; }),
      wait_ticks(10),
      checkpoint(),
      wait_ticks(2),
      click_node(inicio),
      wait_until("home", 20, [](const Model& m) { return m.screen == 0; }),
      wait_without(label("pista"), 20),
      wait_ticks(10),
      checkpoint(),
      wait_ticks(2),
      key("Escape"),
      wait_until("the overview", 20, [](const Model& m) { return m.screen == 1; }),
      key("S", "s"),
      wait_until("the score saved", 20, toolbar_saved),
      key("Escape"),  // quits from the overview, before the script's own end
      wait_ticks(100),
      end(),
  };
}

}  // namespace korin_guion
