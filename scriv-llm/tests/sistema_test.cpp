// The client from the suite configuration: the escape variable, the stored settings, the stored
// key's plausibility and the key variables that stand in for it.
#include "scriv_llm/sistema.hpp"

#include <gtest/gtest.h>

#include <fstream>

#include "prueba.hpp"
#include "support/temp_dir.hpp"
#include "vesk_config/ai.hpp"

namespace {

using scriv_llm::BackendKind;
using scriv_llm::LlmConfig;
using seleccion_prueba::kAnthropic;
using seleccion_prueba::kGemini;
using seleccion_prueba::que_es;
using seleccion_prueba::Vars;

TEST(ClaveCreible, TwelveScalarValuesAfterTrimming) {
  struct Case {
    std::string key;
    bool creible;
  };
  const Case cases[] = {
      {"123456789012", true},
      {"12345678901", false},
      {" \t12345678901\n\u00A0", false},
      {"\u3000123456789012\u3000", true},
      {"ñññññññññññ", false},  // 11 characters in 22 bytes
      {"ñññññññññññx", true},
      {"", false},
      {"            ", false},
  };
  for (const Case& c : cases)
    EXPECT_EQ(scriv_llm::clave_creible(c.key), c.creible) << c.key;
}

TEST(LlmConfigFrom, TrimmedTextsAndTheRules) {
  struct Case {
    vesk_config::LlmSettings settings;
    LlmConfig config;
  };
  const Case cases[] = {
      {{.backend = " Anthropic\n", .model = " m ", .api_key = " sk-ant-123456 ", .endpoint = " e "},
       {.model = "m",
        .api_key = "sk-ant-123456",
        .endpoint = "e",
        .backend = BackendKind::Anthropic}},
      {{.backend = "google", .model = "  ", .api_key = "corta", .endpoint = ""},
       {.backend = BackendKind::Gemini}},
      {{.backend = "banana", .alcance = "llave"}, {.backend = BackendKind::Mock}},
      {{.backend = " CLAUDE-CODE "}, {.backend = BackendKind::ClaudeCli}},
  };
  for (const Case& c : cases)
    EXPECT_EQ(LlmConfig::from(c.settings), c.config) << c.settings.backend;
}

// A configuration directory and a heartbeat root of the test's own.
class DelSistema : public testing::Test {
 protected:
  // `llm` is the JSON of the principal settings; `vars` the whole environment.
  scriv_llm::Built con(const std::string& llm, Vars vars) const {
    std::filesystem::create_directories(dir_.path() / "vesk");
    std::ofstream(dir_.path() / "vesk" / "config.json") << R"({"ai":{"llm":)" << llm << "}}";
    vars["XDG_RUNTIME_DIR"] = (dir_.path() / "run").string();
    scriv_llm::Sistema sistema{.latido = seleccion_prueba::maquina(std::move(vars))};
    sistema.config.config_dir = [dir = dir_.path() / "vesk"] { return std::optional(dir); };
    return scriv_llm::del_sistema("rol", "app", sistema);
  }

