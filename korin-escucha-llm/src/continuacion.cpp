/*
 * Computes a continuation locally, shows its key, tempo and chords to a model as a draft, and
 * computes it again when the reply holds a usable plan. The model's text does not reach the result
 * directly: plan_desde_dto reduces it to step indices within the scale and a density, and
 * continuar_con_plan composes from those. That second run takes the same semilla, bars and seed as
 * the draft, so the plan is the one input added. Without a client, a readable reply or a plan, the
 * local continuation stands.
 */
#include "korin_escucha_llm/continuacion.hpp"

#include <fmt/format.h>

#include <algorithm>

#include "biblioteca.hpp"
#include "korin_escucha_llm/acordes.hpp"

namespace korin_escucha_llm {

using korin_escucha::Continuacion;
using korin_escucha::PlanContinuacion;

namespace {

constexpr std::string_view kSistemaContinuacion =
    "Eres un asistente de composición musical. Te doy la tonalidad, el tempo y un borrador de "
    "continuación (los acordes que seguirían). Devuelve ÚNICAMENTE un objeto JSON (sin texto "
    "extra, sin markdown):\n"
    R"({"grados": [enteros 0-6 donde 0=I, 1=ii, 2=iii, 3=IV, 4=V, 5=vi, 6=vii de la escala, uno por cada compás a agregar],)"
    "\n"
    R"( "densidad": número 0..1 (qué tan llena va la melodía nueva)})"
    "\n"
    "Elige una progresión idiomática y coherente con la tonalidad.";

constexpr std::string_view kPuenteContinuacion = "continuación";

}  // namespace

std::string key_texto(const korin_core::Scale& scale) {
  const int root = korin_core::number(scale.root);
  bool menor = false;
  // The check protects the modulo as well as the index, since a remainder by zero is undefined.
  // With one or two steps the index comes out as 0, so the first step decides.
  if (!scale.intervals.empty()) {
    const std::size_t tercera = scale.intervals.size() < 3 ? 2 % scale.intervals.size() : 2;
    // Comparing modulo 12 makes a step of 15 count as a minor third too. With a root numbered 9, a
    // step of 3 gives 0 on both sides, while a step of 4 gives 1 against 0.
    menor = (root + scale.intervals[tercera]) % 12 == (root + 3) % 12;
  }
  return fmt::format("{} {}", korin_core::display_name(scale.root), menor ? "menor" : "mayor");
}

PlanContinuacion plan_desde_dto(const dto::PlanDto& reply, std::size_t pasos) {
  const auto n = static_cast<std::uint64_t>(std::max<std::size_t>(pasos, 1));
  PlanContinuacion plan;
  if (reply.grados) {
    std::vector<std::size_t> grados;
    // Negatives must go before the cast, because -1 as unsigned would be a huge number and pass
    // for a degree. No gap is kept: with 7 steps, -1, 7, 3 becomes 0, 3, and the later degrees
    // move one bar forward.
    for (const std::int64_t g : *reply.grados)
      if (g >= 0) grados.push_back(static_cast<std::size_t>(static_cast<std::uint64_t>(g) % n));
    // An emptied list stays absent, so the caller can tell an empty plan from the two optionals
    // alone.
    if (!grados.empty()) plan.grados = std::move(grados);
  }
  if (reply.densidad) plan.densidad = std::clamp(*reply.densidad, 0.f, 1.f);
  return plan;
}

Continuacion continuar_llm_streaming(const scriv_llm_core::ChatClient& client,
                                     const korin_escucha::Semilla& semilla, std::size_t compases,
                                     std::uint64_t seed, const scriv_llm_core::OnDelta& on_delta,
                                     const scriv_llm_core::OpcionesPedido& opciones) {
  Continuacion local = korin_escucha::continuar(semilla, compases, seed);

  // The bars are written as the caller gave them, even 0 (the continuation itself writes one).
  const std::string user = fmt::format(
      "Tonalidad: {}. Tempo: {} BPM. Compases a agregar: {}. Borrador de acordes: {}.",
      key_texto(local.escala), bpm_entero(local.bpm), compases, acordes_texto(local.acordes));
  const auto request = scriv_llm_core::ChatRequest::una_vuelta(user, 300)
                           .con_sistema(std::string(kSistemaContinuacion))
                           .con_temperatura(0.5f)
                           .con_espera(opciones.espera_secs);
  const auto reply = scriv_llm_core::pedir_registro<dto::PlanDto>(client, request, on_delta);
  if (!reply) {
    scriv_llm_core::avisar_resultado_local(kBiblioteca, kPuenteContinuacion, reply.error());
    return local;
  }
  // The step count is that of the draft's scale, the one named in the request, so degrees wrap
  // within the key the model was told.
  const PlanContinuacion plan = plan_desde_dto(*reply, local.escala.intervals.size());
  if (!plan.grados && !plan.densidad) return local;
  return korin_escucha::continuar_con_plan(semilla, compases, seed, plan);
}

Continuacion continuar_blocking_cfg(const std::optional<scriv_llm::LlmConfig>& config,
                                    const korin_escucha::Semilla& semilla, std::size_t compases,
                                    std::uint64_t seed, const scriv_llm_core::OnDelta& on_delta,
                                    const ia_latido::Plataforma& plataforma) {
  const scriv_llm::Built client = scriv_llm::elegir_cliente(config, plataforma);
  if (!client) {
    scriv_llm_core::avisar_resultado_local(kBiblioteca, kPuenteContinuacion,
                                           scriv_llm::to_string(client.error()));
    return korin_escucha::continuar(semilla, compases, seed);
  }
  return continuar_llm_streaming(**client, semilla, compases, seed, on_delta);
}

Continuacion continuar_blocking(const korin_escucha::Semilla& semilla, std::size_t compases,
                                std::uint64_t seed) {
  return continuar_blocking_cfg(std::nullopt, semilla, compases, seed, {});
}

}  // namespace korin_escucha_llm
