/*
 * Runs the language-model requests and brings their results back as messages. preparar_pedido
 * collects what a request needs and marks the model as busy; a job then blocks on its call,
 * posting partial text through the handle, and returns the final message. Jobs work from their own
 * fields, not the model, and three of them return the project they were given so that
 * resultado_vigente can compare it with the active one.
 */
#include "korin_app_vistral/llm_requests.hpp"

#include <utility>

#include "korin_app_vistral/llmcfg.hpp"
#include "korin_escucha_llm/acordes.hpp"
#include "korin_escucha_llm/continuacion.hpp"
#include "korin_genesis_llm/brief.hpp"
#include "korin_genesis_llm/patch.hpp"
#include "loqen_localize/korin_ids.hpp"
#include "loqen_localize/localize.hpp"

namespace korin_app_vistral::update {

namespace {

using msg::Msg;

// The callback keeps a reference, so the handle must outlive it. The jobs pass their own
// base.handle, which lives through the blocking call.
scriv_llm_core::OnDelta poster(const Handle& handle) {
  return [&handle](std::string_view text) { post_llm_chunk(handle, text); };
}

}  // namespace

ia_latido::Plataforma plataforma_ia(const appmodel::Plataforma& plataforma) {
  return {.env = plataforma.env, .reloj = plataforma.wall_clock, .proc = "/proc"};
}

PedidoBase preparar_pedido(Model& model, const Handle& handle, std::string_view status_id) {
  PedidoBase base{.handle = handle.clone(),
                  .config = llmcfg::config(model.llm_backend, model.llm_model),
                  .plataforma = plataforma_ia(model.plataforma)};
  // An empty string, not an absent one: the display is present from the start, before text
  // arrives.
  model.llm_hud = std::string();
  model.status = loqen_localize::t(status_id);
  return base;
}

// Copies the text, since the view may not last until the message is handled.
void post_llm_chunk(const Handle& handle, std::string_view text) {
  handle.dispatch(Msg::LlmChunk{.text = std::string(text)});
}

// Each job drops its inputs when it returns: the worker's thread ends with it.
Msg genesis_llm_job::operator()() {
  korin_genesis::Brief brief = korin_genesis_llm::brief_from_prompt_blocking_streaming_cfg(
      base.config, prompt, seed, poster(base.handle), base.plataforma);
  return Msg::GenesisBriefReady{.brief = std::move(brief)};
}

// The track and project go back with the patch, as the selection may change while the call runs.
Msg instr_llm_job::operator()() {
  korin_core::Patch patch = korin_genesis_llm::patch_from_prompt_blocking_streaming_cfg(
      base.config, description, seed, poster(base.handle), base.plataforma);
  return Msg::InstrPatchReady{.patch = std::move(patch), .track = track, .project = project};
}

Msg deducir_llm_job::operator()() {
  korin_escucha::Deduccion d = korin_escucha_llm::deducir_blocking_cfg(
      base.config, pieza, poster(base.handle), base.plataforma);
  return Msg::EscuchaDeduced{.result = std::move(d), .project = project};
}

Msg continuar_llm_job::operator()() {
  korin_escucha::Continuacion c = korin_escucha_llm::continuar_blocking_cfg(
      base.config, semilla, bars, seed, poster(base.handle), base.plataforma);
  return Msg::EscuchaContinued{.result = std::move(c), .project = project};
}

// Beyond answering, a mismatch has effects: it clears the streamed text and reports the dropped
// result. On a match the model is left untouched, display included.
bool resultado_vigente(Model& model, std::size_t project) {
  if (project == model.active_proyecto) return true;
  model.llm_hud.reset();
  model.status = loqen_localize::t(loqen_localize::korin_ids::result_dropped);
  return false;
}

}  // namespace korin_app_vistral::update
