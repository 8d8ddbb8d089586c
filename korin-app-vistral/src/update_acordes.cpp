// The chord screen in the update: its actions through the reducer, then what each answer asks
// (an audition, the loop, the piano roll), and the toolbar's way in and out of the screen.
#include <fmt/format.h>

#include <cstdint>
#include <optional>
#include <string>
#include <utility>
#include <variant>

#include "korin_app_vistral/acordes.hpp"
#include "korin_app_vistral/audio.hpp"
#include "loqen_localize/korin_ids.hpp"
#include "loqen_localize/localize.hpp"
#include "update_cycle.hpp"

namespace korin_app_vistral::update {

namespace {

using acordes::Reaccion;

bool suena_alguna_nota(const korin_core::Score& score) {
  for (const korin_core::Track& track : score.tracks)
    if (!track.notes.empty()) return true;
  return false;
}

}  // namespace

void acordes_accion(Model& model, const msg::Msg::Acordes& m, const Cycle& cycle) {
  const Reaccion reaccion = acordes::aplicar(model.acordes, m.accion);
  if (const auto* oir = std::get_if<Reaccion::Oir>(&reaccion.v)) {
    if (std::optional<korin_core::Score> blip = acordes::blip_de_ranura(model.acordes, oir->ranura))
      audition_blip(model, std::move(*blip));
    model.status = model.acordes.resumen();
  } else if (std::holds_alternative<Reaccion::Loop>(reaccion.v)) {
    tocar_progresion(model);
  } else if (std::holds_alternative<Reaccion::PianoRoll>(reaccion.v)) {
    korin_core::Score score = model.acordes.score();
    // Written before the project opens, so the chords are there after a restart whatever
    // screen this came from; leaving the chord screen then writes the same bytes again.
    guardar_acordes(model);
    abrir_pieza_generada(model, cycle.handle(), std::move(score), "acordes");
  } else {
    model.status = model.acordes.resumen();
  }
}

void toggle_acordes(Model& model) {
  if (model.screen == 3) {
    show_screen(model, 1);  // saves the song on the way out
    return;
  }
  show_screen(model, 3);
  model.status = model.acordes.resumen();
}

void tocar_progresion(Model& model) {
  // Without a device nothing changes, not even the status the failed open would leave.
  std::string status = model.status;
  ensure_player(model);
  if (!model.player) {
    model.status = std::move(status);
    return;
  }
  // Whatever plays, the chord loop or the main score, this stops it.
  if (model.playing) {
    model.player->stop();
    model.playing = false;
    model.status = fmt::format("detenido · {}", model.acordes.resumen());
    return;
  }
  const korin_core::Score score = model.acordes.score();
  if (!suena_alguna_nota(score)) {
    model.status = loqen_localize::t(loqen_localize::korin_ids::no_chords_yet);
    return;
  }
  audio::AudioBuffer buffer = audio::render_score(score, model.sf2, model.player->sample_rate());
  const float seconds = buffer.duration_seconds();
  const std::uint64_t frames = buffer.frames();
  model.play_bpm = score.tempo_bpm;
  model.player->play_with(std::move(buffer),
                          korin_playback::PlayOptions{
                              .loop_region = std::pair<std::uint64_t, std::uint64_t>{0, frames}});
  model.playing = true;
  model.status = fmt::format("en loop · {:.1f}s · {}", seconds, model.acordes.resumen());
}

}  // namespace korin_app_vistral::update
