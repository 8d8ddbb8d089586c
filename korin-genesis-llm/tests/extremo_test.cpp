// The bridges over real back ends: Anthropic on the loopback server, and the agent program's
// stand-in run as a child process.
#include <dirent.h>
#include <gtest/gtest.h>

#include <chrono>
#include <fstream>
#include <thread>

#include "korin_genesis/instrument.hpp"
#include "korin_genesis_llm/brief.hpp"
#include "korin_genesis_llm/patch.hpp"
#include "oido.hpp"
#include "plat/loopback.hpp"
#include "plat/sys/read_file.hpp"
#include "scriv_llm_claude_cli/cliente.hpp"
#include "support/chat_guion.hpp"
#include "support/temp_dir.hpp"

namespace {

using genesis_llm_test::escuchar;
using genesis_llm_test::Oido;
using korin_core::Patch;
using korin_core::Wave;
using korin_genesis::Brief;

std::string json_string(std::string_view text) {
  return plat::json::to_text(std::string(text), plat::json::Layout::Compact);
}

// The system text a bridge sends, as the scripted client sees it.
template <class Call>
std::string sistema_de(Call&& call) {
  const korin_test::ChatGuion client = korin_test::ChatGuion::responde("{}");
  Oido oido;
  escuchar(oido, [&](const scriv_llm_core::OnDelta& on_delta) { return call(client, on_delta); });
  return client.pedidos().at(0).system.value_or("");
}

TEST(BriefEndToEnd, AnthropicOnTheLoopbackServer) {
  const std::string reply_text =
      "Aquí tienes:\n```json\n{\"root\": \"la\", \"scale\": \"menor\", \"tempo_bpm\": 70, "
      "\"parts\": [\"acordes\", \"bajo\"]}\n```\n¡Que suene lindo!";
  plat::loopback::Server server(
      {{.body = R"({"content":[{"type":"text","text":)" + json_string(reply_text) +
                R"(}],"stop_reason":"end_turn"})"}});
  const std::string prompt = "una balada \"triste\" para piano";
  const ia_latido::Plataforma machine{plat::sys::Env::of({}), plat::sys::system_wall_clock(),
                                      "/nonexistent"};
  Oido oido;
  const Brief got = escuchar(oido, [&](const scriv_llm_core::OnDelta& on_delta) {
    return korin_genesis_llm::brief_from_prompt_blocking_streaming_cfg(
        scriv_llm::LlmConfig{.api_key = "sk-ant-prueba-1234",
                             .endpoint = server.url("/v1/messages"),
                             .backend = scriv_llm::BackendKind::Anthropic},
        prompt, 5, on_delta, machine);
  });

  Brief want = Brief::from_prompt(prompt, 5);
  want.root = 9;
  want.scale = korin_genesis::ScaleKind::Menor;
  want.tempo_bpm = 70.f;
  want.parts = {false, true, true, false};
  EXPECT_EQ(got, want);
  EXPECT_EQ(oido.piezas, std::vector<std::string>{reply_text});
  EXPECT_TRUE(oido.avisos.empty());

  const std::vector<plat::loopback::Received> received = server.received();
  ASSERT_EQ(received.size(), 1u);
  const std::string& sent = received[0].request;
  EXPECT_TRUE(sent.starts_with("POST /v1/messages HTTP/1.1\r\n")) << sent;
  EXPECT_TRUE(sent.contains("\r\nx-api-key: sk-ant-prueba-1234\r\n")) << sent;
  const std::string system = sistema_de([](const auto& client, const auto& on_delta) {
    return korin_genesis_llm::brief_from_prompt_llm_streaming(client, "x", 1, on_delta);
  });
  EXPECT_TRUE(sent.contains(json_string(system))) << sent;
  EXPECT_TRUE(sent.contains(json_string(prompt))) << sent;
  EXPECT_TRUE(sent.contains(R"("max_tokens":400)")) << sent;
}

// The agent program's stand-in, with its script and records in a folder of this test.
class Agente {
 public:
  explicit Agente(const std::vector<std::string>& script) {
    std::filesystem::create_directory(dir_.path() / "tmp");
    std::filesystem::create_directory(dir_.path() / "runs");
    std::ofstream out(dir_.path() / "script");
    for (const std::string& line : script)
      out << line << "\n";
  }

