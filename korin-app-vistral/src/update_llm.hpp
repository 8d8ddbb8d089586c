// The language-model choice, the streamed text, and the flows that may run through a model.
#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>

#include "update_cycle.hpp"

namespace korin_app_vistral::update {

// The dialogs' "another variant": seed × 6364136223846793005 + 1, modulo 2^64.
constexpr std::uint64_t next_seed(std::uint64_t seed) {
  return seed * 6364136223846793005ULL + 1;
}

// A dialog's stepper: the value moved by `delta`, then kept in lo..hi.
inline std::size_t clamp_step(std::size_t value, std::int32_t delta, std::size_t lo,
                              std::size_t hi) {
  const std::int64_t moved = static_cast<std::int64_t>(value) + delta;
  return static_cast<std::size_t>(std::clamp<std::int64_t>(moved, static_cast<std::int64_t>(lo),
                                                           static_cast<std::int64_t>(hi)));
}
inline float clamp_step(float value, std::int32_t delta, float lo, float hi) {
  return std::clamp(value + static_cast<float>(delta), lo, hi);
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
