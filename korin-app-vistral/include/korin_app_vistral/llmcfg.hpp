// The language-model choice of the running program: a back end (0..6 a `BackendKind` by its
// order, 7 the environment's own choice) and an optional model id, kept in the model and never
// saved, and the request configuration made from them.
//
//   std::uint8_t b = llmcfg::siguiente(7);                          // 0, "anthropic"
//   std::optional<std::string> m = llmcfg::model_inicial(4);        // "llama3.1"
//   m = llmcfg::siguiente_modelo(4, m);                             // "mistral"
//   std::optional<scriv_llm::LlmConfig> c = llmcfg::config(b, m);   // none for 7
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "scriv_llm/seleccion.hpp"

namespace korin_app_vistral::llmcfg {

// The automatic choice: no configuration, the bridge reads the environment.
inline constexpr std::uint8_t kAuto = 7;
inline constexpr std::uint8_t kChoices = 8;

// "anthropic", "gemini", "deepseek", "cohere", "ollama", "claude-cli", "mock", "auto (env)";
// the last one for anything above 6.
std::string_view nombre(std::uint8_t backend);

// The first choice of the back end's model list: none ("default") but for Ollama, "llama3.1".
std::optional<std::string> model_inicial(std::uint8_t backend);

// The choice after `current` in the back end's list, cyclically; an id not in the list (or none
// on Ollama, whose list has no default) steps to the list's second choice, 1 mod its length.
std::optional<std::string> siguiente_modelo(std::uint8_t backend,
                                            const std::optional<std::string>& current);

// (backend + 1) mod 8.
std::uint8_t siguiente(std::uint8_t backend);

// None for the automatic choice (the model is dropped); else the kind with the model, no key and
// no endpoint, so each back end reads its own key variable and address.
std::optional<scriv_llm::LlmConfig> config(std::uint8_t backend,
                                           const std::optional<std::string>& model);

}  // namespace korin_app_vistral::llmcfg
