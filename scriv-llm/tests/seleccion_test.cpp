// Choosing a back end: the words, build_client's overrides, the environment's order, observing.
#include "scriv_llm/seleccion.hpp"

#include <gtest/gtest.h>

#include <chrono>

#include "ia_latido/pulso.hpp"
#include "plat/loopback.hpp"
#include "prueba.hpp"
#include "support/temp_dir.hpp"

namespace {

using namespace std::chrono_literals;
using scriv_llm::BackendKind;
using scriv_llm::BuildError;
using scriv_llm::LlmConfig;
using scriv_llm_core::ChatError;
using scriv_llm_core::ChatRequest;
using seleccion_prueba::kAnthropic;
using seleccion_prueba::kGemini;
using seleccion_prueba::maquina;
using seleccion_prueba::que_es;

const std::string kOllamaSinModelo =
    "config incompleta: Ollama exige `model` explícito (p.ej. \"llama3.1\", \"qwen2.5\") "
    "\u2014 sin default seguro";

TEST(BackendKindWords, ParseAndNames) {
  struct Case {
    std::string word;
    std::optional<BackendKind> kind;
  };
  const Case cases[] = {
      {"anthropic", BackendKind::Anthropic},
      {"ANTHROPIC", BackendKind::Anthropic},
      {"gemini", BackendKind::Gemini},
      {"Google", BackendKind::Gemini},
      {"deepseek", BackendKind::DeepSeek},
      {"cohere", BackendKind::Cohere},
      {"ollama", BackendKind::Ollama},
      {"claude-cli", BackendKind::ClaudeCli},
      {"ClaudeCli", BackendKind::ClaudeCli},
      {"CLAUDE-Code", BackendKind::ClaudeCli},
      {"claudecode", BackendKind::ClaudeCli},
      {"mock", BackendKind::Mock},
      {"MOC\u212A", BackendKind::Mock},  // the Kelvin sign lower-cases to "k"
      {" anthropic", std::nullopt},
      {"mock\n", std::nullopt},
      {"", std::nullopt},
      {"claude", std::nullopt},
      {"open-ai", std::nullopt},
  };
  for (const Case& c : cases)
    EXPECT_EQ(scriv_llm::parse_backend_kind(c.word), c.kind) << c.word;

  for (BackendKind k :
       {BackendKind::Anthropic, BackendKind::Gemini, BackendKind::DeepSeek, BackendKind::Cohere,
        BackendKind::Ollama, BackendKind::ClaudeCli, BackendKind::Mock}) {
    EXPECT_EQ(scriv_llm::parse_backend_kind(scriv_llm::backend_name(k)), k);
  }
  EXPECT_EQ(scriv_llm::backend_name(BackendKind::ClaudeCli), "claude-cli");
}

TEST(BuildClient, EachKindWithItsOverridesAndNeverObserved) {
  const plat::sys::Env env = plat::sys::Env::of(
      {{"ANTHROPIC_API_KEY", "env-a"}, {"DEEPSEEK_API_KEY", "env-d"}, {"CLAUDE_CLI_BIN", "/b/c"}});
  struct Case {
    LlmConfig config;
    std::string built;
  };
  const Case cases[] = {
      {{.backend = BackendKind::Anthropic},
       "anthropic claude-sonnet-4-6 " + std::string(kAnthropic) + " key=env-a"},
      {{.model = "m", .api_key = "", .endpoint = "http://e", .backend = BackendKind::Anthropic},
       "anthropic m http://e key="},
      {{.api_key = "g", .endpoint = "http://b", .backend = BackendKind::Gemini},
       "gemini gemini-2.5-flash http://b key=g"},
      {{.api_key = "c", .backend = BackendKind::Cohere},
       "cohere command-a-03-2025 https://api.cohere.com/v2/chat key=c"},
      {{.backend = BackendKind::DeepSeek},
       "openai deepseek-chat https://api.deepseek.com/chat/completions key=env-d"},
      {{.model = "r", .endpoint = "http://d", .backend = BackendKind::DeepSeek},
       "openai r http://d key=env-d"},
      {{.api_key = "k", .backend = BackendKind::DeepSeek},
       "openai deepseek-chat https://api.deepseek.com/chat/completions key=k"},
      {{.model = "", .api_key = "ignored", .backend = BackendKind::Ollama},
       "openai  http://127.0.0.1:11434/v1/chat/completions"},
      {{.model = "qwen2.5", .endpoint = "http://o", .backend = BackendKind::Ollama},
       "openai qwen2.5 http://o"},
      {{.backend = BackendKind::Ollama}, kOllamaSinModelo},
      {{.backend = BackendKind::ClaudeCli}, "agente claude-cli /b/c"},
      {{.model = "opus", .api_key = "x", .endpoint = "./agente", .backend = BackendKind::ClaudeCli},
       "agente claude-cli:opus ./agente"},
      {{.model = "x", .api_key = "y", .endpoint = "z", .backend = BackendKind::Mock},
       "mock scriv-llm-mock"},
      {{.backend = BackendKind::Cohere},
       "inicialización del backend falló: falta credencial del backend: COHERE_API_KEY"},
  };
  for (const Case& c : cases)
    EXPECT_EQ(que_es(scriv_llm::build_client(c.config, env)), c.built) << c.built;
}

TEST(FromEnv, TheEnvironmentChooses) {
  struct Case {
    const char* what;
    seleccion_prueba::Vars vars;
    std::string built;
  };
  const Case cases[] = {
      {"nothing set", {}, "observado[mock app] mock scriv-llm-mock"},
      {"the agent in mixed case",
       {{"SCRIV_LLM_BACKEND", "CLAUDE-Code"}, {"CLAUDE_CLI_BIN", "/x/claude"}},
       "observado[claude-cli app] agente claude-cli /x/claude"},
      {"a leading space is not a word: the keys decide",
       {{"SCRIV_LLM_BACKEND", " anthropic"}, {"GEMINI_API_KEY", "g"}},
       "observado[gemini app] gemini gemini-2.5-flash " + std::string(kGemini) + " key=g"},
      {"the Kelvin sign",
       {{"SCRIV_LLM_BACKEND", "MOC\u212A"}, {"ANTHROPIC_API_KEY", "a"}},
       "observado[mock app] mock scriv-llm-mock"},
      {"an empty Anthropic key beats Gemini's",
       {{"ANTHROPIC_API_KEY", ""}, {"GEMINI_API_KEY", "g"}},
       "observado[anthropic app] anthropic claude-sonnet-4-6 " + std::string(kAnthropic) + " key="},
      {"Gemini beats DeepSeek",
       {{"DEEPSEEK_API_KEY", "d"}, {"GEMINI_API_KEY", "g"}},
       "observado[gemini app] gemini gemini-2.5-flash " + std::string(kGemini) + " key=g"},
      {"Google's key alone",
       {{"GOOGLE_API_KEY", "gg"}},
       "observado[gemini app] gemini gemini-2.5-flash " + std::string(kGemini) + " key=gg"},
      {"Cohere last",
       {{"COHERE_API_KEY", "c"}},
       "observado[cohere app] cohere command-a-03-2025 https://api.cohere.com/v2/chat key=c"},
      {"a key that is not UTF-8 counts as unset",
       {{"ANTHROPIC_API_KEY", "\xff\xfe"}, {"DEEPSEEK_API_KEY", "d"}},
       "observado[deepseek app] openai deepseek-chat https://api.deepseek.com/chat/completions "
       "key=d"},
      {"ollama without a model", {{"SCRIV_LLM_BACKEND", "ollama"}}, kOllamaSinModelo},
      {"ollama with an empty model",
       {{"SCRIV_LLM_BACKEND", "ollama"}, {"SCRIV_LLM_MODEL", ""}},
       "observado[ollama app] openai  http://127.0.0.1:11434/v1/chat/completions"},
      {"the model and endpoint variables",
       {{"SCRIV_LLM_BACKEND", "gemini"},
        {"GOOGLE_API_KEY", "gg"},
        {"SCRIV_LLM_MODEL", "pro"},
        {"SCRIV_LLM_ENDPOINT", "http://base"}},
       "observado[gemini app] gemini pro http://base key=gg"},
      {"no fallback when the chosen kind has no key",
       {{"SCRIV_LLM_BACKEND", "anthropic"}, {"GEMINI_API_KEY", "g"}},
       "inicialización del backend falló: falta credencial del backend: ANTHROPIC_API_KEY"},
  };
  for (const Case& c : cases)
    EXPECT_EQ(que_es(scriv_llm::from_env_para("app", maquina(c.vars))), c.built) << c.what;

  // Without an application name, the heartbeat's default one.
  EXPECT_EQ(que_es(scriv_llm::from_env(maquina({{"QUARNELL_APP", "korin"}}))),
            "observado[mock korin] mock scriv-llm-mock");
  EXPECT_EQ(que_es(scriv_llm::build_client_para({.backend = BackendKind::Mock}, std::nullopt,
                                                maquina({{"QUARNELL_APP", "korin"}}))),
            "observado[mock korin] mock scriv-llm-mock");
}

TEST(FromEnv, DeepSeekPostsTheVariablesKeyToTheEndpointVariable) {
  plat::loopback::Server server(
      {{.body = R"({"choices":[{"message":{"content":"ok"},"finish_reason":"stop"}]})"}});
  korin_test::TempDir root("scriv-llm");
  const auto client = scriv_llm::from_env_para(
      "app", maquina({{"SCRIV_LLM_BACKEND", "deepseek"},
                      {"DEEPSEEK_API_KEY", "sk-de-variable"},
                      {"SCRIV_LLM_ENDPOINT", server.url("/v1/chat/completions")},
                      {"XDG_RUNTIME_DIR", root.path().string()}}));
  ASSERT_TRUE(client.has_value()) << to_string(client.error());
  EXPECT_TRUE((*client)->complete(ChatRequest::una_vuelta("hola", 8)).has_value());
  const std::string sent = server.received().at(0).request;
  EXPECT_TRUE(sent.starts_with("POST /v1/chat/completions HTTP/1.1\r\n")) << sent;
  EXPECT_NE(sent.find("\r\nauthorization: Bearer sk-de-variable\r\n"), std::string::npos) << sent;
}

TEST(FromEnv, EndToEndTheHeartbeatRecordsTheAnthropicRequest) {
  plat::loopback::Server server(
      {{.body = R"({"content":[{"type":"text","text":"hola"}],"stop_reason":"end_turn"})"}});
  korin_test::TempDir root("scriv-llm");
  const ia_latido::Plataforma machine = maquina({{"SCRIV_LLM_BACKEND", "anthropic"},
                                                 {"ANTHROPIC_API_KEY", "sk-ant-e2e"},
                                                 {"SCRIV_LLM_ENDPOINT", server.url("/v1/messages")},
                                                 {"XDG_RUNTIME_DIR", root.path().string()},
                                                 {"QUARNELL_APP", "korin"}});
  const auto client = scriv_llm::from_env(machine);
  ASSERT_TRUE(client.has_value()) << to_string(client.error());
  const auto reply = (*client)->complete(ChatRequest::una_vuelta("hola", 8));
  ASSERT_TRUE(reply.has_value()) << to_string(reply.error());
  EXPECT_EQ(reply->text, "hola");
  ASSERT_EQ(server.received().size(), 1u);
  EXPECT_TRUE(server.received()[0].request.starts_with("POST /v1/messages HTTP/1.1\r\n"));

  const ia_latido::Pulso pulso = ia_latido::leer_en(ia_latido::raiz(machine), machine);
  ASSERT_EQ(pulso.ultimos.size(), 1u);
  EXPECT_TRUE(pulso.ultimos[0].ok);
  EXPECT_EQ(pulso.ultimos[0].app, "korin");
  EXPECT_EQ(pulso.ultimos[0].backend, "anthropic");
  EXPECT_EQ(pulso.ultimos[0].model, "claude-sonnet-4-6");
  EXPECT_TRUE(pulso.usos.empty());
}

TEST(ElegirCliente, TheUsersChoiceIsBareTheEnvironmentsObserved) {
  const ia_latido::Plataforma machine = maquina(
      {{"SCRIV_LLM_BACKEND", "gemini"}, {"GEMINI_API_KEY", "g-env"}, {"QUARNELL_APP", "k"}});
  EXPECT_EQ(que_es(scriv_llm::elegir_cliente(LlmConfig{.backend = BackendKind::Gemini}, machine)),
            "gemini gemini-2.5-flash " + std::string(kGemini) + " key=g-env");
  EXPECT_EQ(que_es(scriv_llm::elegir_cliente(std::nullopt, machine)),
            "observado[gemini k] gemini gemini-2.5-flash " + std::string(kGemini) + " key=g-env");
  EXPECT_EQ(que_es(scriv_llm::elegir_cliente(LlmConfig{.backend = BackendKind::Ollama}, machine)),
            kOllamaSinModelo);
}

TEST(BuildErrorDisplay, BothKinds) {
  EXPECT_EQ(to_string(BuildError::de_chat(ChatError::missing_credential("ANTHROPIC_API_KEY"))),
            "inicialización del backend falló: falta credencial del backend: ANTHROPIC_API_KEY");
  EXPECT_EQ(to_string(BuildError::config("x")), "config incompleta: x");
}

}  // namespace
