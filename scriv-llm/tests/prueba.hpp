// What the selection tests share: a machine of their own and a one-line look at a client.
#pragma once

#include <map>
#include <string>
#include <typeinfo>

#include "ia_latido/raiz.hpp"
#include "scriv_llm/seleccion.hpp"
#include "scriv_llm_anthropic/client.hpp"
#include "scriv_llm_claude_cli/cliente.hpp"
#include "scriv_llm_cohere/client.hpp"
#include "scriv_llm_core/observado.hpp"
#include "scriv_llm_gemini/client.hpp"
#include "scriv_llm_mock/mock.hpp"
#include "scriv_llm_openai_compatible/client.hpp"
#include "support/chat_print.hpp"

namespace scriv_llm {

inline void PrintTo(const BuildError& e, std::ostream* os) {
  *os << to_string(e);
}

}  // namespace scriv_llm

namespace seleccion_prueba {

// The hosted services' default addresses.
inline constexpr std::string_view kAnthropic = "https://api.anthropic.com/v1/messages";
inline constexpr std::string_view kGemini =
    "https://generativelanguage.googleapis.com/v1beta/models";

using Vars = std::map<std::string, std::string, std::less<>>;

// Only these variables, the system clock, and no process table.
inline ia_latido::Plataforma maquina(Vars vars) {
  return {plat::sys::Env::of(std::move(vars)), plat::sys::system_wall_clock(), "/nonexistent"};
}

// "kind model [where] [key]", with "observado[backend app] " in front of an observed client.
inline std::string que_es(const scriv_llm_core::ChatClient& c) {
  using namespace scriv_llm_anthropic;
  if (auto* o = dynamic_cast<const scriv_llm_core::Observado*>(&c))
    return "observado[" + o->backend + " " + o->app + "] " + que_es(*o->inner);
  if (auto* a = dynamic_cast<const AnthropicClient*>(&c))
    return "anthropic " + a->model + " " + a->endpoint + " key=" + a->api_key;
  if (auto* g = dynamic_cast<const scriv_llm_gemini::GeminiClient*>(&c))
    return "gemini " + g->model + " " + g->endpoint_base + " key=" + g->api_key;
  if (auto* k = dynamic_cast<const scriv_llm_cohere::CohereClient*>(&c))
    return "cohere " + k->model + " " + k->endpoint + " key=" + k->api_key;
  if (auto* o = dynamic_cast<const scriv_llm_openai_compatible::OpenAiCompatibleClient*>(&c))
    return "openai " + o->model + " " + o->endpoint + (o->api_key ? " key=" + *o->api_key : "");
  if (auto* a = dynamic_cast<const scriv_llm_claude_cli::ClaudeCliClient*>(&c))
    return "agente " + a->etiqueta + " " + a->bin;
  if (auto* m = dynamic_cast<const scriv_llm_mock::MockChatClient*>(&c)) return "mock " + m->modelo;
  return typeid(c).name();
}

inline std::string que_es(const scriv_llm::Built& built) {
  return built ? que_es(**built) : to_string(built.error());
}

}  // namespace seleccion_prueba
