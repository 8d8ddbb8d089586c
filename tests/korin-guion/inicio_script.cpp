// The home screen's five ways to start a piece, each taken by hand, the toolbar's "inicio"
// returning home between them.
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>

#include "guion.hpp"

namespace korin_guion {

namespace {

// The text of the first recent-project button, when it satisfies `named`: the row after the
// one holding "o seguí con lo último", its first button's label.
Node inicio_first_recent(std::string what, std::function<bool(std::string_view)> named) {
  return {std::move(what),
          [named = std::move(named)](const LaidTree& t, std::optional<std::size_t> within) {
            const auto row = parent(text("o seguí con lo último")).find(t, within);
            if (!row) return std::optional<std::size_t>{};
            const std::size_t buttons = t.mounted.nodes[*row].subtree_end;
            for (std::size_t i = buttons; i < t.mounted.nodes.size() &&
                                          i < t.mounted.nodes[buttons].subtree_end;
                 ++i)
              if (const auto& node = t.mounted.nodes[i]; node.text)
                return named(node.text->text) ? std::optional<std::size_t>{i}
                                              : std::optional<std::size_t>{};
            return std::optional<std::size_t>{};
          }};
}

// The first node whose text starts with `prefix`.
Node inicio_text_from(std::string prefix) {
  return where("a text starting \"" + prefix + "\"",
               [prefix](const vistral_compositor::MountedNode& n) {
                 return n.text && n.text->text.starts_with(prefix);
               });
}

Step inicio_home() {
  return wait_until("home", 20, [](const Model& m) { return m.screen == 0; });
}

// Away from every control of the home panel and the dialogs.
constexpr float kInicioAwayX = 5.f, kInicioAwayY = 630.f;

}  // namespace

// Card 0: "● Grabar", the take read whole from the capture (the run's KORIN_GUION_TAKE_SECONDS),
// Space builds the song, Ctrl+E exports it; back home the first recent project is the hum's and
// its summary shows on the hum step. Card 1: A minor, "vi–IV–I–V", "Empezar", the tape's boxes
// reported. Card 2: the generation dialog, "Cancelar". Card 3: the WAV of KORIN_GUION_WAV
// imported. Card 4: a new project named first among the recent ones. Escape twice quits. A frame
// is kept at each step.
Guion inicio_tarjetas() {
  const char* wav_env = std::getenv("KORIN_GUION_WAV");
  const std::string wav = wav_env ? wav_env : "";
  const std::string stem = std::filesystem::path(wav).stem().string();
  const char* take_env = std::getenv("KORIN_GUION_TAKE_SECONDS");
  const float take_seconds = take_env ? std::strtof(take_env, nullptr) : 1.f;
  auto projects_before = std::make_shared<std::size_t>(0);
  auto newest = std::make_shared<std::string>();
  return {
      // Card 0, the hum.
      wait_node(text("Tarareá una idea"), 20),
      pointer_move(kInicioAwayX, kInicioAwayY),
      wait_ticks(8),  // past the screen's entry slide
      checkpoint(),
      wait_ticks(1),
      click_text("Tarareá una idea"),
      wait_node(text("● Grabar"), 20),
      click_text("● Grabar"),
      wait_until("a take running", 20, [](const Model& m) { return m.voz.has_value(); }),
      wait_ticks(4),
      checkpoint(),
      wait_ticks(1),
      wait_until("the whole hum taken", 400,
                 [take_seconds](const Model& m) {
                   return m.voz && m.voz->seconds >= take_seconds;
                 }),
      key("Space", " "),
      wait_until("the hum's song on the overview", 200,
                 [](const Model& m) {
                   return !m.voz && m.screen == 1 &&
                          m.proyectos.at(m.active_proyecto).nombre.starts_with("Tarareo");
                 }),
      key_ctrl("E"),
      export_kept("tarareo.mid", 60),
      click_text("inicio"),
      inicio_home(),
      wait_node(inicio_first_recent("the hum's project first among the recent",
                                    [](std::string_view name) {
                                      return name.starts_with("Tarareo");
                                    }),
                20),
      click_text("Tarareá una idea"),
      wait_node(inicio_text_from("Lo último que entendí: G mayor · "), 20),
      pointer_move(kInicioAwayX, kInicioAwayY),
      wait_ticks(2),
      checkpoint(),
      wait_ticks(1),
      click_text("‹ volver"),
      wait_node(text("Empezá por los acordes"), 20),

      // Card 1, the chords.
      click_text("Empezá por los acordes"),
      wait_node(text("Empezar"), 20),
      click_text("A"),
      click_text("menor"),
      click_text("vi–IV–I–V"),
      wait_until("A minor, vi–IV–I–V", 20,
                 [](const Model& m) {
                   return m.inicio.tonic == 9 && m.inicio.minor && m.inicio.progression == 1;
                 }),
      pointer_move(kInicioAwayX, kInicioAwayY),
      wait_ticks(2),
      checkpoint(),
      wait_ticks(1),
      click_text("Empezar"),
      wait_until("the chord screen", 20, [](const Model& m) { return m.screen == 3; }),
      wait_node(inside(chord_tape(), text("Em")), 20),
      pointer_move(kInicioAwayX, kInicioAwayY),
      wait_ticks(10),
      checkpoint(),
      wait_ticks(1),
      report_box(inside(chord_tape(), text("F"))),
      report_box(inside(chord_tape(), text("Dm"))),
      report_box(inside(chord_tape(), text("Am"))),
      report_box(inside(chord_tape(), text("Em"))),
      click_text("inicio"),
      inicio_home(),

      // Card 2, a sentence.
      wait_node(text("Contá qué querés"), 20),
      click_text("Contá qué querés"),
      wait_node(text("Génesis — componer con IA"), 20),
      pointer_move(kInicioAwayX, kInicioAwayY),
      wait_ticks(10),
      checkpoint(),
      wait_ticks(1),
      click_text("Cancelar"),
      wait_until("the dialog closed on the overview", 20,
                 [](const Model& m) { return !m.genesis && m.screen == 1; }),
      click_text("inicio"),
      inicio_home(),

      // Card 3, a WAV file.
      wait_node(text("Traé un audio"), 20),
      click_text("Traé un audio"),
      wait_node(text("Importar WAV"), 20),
      type_text(wav),
      wait_until("the path typed", 40,
                 [wav](const Model& m) { return m.wav_import && m.wav_import->path.text() == wav; }),
      click_text("Importar"),
      wav_imported(stem),
      pointer_move(kInicioAwayX, kInicioAwayY),
      wait_ticks(10),
      checkpoint(),
      wait_ticks(1),
      click_text("inicio"),
      inicio_home(),

      // Card 4, the empty canvas.
      wait_until("the projects counted", 1,
                 [projects_before](const Model& m) {
                   *projects_before = m.proyectos.size();
                   return true;
                 }),
      wait_node(text("Lienzo en blanco"), 20),
      click_text("Lienzo en blanco"),
      wait_until("a new project, home still shown", 20,
                 [projects_before, newest](const Model& m) {
                   if (m.proyectos.size() != *projects_before + 1 || m.screen != 0) return false;
                   *newest = m.proyectos.back().nombre;
                   return true;
                 }),
      wait_node(inicio_first_recent("the new project first among the recent",
                                    [newest](std::string_view name) { return name == *newest; }),
                20),
      pointer_move(kInicioAwayX, kInicioAwayY),
      wait_ticks(2),
      checkpoint(),
      wait_ticks(1),
      key("Escape"),
      wait_until("the overview", 20, [](const Model& m) { return m.screen == 1; }),
      key("Escape"),
      wait_ticks(100),
      end()};
}

}  // namespace korin_guion
