/*
 * Builds a synthesizer patch from a sound description, in the same two layers as the brief bridge.
 * The keyword patch comes first, the model's JSON reply replaces the fields it gives, and the
 * streaming function sanitizes the result at the end. The merge itself takes numbers as they come,
 * so its output is not yet within range. A client that cannot be built or a failed request leaves
 * a diagnostic line and the keyword patch.
 */
#include "korin_genesis_llm/patch.hpp"

#include <array>
#include <string>
#include <vector>

#include "biblioteca.hpp"
#include "korin_genesis/instrument.hpp"
#include "plat/unicode/text.hpp"

namespace korin_genesis_llm {

using korin_core::Patch;
using korin_core::Wave;

namespace {

// The dashes in the ranges are U+2013.
constexpr std::string_view kSistemaPatch =
    "Eres un diseñador de sonido. A partir de la descripción, devuelve ÚNICAMENTE un objeto JSON "
    "(sin texto extra) con estos campos opcionales:\n"
    "{\"name\": nombre corto,\n"
    "\"wave\": sine|square|saw|triangle,\n"
    "\"attack\": seg 0\u20133, \"decay\": seg 0\u20133, \"sustain\": 0\u20131, \"release\": seg "
    "0\u20134,\n"
    "\"cutoff_hz\": corte del pasabajos 80\u201320000 (bajo = oscuro),\n"
    "\"detune_cents\": engrose 0\u201350,\n"
    "\"gain\": 0\u20131.5}\n"
    "Un pad es lento y filtrado; un lead brillante; un bajo grave; un pluck corto.";

// Passed with kBiblioteca at both failure points, so a log line shows which bridge fell back.
constexpr std::string_view kPuentePatch = "patch";

// One table row: lower-case fragments and the wave they stand for. They match inside longer words,
// so "sawtooth" is found by "saw" and "senoidal" by "sen".
struct Onda {
  std::vector<std::string_view> words;
  Wave wave;
};

// Tested in this order; the first word found decides.
const std::array<Onda, 4> kOndas = {{
    {{"saw", "sierra"}, Wave::Saw},
    {{"squ", "cuadr", "pulse", "pulso"}, Wave::Square},
    {{"sin", "sen"}, Wave::Sine},
    {{"tri"}, Wave::Triangle},
}};

// Keeps the keyword value when the reply has none. An explicit 0 is a value and replaces the
// field.
void tomar(float& field, std::optional<float> value) {
  if (value) field = *value;
}

}  // namespace

void apply_patch_dto(Patch& patch, const dto::PatchDto& reply) {
  if (reply.name) {
    const std::string_view name = plat::unicode::trim_white_space(*reply.name);
    // A name of nothing but white space is trimmed to empty and ignored, so the keyword patch
    // keeps its own. The view is copied into a new string because the patch outlives the reply.
    if (!name.empty()) patch.name = std::string(name);
  }
  if (reply.wave) {
    const std::string lower = plat::unicode::to_lower(*reply.wave);
    for (const Onda& row : kOndas) {
      if (contiene_alguna(lower, row.words)) {
        patch.wave = row.wave;
        // Stops at the first matching row. Without it "triangle saw" would be set to Saw and then
        // overwritten by the later Triangle row.
        break;
      }
    }
  }
  tomar(patch.attack, reply.attack);
  tomar(patch.decay, reply.decay);
  tomar(patch.sustain, reply.sustain);
  tomar(patch.release, reply.release);
  tomar(patch.cutoff_hz, reply.cutoff_hz);
  tomar(patch.detune_cents, reply.detune_cents);
  tomar(patch.gain, reply.gain);
}

Patch patch_from_prompt_llm_streaming(const scriv_llm_core::ChatClient& client,
                                      std::string_view prompt, std::uint64_t seed,
                                      const scriv_llm_core::OnDelta& on_delta,
                                      const scriv_llm_core::OpcionesPedido& opciones) {
  // Computed before the request, so there is a full patch to refine, or to return if no reply can
  // be read.
  Patch patch = korin_genesis::patch_from_prompt(prompt, seed);
  const auto request = scriv_llm_core::ChatRequest::una_vuelta(std::string(prompt), 300)
                           .con_sistema(std::string(kSistemaPatch))
                           .con_temperatura(0.5f)
                           .con_espera(opciones.espera_secs);
  const auto reply = scriv_llm_core::pedir_registro<dto::PatchDto>(client, request, on_delta);
  if (reply) {
    apply_patch_dto(patch, *reply);
  } else {
    scriv_llm_core::avisar_resultado_local(kBiblioteca, kPuentePatch, reply.error());
  }
  // Placed after both branches because the merged numbers are unclamped: an attack of 99 from the
  // model passes through apply_patch_dto unchanged and is left for this call to handle.
  return patch.sanitized();
}

Patch patch_from_prompt_blocking_streaming_cfg(const std::optional<scriv_llm::LlmConfig>& config,
                                               std::string_view prompt, std::uint64_t seed,
                                               const scriv_llm_core::OnDelta& on_delta,
                                               const ia_latido::Plataforma& plataforma) {
  const scriv_llm::Built client = scriv_llm::elegir_cliente(config, plataforma);
  if (!client) {
    scriv_llm_core::avisar_resultado_local(kBiblioteca, kPuentePatch,
                                           scriv_llm::to_string(client.error()));
    return korin_genesis::patch_from_prompt(prompt, seed);
  }
  // The request options are left at their defaults here; a caller who needs another waiting time
  // has to call the streaming function directly.
  return patch_from_prompt_llm_streaming(**client, prompt, seed, on_delta);
}

// With no configuration given, the client comes from the environment, and the empty callback means
// that nobody follows the stream.
Patch patch_from_prompt_blocking(std::string_view prompt, std::uint64_t seed) {
  return patch_from_prompt_blocking_streaming_cfg(std::nullopt, prompt, seed, {});
}

}  // namespace korin_genesis_llm
