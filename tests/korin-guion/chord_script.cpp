// The chord screen driven by hand: a cadence, a transposition, the loop played and stopped with
// Space, and the song kept for the next run.
#include "guion.hpp"
#include "korin_acordes/paleta.hpp"

namespace korin_guion {

namespace {

std::vector<std::string> slot_names(const Model& m) {
  std::vector<std::string> names;
  for (const auto& r : m.acordes.cancion.progresion.ranuras)
    names.push_back(r.nombre());
  return names;
}

bool on_chords(const Model& m) {
  return m.screen == 3;
}

// Below the play row, where no control lies.
constexpr float kAwayX = 600.f, kAwayY = 630.f;

}  // namespace

// From home to the overview, the chord screen from the toolbar; "ii–V–I" then "+1 tono" (Em A D
// on D major); Space plays the loop and Space stops it, a frame kept each time with the pointer
// away; "inicio" saves the song; Escape twice quits.
Guion acordes_cinta() {
  const Node play = parent(text("\u25b6 tocar en loop"));
  const Node stop = parent(text("\u25a0 detener"));
  return {key("Escape"),
          wait_until("the overview", 20, [](const Model& m) { return m.screen == 1; }),
          wait_node(text("acordes"), 20),
          click_text("acordes"),
          wait_until("the chord screen", 20, on_chords),
          wait_node(text("ii\u2013V\u2013I"), 20),
          click_text("ii\u2013V\u2013I"),
          wait_until("Dm G C", 20,
                     [](const Model& m) {
                       return slot_names(m) == std::vector<std::string>{"Dm", "G", "C"};
                     }),
          wait_node(text("+1 tono"), 20),
          click_text("+1 tono"),
          wait_until("Em A D on D", 20,
                     [](const Model& m) {
                       return slot_names(m) == std::vector<std::string>{"Em", "A", "D"} &&
                              m.acordes.cancion.paleta.tonica == korin_core::PitchClass::D;
                     }),
          key("Space", " "),
          wait_until("playing", 20, [](const Model& m) { return m.playing; }),
          pointer_move(kAwayX, kAwayY),
          wait_node(stop, 20),
          wait_ticks(10),  // past the screen's entry slide
          checkpoint(),
          wait_ticks(2),
          report_box(stop),
          key("Space", " "),
          wait_until("stopped", 20, [](const Model& m) { return !m.playing; }),
          wait_node(play, 20),
          wait_ticks(2),
          checkpoint(),
          wait_ticks(2),
          report_box(play),
          click_text("inicio"),
          wait_until("home", 20, [](const Model& m) { return m.screen == 0; }),
          key("Escape"),
          wait_until("the overview", 20, [](const Model& m) { return m.screen == 1; }),
          key("Escape"),
          wait_ticks(100),
          end()};
}

// A second run on the same projects folder: the chord screen shows the saved tape.
Guion acordes_vuelta() {
  return {key("Escape"),
          wait_until("the overview", 20, [](const Model& m) { return m.screen == 1; }),
          wait_node(text("acordes"), 20),
          click_text("acordes"),
          wait_until("the chord screen", 20, on_chords),
          wait_node(inside(chord_tape(), text("Em")), 20),
          pointer_move(kAwayX, kAwayY),
          wait_ticks(10),
          checkpoint(),
          wait_ticks(2),
          report_box(inside(chord_tape(), text("Em"))),
          report_box(inside(chord_tape(), text("A"))),
          report_box(inside(chord_tape(), text("D"))),
          end()};
}

}  // namespace korin_guion
