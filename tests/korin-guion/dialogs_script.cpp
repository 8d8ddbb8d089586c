// The creation dialogs through the real loop: a piece generated from a sentence and exported, the
// same piece re-dressed and exported again, and a microphone take from SDL's disk driver.
#include <cstdlib>
#include <filesystem>
#include <iostream>
#include <string>

#include "guion.hpp"

namespace korin_guion {

// Home → overview; "génesis", a sentence, "Generar", Ctrl+E; "estilo", "Revestir", Ctrl+E;
// "voz" with its bar shown and the pointer away, "Detener"; Escape quits. Each dialog's frame is
// kept with its primary control's box reported.
Guion dialogos() {
  return {key("Escape"),
          wait_until("the overview", 20, [](const Model& m) { return m.screen == 1; }),
          click_text("génesis"),
          wait_node(text("Génesis — componer con IA"), 20),
          type_text("una balada melancólica en la menor"),
          wait_until("the sentence typed", 120,
                     [](const Model& m) {
                       return m.genesis &&
                              m.genesis->prompt.text() == "una balada melancólica en la menor";
                     }),
          pointer_move(5.f, 630.f),
          wait_ticks(2),
          checkpoint(),
          wait_ticks(1),
          report_box(parent(text("Generar"))),
          click_text("Generar"),
          wait_until("the generated piece", 40,
                     [](const Model& m) { return !m.genesis && m.screen == 1; }),
          key_ctrl("E"),
          export_kept("generada.mid", 40),
          click_text("estilo"),
          wait_node(text("Cambiar estilo"), 20),
          pointer_move(5.f, 630.f),
          wait_ticks(2),
          checkpoint(),
          wait_ticks(1),
          report_box(parent(text("Revestir"))),
          click_text("Revestir"),
          wait_until("re-dressed", 40,
                     [](const Model& m) { return !m.estilo && !m.status.starts_with("midi → "); }),
          key_ctrl("E"),
          export_kept("revestida.mid", 40),
          click_text("voz"),
          wait_until("a take running", 20, [](const Model& m) { return m.voz.has_value(); }),
          pointer_move(5.f, 630.f),
          wait_ticks(6),
          checkpoint(),
          wait_ticks(1),
          report_box(child(parent(text("Grabando voz")), 0)),
          click_text("Detener"),
          wait_until("the take as a track", 40,
                     [](const Model& m) {
                       if (m.voz) return false;
                       for (const auto& t : m.editor.score.tracks)
                         if (t.name.starts_with("voz ")) {
                           std::cout << "activo " << m.proyectos.at(m.active_proyecto).nombre
                                     << std::endl;
                           return true;
                         }
                       return false;
                     }),
          key("Escape"),
          wait_ticks(100),
          end()};
}

// Home → overview; "abrir wav", the path of KORIN_GUION_WAV typed, "Importar": a lane named after
// the file; Escape quits. The dialog's frame is kept with "Importar"'s box reported.
Guion dialogos_wav() {
  const char* wav = std::getenv("KORIN_GUION_WAV");
  const std::string path = wav ? wav : "";
  const std::string stem = std::filesystem::path(path).stem().string();
  return {key("Escape"),
          wait_until("the overview", 20, [](const Model& m) { return m.screen == 1; }),
          click_text("abrir wav"),
          wait_node(text("Importar WAV"), 20),
          type_text(path),
          wait_until(
              "the path typed", 40,
              [path](const Model& m) { return m.wav_import && m.wav_import->path.text() == path; }),
          pointer_move(5.f, 630.f),
          wait_ticks(2),
          checkpoint(),
          wait_ticks(1),
          report_box(parent(text("Importar"))),
          click_text("Importar"),
          wav_imported(stem),
          wait_ticks(2),
          key("Escape"),
          wait_ticks(100),
          end()};
}

}  // namespace korin_guion
