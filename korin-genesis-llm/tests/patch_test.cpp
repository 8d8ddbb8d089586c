#include "korin_genesis_llm/patch.hpp"

#include <gtest/gtest.h>

#include <functional>

#include "korin_genesis/instrument.hpp"
#include "oido.hpp"
#include "support/chat_guion.hpp"

namespace {

using genesis_llm_test::escuchar;
using genesis_llm_test::Oido;
using korin_core::Patch;
using korin_core::Wave;
using korin_test::ChatGuion;
using scriv_llm_core::ChatError;
using scriv_llm_core::ChatRequest;

constexpr std::string_view kSonido = "bajo seco";
constexpr std::uint64_t kSemilla = 11;

Patch pedir_patch(Oido& oido, const ChatGuion& client) {
  return escuchar(oido, [&](const scriv_llm_core::OnDelta& on_delta) {
    return korin_genesis_llm::patch_from_prompt_llm_streaming(client, kSonido, kSemilla, on_delta);
  });
}

TEST(ApplyPatchDto, WaveWords) {
  struct Caso {
    std::string_view word;
    Wave start;
    Wave want;
  };
  const Caso casos[] = {
      {"Sawtooth", Wave::Sine, Wave::Saw},
      {"diente de SIERRA", Wave::Sine, Wave::Saw},
      {"Onda cuadrada", Wave::Sine, Wave::Square},
      {"PWM pulse", Wave::Sine, Wave::Square},
      {"square", Wave::Sine, Wave::Square},
      {"sinusoidal", Wave::Saw, Wave::Sine},
      {"senoidal", Wave::Saw, Wave::Sine},
      {"triangular", Wave::Saw, Wave::Triangle},
      // Earlier words win: "sierra" before "sin".
      {"sinsierra", Wave::Triangle, Wave::Saw},
      {"noise", Wave::Triangle, Wave::Triangle},
      {"", Wave::Square, Wave::Square},
  };
  for (const Caso& c : casos) {
    Patch p;
    p.wave = c.start;
    korin_genesis_llm::apply_patch_dto(p, {.wave = std::string(c.word)});
    EXPECT_EQ(p.wave, c.want) << c.word;
  }
}

TEST(PatchLlm, RepliesMergeFieldByFieldThenClamp) {
  const Patch base = korin_genesis::patch_from_prompt(kSonido, kSemilla);
  ASSERT_EQ(base.wave, Wave::Square);
  ASSERT_EQ(base, base.sanitized());

  struct Caso {
    const char* que;
    std::string reply;
    std::function<void(Patch&)> cambio;  // none: the base patch comes back
    bool rechazo = false;
  };
  const Caso casos[] = {
      {"a padded name is trimmed", R"({"name": "  Bajo gordo\t"})",
       [](Patch& p) { p.name = "Bajo gordo"; }},
      {"a blank name keeps the base one", R"({"name": " \u00A0 "})", {}},
      {"a wave in Spanish", R"({"wave": "Onda de sierra"})", [](Patch& p) { p.wave = Wave::Saw; }},
      {"a wave no word names", R"({"wave": "noise"})", {}},
      {"only the sustain", R"({"sustain": 0.45})", [](Patch& p) { p.sustain = 0.45f; }},
      {"every number beyond its range is clamped",
       R"({"attack": 10, "decay": -1, "sustain": 2, "release": 9, "cutoff_hz": 20,
           "detune_cents": 75, "gain": -1})",
       [](Patch& p) {
         p.attack = 3.f;
         p.decay = 0.f;
         p.sustain = 1.f;
         p.release = 4.f;
         p.cutoff_hz = 80.f;
         p.detune_cents = 50.f;
         p.gain = 0.f;
       }},
      {"the upper ends", R"({"cutoff_hz": 1e6, "gain": 3.5})",
       [](Patch& p) {
         p.cutoff_hz = 20000.f;
         p.gain = 1.5f;
       }},
      {"keys in another case or outside the record",
       R"({"Wave": "sine", "filter": 200, "type": "pad"})",
       {}},
      {"detune as text rejects the whole reply",
       R"({"sustain": 0.3, "detune_cents": "5"})",
       {},
       true},
      {"a wave as a number rejects it", R"({"sustain": 0.3, "wave": 2})", {}, true},
      {"a known key twice rejects it", R"({"gain": 1, "gain": 0.5})", {}, true},
      {"a number too large for a float rejects it", R"({"gain": 1e39})", {}, true},
  };
  for (const Caso& c : casos) {
    Patch want = base;
    if (c.cambio) {
      c.cambio(want);
      ASSERT_NE(want, base) << c.que << ": the row must change something";
    }
    Oido oido;
    EXPECT_EQ(pedir_patch(oido, ChatGuion::responde(c.reply)), want) << c.que;
    EXPECT_EQ(oido.piezas, std::vector<std::string>{c.reply}) << c.que;
    EXPECT_EQ(oido.avisos.size(), c.rechazo ? 1u : 0u) << c.que;
  }
}

