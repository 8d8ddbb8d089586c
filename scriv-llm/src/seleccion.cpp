/*
 * Turns a choice of back end into a shared, immutable chat client. A choice read from the
 * environment becomes an LlmConfig, which build_client turns into a concrete client and observar
 * then wraps so that its requests are reported; a choice given by the user can skip the wrapping.
 * Nothing is kept between calls: the tables are constant and the environment is read each time. A
 * failure to build travels back unchanged as a BuildError, and no wrapper is made for it.
 */
#include "scriv_llm/seleccion.hpp"

#include <array>
#include <utility>

#include "plat/unicode/text.hpp"
#include "scriv_llm_anthropic/client.hpp"
#include "scriv_llm_claude_cli/cliente.hpp"
#include "scriv_llm_cohere/client.hpp"
#include "scriv_llm_core/observado.hpp"
#include "scriv_llm_gemini/client.hpp"
#include "scriv_llm_mock/mock.hpp"
#include "scriv_llm_openai_compatible/client.hpp"

namespace scriv_llm {

using scriv_llm_core::ChatError;

namespace {

// A text and the kind it selects. One table holds back-end names, the other names of environment
// variables.
struct Word {
  std::string_view word;
  BackendKind kind;
};

// Entries must be in lower case, since parse_backend_kind lower-cases only the word it is given;
// an entry with a capital would not match.
constexpr std::array kWords{
    Word{"anthropic", BackendKind::Anthropic},
    Word{"gemini", BackendKind::Gemini},
    Word{"google", BackendKind::Gemini},
    Word{"deepseek", BackendKind::DeepSeek},
    Word{"cohere", BackendKind::Cohere},
    Word{"ollama", BackendKind::Ollama},
    Word{"claude-cli", BackendKind::ClaudeCli},
    Word{"claudecli", BackendKind::ClaudeCli},
    Word{"claude-code", BackendKind::ClaudeCli},
    Word{"claudecode", BackendKind::ClaudeCli},
    Word{"mock", BackendKind::Mock},
};

// The key variables in the order that decides between them.
constexpr std::array kKeyVariables{
    Word{"ANTHROPIC_API_KEY", BackendKind::Anthropic},
    Word{"GEMINI_API_KEY", BackendKind::Gemini},
    Word{"GOOGLE_API_KEY", BackendKind::Gemini},
    Word{"DEEPSEEK_API_KEY", BackendKind::DeepSeek},
    Word{"COHERE_API_KEY", BackendKind::Cohere},
};

constexpr std::string_view kOllamaSinModelo =
    "Ollama exige `model` explícito (p.ej. \"llama3.1\", \"qwen2.5\") \u2014 sin default seguro";

// Moves the finished client into a const object, so overrides must be applied before this call.
template <class T>
Built shared(T client) {
  return std::make_shared<const T>(std::move(client));
}

// The hosted services whose clients share with_api_key / from_env / with_model.
template <class C, class WithEndpoint>
Built hosted(const LlmConfig& config, const plat::sys::Env& env, WithEndpoint with_endpoint) {
  // A configured key, even an empty one, goes straight to the client and the environment is not
  // consulted; only an absent key falls back to it.
  auto made = config.api_key ? C::with_api_key(*config.api_key) : C::from_env(env);
  if (!made) return std::unexpected(BuildError::de_chat(std::move(made.error())));
  C client = std::move(*made);
  if (config.model) client = std::move(client).with_model(*config.model);
  // The setter comes from the caller because its name differs: Gemini's is with_endpoint_base, the
  // others' with_endpoint.
  if (config.endpoint) client = with_endpoint(std::move(client), *config.endpoint);
  return shared(std::move(client));
}

}  // namespace

std::string_view backend_name(BackendKind kind) {
  switch (kind) {
    case BackendKind::Anthropic:
      return "anthropic";
    case BackendKind::Gemini:
      return "gemini";
    case BackendKind::DeepSeek:
      return "deepseek";
    case BackendKind::Cohere:
      return "cohere";
    case BackendKind::Ollama:
      return "ollama";
    case BackendKind::ClaudeCli:
      return "claude-cli";
    case BackendKind::Mock:
      return "mock";
  }
  // Reached only by a value outside the enumerators. The switch has no default, so compilers that
  // check for it can warn when a new kind lacks its case.
  return "mock";
}

// Several words may share a kind, so the way back can give another word: "Claude-Code" becomes
// "claude-code", which selects ClaudeCli, whose backend_name is "claude-cli".
std::optional<BackendKind> parse_backend_kind(std::string_view word) {
  const std::string lower = plat::unicode::to_lower(word);
  for (const Word& w : kWords)
    if (lower == w.word) return w.kind;
  return std::nullopt;
}

// The kind says which member to read; de_chat and config leave the other one empty.
std::string to_string(const BuildError& error) {
  if (error.kind == BuildError::Chat)
    return "inicialización del backend falló: " + scriv_llm_core::to_string(error.chat);
  return "config incompleta: " + error.text;
}

Built build_client(const LlmConfig& config, const plat::sys::Env& env) {
  using scriv_llm_openai_compatible::OpenAiCompatibleClient;
  switch (config.backend) {
    case BackendKind::Anthropic:
      return hosted<scriv_llm_anthropic::AnthropicClient>(
          config, env, [](auto c, const std::string& e) { return std::move(c).with_endpoint(e); });
    case BackendKind::Gemini:
      return hosted<scriv_llm_gemini::GeminiClient>(config, env, [](auto c, const std::string& e) {
        return std::move(c).with_endpoint_base(e);
      });
    case BackendKind::Cohere:
      return hosted<scriv_llm_cohere::CohereClient>(
          config, env, [](auto c, const std::string& e) { return std::move(c).with_endpoint(e); });
    // With a key, the client is made in one step and absent overrides take the DeepSeek defaults.
    // Without one, the client is made from the environment first and present overrides then
    // replace its fields.
    case BackendKind::DeepSeek: {
      if (config.api_key) {
        return shared(OpenAiCompatibleClient::custom(
            config.endpoint.value_or(std::string(scriv_llm_openai_compatible::kDeepSeekEndpoint)),
            config.api_key,
            config.model.value_or(std::string(scriv_llm_openai_compatible::kDeepSeekModel))));
      }
      auto made = OpenAiCompatibleClient::deepseek_from_env(env);
      if (!made) return std::unexpected(BuildError::de_chat(std::move(made.error())));
      if (config.model) made->model = *config.model;
      if (config.endpoint) made->endpoint = *config.endpoint;
      return shared(std::move(*made));
    }
    case BackendKind::Ollama:
      // Ollama has no default model, so this check must come before the model is dereferenced
      // below.
      if (!config.model) return std::unexpected(BuildError::config(std::string(kOllamaSinModelo)));
      // Ollama takes no key: a configured one is not sent.
      return shared(OpenAiCompatibleClient::custom(
          config.endpoint.value_or(std::string(scriv_llm_openai_compatible::kOllamaEndpoint)),
          std::nullopt, *config.model));
    case BackendKind::ClaudeCli: {
      // The overrides are applied after the client has read the environment, so a configured
      // program replaces the one found there. A configured key is not used for this kind.
      scriv_llm_claude_cli::ClaudeCliClient client(env);
      if (config.model) client = std::move(client).with_model(*config.model);
      if (config.endpoint) client = std::move(client).with_bin(*config.endpoint);
      return shared(std::move(client));
    }
    case BackendKind::Mock:
      break;
  }
  return shared(scriv_llm_mock::MockChatClient{});
}

Client observar(Client client, std::string_view backend, std::optional<std::string_view> app,
                const ia_latido::Plataforma& plataforma) {
  // The default name is worked out only when none is given; an empty name counts as given. The
  // views are copied into strings, so the caller's text need not outlive the client.
  std::string name = app ? std::string(*app) : ia_latido::app_por_defecto(plataforma);
  return std::make_shared<const scriv_llm_core::Observado>(std::move(name), std::string(backend),
                                                           std::move(client), plataforma);
}

Built build_client_para(const LlmConfig& config, std::optional<std::string_view> app,
                        const ia_latido::Plataforma& plataforma) {
  Built built = build_client(config, plataforma.env);
  if (!built) return built;
  return observar(std::move(*built), backend_name(config.backend), app, plataforma);
}

Built from_env_para(std::optional<std::string_view> app, const ia_latido::Plataforma& plataforma) {
  const plat::sys::Env& env = plataforma.env;
  std::optional<BackendKind> kind;
  // A word that names no kind leaves the choice open, just as an unset variable does: with "gpt"
  // here and COHERE_API_KEY set, the result is Cohere.
  if (const auto word = env.get("SCRIV_LLM_BACKEND")) kind = parse_backend_kind(*word);
  // The first variable set wins, so GEMINI_API_KEY beats DEEPSEEK_API_KEY. The test for a kind
  // comes first in the loop, so a recognised word skips the key variables altogether.
  for (const Word& variable : kKeyVariables) {
    if (kind) break;
    if (env.get(variable.word)) kind = variable.kind;
  }
  // The key is left unset on purpose of the fallback in build_client: the chosen client then reads
  // its own variable.
  const LlmConfig config{
      .model = env.get("SCRIV_LLM_MODEL"),
      .endpoint = env.get("SCRIV_LLM_ENDPOINT"),
      .backend = kind.value_or(BackendKind::Mock),
  };
  return build_client_para(config, app, plataforma);
}

Built from_env(const ia_latido::Plataforma& plataforma) {
  return from_env_para(std::nullopt, plataforma);
}

// A given choice is final: if it cannot be built, its error is returned and the environment is not
// tried instead.
Built elegir_cliente(const std::optional<LlmConfig>& config,
                     const ia_latido::Plataforma& plataforma) {
  return config ? build_client(*config, plataforma.env) : from_env(plataforma);
}

}  // namespace scriv_llm
