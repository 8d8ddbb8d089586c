// The language-model choice, the streamed text, and the flows that may run through a model.
#pragma once

#include "update_cycle.hpp"

namespace korin_app_vistral::update {

// The dialogs' "another variant": seed × 6364136223846793005 + 1, modulo 2^64.
constexpr std::uint64_t next_seed(std::uint64_t seed) {
  return seed * 6364136223846793005ULL + 1;
}

// `LlmNextBackend`, `LlmNextModel` and `LlmChunk`; any other message is left alone.
void llm_message(Model& model, const msg::Msg& message);

// The listening panel's messages (`EscuchaOpen` to `EscuchaDeduced`).
void escucha_message(Model& model, msg::Msg message, const Cycle& cycle);

// The generation dialog's messages (`GenesisOpen` … `GenesisTogglePart`, `GenesisBriefReady`).
void genesis_message(Model& model, msg::Msg message, const Cycle& cycle);

// The instrument dialog's messages (`InstrOpen` … `InstrPatchReady`) and `InstrumentPreset`.
void instr_message(Model& model, msg::Msg message, const Cycle& cycle);

// The style dialog's messages (`EstiloOpen` … `EstiloApply`).
void estilo_message(Model& model, msg::Msg message, const Cycle& cycle);

}  // namespace korin_app_vistral::update