TEST(PatchLlm, TheRequestIsTheDescriptionWithThePatchsSystemText) {
  const ChatGuion client = ChatGuion::responde("{}");
  Oido oido;
  pedir_patch(oido, client);
  const std::vector<ChatRequest> pedidos = client.pedidos();
  ASSERT_EQ(pedidos.size(), 1u);
  EXPECT_EQ(pedidos[0].messages.at(0).content, kSonido);
  EXPECT_EQ(pedidos[0].max_tokens, 300u);
  EXPECT_EQ(pedidos[0].temperature, 0.5f);
  EXPECT_EQ(pedidos[0].timeout_secs, 60u);
  ASSERT_TRUE(pedidos[0].system.has_value());
  const std::string& system = *pedidos[0].system;
  EXPECT_EQ(system.size(), 467u);
  EXPECT_TRUE(system.contains(
      "\n\"attack\": seg 0\u20133, \"decay\": seg 0\u20133, \"sustain\": 0\u20131, \"release\": "
      "seg 0\u20134,\n"))
      << system;
  EXPECT_TRUE(
      system.ends_with("\n\"gain\": 0\u20131.5}\nUn pad es lento y filtrado; un lead "
                       "brillante; un bajo grave; un pluck corto."));
}

TEST(PatchLlm, FailuresGiveTheBasePatchAndOneLine) {
  const Patch base = korin_genesis::patch_from_prompt(kSonido, kSemilla);
  struct Caso {
    const char* que;
    ChatGuion client;
    std::vector<std::string> piezas;
    std::string aviso;
  };
  const Caso casos[] = {
      {"an error after some text",
       ChatGuion({"{\"wave\":", " \"saw\""}, std::unexpected(ChatError::invalid_credential())),
       {"{\"wave\":", " \"saw\""},
       "korin-genesis-llm · patch: resultado local (credencial inválida)"},
      {"no object",
       ChatGuion::responde("Un bajo grave."),
       {"Un bajo grave."},
       "korin-genesis-llm · patch: resultado local (la respuesta no trae un objeto JSON)"},
      {"text after the object",
       ChatGuion::responde(R"({"gain": 1} x })"),
       {R"({"gain": 1} x })"},
       "korin-genesis-llm · patch: resultado local (respuesta ilegible: trailing characters at "
       "line 1 column 13)"},
  };
  for (const Caso& c : casos) {
    Oido oido;
    EXPECT_EQ(pedir_patch(oido, c.client), base) << c.que;
    EXPECT_EQ(oido.piezas, c.piezas) << c.que;
    EXPECT_EQ(oido.avisos, std::vector<std::string>{c.aviso}) << c.que;
  }
}

TEST(PatchBlockingCfg, AClientThatCannotBeBuiltGivesTheBasePatch) {
  const ia_latido::Plataforma machine{plat::sys::Env::of({}), plat::sys::system_wall_clock(),
                                      "/nonexistent"};
  Oido oido;
  const Patch got = escuchar(oido, [&](const scriv_llm_core::OnDelta& on_delta) {
    return korin_genesis_llm::patch_from_prompt_blocking_streaming_cfg(
        scriv_llm::LlmConfig{.backend = scriv_llm::BackendKind::Anthropic}, kSonido, kSemilla,
        on_delta, machine);
  });
  EXPECT_EQ(got, korin_genesis::patch_from_prompt(kSonido, kSemilla));
  EXPECT_TRUE(oido.piezas.empty());
  EXPECT_EQ(oido.avisos, std::vector<std::string>{
                             "korin-genesis-llm · patch: resultado local (inicialización del "
                             "backend falló: falta credencial del backend: ANTHROPIC_API_KEY)"});
}

}  // namespace
