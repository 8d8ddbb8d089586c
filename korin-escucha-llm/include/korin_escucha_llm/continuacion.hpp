// Continuation plan: a language model reads the local continuation's key, tempo and draft chords
// and answers a degree per new bar and a melody density; when that yields a plan the
// continuation is computed again with it. Whatever fails gives the local continuation.
//
//   Continuacion c = continuar_blocking_cfg(config, semilla, 4, seed, on_delta);
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>

#include "ia_latido/raiz.hpp"
#include "korin_core/scale.hpp"
#include "korin_escucha/continuar.hpp"
#include "korin_escucha/records.hpp"
#include "korin_escucha_llm/dto.hpp"
#include "scriv_llm/seleccion.hpp"
#include "scriv_llm_core/client.hpp"
#include "scriv_llm_core/respuesta_json.hpp"

namespace korin_escucha_llm {

// The key's name, root with sharps and "menor" when the scale's third step (index 2, modulo the
// step count when there are fewer) lies 3 semitones above the root, else "mayor": "A menor",
// "C mayor". A scale without steps reads "mayor".
std::string key_texto(const korin_core::Scale& scale);

// The plan a reply gives for a scale of `pasos` steps (0 read as 1): the degrees that are 0 or
// more, each modulo the step count, in order (none when none remain); the density clamped to
// 0..1. Both absent is the empty plan.
korin_escucha::PlanContinuacion plan_desde_dto(const dto::PlanDto& reply, std::size_t pasos);

// The work of a call, on the calling thread with a client already built: continuar, one request
// ("Tonalidad: A menor. Tempo: 120 BPM. Compases a agregar: 4. Borrador de acordes: Am F C G.",
// at most 300 tokens, temperature 0.5) streamed to on_delta, then continuar_con_plan when the
// reply gives degrees or a density. A failed request or an unreadable reply writes one diagnostic
// line and gives the local continuation; an empty plan gives it silently.
korin_escucha::Continuacion continuar_llm_streaming(
    const scriv_llm_core::ChatClient& client, const korin_escucha::Semilla& semilla,
    std::size_t compases, std::uint64_t seed, const scriv_llm_core::OnDelta& on_delta,
    const scriv_llm_core::OpcionesPedido& opciones = {});

// The application's entry point: the client of `config` (none: the environment's, reported to
// the heartbeat), then continuar_llm_streaming. A client that cannot be built writes one
// diagnostic line and gives continuar(semilla, compases, seed), on_delta unheard. Never fails;
// blocks until the reply ends.
korin_escucha::Continuacion continuar_blocking_cfg(
    const std::optional<scriv_llm::LlmConfig>& config, const korin_escucha::Semilla& semilla,
    std::size_t compases, std::uint64_t seed, const scriv_llm_core::OnDelta& on_delta,
    const ia_latido::Plataforma& plataforma = ia_latido::Plataforma::sistema());

// continuar_blocking_cfg with the environment's client and nobody listening.
korin_escucha::Continuacion continuar_blocking(const korin_escucha::Semilla& semilla,
                                               std::size_t compases, std::uint64_t seed);

}  // namespace korin_escucha_llm
