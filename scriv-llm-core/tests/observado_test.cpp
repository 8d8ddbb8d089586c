/*
 * Runs an Observado wrapped around fake chat clients and checks what it leaves on disk. While a
 * call runs, its request shows as an entry under uso; when the call ends by success or failure the
 * entry is gone and ultimo/notas holds the result. A cancelled call leaves no result. The fixture
 * supplies the runtime folder and the clock, so times and paths can be compared exactly.
 */
#include "scriv_llm_core/observado.hpp"

#include <fmt/format.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <fstream>
#include <sstream>
#include <thread>

#include "falsos.hpp"
#include "ia_latido/lineas.hpp"
#include "support/temp_dir.hpp"

namespace {

namespace fs = std::filesystem;
using scriv_llm_core::ChatError;
using scriv_llm_core::ChatRequest;
using scriv_llm_core::ChatResponse;
using scriv_llm_core::ChatResult;
using scriv_llm_core::Observado;
using scriv_llm_falsos::Bloqueado;
using scriv_llm_falsos::Fijo;

constexpr std::int64_t kInicio_us = 1'700'000'000'000'000;

std::vector<std::string> entradas(const fs::path& carpeta) {
  std::vector<std::string> out;
  // With the error code, a folder that does not exist gives an empty list instead of an exception.
  // The order of the names is unspecified.
  std::error_code ec;
  for (const auto& e : fs::directory_iterator(carpeta, ec))
    out.push_back(e.path().filename().string());
  return out;
}

std::string leido(const fs::path& archivo) {
  std::ifstream in(archivo, std::ios::binary);
  std::ostringstream out;
  out << in.rdbuf();
  return out.str();
}

// The heartbeat of a runtime folder of the test's own, with a clock that moves 1.5 s per reading.
class ObservadoTest : public testing::Test {
 protected:
  Observado observar(std::shared_ptr<const scriv_llm_core::ChatClient> inner) {
    // The counter sits behind a shared_ptr so that copies of the clock advance one common time.
    // fetch_add returns the value before the addition, so the first reading is exactly kInicio_us
    // and the second is 1.5 s later.
    auto reloj = [t = std::make_shared<std::atomic<std::int64_t>>(kInicio_us)] {
      return std::chrono::system_clock::time_point(
          std::chrono::microseconds(t->fetch_add(1'500'000)));
    };
    return Observado("notas", "deepseek", std::move(inner),
                     {plat::sys::Env::of({{"XDG_RUNTIME_DIR", dir_.path()}}), reloj, "/proc"});
  }
  std::optional<ia_latido::Ultimo> ultimo() const {
    return ia_latido::leer_ultimo(leido(raiz_ / "ultimo/notas"));
  }

  // dir_ must stay declared before raiz_, whose initializer uses it.
  korin_test::TempDir dir_{"observado"};
  fs::path raiz_ = dir_ / "quarnell-ia";
  const ChatRequest pregunta_ = ChatRequest::una_vuelta("hola", 16);
};

TEST_F(ObservadoTest, AnswersForItsInnerClient) {
  const Observado o = observar(std::make_shared<Fijo>(ChatResponse{"x"}));
  EXPECT_EQ(o.model_id(), "fijo-1");
  EXPECT_TRUE(o.ve_imagenes());
}

TEST_F(ObservadoTest, ASuccessfulCallLeavesItsLastResultAndNoRunningRequest) {
  const ChatResponse respuesta{"Am", scriv_llm_core::StopReason{"end_turn"}, {}};
  const Observado o = observar(std::make_shared<Fijo>(respuesta));
  std::vector<std::string> piezas;
  EXPECT_EQ(o.stream(pregunta_, [&](std::string_view p) { piezas.emplace_back(p); }), respuesta);
  EXPECT_EQ(piezas, std::vector<std::string>{"Am"});
  EXPECT_TRUE(entradas(raiz_ / "uso").empty());
  // The expected time is the clock's second reading, and 1500 is the step between two readings in
  // milliseconds. One more reading of the clock inside a call could change these numbers.
  EXPECT_EQ(ultimo(), (ia_latido::Ultimo{"notas", "deepseek", "fijo-1", "?", kInicio_us + 1'500'000,
                                         1500, true}));
}

TEST_F(ObservadoTest, AFailedCallRecordsTheFirstLineOfItsDisplayText) {
  // The line break falls inside the message, so the display text "error de red: timeout\ntras 60
  // s" must be cut after "timeout".
  const ChatResult fallo = std::unexpected(ChatError::network("timeout\ntras 60 s"));
  const Observado o = observar(std::make_shared<Fijo>(fallo));
  EXPECT_EQ(o.complete(pregunta_), fallo);
  EXPECT_TRUE(entradas(raiz_ / "uso").empty());
  const auto u = ultimo();
  ASSERT_TRUE(u);
  EXPECT_FALSE(u->ok);
  EXPECT_EQ(u->error, "error de red: timeout");
}

TEST_F(ObservadoTest, ACallStoppedWhileItsInnerClientBlocksLeavesNoTrace) {
  auto lento = std::make_shared<Bloqueado>();
  std::stop_source stop;
  std::vector<std::string> durante;
  std::thread parador;
  // The hook lists uso before it starts the thread that requests the stop, so the listing is taken
  // while the call is still running.
  lento->entrado = [&] {
    durante = entradas(raiz_ / "uso");
    parador = std::thread([&] { stop.request_stop(); });
  };
  const Observado o = observar(lento);

  EXPECT_EQ(o.stream(pregunta_, {}, stop.get_token()), std::unexpected(ChatError::cancelled()));
  // Joining comes before the first ASSERT, because an early return with a joinable thread would
  // terminate the program.
  parador.join();
  ASSERT_EQ(durante.size(), 1u);
  EXPECT_TRUE(durante[0].starts_with(fmt::format("notas-{}-", ::getpid())));
  EXPECT_TRUE(entradas(raiz_ / "uso").empty());
  EXPECT_FALSE(fs::exists(raiz_ / "ultimo"));
}

TEST_F(ObservadoTest, ACallStoppedBeforeItStartsAnnouncesNothing) {
  std::stop_source stop;
  stop.request_stop();
  const Observado o = observar(std::make_shared<Fijo>(ChatResponse{"x"}));
  EXPECT_EQ(o.complete(pregunta_, stop.get_token()), std::unexpected(ChatError::cancelled()));
  // Even the root folder is missing, so the stop was noticed before anything was written.
  EXPECT_FALSE(fs::exists(raiz_));
}

}  // namespace
