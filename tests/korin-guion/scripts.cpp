// The start-up's own scripts.
#include <array>

#include "guion.hpp"

namespace korin_guion {

Guion acordes_cinta();   // chord_script.cpp
Guion acordes_vuelta();  // chord_script.cpp
Guion vista_general();  // overview_script.cpp
Guion dialogos();       // dialogs_script.cpp
Guion dialogos_wav();   // dialogs_script.cpp
Guion piano_roll();     // roll_script.cpp
Guion voz();            // voice_script.cpp
Guion barra_proyectos();  // sidebar_script.cpp
Guion barra();            // toolbar_script.cpp
Guion right_dock();     // dock_script.cpp
Guion menu_guardar();   // menu_script.cpp
Guion teclas_reproduce();  // keys_script.cpp
Guion teclas_salida();     // keys_script.cpp
Guion wav_soltado();       // start_script.cpp
Guion editor_onda();       // waveedit_script.cpp
Guion teclado_graba();     // waveedit_script.cpp
Guion inicio_tarjetas();   // inicio_script.cpp

namespace {

// Keeps the frame after the first tick and quits after the tenth.
Guion arranque() {
  return {checkpoint(), wait_ticks(9), end()};
}

// Asks the window to close after the first tick; the close quits on its own.
Guion cierre() {
  return {close_request(), wait_ticks(100), end()};
}

// An edit of the score: a note on the first track at beat 7.5.
void add_note(Model& m) {
  m.editor.score.tracks[0].add(korin_core::ScoreNote::make({84}, 7.5f, 0.5f, 101));
}

// An edit, then the window asked to close: the close writes it before the run ends.
Guion cierre_guarda() {
  return {prepare("add a note", add_note), close_request(), wait_ticks(100), end()};
}

// An edit, then a close while the projects folder cannot be made: korin stays with the failure
// shown; a second close ends it.
Guion cierre_falla() {
  return {
      prepare("add a note", add_note),
      close_request(),
      wait_until("the failure shown", 20,
                 [](const Model& m) { return m.status.starts_with("error guardando proyecto: "); }),
      wait_ticks(2),
      close_request(),
      wait_ticks(100),
      end()};
}

// An edit, then ticks until the process is ended from outside.
Guion espera_senal() {
  return {prepare("add a note", add_note), wait_ticks(2), wait_ticks(1000), end()};
}

// Waits for a screen nothing shows yet: the bound runs out.
Guion espera_pantalla() {
  return {wait_until("screen 2", 20, [](const Model& m) { return m.screen == 2; }), end()};
}

// Clicks the menubar's "Archivo" after the first tick and keeps a frame a few ticks later.
Guion menu_archivo() {
  return {click_text("Archivo"), wait_ticks(3), checkpoint(), wait_ticks(2), end()};
}

// Plays the edited score and stops it again, each time waiting for the state it should show.
Guion reproduce() {
  return {
      post(Msg::PlayToggle{}),
      wait_until("playing", 20,
                 [](const Model& m) { return m.playing && m.status.starts_with("playing · "); }),
      post(Msg::PlayToggle{}),
      wait_until("stopped", 20, [](const Model& m) { return !m.playing && m.status == "stopped"; }),
      end()};
}

// Finds the menubar's titles in each way a step can name a node, clicks them, closes the last
// dropdown, keeps a frame and reports where "Archivo" lies in it.
Guion nodos() {
  const Node row = parent(text("Archivo"));
  return {wait_node(text("Archivo"), 5),
          click_node(child(row, 4)),
          wait_ticks(2),
          click_node(inside(row, text("Ver"))),
          wait_ticks(2),
          click_node(text("Editar"), std::pair(4.f, 4.f)),
          wait_ticks(2),
          click_node(where("the Reproducción title", [](const auto& n) {
            return n.text && n.text->text == "Reproducción";
          })),
          wait_ticks(2),
          post(Msg::MenuClose{}),  // the last title's dropdown is open
          wait_no_overlay(20),
          checkpoint(),
          wait_ticks(2),
          report_box(text("Archivo")),
          end()};
}

// Waits for a node no frame shows: the bound runs out.
Guion espera_nodo() {
  return {wait_node(label("nada de esto"), 3), end()};
}

constexpr std::array kScripts{
    Script{"acordes-cinta", &acordes_cinta},
    Script{"acordes-vuelta", &acordes_vuelta},
    Script{"arranque", &arranque},
    Script{"barra", &barra},
    Script{"barra-proyectos", &barra_proyectos},
    Script{"cierre", &cierre},
    Script{"cierre-falla", &cierre_falla},
    Script{"cierre-guarda", &cierre_guarda},
    Script{"dialogos", &dialogos},
    Script{"dialogos-wav", &dialogos_wav},
    Script{"editor-onda", &editor_onda},
    Script{"dock", &right_dock},
    Script{"espera-senal", &espera_senal},
    Script{"espera-pantalla", &espera_pantalla},
    Script{"espera-nodo", &espera_nodo},
    Script{"inicio-tarjetas", &inicio_tarjetas},
    Script{"menu-archivo", &menu_archivo},
    Script{"menu-guardar", &menu_guardar},
    Script{"nodos", &nodos},
    Script{"piano-roll", &piano_roll},
    Script{"reproduce", &reproduce},
    Script{"teclado-graba", &teclado_graba},
    Script{"teclas-reproduce", &teclas_reproduce},
    Script{"teclas-salida", &teclas_salida},
    Script{"vista-general", &vista_general},
    Script{"voz", &voz},
    Script{"wav-soltado", &wav_soltado},
};

}  // namespace

std::span<const Script> scripts() {
  return kScripts;
}

}  // namespace korin_guion
