#include "korin_genesis_llm/brief.hpp"

#include <gtest/gtest.h>

#include <functional>

#include "oido.hpp"
#include "support/chat_guion.hpp"
#include "support/temp_dir.hpp"

namespace {

using genesis_llm_test::escuchar;
using genesis_llm_test::Oido;
using korin_genesis::Brief;
using korin_genesis::Mood;
using korin_genesis::Parts;
using korin_genesis::ScaleKind;
using korin_genesis::Style;
using korin_test::ChatGuion;
using scriv_llm_core::ChatError;
using scriv_llm_core::ChatRequest;

constexpr std::string_view kPrompt = "una balada en re";
constexpr std::uint64_t kSeed = 42;

Brief pedir_brief(Oido& oido, const ChatGuion& client) {
  return escuchar(oido, [&](const scriv_llm_core::OnDelta& on_delta) {
    return korin_genesis_llm::brief_from_prompt_llm_streaming(client, kPrompt, kSeed, on_delta);
  });
}

TEST(BriefLlm, RepliesMergeFieldByField) {
  const Brief base = Brief::from_prompt(kPrompt, kSeed);
  ASSERT_EQ(base.root, 2);
  ASSERT_EQ(base.scale, ScaleKind::Mayor);
  ASSERT_EQ(base.parts, (Parts{true, true, true, true}));

  struct Caso {
    const char* que;
    std::string reply;
    std::function<void(Brief&)> cambio;  // none: the base brief comes back
  };
  const Caso casos[] = {
      {"a sharp Spanish root with blanks", R"({"root": "  Sol# \n"})",
       [](Brief& b) { b.root = 8; }},
      {"an English flat", R"({"root": "Bb"})", [](Brief& b) { b.root = 10; }},
      {"capitals are lower-cased", R"({"root": "DO#"})", [](Brief& b) { b.root = 1; }},
      {"a Spanish flat is no token", R"({"root": "sib"})", {}},
      {"a root with a word after it", R"({"root": "C major"})", {}},
      {"German H", R"({"root": "H"})", {}},
      {"a minor scale with a word after it", R"({"scale": "Menor armónica"})",
       [](Brief& b) { b.scale = ScaleKind::Menor; }},
      {"an unknown mode", R"({"scale": "dórico"})", {}},
      {"calm words come before dark ones", R"({"mood": "tranquilo pero oscuro"})",
       [](Brief& b) { b.mood = Mood::Calmo; }},
      {"a mood no word names", R"({"mood": "Épico"})", {}},
      {"rock words come before pop", R"({"style": "pop rock"})",
       [](Brief& b) { b.style = Style::Rock; }},
      {"synth before pop", R"({"style": "synthpop"})",
       [](Brief& b) { b.style = Style::Electronica; }},
      {"parts named in Spanish with accents", R"({"parts": ["Melodía", "Batería"]})",
       [](Brief& b) {
         b.parts = {true, false, false, true};
       }},
      {"an empty list clears the four parts", R"({"parts": []})",
       [](Brief& b) {
         b.parts = {false, false, false, false};
       }},
      {"null parts keep them", R"({"parts": null})", {}},
      {"a part no word names", R"({"parts": ["voz"]})",
       [](Brief& b) {
         b.parts = {false, false, false, false};
       }},
      {"a tempo too fast", R"({"tempo_bpm": 300})", [](Brief& b) { b.tempo_bpm = 220.f; }},
      {"a tempo too slow", R"({"tempo_bpm": 12})", [](Brief& b) { b.tempo_bpm = 40.f; }},
      {"an integer tempo", R"({"tempo_bpm": 96})", [](Brief& b) { b.tempo_bpm = 96.f; }},
      {"0 bars", R"({"bars": 0})", [](Brief& b) { b.bars = 1; }},
      {"100 bars", R"({"bars": 100})", [](Brief& b) { b.bars = 64; }},
      {"prose around the object", "¡Claro! {\"tempo_bpm\": 300, \"bars\": 0} Suerte.",
       [](Brief& b) {
         b.tempo_bpm = 220.f;
         b.bars = 1;
       }},
      {"keys in another case or outside the record", R"({"Root": "G", "key": "G", "seed": 5})", {}},
      {"bars with a fraction rejects the whole reply", R"({"root": "G", "bars": 8.5})", {}},
      {"negative bars reject it", R"({"root": "G", "bars": -2})", {}},
      {"bars as text reject it", R"({"root": "G", "bars": "8"})", {}},
      {"a number among the parts rejects it", R"({"root": "G", "parts": ["bajo", 1]})", {}},
      {"two objects", R"({"root": "G"} {"root": "A"})", {}},
  };
  for (const Caso& c : casos) {
    Brief want = base;
    if (c.cambio) {
      c.cambio(want);
      ASSERT_NE(want, base) << c.que << ": the row must change something";
    }
    Oido oido;
    const Brief got = pedir_brief(oido, ChatGuion::responde(c.reply));
    EXPECT_EQ(got, want) << c.que;
    EXPECT_EQ(got.seed, kSeed) << c.que;
    EXPECT_EQ(oido.piezas, std::vector<std::string>{c.reply}) << c.que;
    // Only an unreadable reply is a fallback; a reply that changes nothing is not.
    const bool rechazo =
        std::string_view(c.que).contains("reject") || std::string_view(c.que) == "two objects";
    EXPECT_EQ(oido.avisos.size(), rechazo ? 1u : 0u) << c.que;
  }
}

TEST(BriefLlm, TheRequestIsThePromptWithTheBriefsSystemText) {
  const ChatGuion client = ChatGuion::responde("{}");
  Oido oido;
  pedir_brief(oido, client);
  const std::vector<ChatRequest> pedidos = client.pedidos();
  ASSERT_EQ(pedidos.size(), 1u);
  EXPECT_EQ(pedidos[0].messages, (std::vector<scriv_llm_core::ChatMessage>{
                                     {scriv_llm_core::Role::User, std::string(kPrompt), {}}}));
  EXPECT_EQ(pedidos[0].max_tokens, 400u);
  EXPECT_EQ(pedidos[0].temperature, 0.4f);
  EXPECT_EQ(pedidos[0].timeout_secs, 60u);
  ASSERT_TRUE(pedidos[0].system.has_value());
  const std::string& system = *pedidos[0].system;
  EXPECT_EQ(system.size(), 578u);
  EXPECT_TRUE(system.contains("\n{\"root\": nota tónica (\"C\",\"C#\",\"D\"\u2026\"B\" o "))
      << system;
  EXPECT_TRUE(system.contains("\n\"tempo_bpm\": número 40\u2013220,\n")) << system;
  EXPECT_TRUE(
      system.ends_with("bateria}\nElige valores coherentes con lo que describe el usuario."));
}

TEST(BriefLlm, FailuresGiveTheBaseBriefAndOneLine) {
  const Brief base = Brief::from_prompt(kPrompt, kSeed);
  struct Caso {
    const char* que;
    ChatGuion client;
    std::vector<std::string> piezas;
    std::string aviso;
  };
  const Caso casos[] = {
      {"an error after some text",
       ChatGuion({"{\"root\":", " \"G\""}, std::unexpected(ChatError::backend("se cayó"))),
       {"{\"root\":", " \"G\""},
       "korin-genesis-llm · brief: resultado local (error del backend: se cayó)"},
      {"an empty reply",
       ChatGuion::responde(""),
       {},
       "korin-genesis-llm · brief: resultado local (la respuesta no trae un objeto JSON)"},
      {"a } before the {",
       ChatGuion::responde("} y {"),
       {"} y {"},
       "korin-genesis-llm · brief: resultado local (la respuesta no trae un objeto JSON)"},
      {"a value of the wrong type",
       ChatGuion::responde(R"({"tempo_bpm": "rápido"})"),
       {R"({"tempo_bpm": "rápido"})"},
       "korin-genesis-llm · brief: resultado local (respuesta ilegible: invalid type: string "
       "\"rápido\", expected f32 at line 1 column 15)"},
  };
  for (const Caso& c : casos) {
    Oido oido;
    EXPECT_EQ(pedir_brief(oido, c.client), base) << c.que;
    EXPECT_EQ(oido.piezas, c.piezas) << c.que;
    EXPECT_EQ(oido.avisos, std::vector<std::string>{c.aviso}) << c.que;
  }
}

TEST(BriefBlockingCfg, AClientThatCannotBeBuiltGivesTheBaseBrief) {
  const ia_latido::Plataforma machine{plat::sys::Env::of({}), plat::sys::system_wall_clock(),
                                      "/nonexistent"};
  Oido oido;
  const Brief got = escuchar(oido, [&](const scriv_llm_core::OnDelta& on_delta) {
    return korin_genesis_llm::brief_from_prompt_blocking_streaming_cfg(
        scriv_llm::LlmConfig{.backend = scriv_llm::BackendKind::Gemini}, kPrompt, 9, on_delta,
        machine);
  });
  EXPECT_EQ(got, Brief::from_prompt(kPrompt, 9));
  EXPECT_TRUE(oido.piezas.empty());
  EXPECT_EQ(oido.avisos,
            std::vector<std::string>{
                "korin-genesis-llm · brief: resultado local (inicialización del backend falló: "
                "falta credencial del backend: GEMINI_API_KEY (o GOOGLE_API_KEY))"});
}

TEST(BriefBlockingCfg, WithoutAChoiceTheEnvironmentsMockAnswers) {
  // No variable names a back end: the mock, whose echo holds no object.
  korin_test::TempDir root("korin-genesis-llm");
  const ia_latido::Plataforma machine{
      plat::sys::Env::of({{"XDG_RUNTIME_DIR", root.path().string()}}),
      plat::sys::system_wall_clock(), "/nonexistent"};
  Oido oido;
  const Brief got = escuchar(oido, [&](const scriv_llm_core::OnDelta& on_delta) {
    return korin_genesis_llm::brief_from_prompt_blocking_streaming_cfg(std::nullopt, kPrompt, 3,
                                                                       on_delta, machine);
  });
  EXPECT_EQ(got, Brief::from_prompt(kPrompt, 3));
  EXPECT_EQ(oido.piezas.size(), 1u);
  EXPECT_EQ(oido.avisos.size(), 1u);
}

}  // namespace