  korin_test::TempDir dir_{"scriv-llm-sistema"};
};

TEST_F(DelSistema, TheEscapeVariable) {
  const std::string cohere = R"({"backend":"cohere","api_key":"co-0123456789"})";
  const std::string stored =
      "observado[cohere app] cohere command-a-03-2025 "
      "https://api.cohere.com/v2/chat key=co-0123456789";
  const std::string environment = "observado[mock app] mock scriv-llm-mock";
  struct Case {
    std::optional<std::string> value;
    std::string built;
  };
  const Case cases[] = {
      {std::nullopt, stored}, {"1", environment}, {"false", stored},
      {"0", stored},          {"  ", stored},     {"", stored},
      {"False", environment}, {"\xff", stored},  // not UTF-8: unset
  };
  for (const Case& c : cases) {
    Vars vars;
    if (c.value) vars["SCRIV_LLM_IGNORE_SYSTEM"] = *c.value;
    EXPECT_EQ(que_es(con(cohere, vars)), c.built) << (c.value ? *c.value : "unset");
  }
}

TEST_F(DelSistema, TheStoredBackEnd) {
  struct Case {
    std::string llm;
    Vars vars;
    std::string built;
  };
  const Case cases[] = {
      {R"({"backend":" CLAUDE-CODE ","model":" opus "})",
       {{"CLAUDE_CLI_BIN", "/c"}},
       "observado[claude-cli app] agente claude-cli:opus /c"},
      {R"({"backend":"banana"})",
       {{"GEMINI_API_KEY", "g"}},
       "observado[mock app] mock scriv-llm-mock"},
      {R"({"backend":"  "})",
       {{"GEMINI_API_KEY", "g"}},
       "observado[gemini app] gemini gemini-2.5-flash " + std::string(kGemini) + " key=g"},
      {R"({"backend":"anthropic","api_key":"   "})",
       {},
       "inicialización del backend falló: falta credencial del backend: ANTHROPIC_API_KEY"},
      {R"({"backend":"ollama","endpoint":" http://o "})",
       {},
       "config incompleta: Ollama exige `model` explícito (p.ej. \"llama3.1\", \"qwen2.5\") "
       "\u2014 sin default seguro"},
  };
  for (const Case& c : cases)
    EXPECT_EQ(que_es(con(c.llm, c.vars)), c.built) << c.llm;
}

TEST_F(DelSistema, StoredKeysAndTheVariablesThatStandInForThem) {
  const auto short_key = [](std::string_view kind, int n, std::string_view variable) {
    return "config incompleta: la clave guardada para " + std::string(kind) + " tiene " +
           std::to_string(n) +
           " caracter(es): no es una clave, es un pegado a medias \u2014 arreglala en el diálogo "
           "de IA de la barra, o vaciá el campo para leerla de " +
           std::string(variable);
  };
  const std::string deepseek = "https://api.deepseek.com/chat/completions";
  struct Case {
    const char* what;
    std::string llm;
    Vars vars;
    std::string built;
  };
  const Case cases[] = {
      {"3 characters, no variable",
       R"({"backend":"deepseek","api_key":" abc "})",
       {},
       short_key("deepseek", 3, "DEEPSEEK_API_KEY")},
      {"3 characters, a blank variable",
       R"({"backend":"deepseek","api_key":"abc"})",
       {{"DEEPSEEK_API_KEY", " \t"}},
       short_key("deepseek", 3, "DEEPSEEK_API_KEY")},
      {"3 characters, the variable's key, unstripped",
       R"({"backend":"deepseek","api_key":"abc"})",
       {{"DEEPSEEK_API_KEY", " sk-de "}},
       "observado[deepseek app] openai deepseek-chat " + deepseek + " key= sk-de "},
      {"12 characters used, trimmed",
       R"({"backend":"deepseek","api_key":" sk-123456789 "})",
       {{"DEEPSEEK_API_KEY", "sk-variable"}},
       "observado[deepseek app] openai deepseek-chat " + deepseek + " key=sk-123456789"},
      {"11 multi-byte characters",
       R"({"backend":"anthropic","api_key":"ñññññññññññ"})",
       {},
       short_key("anthropic", 11, "ANTHROPIC_API_KEY")},
      {"12 multi-byte characters",
       R"({"backend":"cohere","api_key":"ñññññññññññx"})",
       {},
       "observado[cohere app] cohere command-a-03-2025 https://api.cohere.com/v2/chat "
       "key=ñññññññññññx"},
      {"Gemini: a short key and only Google's variable",
       R"({"backend":"gemini","api_key":"short"})",
       {{"GOOGLE_API_KEY", "gg"}},
       short_key("gemini", 5, "GEMINI_API_KEY")},
      {"Gemini: a blank key and only Google's variable",
       R"({"backend":"gemini","api_key":" "})",
       {{"GOOGLE_API_KEY", "gg"}},
       "observado[gemini app] gemini gemini-2.5-flash " + std::string(kGemini) + " key=gg"},
      {"a kind without a key ignores a short one",
       R"({"backend":"ollama","model":"llama3.1","api_key":"abc"})",
       {},
       "observado[ollama app] openai llama3.1 http://127.0.0.1:11434/v1/chat/completions"},
  };
  for (const Case& c : cases)
    EXPECT_EQ(que_es(con(c.llm, c.vars)), c.built) << c.what;
}

TEST_F(DelSistema, TheApplicationsMappingPicksItsEntry) {
  std::filesystem::create_directories(dir_.path() / "vesk");
  std::ofstream(dir_.path() / "vesk" / "config.json")
      << R"({"ai":{"llm":{"backend":"mock"},"ias":[{"nombre":"local","backend":"ollama","model":"qwen2.5"}],"por_app":{"app":"local"}}})";
  scriv_llm::Sistema sistema{.latido = seleccion_prueba::maquina({})};
  sistema.config.config_dir = [dir = dir_.path() / "vesk"] { return std::optional(dir); };
  EXPECT_EQ(que_es(scriv_llm::del_sistema(std::nullopt, "app", sistema)),
            "observado[ollama app] openai qwen2.5 http://127.0.0.1:11434/v1/chat/completions");
  EXPECT_EQ(que_es(scriv_llm::del_sistema(std::nullopt, "otra", sistema)),
            "observado[mock otra] mock scriv-llm-mock");
}

}  // namespace
