/*
 * Checks the mock through the calls a ChatClient offers: complete, stream and use behind a shared
 * base pointer. The tables send requests through texto, which reduces a result to its text, while
 * the first test compares a complete response with its stop reason and counters. Rules are added
 * by chaining con_regla, so the order of the chain is the order in which they are tried.
 */
#include "scriv_llm_mock/mock.hpp"

#include <gtest/gtest.h>

namespace {

using scriv_llm_core::ChatMessage;
using scriv_llm_core::ChatRequest;
using scriv_llm_core::ChatResponse;
using scriv_llm_core::ChatUsage;
using scriv_llm_core::Role;
using scriv_llm_core::StopReason;
using scriv_llm_mock::Donde;
using scriv_llm_mock::MockChatClient;

// Without a second argument the request has no system text at all, so turnos({}) has neither turns
// nor system.
ChatRequest turnos(std::vector<ChatMessage> messages, std::optional<std::string> system = {}) {
  return ChatRequest{.messages = std::move(messages), .system = std::move(system)};
}

// The reply text the mock gives a request.
std::string texto(const MockChatClient& mock, const ChatRequest& request) {
  const auto r = mock.complete(request);
  // EXPECT is needed here because ASSERT can't be used in a function that returns a value. A
  // failed call is recorded and the helper goes on with an empty text.
  EXPECT_TRUE(r);
  return r ? r->text : "";
}

TEST(MockChatClient, TheDefaultEchoesTheLastUserTurnWithZeroCounters) {
  const MockChatClient mock;
  EXPECT_EQ(mock.model_id(), "scriv-llm-mock");
  EXPECT_FALSE(mock.ve_imagenes());
  EXPECT_EQ(mock.complete(ChatRequest::una_vuelta("hola", 8)),
            (ChatResponse{"mock:: hola", StopReason{"mock_end"}, ChatUsage{0, 0, 0, 0}}));
}

TEST(MockChatClient, EchoesTheLatestUserTurn) {
  const ChatMessage u1{Role::User, "primera"}, u2{Role::User, "segunda"};
  const ChatMessage a{Role::Assistant, "respuesta"};
  struct Caso {
    const char* que;
    std::vector<ChatMessage> messages;
    std::string respuesta;
  };
  // Position in the list decides, not which turn is last overall: in u1, u2, a the answer comes
  // from u2. With no user turn just the prefix is left.
  const Caso casos[] = {
      {"of two user turns, the later", {u1, a, u2}, "mock:: segunda"},
      {"an assistant turn last", {u1, u2, a}, "mock:: segunda"},
      {"no user turn", {a}, "mock:: "},
      {"no turn at all", {}, "mock:: "},
  };
  // Each request also carries a system text, which must not show up in the echo.
  for (const Caso& c : casos)
    EXPECT_EQ(texto(MockChatClient(), turnos(c.messages, "sistema")), c.respuesta) << c.que;
}

TEST(MockChatClient, TheFirstMatchingRuleAnswers) {
  const auto en_sistema = MockChatClient().con_regla(Donde::Sistema, "acordes", "C G Am F");
  // The first rule matches whatever the request holds, so the second is never reached even when
  // the user says "hola".
  const auto vacia_primero = MockChatClient()
                                 .con_regla(Donde::Sistema, "", "siempre")
                                 .con_regla(Donde::Usuario, "hola", "nunca");
  const auto sensible = MockChatClient().con_regla(Donde::Usuario, "Balada", "lenta");
  // "en la menor" contains both patterns. The earlier rule answers although the later one is the
  // longer match.
  const auto en_orden = MockChatClient()
                            .con_regla(Donde::Usuario, "menor", "primera regla")
                            .con_regla(Donde::Usuario, "la menor", "segunda regla");
  const auto usuario = MockChatClient().con_regla(Donde::Usuario, "acordes", "del usuario");
  struct Caso {
    const char* que;
    // A reference, so the mocks above must outlive the table.
    const MockChatClient& mock;
    ChatRequest request;
    std::string respuesta;
  };
  const ChatRequest hola = ChatRequest::una_vuelta("hola", 8);
  const Caso casos[] = {
      {"a system rule, system text holds it", en_sistema,
       turnos({{Role::User, "x"}}, "Sugiere acordes"), "C G Am F"},
      {"a system rule, no system text", en_sistema, hola, "mock:: hola"},
      {"a system rule does not look at the user turn", en_sistema,
       ChatRequest::una_vuelta("acordes", 8), "mock:: acordes"},
      {"an empty pattern first wins", vacia_primero, hola, "siempre"},
      {"an empty system pattern without system text", vacia_primero, turnos({}), "siempre"},
      {"patterns are case-sensitive", sensible, ChatRequest::una_vuelta("una balada", 8),
       "mock:: una balada"},
      {"a pattern anywhere in the text", sensible, ChatRequest::una_vuelta("Una Balada triste", 8),
       "lenta"},
      {"rules in order", en_orden, ChatRequest::una_vuelta("en la menor", 8), "primera regla"},
      {"a user rule searches only the last user turn", usuario,
       turnos({{Role::User, "acordes"}, {Role::User, "otra cosa"}}), "mock:: otra cosa"},
  };
  for (const Caso& c : casos)
    EXPECT_EQ(texto(c.mock, c.request), c.respuesta) << c.que;
}

TEST(MockChatClient, StreamingHandsOverTheWholeReplyOnce) {
  // The pieces are copied into strings, since a string_view given to the callback need not stay
  // valid after it returns.
  std::vector<std::string> piezas;
  const auto r = MockChatClient().stream(ChatRequest::una_vuelta("hola", 8),
                                         [&](std::string_view p) { piezas.emplace_back(p); });
  ASSERT_TRUE(r);
  EXPECT_EQ(piezas, std::vector<std::string>{"mock:: hola"});
}

// The pointer is to a const base class, so this also shows that complete can be called on a const
// client and reaches the mock's own answer.
TEST(MockChatClient, ServesAsASharedClient) {
  const std::shared_ptr<const scriv_llm_core::ChatClient> client =
      std::make_shared<const MockChatClient>(
          MockChatClient().con_regla(Donde::Usuario, "hola", "buenas"));
  EXPECT_EQ(client->complete(ChatRequest::una_vuelta("hola", 8))->text, "buenas");
}

}  // namespace
