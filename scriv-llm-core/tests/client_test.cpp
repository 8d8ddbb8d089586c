#include "scriv_llm_core/client.hpp"

#include <gtest/gtest.h>

#include <thread>

#include "falsos.hpp"

namespace {

using scriv_llm_core::ChatError;
using scriv_llm_core::ChatRequest;
using scriv_llm_core::ChatResponse;
using scriv_llm_core::ChatResult;
using scriv_llm_falsos::Bloqueado;
using scriv_llm_falsos::Fijo;

const ChatRequest kPregunta = ChatRequest::una_vuelta("hola", 16);

TEST(ProvidedStream, DeliversTheWholeTextOnceAndNothingForAnEmptyOrFailedReply) {
  const ChatResponse con_texto{"Am – F – C – G", scriv_llm_core::StopReason{"end_turn"},
                               scriv_llm_core::ChatUsage{12, 7, 0, 0}};
  struct Caso {
    const char* que;
    ChatResult result;
    std::vector<std::string> piezas;
  };
  const Caso casos[] = {
      {"a reply with text", con_texto, {"Am – F – C – G"}},
      {"an empty reply", ChatResponse{}, {}},
      {"a failure", std::unexpected(ChatError::rate_limited()), {}},
  };
  for (const Caso& c : casos) {
    std::vector<std::string> piezas;
    const ChatResult got =
        Fijo(c.result).stream(kPregunta, [&](std::string_view p) { piezas.emplace_back(p); });
    EXPECT_EQ(got, c.result) << c.que;
    EXPECT_EQ(piezas, c.piezas) << c.que;
  }
}

TEST(Cancellation, AStopRequestedBeforeTheCallSendsNothing) {
  std::stop_source stop;
  stop.request_stop();
  const Fijo fijo(ChatResponse{"respuesta"});
  int piezas = 0;
  EXPECT_EQ(fijo.complete(kPregunta, stop.get_token()), std::unexpected(ChatError::cancelled()));
  EXPECT_EQ(fijo.stream(
                kPregunta, [&](std::string_view) { ++piezas; }, stop.get_token()),
            std::unexpected(ChatError::cancelled()));
  EXPECT_EQ(piezas, 0);
}

TEST(Cancellation, NoPieceArrivesAfterTheStopAndTheCallReportsIt) {
  Fijo fijo(ChatResponse{"uno dos tres"}, {"uno ", "dos ", "tres"});
  std::stop_source stop;
  std::vector<std::string> piezas;
  // The hook runs after a piece is recorded, so the stop falls between "dos " and "tres". Fijo's
  // loop goes on and still offers "tres"; the wrapper in stream drops it, and the check after the
  // call replaces the success Fijo returns.
  fijo.tras_pieza = [&] {
    if (piezas.size() == 2) stop.request_stop();
  };
  const ChatResult got = fijo.stream(
      kPregunta, [&](std::string_view p) { piezas.emplace_back(p); }, stop.get_token());
  EXPECT_EQ(got, std::unexpected(ChatError::cancelled()));
  EXPECT_EQ(piezas, (std::vector<std::string>{"uno ", "dos "}));
}

TEST(Cancellation, AResultThatRacesTheStopIsReportedAsCancelled) {
  // The back end finished, but the caller had already given up on it.
  Fijo fijo(ChatResponse{"tarde"}, {"tarde"});
  std::stop_source stop;
  // The stop comes after the last piece, with a success about to be returned.
  fijo.tras_pieza = [&] { stop.request_stop(); };
  EXPECT_EQ(fijo.stream(kPregunta, {}, stop.get_token()), std::unexpected(ChatError::cancelled()));
}

TEST(Cancellation, AStopFromAnotherThreadEndsABlockedCall) {
  Bloqueado lento;
  std::stop_source stop;
  std::thread otro;
  // The thread starts only once the call is past its first stop check, so the stop has to end the
  // wait itself. It cannot be missed: the wait takes the stop token and returns at once if the
  // stop came first.
  lento.entrado = [&] { otro = std::thread([&] { stop.request_stop(); }); };
  EXPECT_EQ(lento.complete(kPregunta, stop.get_token()), std::unexpected(ChatError::cancelled()));
  otro.join();
}

TEST(Cancellation, AnEmptyDeltaCallbackHearsNothingAndTheCallStillAnswers) {
  EXPECT_EQ(Fijo(ChatResponse{"texto"}).stream(kPregunta, {}), ChatResponse{"texto"});
}

}  // namespace
