/*
 * Builds a composition brief from a free-text prompt in two layers. The keyword reading comes
 * first and gives a complete brief; the language model's JSON reply then overwrites just the
 * fields it states in a recognised form. The entry points narrow down to one another: the plain
 * one passes no configuration, the configured one picks a client, and the streaming one makes the
 * request and merges the reply. When the client or the request fails, a diagnostic line is written
 * and the keyword brief stands.
 */
#include "korin_genesis_llm/brief.hpp"

#include <algorithm>
#include <array>
#include <string>
#include <utility>

#include "biblioteca.hpp"
#include "plat/unicode/text.hpp"

namespace korin_genesis_llm {

using korin_genesis::Brief;
using korin_genesis::Mood;
using korin_genesis::ScaleKind;
using korin_genesis::Style;

namespace {

// The ellipses are U+2026, the dashes in the ranges U+2013.
constexpr std::string_view kSistemaBrief =
    "Eres un asistente de composición musical. A partir de la descripción del usuario, devuelve "
    "ÚNICAMENTE un objeto JSON (sin texto extra, sin markdown) con estos campos, todos opcionales "
    "(omití los que no apliquen):\n"
    "{\"root\": nota tónica (\"C\",\"C#\",\"D\"\u2026\"B\" o \"do\",\"re\"\u2026),\n"
    "\"scale\": \"mayor\" o \"menor\",\n"
    "\"tempo_bpm\": número 40\u2013220,\n"
    "\"bars\": entero 1\u201364,\n"
    "\"mood\": brillante|oscuro|calmo|energico|melancolico|onirico,\n"
    "\"style\": pop|rock|folk|electronica|ambient|cinematica,\n"
    "\"parts\": lista de melodia|acordes|bajo|bateria}\n"
    "Elige valores coherentes con lo que describe el usuario.";

// Tells this bridge's diagnostic lines from those of the patch bridge, which share kBiblioteca.
constexpr std::string_view kPuenteBrief = "brief";

// Note names as a model may write them, lower-cased: English letters with "#", "s" or "b",
// Spanish names natural or with "#".
constexpr std::array<std::pair<std::string_view, std::uint8_t>, 34> kRaices = {{
    {"c", 0},   {"do", 0},  {"c#", 1},   {"cs", 1},   {"do#", 1}, {"db", 1},  {"d", 2},
    {"re", 2},  {"d#", 3},  {"ds", 3},   {"re#", 3},  {"eb", 3},  {"e", 4},   {"mi", 4},
    {"f", 5},   {"fa", 5},  {"f#", 6},   {"fs", 6},   {"fa#", 6}, {"gb", 6},  {"g", 7},
    {"sol", 7}, {"g#", 8},  {"gs", 8},   {"sol#", 8}, {"ab", 8},  {"a", 9},   {"la", 9},
    {"a#", 10}, {"as", 10}, {"la#", 10}, {"bb", 10},  {"b", 11},  {"si", 11},
}};

// A table row. The words must be lower-case, because they are searched for as they stand inside
// lower-cased text. They are views, so they have to point at storage that outlives the table, as
// string literals do.
template <class T>
struct Palabras {
  std::vector<std::string_view> words;
  T value;
};

// Tested in this order; the first word found decides (calm before dark).
const std::array<Palabras<Mood>, 6> kMoodWords = {{
    {{"energ"}, Mood::Energico},
    {{"onír", "onir", "dream", "éter", "eter"}, Mood::Onirico},
    {{"melanc", "nost", "sad", "trist"}, Mood::Melancolico},
    {{"calm", "tranq"}, Mood::Calmo},
    {{"oscur", "dark", "tens"}, Mood::Oscuro},
    {{"brill", "bright", "happy", "alegr"}, Mood::Brillante},
}};

// Tested in this order: "pop rock" is Rock, "synthpop" Electrónica.
const std::array<Palabras<Style>, 6> kStyleWords = {{
    {{"rock", "metal", "punk"}, Style::Rock},
    {{"folk", "acust", "acous"}, Style::Folk},
    {{"electr", "edm", "techno", "house", "synth"}, Style::Electronica},
    {{"ambient", "drone", "atmos"}, Style::Ambient},
    {{"cine", "épic", "epic", "film", "orquest"}, Style::Cinematica},
    {{"pop"}, Style::Pop},
}};

// Leaves the field alone when the value is absent or no row matches. Words match anywhere in the
// text, so a new one can also hit inside longer words: "tens" is found in "intenso" and gives
// Oscuro.
template <class T>
void elegir(T& field, const std::optional<std::string>& value,
            const std::array<Palabras<T>, 6>& table) {
  if (!value) return;
  const std::string lower = plat::unicode::to_lower(*value);
  for (const auto& row : table) {
    if (contiene_alguna(lower, row.words)) {
      field = row.value;
      return;
    }
  }
}

// Starts with every part off, so the list replaces the brief's parts instead of adding to them.
// One item may switch on several: "bajo y batería" sets bass and drums. Unknown items are ignored,
// so a list made up of them clears all four flags.
korin_genesis::Parts partes_de(const std::vector<std::string>& list) {
  korin_genesis::Parts parts{false, false, false, false};
  for (const std::string& item : list) {
    const std::string lower = plat::unicode::to_lower(item);
    parts.melody = parts.melody || contiene_alguna(lower, {"mel"});
    parts.chords = parts.chords || contiene_alguna(lower, {"acor", "chord"});
    parts.bass = parts.bass || contiene_alguna(lower, {"baj", "bass"});
    parts.drums = parts.drums || contiene_alguna(lower, {"bat", "drum", "perc"});
  }
  return parts;
}

}  // namespace

void apply_brief_dto(Brief& brief, const dto::BriefDto& reply) {
  if (reply.root) {
    // The root has to equal a table name in full, unlike the other text fields, which are searched
    // for fragments. " Sol# " becomes "sol#" and gives 8, while "do mayor" matches nothing and
    // keeps the keyword root.
    const std::string token = plat::unicode::to_lower(plat::unicode::trim_white_space(*reply.root));
    // The names in the table are distinct, so at most one row assigns and no early exit is needed.
    for (const auto& [name, pc] : kRaices)
      if (name == token) brief.root = pc;
  }
  if (reply.scale) {
    const std::string lower = plat::unicode::to_lower(*reply.scale);
    // Minor is tested first, so a text holding both words, such as "menor o mayor", gives Menor.
    if (contiene_alguna(lower, {"men", "minor"})) {
      brief.scale = ScaleKind::Menor;
    } else if (contiene_alguna(lower, {"may", "major"})) {
      brief.scale = ScaleKind::Mayor;
    }
  }
  if (reply.tempo_bpm) brief.tempo_bpm = std::clamp(*reply.tempo_bpm, 40.f, 220.f);
  // The type is spelled out because the 32-bit value and the int limits would not deduce to one
  // common type.
  if (reply.bars) brief.bars = std::clamp<std::size_t>(*reply.bars, 1, 64);
  elegir(brief.mood, reply.mood, kMoodWords);
  elegir(brief.style, reply.style, kStyleWords);
  if (reply.parts) brief.parts = partes_de(*reply.parts);
}

Brief brief_from_prompt_llm_streaming(const scriv_llm_core::ChatClient& client,
                                      std::string_view prompt, std::uint64_t seed,
                                      const scriv_llm_core::OnDelta& on_delta,
                                      const scriv_llm_core::OpcionesPedido& opciones) {
  // Must come before the merge: it fills every field that the reply leaves out, and it is the
  // result if the request fails.
  Brief brief = Brief::from_prompt(prompt, seed);
  const auto request = scriv_llm_core::ChatRequest::una_vuelta(std::string(prompt), 400)
                           .con_sistema(std::string(kSistemaBrief))
                           .con_temperatura(0.4f)
                           .con_espera(opciones.espera_secs);
  const auto reply = scriv_llm_core::pedir_registro<dto::BriefDto>(client, request, on_delta);
  if (reply) {
    apply_brief_dto(brief, *reply);
  } else {
    scriv_llm_core::avisar_resultado_local(kBiblioteca, kPuenteBrief, reply.error());
  }
  // Set last, on both paths, so the caller's seed holds whatever the steps above did.
  brief.seed = seed;
  return brief;
}

Brief brief_from_prompt_blocking_streaming_cfg(const std::optional<scriv_llm::LlmConfig>& config,
                                               std::string_view prompt, std::uint64_t seed,
                                               const scriv_llm_core::OnDelta& on_delta,
                                               const ia_latido::Plataforma& plataforma) {
  // Owned here for the whole call. The streaming function only borrows the client, which is enough
  // because it returns after the reply has ended.
  const scriv_llm::Built client = scriv_llm::elegir_cliente(config, plataforma);
  if (!client) {
    scriv_llm_core::avisar_resultado_local(kBiblioteca, kPuenteBrief,
                                           scriv_llm::to_string(client.error()));
    return Brief::from_prompt(prompt, seed);
  }
  return brief_from_prompt_llm_streaming(**client, prompt, seed, on_delta);
}

// The empty callback means that the deltas go nowhere; the platform is the declared default, the
// system's.
Brief brief_from_prompt_blocking(std::string_view prompt, std::uint64_t seed) {
  return brief_from_prompt_blocking_streaming_cfg(std::nullopt, prompt, seed, {});
}

}  // namespace korin_genesis_llm
