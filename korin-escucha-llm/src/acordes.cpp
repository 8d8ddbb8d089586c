/*
 * Runs the local deduction first and lets a model's reply replace chord values in it, position by
 * position, so start beats and tempo are not open to the model. The entry points that take a
 * configuration or none settle the client and hand over to the streaming function, which builds
 * the request, has the reply read as an AcordesDto and merges it. When there is no client or no
 * readable reply, the caller gets the deduction as it was before any merge.
 */
#include "korin_escucha_llm/acordes.hpp"

#include <fmt/format.h>

#include "biblioteca.hpp"
#include "korin_escucha/deducir.hpp"
#include "korin_escucha_llm/dto.hpp"

namespace korin_escucha_llm {

using korin_escucha::Deduccion;

namespace {

constexpr std::string_view kSistemaAcordes =
    "Eres un analista musical. Te doy una progresión de acordes deducida automáticamente de una "
    "pieza (puede tener errores). Devuelve ÚNICAMENTE un objeto JSON (sin texto extra):\n"
    R"({"acordes": [nombres de acorde, EXACTAMENTE la misma cantidad que te doy y en el mismo orden]})"
    "\n"
    "Usa nombres como C, Am, G7, Dmaj7, F#m, Bdim. Corregí sólo lo que estés seguro; si un acorde "
    "ya está bien, repetilo igual.";

constexpr std::string_view kPuenteAcordes = "acordes";

// Position i of the reply corrects chord i when it names a chord; extra names are ignored and
// chords past the reply's end stay.
void corregir(Deduccion& deduccion, const dto::AcordesDto& reply) {
  // The model may return more or fewer names than asked, hence both bounds. With three chords and
  // the reply "Csus4", "vi", "Dm", the first two give no chord and stay, and the third becomes D
  // minor.
  for (std::size_t i = 0; i < reply.acordes.size() && i < deduccion.acordes.size(); ++i)
    if (const auto chord = dto::parse_chord(reply.acordes[i])) deduccion.acordes[i].acorde = *chord;
}

}  // namespace

std::string acordes_texto(std::span<const korin_escucha::AcordeEnTiempo> acordes) {
  std::string text;
  for (const auto& a : acordes) {
    // The space goes before each later name, so none trails and the request can put its full stop
    // right after the last chord.
    if (!text.empty()) text += ' ';
    text += a.acorde.name();
  }
  return text;
}

Deduccion deducir_llm_streaming(const scriv_llm_core::ChatClient& client,
                                const korin_escucha::Pieza& pieza,
                                const scriv_llm_core::OnDelta& on_delta,
                                const scriv_llm_core::OpcionesPedido& opciones) {
  Deduccion local = korin_escucha::deducir(pieza);
  if (local.acordes.empty()) return local;  // nothing to correct: the model is not asked

  const std::string user =
      fmt::format("Progresión deducida ({} acordes): {}. Tempo: {} BPM.", local.acordes.size(),
                  acordes_texto(local.acordes), bpm_entero(local.bpm));
  const auto request = scriv_llm_core::ChatRequest::una_vuelta(user, 300)
                           .con_sistema(std::string(kSistemaAcordes))
                           .con_temperatura(0.3f)
                           .con_espera(opciones.espera_secs);
  // on_delta hears the text as it arrives, before it is parsed, so a listener may already have a
  // reply that is then dropped.
  const auto reply = scriv_llm_core::pedir_registro<dto::AcordesDto>(client, request, on_delta);
  if (!reply) {
    scriv_llm_core::avisar_resultado_local(kBiblioteca, kPuenteAcordes, reply.error());
    return local;
  }
  corregir(local, *reply);
  return local;
}

Deduccion deducir_blocking_cfg(const std::optional<scriv_llm::LlmConfig>& config,
                               const korin_escucha::Pieza& pieza,
                               const scriv_llm_core::OnDelta& on_delta,
                               const ia_latido::Plataforma& plataforma) {
  const scriv_llm::Built client = scriv_llm::elegir_cliente(config, plataforma);
  if (!client) {
    scriv_llm_core::avisar_resultado_local(kBiblioteca, kPuenteAcordes,
                                           scriv_llm::to_string(client.error()));
    // The deduction otherwise runs inside deducir_llm_streaming, so this path has to compute its
    // own.
    return korin_escucha::deducir(pieza);
  }
  return deducir_llm_streaming(**client, pieza, on_delta);
}

Deduccion deducir_blocking(const korin_escucha::Pieza& pieza) {
  return deducir_blocking_cfg(std::nullopt, pieza, {});
}

}  // namespace korin_escucha_llm
