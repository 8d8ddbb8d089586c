/*
 * Answers a request from its own text and the stored rules, with no outside call. The last user
 * turn and the system text are picked out first, then the rules are tried in order over one or the
 * other, and the echo stands when none matches.
 */
#include "scriv_llm_mock/mock.hpp"

#include <ranges>
#include <utility>

namespace scriv_llm_mock {

using scriv_llm_core::ChatRequest;
using scriv_llm_core::ChatResponse;
using scriv_llm_core::ChatResult;
using scriv_llm_core::Role;

MockChatClient MockChatClient::con_regla(Donde donde, std::string patron,
                                         std::string respuesta) && {
  reglas.push_back(Regla{donde, std::move(patron), std::move(respuesta)});
  return std::move(*this);
}

ChatResult MockChatClient::do_complete(const ChatRequest& request, std::stop_token) const {
  std::string_view usuario;
  for (const auto& m : std::views::reverse(request.messages)) {
    if (m.role == Role::User) {
      usuario = m.content;
      break;
    }
  }
  const std::string_view sistema = request.system ? std::string_view(*request.system) : "";

  ChatResponse reply{.stop_reason = scriv_llm_core::StopReason{"mock_end"},
                     .usage = scriv_llm_core::ChatUsage{}};
  // The echo is set first, so that a matching rule simply overwrites it.
  reply.text = prefijo + std::string(usuario);
  for (const Regla& r : reglas) {
    const std::string_view donde = r.donde == Donde::Usuario ? usuario : sistema;
    // Searching for an empty pattern finds it at position 0 even in an empty text.
    if (donde.find(r.patron) != std::string_view::npos) {
      reply.text = r.respuesta;
      break;
    }
  }
  return reply;
}

}  // namespace scriv_llm_mock
