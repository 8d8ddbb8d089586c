/*
 * Checks the request builders, the error texts and the scope words, mostly through tables of input
 * and expected value. Numbers are compared exactly, because the builders either pass a value
 * through unchanged or replace it with a bound.
 */
#include "scriv_llm_core/chat.hpp"

#include <gtest/gtest.h>

#include <cmath>

#include "support/floats.hpp"

namespace {

using scriv_llm_core::Alcance;
using scriv_llm_core::ChatError;
using scriv_llm_core::ChatMessage;
using scriv_llm_core::ChatRequest;
using scriv_llm_core::Role;

TEST(ChatRequest, OneTurnIsAUserTurnWithTheSystemsDefaults) {
  const ChatRequest r = ChatRequest::una_vuelta("hola", 256);
  EXPECT_EQ(r.messages, (std::vector<ChatMessage>{{Role::User, "hola", {}}}));
  EXPECT_EQ(r.system, std::nullopt);
  EXPECT_EQ(r.max_tokens, 256u);
  EXPECT_EQ(r.temperature, 0.2f);
  EXPECT_EQ(r.timeout_secs, std::nullopt);
  // An empty text is kept as a message with empty content, not dropped.
  EXPECT_EQ(ChatRequest::una_vuelta("", 1).messages.at(0).content, "");
}

TEST(ChatRequest, BuildersChainAndTheLaterCallWins) {
  const ChatRequest r = ChatRequest::una_vuelta("hola", 64)
                            .con_sistema("primero")
                            .con_sistema("Eres un músico.")
                            .con_temperatura(0.7f)
                            .con_espera(30)
                            .con_espera(5);
  EXPECT_EQ(r.system, "Eres un músico.");
  EXPECT_EQ(r.temperature, 0.7f);
  EXPECT_EQ(r.timeout_secs, 5u);
  EXPECT_EQ(r.messages.at(0).content, "hola");

  // On a named request the builders leave it as it was.
  const ChatRequest base = ChatRequest::una_vuelta("hola", 64);
  // base is const, so each call has to work on a copy; the last check would fail if one had
  // written to base itself.
  EXPECT_EQ(base.con_sistema("x").system, "x");
  EXPECT_EQ(base.con_espera(0).timeout_secs, 1u);
  EXPECT_EQ(base, ChatRequest::una_vuelta("hola", 64));
}

TEST(ChatRequest, TheTimeLimitIsAtLeastOneSecond) {
  // Only the low end is moved. UINT64_MAX must come back as given, since the cap against overflow
  // comes later, when whole_seconds converts the limit for the HTTP request.
  const std::pair<std::uint64_t, std::uint64_t> casos[] = {
      {0, 1}, {1, 1}, {90, 90}, {UINT64_MAX, UINT64_MAX}};
  for (const auto& [dado, limite] : casos)
    EXPECT_EQ(ChatRequest().con_espera(dado).timeout_secs, limite) << dado;
}

TEST(ChatRequest, TheTemperatureIsKeptWithinZeroToOneAndNaNStaysNaN) {
  // The infinities take the bound on their side, because the two comparisons in con_temperatura
  // hold for them as for other numbers outside the range.
  const std::pair<float, float> casos[] = {
      {-0.5f, 0.f},
      {1.5f, 1.f},
      {0.3f, 0.3f},
      {1.7f, 1.f},
      {-0.3f, 0.f},
      {0.5f, 0.5f},
      {korin_test::kInf, 1.f},
      {-korin_test::kInf, 0.f},
      {0.f, 0.f},
      {1.f, 1.f},
  };
  for (const auto& [dada, queda] : casos)
    EXPECT_EQ(ChatRequest().con_temperatura(dada).temperature, queda) << dada;
  // NaN equals nothing, itself included, so it cannot sit in the table and needs isnan.
  EXPECT_TRUE(std::isnan(ChatRequest().con_temperatura(korin_test::kNaN).temperature));
}

TEST(ChatError, DisplaysItsSpanishTextWithThePayloadUnchanged) {
  // The payload is shown as it is, line break included, and an empty one leaves the prefix with
  // its colon and trailing space.
  const std::pair<ChatError, std::string_view> casos[] = {
      {ChatError::missing_credential("DEEPSEEK_API_KEY"),
       "falta credencial del backend: DEEPSEEK_API_KEY"},
      {ChatError::invalid_credential(), "credencial inválida"},
      {ChatError::rate_limited(), "rate limited por el backend"},
      {ChatError::network("timeout\nde conexión"), "error de red: timeout\nde conexión"},
      {ChatError::backend("response sin choices"), "error del backend: response sin choices"},
      {ChatError::cancelled(), "cancelado"},
      {ChatError::backend(""), "error del backend: "},
  };
  for (const auto& [error, texto] : casos)
    EXPECT_EQ(to_string(error), texto);
}

TEST(Alcance, AWordNamesAScopeAfterTrimmingAndAsciiLowerCasing) {
  // Trimming follows Unicode white space, so U+00A0 and U+3000 go, while lower-casing touches
  // ASCII only. After that a word must match whole: "read only" keeps its inner space and names
  // nothing.
  const std::pair<std::string_view, std::optional<Alcance>> casos[] = {
      {"  Charla\n", Alcance::Charla},
      {"chat", Alcance::Charla},
      {"LECTURA", Alcance::Lectura},
      {"read", Alcance::Lectura},
      {"\tTaLLeR \r\n", Alcance::Taller},
      {"workshop", Alcance::Taller},
      {"LLAVE", Alcance::Llave},
      {"\u00A0key", Alcance::Llave},
      {"key\u3000", Alcance::Llave},
      {"lecture", std::nullopt},
      {"read only", std::nullopt},
      {"", std::nullopt},
      {" \n ", std::nullopt},
      {"escritura", std::nullopt},
      {"CHARLÁ", std::nullopt},     // only ASCII letters change case
      {"k\u0435y", std::nullopt},   // a Cyrillic "е" is no "e"
      {"\u200Bkey", std::nullopt},  // a zero-width space is no white space
  };
  for (const auto& [palabra, alcance] : casos)
    EXPECT_EQ(scriv_llm_core::parse_alcance(palabra), alcance) << palabra;
}

}  // namespace
