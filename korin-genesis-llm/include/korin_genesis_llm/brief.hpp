// The brief bridge: a generation prompt read first by Brief::from_prompt, then refined by a
// language model's JSON field by field. Whatever fails gives the keyword brief; the seed is always
// the caller's.
//
//   Brief b = brief_from_prompt_blocking_streaming_cfg(config, "balada triste", 7, on_delta);
#pragma once

#include <cstdint>
#include <optional>
#include <string_view>

#include "ia_latido/raiz.hpp"
#include "korin_genesis/brief.hpp"
#include "korin_genesis_llm/dto.hpp"
#include "scriv_llm/seleccion.hpp"
#include "scriv_llm_core/client.hpp"
#include "scriv_llm_core/respuesta_json.hpp"

namespace korin_genesis_llm {

// Merges what it recognises, each field alone; anything else leaves the brief's field:
//   root   trimmed, lower-cased, one of "c" "do" "c#" "cs" "do#" "db" ... "b" "si"
//   scale  holds "men"/"minor" → Menor, else "may"/"major" → Mayor
//   tempo  clamped to 40..220;  bars  0 → 1, above 64 → 64
//   mood, style  the first keyword found ("tranquilo pero oscuro" → Calmo, "pop rock" → Rock)
//   parts  when present, all four flags recomputed from the list (empty clears them)
void apply_brief_dto(korin_genesis::Brief& brief, const dto::BriefDto& reply);

// The work of a call, on the calling thread with a client already built: Brief::from_prompt, one
// request (the prompt as the user turn, at most 400 tokens, temperature 0.4) streamed to
// on_delta, then apply_brief_dto. A failed request or an unreadable reply writes one diagnostic
// line and gives the keyword brief.
korin_genesis::Brief brief_from_prompt_llm_streaming(
    const scriv_llm_core::ChatClient& client, std::string_view prompt, std::uint64_t seed,
    const scriv_llm_core::OnDelta& on_delta, const scriv_llm_core::OpcionesPedido& opciones = {});

// The application's entry point: the client of `config` (none: the environment's, reported to
// the heartbeat), then brief_from_prompt_llm_streaming. A client that cannot be built writes one
// diagnostic line and gives Brief::from_prompt, on_delta unheard. Never fails; blocks until the
// reply ends.
korin_genesis::Brief brief_from_prompt_blocking_streaming_cfg(
    const std::optional<scriv_llm::LlmConfig>& config, std::string_view prompt, std::uint64_t seed,
    const scriv_llm_core::OnDelta& on_delta,
    const ia_latido::Plataforma& plataforma = ia_latido::Plataforma::sistema());

// The entry point with the environment's client and nobody listening.
korin_genesis::Brief brief_from_prompt_blocking(std::string_view prompt, std::uint64_t seed);

}  // namespace korin_genesis_llm