  // The machine the bridge sees: the stand-in's variables are inherited by the program.
  ia_latido::Plataforma maquina() const {
    return {plat::sys::Env::of({{"PATH", "/usr/bin:/bin"},
                                {"TMPDIR", (dir_.path() / "tmp").string()},
                                {"FAKE_CLAUDE_DIR", (dir_.path() / "runs").string()},
                                {"FAKE_CLAUDE_SCRIPT", (dir_.path() / "script").string()}}),
            plat::sys::system_wall_clock(), "/nonexistent"};
  }

  scriv_llm::LlmConfig config() const {
    return {.endpoint = KORIN_FAKE_CLAUDE, .backend = scriv_llm::BackendKind::ClaudeCli};
  }

  // Processes whose environment still names this stand-in's folder, zombies left out, after
  // giving killed ones up to 2 s to go.
  std::vector<std::string> vivos() const {
    const std::string marca = "FAKE_CLAUDE_DIR=" + (dir_.path() / "runs").string();
    std::vector<std::string> found;
    for (int tries = 0; tries < 200; ++tries) {
      found.clear();
      for (const auto& entry : std::filesystem::directory_iterator("/proc")) {
        const std::string pid = entry.path().filename().string();
        if (pid.find_first_not_of("0123456789") != std::string::npos) continue;
        const auto environ = plat::sys::read_file(entry.path() / "environ");
        if (environ && environ->contains(marca)) found.push_back(pid);
      }
      if (found.empty()) break;
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return found;
  }

 private:
  korin_test::TempDir dir_{"korin-genesis-llm"};
};

std::string out_delta(std::string_view text) {
  return "out {\"type\":\"stream_event\",\"event\":{\"type\":\"content_block_delta\",\"delta\":{"
         "\"text\":" +
         json_string(text) + "}}}";
}

TEST(PatchEndToEnd, TheAgentsDeltasReachTheCallerAndThePatchMerges) {
  const std::vector<std::string> deltas = {"Te propongo:\n{\"wave\": \"sierra\", ",
                                           "\"attack\": 1.5, \"name\": \" Bajo ",
                                           "sucio \"}\nListo."};
  std::vector<std::string> script;
  for (const std::string& d : deltas)
    script.push_back(out_delta(d));
  const Agente agente(script);

  Oido oido;
  const Patch got = escuchar(oido, [&](const scriv_llm_core::OnDelta& on_delta) {
    return korin_genesis_llm::patch_from_prompt_blocking_streaming_cfg(
        agente.config(), "bajo seco", 4, on_delta, agente.maquina());
  });
  Patch want = korin_genesis::patch_from_prompt("bajo seco", 4);
  want.wave = Wave::Saw;
  want.attack = 1.5f;
  want.name = "Bajo sucio";
  EXPECT_EQ(got, want);
  EXPECT_EQ(oido.piezas, deltas);
  EXPECT_TRUE(oido.avisos.empty()) << oido.avisos.at(0);
}

TEST(PatchEndToEnd, AStuckAgentIsStoppedAtTheLimit) {
  const Agente agente(
      {out_delta("{\"wave\": "), "grandchild", "sleep 20000", out_delta("\"sine\"}")});
  const auto client = scriv_llm::build_client(agente.config(), agente.maquina().env).value();

  Oido oido;
  const Patch got = escuchar(oido, [&](const scriv_llm_core::OnDelta& on_delta) {
    return korin_genesis_llm::patch_from_prompt_llm_streaming(*client, "pad cálido", 8, on_delta,
                                                              {.espera_secs = 1});
  });
  EXPECT_EQ(got, korin_genesis::patch_from_prompt("pad cálido", 8));
  EXPECT_EQ(oido.piezas, std::vector<std::string>{"{\"wave\": "});
  ASSERT_EQ(oido.avisos.size(), 1u);
  EXPECT_TRUE(
      oido.avisos[0].starts_with("korin-genesis-llm · patch: resultado local (error de "
                                 "red: «"))
      << oido.avisos[0];
  EXPECT_TRUE(
      oido.avisos[0].ends_with("» no terminó en los 1 s que pidió quien llamó (alcanzó a "
                               "emitir 9 caracteres))"))
      << oido.avisos[0];
  EXPECT_EQ(agente.vivos(), std::vector<std::string>{});
}

}  // namespace
