// The generation, instrument and style dialogs, and the right dock's instrument presets.
#include <fmt/format.h>

#include <algorithm>
#include <utility>

#include "korin_app_vistral/flows.hpp"
#include "korin_app_vistral/llm_requests.hpp"
#include "korin_escucha/revestir.hpp"
#include "korin_genesis/arrange.hpp"
#include "korin_genesis/instrument.hpp"
#include "loqen_localize/korin_ids.hpp"
#include "loqen_localize/localize.hpp"
#include "text_editor_core/clipboard.hpp"
#include "update_llm.hpp"

namespace korin_app_vistral::update {

namespace {

namespace ids = loqen_localize::korin_ids;
using appmodel::EstiloForm;
using appmodel::GenesisForm;
using appmodel::InstrForm;
using loqen_localize::t;
using loqen_localize::t_args;
using msg::Msg;

// The form taken out of the model: its dialog is closed from here on.
template <class Form>
std::optional<Form> take(std::optional<Form>& slot) {
  // Moving out of an optional leaves it engaged with a moved-from form, so the reset below is what
  // makes the dialog count as closed.
  std::optional<Form> form = std::move(slot);
  slot.reset();
  return form;
}

// Used on the local path alone. Every musical choice comes from the form's fields, not from the
// prompt text, so whatever re_derive or the controls last left there is what gets composed.
korin_genesis::Brief brief_of(const GenesisForm& form) {
  return korin_genesis::Brief{.root = static_cast<std::uint8_t>(korin_core::number(form.root)),
                              .scale = form.scale,
                              .tempo_bpm = form.tempo,
                              .bars = form.bars,
                              .mood = form.mood,
                              .style = form.style,
                              .parts = form.parts,
                              .seed = form.seed};
}

// Both routes end here: a local submit passes the form's brief, and GenesisBriefReady passes the
// one it carries. Either way compose turns the brief into a score and the piece opens under the
// same title.
void open_generated(Model& model, const Handle& handle, const korin_genesis::Brief& brief) {
  abrir_pieza_generada(model, handle, korin_genesis::compose(brief), t(ids::genesis));
}

void genesis_submit(Model& model, const Handle& handle) {
  // The form is taken before either branch runs, so the dialog closes on both the local and the
  // LLM route, and a second submit finds an empty slot and does nothing.
  const std::optional<GenesisForm> form = take(model.genesis);
  if (!form) return;
  if (!form->use_llm) {
    open_generated(model, handle, brief_of(*form));
    return;
  }
  // Only the text and the seed: the bridge derives its own brief from the text.
  PedidoBase base = preparar_pedido(model, handle, ids::generating_ia);
  // The job owns copies of the text and seed because the form dies when this function returns.
  handle.spawn(
      genesis_llm_job{.base = std::move(base), .prompt = form->prompt.text(), .seed = form->seed});
}

// Part numbers are fixed by position: 0 melody, 1 chords, 2 bass, 3 drums. Any other number
// changes nothing. Nothing here stops the user from switching all four off.
void genesis_toggle_part(korin_genesis::Parts& parts, std::size_t part) {
  switch (part) {
    case 0:
      parts.melody = !parts.melody;
      break;
    case 1:
      parts.chords = !parts.chords;
      break;
    case 2:
      parts.bass = !parts.bass;
      break;
    case 3:
      parts.drums = !parts.drums;
      break;
    default:
      break;
  }
}

// Changes the form alone; the open piece stays as it is until submit. The caller has already
// checked that the dialog is open.
void genesis_edit(GenesisForm& form, const Msg& message) {
  if (const auto* m = message.get_if<Msg::GenesisKey>()) {
    // A handled key re-derives even when the text stayed the same (a caret movement).
    if (form.prompt.apply_key(m->key)) form.re_derive();
  } else if (const auto* m = message.get_if<Msg::GenesisProseInput>()) {
    text_editor_core::MemClipboard clipboard;
    form.prompt.handle(m->event, clipboard);
  } else if (message.get_if<Msg::GenesisToggleLlm>()) {
    form.use_llm = !form.use_llm;
  } else if (message.get_if<Msg::GenesisReseed>()) {
    // The next seed is computed from the current one; the prompt and the musical choices stay as
    // they are.
    form.seed = next_seed(form.seed);
  } else if (const auto* m = message.get_if<Msg::GenesisSetScale>()) {
    // Scale 1 is minor; every other value reads as major.
    form.scale = m->scale == 1 ? korin_genesis::ScaleKind::Menor : korin_genesis::ScaleKind::Mayor;
  } else if (const auto* m = message.get_if<Msg::GenesisSetStyle>()) {
    // The check keeps the table index in range. A number past 5 falls back to Pop instead of the
    // last entry, so 7 gives Pop here, while the style dialog would clamp it to 5.
    form.style = m->style <= 5 ? korin_genesis::kStyles[m->style] : korin_genesis::Style::Pop;
  } else if (const auto* m = message.get_if<Msg::GenesisSetMood>()) {
    // Same rule as for the style: 0 to 5 index the table, and anything above becomes Brillante.
    form.mood = m->mood <= 5 ? korin_genesis::kMoods[m->mood] : korin_genesis::Mood::Brillante;
  } else if (const auto* m = message.get_if<Msg::GenesisSetRoot>()) {
    // The low byte is kept first and then folded into one octave: 14 gives 2, and 260 becomes 4
    // and stays 4.
    form.root = korin_core::pitch_class_of((m->pitch_class & 0xFF) % 12);
  } else if (const auto* m = message.get_if<Msg::GenesisBars>()) {
    form.bars = clamp_step(form.bars, m->delta, std::size_t{1}, std::size_t{64});
  } else if (const auto* m = message.get_if<Msg::GenesisTempo>()) {
    form.tempo = clamp_step(form.tempo, m->delta, 40.f, 220.f);
  } else if (const auto* m = message.get_if<Msg::GenesisTogglePart>()) {
    genesis_toggle_part(form.parts, m->part);
  }
}

void instr_submit(Model& model, const Handle& handle) {
  // The track comes from the form, which fixed it when the dialog opened, so selecting another
  // track in the meantime does not redirect the instrument.
  const std::optional<InstrForm> form = take(model.instr);
  if (!form) return;
  const std::string text = form->prompt.text();
  if (!form->use_llm) {
    // The local route builds the patch from text and seed at once and needs neither the handle nor
    // a job.
    aplicar_instrumento(model, form->track, korin_genesis::patch_from_prompt(text, form->seed));
    return;
  }
  PedidoBase base = preparar_pedido(model, handle, ids::generating_instrument);
  // The track and project travel with the job because the user can switch projects while it runs;
  // instr_message checks the project before it applies a patch.
  handle.spawn(instr_llm_job{.base = std::move(base),
                             .description = text,
                             .seed = form->seed,
                             .track = form->track,
                             .project = model.active_proyecto});
}

// Acts on the track that is active now, unlike the dialog, which remembers its own. A preset
// number past the table means "no instrument" and is a valid choice, not an error.
void instrument_preset(Model& model, std::uint8_t preset) {
  auto& tracks = model.editor.score.tracks;
  const std::size_t active = model.editor.active_track;
  // With no tracks at all the active index 0 is already out of range, so the press is dropped
  // without a status.
  if (active >= tracks.size()) return;
  using Maker = korin_core::Patch (*)();
  // The order is the contract with the message's preset number: 0 lead, 1 pad, 2 bass, 3 pluck, 4
  // keys. Reordering the table changes what each number selects.
  static constexpr Maker kPresets[] = {&korin_genesis::lead, &korin_genesis::pad,
                                       &korin_genesis::bass, &korin_genesis::pluck,
                                       &korin_genesis::keys};
  if (preset < std::size(kPresets)) {
    korin_core::Patch patch = kPresets[preset]().sanitized();
    // The name has to be read before the patch is moved into the track on the next line.
    model.status = fmt::format("instrumento: {}", patch.name);
    tracks[active].instrument = std::move(patch);
  } else {
    // An empty instrument is how a track says it uses the default oscillator.
    tracks[active].instrument.reset();
    model.status = "instrumento: default (osc)";
  }
}

void instr_edit(InstrForm& form, const Msg& message) {
  if (const auto* m = message.get_if<Msg::InstrKey>()) {
    form.prompt.apply_key(m->key);
  } else if (const auto* m = message.get_if<Msg::InstrProseInput>()) {
    text_editor_core::MemClipboard clipboard;
    form.prompt.handle(m->event, clipboard);
  } else if (message.get_if<Msg::InstrToggleLlm>()) {
    form.use_llm = !form.use_llm;
  } else if (message.get_if<Msg::InstrReseed>()) {
    form.seed = next_seed(form.seed);
  }
}

// The summary is a snapshot taken on opening, with a separate text when no melody track is found.
// The tempo starts at the piece's own, so applying without touching it asks for the current tempo.
EstiloForm estilo_form(const Model& model) {
  const korin_core::Score& score = model.editor.score;
  const korin_core::Track* melody = korin_escucha::pista_de_melodia(score);
  const std::string melody_text =
      melody ? t_args(ids::melody, {{"nombre", melody->name}}) : t(ids::no_melody);
  return EstiloForm{.summary = fmt::format("{} pistas · {}", score.tracks.size(), melody_text),
                    .tempo = score.tempo_bpm};
}

void estilo_apply(Model& model, const Handle& handle) {
  const std::optional<EstiloForm> form = take(model.estilo);
  if (!form) return;
  // The form has no seed of its own; the one from the home screen's state is used.
  const korin_genesis::Brief brief = form->brief(model.inicio.seed);
  // The two keep flags follow the dialog's switches, while audio is kept whatever they say.
  korin_core::Score score = korin_escucha::revestir(model.editor.score, brief,
                                                    {.mantener_melodia = form->keep_melody,
                                                     .mantener_armonia = form->keep_harmony,
                                                     .mantener_audio = true});
  // Both counts are read now because the score is moved into the new editor below, and the closing
  // text still needs them.
  const std::size_t tracks = score.tracks.size();
  const std::size_t sections = score.sections.size();
  // The old piece and its undo history go with the old editor.
  model.editor = korin_editor_core::EditorState::with_score(std::move(score));
  // These peaks were gathered for the piece just replaced, so they must not outlive it.
  model.onda_peaks.clear();
  show_screen(model, 1);
  const std::string text = fmt::format("revestida en {} · {} pistas · {} secciones",
                                       korin_genesis::label(brief.style), tracks, sections);
  model.status = text;
  push_toast(model, handle, text, toast::ToastKind::Success);
}

void estilo_edit(EstiloForm& form, const Msg& message) {
  if (const auto* m = message.get_if<Msg::EstiloSetStyle>()) {
    // Clamped to the last choice, so 9 is stored as 5 and the form never holds a larger index from
    // here.
    form.style = std::min<std::size_t>(m->style, 5);
  } else if (const auto* m = message.get_if<Msg::EstiloSetMood>()) {
    form.mood = std::min<std::size_t>(m->mood, 5);
  } else if (const auto* m = message.get_if<Msg::EstiloTempo>()) {
    form.tempo = clamp_step(form.tempo, m->delta, 40.f, 240.f);
  } else if (const auto* m = message.get_if<Msg::EstiloBars>()) {
    form.bars = clamp_step(form.bars, m->delta, std::size_t{2}, std::size_t{32});
  } else if (const auto* m = message.get_if<Msg::EstiloToggleKeep>()) {
    // Only 0 means the melody; any other number flips the harmony switch.
    if (m->which == 0)
      form.keep_melody = !form.keep_melody;
    else
      form.keep_harmony = !form.keep_harmony;
  }
}

}  // namespace

// Shared by the local prompt and the LLM reply. The index is checked again because tracks may have
// been removed since the dialog opened; then the patch is dropped and the status stays unchanged.
void aplicar_instrumento(Model& model, std::size_t track, korin_core::Patch patch) {
  auto& tracks = model.editor.score.tracks;
  if (track >= tracks.size()) return;
  model.status = fmt::format("instrumento: {}", patch.name);
  tracks[track].instrument = std::move(patch);
}

// The order of the tests matters. Opening and a finished brief come before the open-dialog check,
// because submit has already closed the dialog by the time a brief arrives. Everything after the
// check may dereference the form.
void genesis_message(Model& model, Msg message, const Cycle& cycle) {
  if (message.get_if<Msg::GenesisOpen>()) {
    model.genesis = GenesisForm::make();
  } else if (auto* m = message.get_if<Msg::GenesisBriefReady>()) {
    model.llm_hud.reset();
    open_generated(model, cycle.handle(), m->brief);
  } else if (!model.genesis) {
    return;
  } else if (message.get_if<Msg::GenesisClose>()) {
    model.genesis.reset();
  } else if (message.get_if<Msg::GenesisSubmit>()) {
    genesis_submit(model, cycle.handle());
  } else {
    genesis_edit(*model.genesis, message);
  }
}

// Opening, a finished patch and the dock's presets work with the dialog closed, so they stand
// before the check on the form; moving them below it would silently drop them.
void instr_message(Model& model, Msg message, const Cycle& cycle) {
  if (message.get_if<Msg::InstrOpen>()) {
    model.instr = InstrForm::make(model.editor.active_track);
  } else if (auto* m = message.get_if<Msg::InstrPatchReady>()) {
    // A reply that fails this check goes no further: no track of the project now open receives its
    // patch.
    if (!resultado_vigente(model, m->project)) return;
    model.llm_hud.reset();
    aplicar_instrumento(model, m->track, std::move(m->patch));
  } else if (const auto* m = message.get_if<Msg::InstrumentPreset>()) {
    instrument_preset(model, m->preset);
  } else if (!model.instr) {
    return;
  } else if (message.get_if<Msg::InstrClose>()) {
    model.instr.reset();
  } else if (message.get_if<Msg::InstrSubmit>()) {
    instr_submit(model, cycle.handle());
  } else {
    instr_edit(*model.instr, message);
  }
}

// Restyling runs to completion inside estilo_apply, so no reply message is needed here and
// everything except opening requires the form.
void estilo_message(Model& model, Msg message, const Cycle& cycle) {
  if (message.get_if<Msg::EstiloOpen>()) {
    model.estilo = estilo_form(model);
  } else if (!model.estilo) {
    return;
  } else if (message.get_if<Msg::EstiloClose>()) {
    model.estilo.reset();
  } else if (message.get_if<Msg::EstiloApply>()) {
    estilo_apply(model, cycle.handle());
  } else {
    estilo_edit(*model.estilo, message);
  }
}

}  // namespace korin_app_vistral::update
