// The listening panel's messages and its two answers.
#include <fmt/format.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <utility>

#include "korin_app_vistral/escucha.hpp"
#include "korin_app_vistral/llm_requests.hpp"
#include "korin_escucha/chords.hpp"
#include "korin_escucha/continuar.hpp"
#include "korin_escucha/deducir.hpp"
#include "loqen_localize/korin_ids.hpp"
#include "loqen_localize/localize.hpp"
#include "update_llm.hpp"

namespace korin_app_vistral::update {

namespace {

namespace ids = loqen_localize::korin_ids;
using korin_escucha::Pieza;
using korin_escucha::Semilla;
using loqen_localize::t;
using loqen_localize::t_args;
using msg::Msg;

constexpr std::int32_t kChordOctave = 4;
constexpr float kChordBeats = 4.f;
constexpr std::size_t kMinBars = 1;
constexpr std::size_t kMaxBars = 32;

// Null when the active index is past the last track, as in a score with no tracks. The pointer
// leads into the score's own list, so it must not be kept across an `add_track`.
const korin_core::Track* active_track(const Model& model) {
  const auto& tracks = model.editor.score.tracks;
  const std::size_t i = model.editor.active_track;
  return i < tracks.size() ? &tracks[i] : nullptr;
}

// Accepts the null that `active_track` may give, so callers can chain the two. A clip without
// samples counts as no clip.
const korin_core::AudioClip* sampled_clip(const korin_core::Track* track) {
  if (!track || !track->audio || track->audio->samples.empty()) return nullptr;
  return &*track->audio;
}

// The loop's repeats that cover the score: ceil(beats / loop beats), saturated, at least 1.
std::size_t loop_repeats(float score_beats, const korin_escucha::LoopRitmo& loop) {
  // A loop of 2 bars is 8 beats, so a score of 18 beats gives 2.25 and thus 3 repeats. A loop of 0
  // bars counts as 1 beat, which keeps the division from being by zero.
  const double loop_beats = std::max(static_cast<double>(loop.compases) * 4.0, 1.0);
  const double repeats = std::ceil(static_cast<double>(score_beats) / loop_beats);
  std::size_t whole = 0;
  // Tested before the cast, because converting a double beyond the integer's range is undefined.
  if (repeats >= static_cast<double>(std::numeric_limits<std::size_t>::max()))
    whole = std::numeric_limits<std::size_t>::max();
  else if (repeats > 0.0)  // NaN and negatives stay 0
    whole = static_cast<std::size_t>(repeats);
  return std::max<std::size_t>(whole, 1);
}

}  // namespace

// Follows the same order as `correr_escucha`: a sampled clip wins over the track's notes, so the
// text names what a continuation would listen to.
std::string fuente_activa(const Model& model) {
  const korin_core::Track* track = active_track(model);
  if (!track) return t(ids::no_active_track);
  if (const korin_core::AudioClip* clip = sampled_clip(track)) {
    // A rate of 0 shows 0.0 s instead of dividing by it; 88200 samples at 44100 give 2.0.
    const double seconds = clip->sample_rate == 0
                               ? 0.0
                               : static_cast<double>(clip->samples.size()) / clip->sample_rate;
    return fmt::format("pista «{}» (tarareo, {:.1f}s)", track->name, seconds);
  }
  if (!track->notes.empty())
    return fmt::format("pista «{}» ({} notas)", track->name, track->notes.size());
  return t_args(ids::empty_track, {{"nombre", track->name}});
}

// Mode 1 deduces chords and rhythm, any other mode continues the melody. With the LLM the work is
// spawned and its answer comes back later as a message; without it the result is worked out and
// applied within this same update.
void correr_escucha(Model& model, const Handle& handle, appmodel::EscuchaForm form) {
  const korin_core::Track* track = active_track(model);
  const korin_core::AudioClip* clip = sampled_clip(track);
  if (form.mode == 1) {
    // Without a clip the whole score is deduced, not just the active track, so this mode needs no
    // track at all.
    Pieza pieza = clip ? Pieza{Pieza::Audio{*clip}} : Pieza{Pieza::Partitura{model.editor.score}};
    if (form.use_llm) {
      PedidoBase base = preparar_pedido(model, handle, ids::deciphering_ia);
      // The project goes along with the job so that the answer can be checked against the model
      // before it is applied.
      handle.spawn(deducir_llm_job{
          .base = std::move(base), .pieza = std::move(pieza), .project = model.active_proyecto});
    } else {
      aplicar_deduccion(model, handle, korin_escucha::deducir(pieza));
    }
    return;
  }
  std::optional<Semilla> semilla;
  if (clip)
    semilla = Semilla{Semilla::Audio{*clip}};
  else if (track && !track->notes.empty())
    semilla = Semilla{Semilla::Pista{*track}};
  // No clip and no notes: nothing is spawned and the score stays as it is.
  if (!semilla) {
    model.status = t(ids::track_no_melody);
    push_toast(model, handle, t(ids::nothing_to_continue), toast::ToastKind::Error);
    return;
  }
  if (form.use_llm) {
    PedidoBase base = preparar_pedido(model, handle, ids::listening_ia);
    handle.spawn(continuar_llm_job{.base = std::move(base),
                                   .semilla = std::move(*semilla),
                                   .bars = form.bars,
                                   .seed = form.seed,
                                   .project = model.active_proyecto});
  } else {
    aplicar_continuacion(model, handle, korin_escucha::continuar(*semilla, form.bars, form.seed));
  }
}

void aplicar_deduccion(Model& model, const Handle& handle, korin_escucha::Deduccion d) {
  model.llm_hud.reset();
  std::string names;
  for (const korin_escucha::AcordeEnTiempo& a : d.acordes) {
    if (!names.empty()) names += ' ';
    names += a.acorde.name();
  }
  korin_core::Score& score = model.editor.score;
  if (!d.acordes.empty())
    score.add_track(korin_escucha::acordes_a_track(d.acordes, kChordOctave, kChordBeats));
  // The length is read after the chord track went in, so the rhythm is measured against the score
  // with those chords.
  score.add_track(d.ritmo.a_track(loop_repeats(score.duration_beats(), d.ritmo)));
  show_screen(model, 1);
  // Rounded first because `std::round` takes halves away from zero: 92.5 shows as 93, where the
  // format alone would give 92.
  const std::string bpm = fmt::format("{:.0f}", std::round(d.bpm));
  const std::string summary =
      names.empty() ? fmt::format("{} BPM", bpm) : fmt::format("{} · {} BPM", names, bpm);
  model.status = fmt::format("descifrado · {}", summary);
  push_toast(model, handle, fmt::format("Descifrado · {}", summary), toast::ToastKind::Success);
}

void aplicar_continuacion(Model& model, const Handle& handle, korin_escucha::Continuacion c) {
  model.llm_hud.reset();
  korin_core::Score& score = model.editor.score;
  korin_core::Track melody;
  melody.name = t(ids::melody_ia);
  for (const korin_core::ScoreNote& note : c.notas)
    melody.add(note);
  const std::size_t index = score.add_track(std::move(melody));
  if (!c.acordes.empty()) {
    korin_core::Track chords = korin_escucha::acordes_a_track(c.acordes, kChordOctave, kChordBeats);
    chords.name = "Acordes (IA)";
    score.add_track(std::move(chords));
  }
  // The melody's index, taken before the chords were added, so the melody becomes the active track
  // even when chords follow it.
  model.editor.active_track = index;
  show_screen(model, 1);
  const std::string n = fmt::format("{}", c.notas.size());
  model.status = t_args(ids::continuation, {{"n", n}});
  push_toast(model, handle, t_args(ids::follow_thread, {{"n", n}}), toast::ToastKind::Success);
}

void escucha_message(Model& model, Msg message, const Cycle& cycle) {
  if (message.get_if<Msg::EscuchaOpen>()) {
    model.escucha = appmodel::EscuchaForm{.hint = fuente_activa(model)};
    return;
  }
  // Both answers are handled ahead of the open-panel check below, since running closes the panel
  // before a job can answer. One that fails `resultado_vigente` is dropped without a word.
  if (auto* m = message.get_if<Msg::EscuchaContinued>()) {
    if (resultado_vigente(model, m->project))
      aplicar_continuacion(model, cycle.handle(), std::move(m->result));
    return;
  }
  if (auto* m = message.get_if<Msg::EscuchaDeduced>()) {
    if (resultado_vigente(model, m->project))
      aplicar_deduccion(model, cycle.handle(), std::move(m->result));
    return;
  }
  if (!model.escucha) return;
  appmodel::EscuchaForm& form = *model.escucha;
  if (message.get_if<Msg::EscuchaClose>()) {
    model.escucha.reset();
  } else if (const auto* m = message.get_if<Msg::EscuchaSetMode>()) {
    // Anything but 1 becomes 0, so the form holds one of two modes.
    form.mode = m->mode == 1 ? 1 : 0;
  } else if (const auto* m = message.get_if<Msg::EscuchaBars>()) {
    form.bars = clamp_step(form.bars, m->delta, kMinBars, kMaxBars);
  } else if (message.get_if<Msg::EscuchaReseed>()) {
    form.seed = next_seed(form.seed);
  } else if (message.get_if<Msg::EscuchaToggleLlm>()) {
    form.use_llm = !form.use_llm;
  } else if (message.get_if<Msg::EscuchaRun>()) {
    // `form` refers into `model.escucha`, so it is moved out before the reset would destroy it.
    appmodel::EscuchaForm taken = std::move(form);
    model.escucha.reset();
    correr_escucha(model, cycle.handle(), std::move(taken));
  }
}

}  // namespace korin_app_vistral::update
