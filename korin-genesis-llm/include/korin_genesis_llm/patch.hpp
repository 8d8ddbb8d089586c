// The patch bridge: a sound description read first by patch_from_prompt, then refined by a
// language model's JSON field by field and sanitized. Whatever fails gives the keyword patch.
//
//   Patch p = patch_from_prompt_blocking_streaming_cfg(config, "pad cálido", 7, on_delta);
#pragma once

#include <cstdint>
#include <optional>
#include <string_view>

#include "ia_latido/raiz.hpp"
#include "korin_core/instrument.hpp"
#include "korin_genesis_llm/dto.hpp"
#include "scriv_llm/seleccion.hpp"
#include "scriv_llm_core/client.hpp"
#include "scriv_llm_core/respuesta_json.hpp"

namespace korin_genesis_llm {

// Merges what it recognises, each field alone, without clamping:
//   name  trimmed, when something is left
//   wave  lower-cased, the first word found: "saw" "sierra" → Saw; "squ" "cuadr" "pulse" "pulso"
//         → Square; "sin" "sen" → Sine; "tri" → Triangle
//   the seven numbers replace their fields unchanged
void apply_patch_dto(korin_core::Patch& patch, const dto::PatchDto& reply);

// The work of a call, on the calling thread with a client already built: patch_from_prompt, one
// request (the prompt as the user turn, at most 300 tokens, temperature 0.5) streamed to
// on_delta, apply_patch_dto, and Patch::sanitized on every path. A failed request or an
// unreadable reply writes one diagnostic line and gives the keyword patch.
korin_core::Patch patch_from_prompt_llm_streaming(
    const scriv_llm_core::ChatClient& client, std::string_view prompt, std::uint64_t seed,
    const scriv_llm_core::OnDelta& on_delta, const scriv_llm_core::OpcionesPedido& opciones = {});

// The application's entry point: the client of `config` (none: the environment's, reported to
// the heartbeat), then patch_from_prompt_llm_streaming. A client that cannot be built writes one
// diagnostic line and gives patch_from_prompt, on_delta unheard. Never fails; blocks until the
// reply ends.
korin_core::Patch patch_from_prompt_blocking_streaming_cfg(
    const std::optional<scriv_llm::LlmConfig>& config, std::string_view prompt, std::uint64_t seed,
    const scriv_llm_core::OnDelta& on_delta,
    const ia_latido::Plataforma& plataforma = ia_latido::Plataforma::sistema());

// The entry point with the environment's client and nobody listening.
korin_core::Patch patch_from_prompt_blocking(std::string_view prompt, std::uint64_t seed);

}  // namespace korin_genesis_llm
