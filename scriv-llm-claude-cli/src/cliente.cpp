#include "scriv_llm_claude_cli/cliente.hpp"

#include <fmt/format.h>

#include <algorithm>
#include <chrono>

#include "plat/unicode.hpp"
#include "plat/unicode/text.hpp"
#include "scriv_llm_claude_cli/salida.hpp"

namespace scriv_llm_claude_cli {

using plat::process::End;
using scriv_llm_core::ChatError;
using scriv_llm_core::ChatRequest;
using scriv_llm_core::ChatResponse;
using scriv_llm_core::ChatResult;
using scriv_llm_core::OnDelta;
using scriv_llm_core::StopReason;

namespace {

using Clock = std::chrono::steady_clock;

// Now plus the request's seconds; none without them, or when they reach past the clock's range.
std::optional<Clock::time_point> plazo(const ChatRequest& request) {
  if (!request.timeout_secs) return std::nullopt;
  const Clock::time_point now = Clock::now();
  const auto room =
      std::chrono::duration_cast<std::chrono::seconds>(Clock::time_point::max() - now);
  if (*request.timeout_secs >= static_cast<std::uint64_t>(room.count())) return std::nullopt;
  return now + std::chrono::seconds(static_cast<std::int64_t>(*request.timeout_secs));
}

ChatError no_arranco(const std::string& bin, const plat::process::StartError& error) {
  if (error.kind == plat::process::StartError::NotFound)
    return ChatError::missing_credential(
        fmt::format("no encontré el binario «{}» — instala Claude Code y `claude login`", bin));
  return ChatError::backend(
      fmt::format("no pude ejecutar «{}»: {}", bin, plat::process::to_string(error)));
}

ChatError demasiado_grande(const std::string& bin) {
  return ChatError::backend(
      fmt::format("la salida de «{}» es demasiado grande (más de {} MiB, o una línea de más de {} "
                  "MiB)",
                  bin, plat::process::kMaxOutput >> 20, plat::process::kMaxLine >> 20));
}

// What the program printed, for a message: surrounding white space gone, at most 1 KiB, controls
// replaced.
std::string limpio(std::string_view bytes) {
  return plat::unicode::peer_text(plat::unicode::trim_white_space(bytes));
}

std::size_t caracteres(std::string_view utf8) {
  return static_cast<std::size_t>(
      std::count_if(utf8.begin(), utf8.end(), [](char c) { return (c & 0xC0) != 0x80; }));
}

}  // namespace

ClaudeCliClient::ClaudeCliClient(plat::sys::Env entorno_) : entorno(std::move(entorno_)) {
  if (auto from_env = entorno.get("CLAUDE_CLI_BIN")) bin = std::move(*from_env);
}

ClaudeCliClient ClaudeCliClient::with_model(std::string m) && {
  if (!plat::unicode::trim_white_space(m).empty()) {
    etiqueta = "claude-cli:" + m;
    model = std::move(m);
  }
  return std::move(*this);
}

ClaudeCliClient ClaudeCliClient::with_bin(std::string b) && {
  bin = std::move(b);
  return std::move(*this);
}

ClaudeCliClient ClaudeCliClient::with_sesion(Sesion s) && {
  sesion = std::move(s);
  return std::move(*this);
}

ClaudeCliClient ClaudeCliClient::clone_sin_sesion() const {
  ClaudeCliClient copy(*this);
  copy.sesion.reset();
  return copy;
}

ChatResult ClaudeCliClient::do_stream(const ChatRequest& request, const OnDelta& on_delta,
                                      std::stop_token stop) const {
  return correr_stream(request, on_delta, std::move(stop), plazo(request));
}

ChatResult ClaudeCliClient::do_complete(const ChatRequest& request, std::stop_token stop) const {
  return correr_complete(request, std::move(stop), plazo(request));
}

ChatResult ClaudeCliClient::correr_stream(const ChatRequest& request, const OnDelta& on_delta,
                                          std::stop_token stop, Plazo plazo) const {
  const Comando comando = armar_cmd(request, kArgsStream);
  LectorStream lector;
  const auto run = plat::process::run(
      comando.proceso, {.deadline = plazo, .stop = stop, .on_line = [&](std::string_view line) {
                          if (const auto delta = lector.linea(line)) on_delta(*delta);
                        }});
  if (!run) return std::unexpected(no_arranco(bin, run.error()));
  if (run->end == End::Stopped) return std::unexpected(ChatError::cancelled());
  if (run->end == End::OutputTooLarge) return std::unexpected(demasiado_grande(bin));
  if (run->end == End::DeadlineReached)
    return std::unexpected(ChatError::network(fmt::format(
        "«{}» no terminó en los {} s que pidió quien llamó (alcanzó a emitir {} caracteres)", bin,
        *request.timeout_secs, caracteres(lector.texto()))));
  if (!run->status)
    return std::unexpected(
        ChatError::backend("claude no terminó bien: " + run->status.error().message()));

  const bool fallo = lector.error() || (!run->status->success() && !lector.resultado());
  if (fallo) {
    // Nothing shown yet: the session may be what failed, so the whole conversation goes again
    // without it, within what is left of the time. The copy has no session and cannot retry a
    // second time.
    if (sesion && lector.texto().empty())
      return clone_sin_sesion().correr_stream(request, on_delta, stop, plazo);
    if (lector.error()) return std::unexpected(ChatError::backend(*lector.error()));
    return std::unexpected(ChatError::backend("claude salió con error: " + limpio(run->err)));
  }
  return ChatResponse{
      .text = lector.resultado().value_or(lector.texto()),
      .stop_reason = StopReason{"end_turn"},
      .usage = lector.usage(),
  };
}

ChatResult ClaudeCliClient::correr_complete(const ChatRequest& request, std::stop_token stop,
                                            Plazo plazo) const {
  const Comando comando = armar_cmd(request, kArgsComplete);
  const auto run = plat::process::run(comando.proceso, {.deadline = plazo, .stop = stop});
  if (!run) return std::unexpected(no_arranco(bin, run.error()));
  if (run->end == End::Stopped) return std::unexpected(ChatError::cancelled());
  if (run->end == End::OutputTooLarge) return std::unexpected(demasiado_grande(bin));
  if (run->end == End::DeadlineReached)
    return std::unexpected(ChatError::network(fmt::format(
        "«{}» no contestó en los {} s que pidió quien llamó", bin, *request.timeout_secs)));
  if (!run->status)
    return std::unexpected(ChatError::backend(
        fmt::format("no pude ejecutar «{}»: {}", bin, run->status.error().message())));

  if (!run->status->success()) {
    if (sesion) return clone_sin_sesion().correr_complete(request, stop, plazo);
    std::string detalle = limpio(run->err);
    if (detalle.empty()) detalle = limpio(run->out);
    return std::unexpected(ChatError::backend("claude salió con error: " + detalle));
  }
  return leer_respuesta(run->out);
}

}  // namespace scriv_llm_claude_cli
