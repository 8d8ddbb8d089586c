// Choosing and building a back end.
#pragma once

#include <cstdint>
#include <expected>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "ia_latido/raiz.hpp"
#include "plat/sys/env.hpp"
#include "scriv_llm_core/client.hpp"

namespace vesk_config {
struct LlmSettings;
}

namespace scriv_llm {

enum class BackendKind : std::uint8_t {
  Anthropic,
  Gemini,
  DeepSeek,
  Cohere,
  Ollama,
  ClaudeCli,
  Mock
};

// The name a kind reports, also what the heartbeat records: "anthropic", "gemini", "deepseek",
// "cohere", "ollama", "claude-cli", "mock".
std::string_view backend_name(BackendKind kind);

// The kind a word names after full Unicode lower-casing, without trimming: "anthropic";
// "gemini", "google"; "deepseek"; "cohere"; "ollama"; "claude-cli", "claudecli", "claude-code",
// "claudecode"; "mock". Anything else names none.
std::optional<BackendKind> parse_backend_kind(std::string_view word);

// One back-end choice. Every override is used as given: an empty text is a present value.
struct LlmConfig {
  std::optional<std::string> model;     // none: the back end's default
  std::optional<std::string> api_key;   // none: the back end's own key variable
  std::optional<std::string> endpoint;  // none: the default; for the agent, its program
  BackendKind backend = BackendKind::Mock;

  // The suite configuration's settings, each text trimmed of Unicode white space: an unknown
  // back-end word is the mock; an empty model, key or endpoint is none, and so is a key that is
  // not clave_creible.
  static LlmConfig from(const vesk_config::LlmSettings& settings);

  bool operator==(const LlmConfig&) const = default;
};

// Why no client could be built.
struct BuildError {
  enum Kind : std::uint8_t {
    Chat,    // the back end's constructor failed: `chat`
    Config,  // the choice cannot work as it stands: `text`
  };
  Kind kind = Config;
  scriv_llm_core::ChatError chat;
  std::string text;

  static BuildError de_chat(scriv_llm_core::ChatError e) { return {Chat, std::move(e), {}}; }
  static BuildError config(std::string text) { return {Config, {}, std::move(text)}; }

  bool operator==(const BuildError&) const = default;
};

// "inicialización del backend falló: {the ChatError's text}" or "config incompleta: {text}".
std::string to_string(const BuildError& error);

using Client = std::shared_ptr<const scriv_llm_core::ChatClient>;
using Built = std::expected<Client, BuildError>;

// The client of `config`, bare (never observed). Key variables the back ends fall back on, and
// CLAUDE_CLI_BIN, are read from `env`. Ollama without a model is a Config error; the mock
// ignores every override; the agent's endpoint is its program.
Built build_client(const LlmConfig& config, const plat::sys::Env& env = plat::sys::Env::process());

// `client` reporting to the heartbeat under `backend`, for `app` or, when none,
// ia_latido::app_por_defecto. The heartbeat's root and clock come from `plataforma`.
Client observar(Client client, std::string_view backend, std::optional<std::string_view> app,
                const ia_latido::Plataforma& plataforma = ia_latido::Plataforma::sistema());

// build_client over plataforma.env, observed under the kind's name.
Built build_client_para(const LlmConfig& config, std::optional<std::string_view> app,
                        const ia_latido::Plataforma& plataforma = ia_latido::Plataforma::sistema());

// The choice the environment makes, read afresh at every call, built and observed:
//   SCRIV_LLM_BACKEND when it names a kind; else the first of ANTHROPIC_API_KEY, GEMINI_API_KEY,
//   GOOGLE_API_KEY, DEEPSEEK_API_KEY, COHERE_API_KEY that is set (an empty value counts); else
//   the mock. SCRIV_LLM_MODEL and SCRIV_LLM_ENDPOINT, when set, are the overrides; the key is
//   left to the back end. A value that is not UTF-8 counts as unset.
Built from_env_para(std::optional<std::string_view> app,
                    const ia_latido::Plataforma& plataforma = ia_latido::Plataforma::sistema());

// from_env_para with the default application name.
Built from_env(const ia_latido::Plataforma& plataforma = ia_latido::Plataforma::sistema());

// The user's choice bare (build_client over plataforma.env), or, without one, the environment's
// (from_env, observed).
Built elegir_cliente(const std::optional<LlmConfig>& config,
                     const ia_latido::Plataforma& plataforma = ia_latido::Plataforma::sistema());

}  // namespace scriv_llm
