// ClaudeCliClient: a ChatClient that runs the Claude Code program once per call.
#pragma once

#include <chrono>
#include <filesystem>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "plat/sys/env.hpp"
#include "scriv_llm_claude_cli/comando.hpp"
#include "scriv_llm_core/client.hpp"

namespace scriv_llm_claude_cli {

class ClaudeCliClient final : public scriv_llm_core::ChatClient {
 public:
  std::optional<Sesion> sesion;  // the agent session to start or resume
  // The program: a path, or a name searched on the PATH of `entorno`.
  std::string bin = "claude";
  std::string etiqueta = "claude-cli";     // what model_id answers
  std::vector<std::string> allowed_tools;  // passed after "--allowedTools"
  // Variables added to the program's environment, in order.
  std::vector<std::pair<std::string, std::string>> env;
  std::optional<std::string> model;                 // passed with "--model"
  std::optional<std::filesystem::path> cwd;         // the program's folder, except in Charla
  std::optional<std::filesystem::path> mcp_config;  // passed with "--mcp-config"
  scriv_llm_core::Alcance alcance = scriv_llm_core::Alcance::Charla;  // the tools it may use
  // Where `bin` is searched, what the program inherits, and TMPDIR.
  plat::sys::Env entorno;

  // The default client. `bin` is $CLAUDE_CLI_BIN when that is set (even empty), read now.
  explicit ClaudeCliClient(plat::sys::Env entorno = plat::sys::Env::process());

  // The builders give the client back changed; a temporary is moved through, a named client is
  // copied and left as it was.

  // With a text that is not only white space: that model, untrimmed, and the label
  // "claude-cli:<model>". Otherwise the client unchanged.
  ClaudeCliClient with_model(std::string model) &&;
  ClaudeCliClient with_model(std::string m) const& { return ClaudeCliClient(*this).with_model(m); }
  ClaudeCliClient with_bin(std::string bin) &&;
  ClaudeCliClient with_bin(std::string b) const& { return ClaudeCliClient(*this).with_bin(b); }
  ClaudeCliClient with_sesion(Sesion sesion) &&;
  ClaudeCliClient with_sesion(Sesion s) const& { return ClaudeCliClient(*this).with_sesion(s); }
  // A copy with no session.
  ClaudeCliClient clone_sin_sesion() const;

  // The prompt of a run: when resuming, the last user text; with two or more turns, a
  // transcript ("Usuario: a\n\nAsistente: b\n\n...Asistente:"); else the one turn's text or
  // nothing. Images that decode are written to this call's files and listed before it. Takes a
  // call number from LLAMADA.
  Prompt preparar_prompt(const scriv_llm_core::ChatRequest& request) const;

  // The whole run: "-p" and the prompt (a leading "-" gets a space before it, so the program
  // cannot read the user's text as an option), `extra` (kArgsStream or kArgsComplete), then
  // the model, system text, session, MCP configuration, allowed tools and the scope's
  // arguments. The program dies with the thread that runs it.
  Comando armar_cmd(const scriv_llm_core::ChatRequest& request,
                    const std::vector<std::string>& extra) const;

  std::string_view model_id() const override { return etiqueta; }
  bool ve_imagenes() const override { return true; }

 protected:
  scriv_llm_core::ChatResult do_complete(const scriv_llm_core::ChatRequest& request,
                                         std::stop_token stop) const override;
  scriv_llm_core::ChatResult do_stream(const scriv_llm_core::ChatRequest& request,
                                       const scriv_llm_core::OnDelta& on_delta,
                                       std::stop_token stop) const override;

 private:
  // When the call must be over; the retry without the session keeps the first attempt's.
  using Plazo = std::optional<std::chrono::steady_clock::time_point>;
  scriv_llm_core::ChatResult correr_complete(const scriv_llm_core::ChatRequest& request,
                                             std::stop_token stop, Plazo plazo) const;
  scriv_llm_core::ChatResult correr_stream(const scriv_llm_core::ChatRequest& request,
                                           const scriv_llm_core::OnDelta& on_delta,
                                           std::stop_token stop, Plazo plazo) const;
};

}  // namespace scriv_llm_claude_cli
