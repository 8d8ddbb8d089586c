// Chord correction: the chords deduced from a piece, corrected by a language model where it
// names a valid chord at that position. Start beats, groove and tempo always stay as deduced, and
// whatever fails gives the local deduction.
//
//   Deduccion d = deducir_blocking_cfg(config, pieza, [&](std::string_view piece) { post(piece);
//   });
#pragma once

#include <optional>
#include <span>
#include <string>

#include "ia_latido/raiz.hpp"
#include "korin_escucha/records.hpp"
#include "scriv_llm/seleccion.hpp"
#include "scriv_llm_core/client.hpp"
#include "scriv_llm_core/respuesta_json.hpp"

namespace korin_escucha_llm {

// The chords' names (Chord::name) separated by single spaces: "C Am G7"; "" for none.
std::string acordes_texto(std::span<const korin_escucha::AcordeEnTiempo> acordes);

// The work of a call, on the calling thread with a client already built: deducir, then, when it
// found chords, one request ("Progresión deducida (3 acordes): C Am G7. Tempo: 98 BPM.", at most
// 300 tokens, temperature 0.3) streamed to on_delta, and the reply's names merged by position.
// Without chords no request is sent. A failed request or an unreadable reply writes one
// diagnostic line and gives the local deduction.
korin_escucha::Deduccion deducir_llm_streaming(const scriv_llm_core::ChatClient& client,
                                               const korin_escucha::Pieza& pieza,
                                               const scriv_llm_core::OnDelta& on_delta,
                                               const scriv_llm_core::OpcionesPedido& opciones = {});

// The application's entry point: the client of `config` (none: the environment's, reported to
// the heartbeat), then deducir_llm_streaming. A client that cannot be built writes one
// diagnostic line and gives deducir(pieza), on_delta unheard. Never fails; blocks until the
// reply ends.
korin_escucha::Deduccion deducir_blocking_cfg(
    const std::optional<scriv_llm::LlmConfig>& config, const korin_escucha::Pieza& pieza,
    const scriv_llm_core::OnDelta& on_delta,
    const ia_latido::Plataforma& plataforma = ia_latido::Plataforma::sistema());

// deducir_blocking_cfg with the environment's client and nobody listening.
korin_escucha::Deduccion deducir_blocking(const korin_escucha::Pieza& pieza);

}  // namespace korin_escucha_llm
