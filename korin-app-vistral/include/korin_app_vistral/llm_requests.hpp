// Language-model requests: started on the UI thread, run on a worker thread that owns its job
// record (never the model), streaming the reply's text back as `LlmChunk` messages and posting
// one result message. A result carries the project it was asked for when it lands in one.
//
//   update::PedidoBase base = update::preparar_pedido(model, handle, ids::listening_ia);
//   handle.spawn(update::continuar_llm_job{std::move(base), semilla, 4, seed, project});
//   // on the UI thread later: LlmChunk{"…"} … EscuchaContinued{c, project}
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "ia_latido/raiz.hpp"
#include "korin_app_vistral/appmodel.hpp"
#include "korin_escucha/records.hpp"
#include "scriv_llm/seleccion.hpp"

namespace korin_app_vistral::update {

using appmodel::Handle;
using appmodel::Model;

// The bridges' platform: the application's environment and wall clock, and "/proc". A test's
// environment therefore chooses the back end and keeps every key of the machine out.
ia_latido::Plataforma plataforma_ia(const appmodel::Plataforma& plataforma);

// What every job owns besides its inputs.
struct PedidoBase {
  Handle handle;
  std::optional<scriv_llm::LlmConfig> config;
  ia_latido::Plataforma plataforma;
};

// The first steps of every request: the configuration of the model's choice, the text display
// emptied (replacing any text), the status line set to `status_id`'s text, the handle cloned.
PedidoBase preparar_pedido(Model& model, const Handle& handle, std::string_view status_id);

// The streaming callback of every job: the text posted as a new `LlmChunk` through `handle`.
void post_llm_chunk(const Handle& handle, std::string_view text);

struct genesis_llm_job {
  PedidoBase base;
  std::string prompt;
  std::uint64_t seed = 0;
  msg::Msg operator()();  // GenesisBriefReady
};

struct instr_llm_job {
  PedidoBase base;
  std::string description;
  std::uint64_t seed = 0;
  std::size_t track = 0;
  std::size_t project = 0;
  msg::Msg operator()();  // InstrPatchReady
};

struct deducir_llm_job {
  PedidoBase base;
  korin_escucha::Pieza pieza;
  std::size_t project = 0;
  msg::Msg operator()();  // EscuchaDeduced
};

struct continuar_llm_job {
  PedidoBase base;
  korin_escucha::Semilla semilla;
  std::size_t bars = 0;
  std::uint64_t seed = 0;
  std::size_t project = 0;
  msg::Msg operator()();  // EscuchaContinued
};

// Whether a result asked for `project` may land: when another project is active now, the text
// display is hidden, the status reads "korin-result-dropped" and the answer is false.
bool resultado_vigente(Model& model, std::size_t project);

}  // namespace korin_app_vistral::update
