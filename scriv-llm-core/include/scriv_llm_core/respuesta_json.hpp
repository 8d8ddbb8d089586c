// Asking a model for one small JSON record: the object cut out of its reply, the record read
// from it, and the line a caller writes when it keeps its own result instead.
//
//   auto plan = pedir_registro<PlanDto>(client, request, on_delta);
//   if (!plan) {
//     avisar_resultado_local("korin-escucha-llm", "continuación", plan.error());
//     return local;
//   }
#pragma once

#include <cstdint>
#include <expected>
#include <optional>
#include <string>
#include <string_view>
#include <utility>

#include "plat/json.hpp"
#include "scriv_llm_core/client.hpp"

namespace scriv_llm_core {

// What a request for a record carries besides its texts.
struct OpcionesPedido {
  // The request's time limit (ChatRequest::con_espera): it replaces the HTTP back ends' own
  // limit of the same length and is the agent's deadline, which has none of its own.
  std::uint64_t espera_secs = 60;
};

// The text from the first "{" through the last "}" of the reply, both included; none when either
// is missing or the "}" comes first. Nothing is parsed or balanced: two objects, or a "}" in
// prose after the object, are cut out together (and then fail to read as one record).
std::optional<std::string> extract_json(std::string_view reply);

// The failure when the reply holds no object.
inline constexpr std::string_view kSinObjeto = "la respuesta no trae un objeto JSON";

// "respuesta ilegible: " followed by the JSON reader's description.
std::string respuesta_ilegible(const plat::json::Error& error);

// Streams the request (every piece reaches on_delta as the client delivers it), cuts the object
// out of the whole reply and reads it as T by the table plat::json::Record<T>: exact keys, others
// skipped, a known key twice or a value of the wrong type rejects it, only white space after it.
// The error is the display text of why there is no record: the ChatError's, kSinObjeto or
// respuesta_ilegible.
template <class T>
std::expected<T, std::string> pedir_registro(const ChatClient& client, const ChatRequest& request,
                                             const OnDelta& on_delta) {
  const ChatResult reply = client.stream(request, on_delta);
  if (!reply) return std::unexpected(to_string(reply.error()));
  const std::optional<std::string> objeto = extract_json(reply->text);
  if (!objeto) return std::unexpected(std::string(kSinObjeto));
  auto record = plat::json::from_text<T>(*objeto);
  if (!record) return std::unexpected(respuesta_ilegible(record.error()));
  return std::move(*record);
}

// One diagnostic line on standard error, "{biblioteca} · {puente}: resultado local ({causa})",
// with any control character of the cause written as a space so the line stays one line.
void avisar_resultado_local(std::string_view biblioteca, std::string_view puente,
                            std::string_view causa);

}  // namespace scriv_llm_core
