// The request cycle every HTTPS back end shares: one POST of a JSON body, no retry, the whole
// reply read before its status is judged, and error texts that never carry the key.
#pragma once

#include <cstddef>
#include <cstdint>
#include <expected>
#include <optional>
#include <stop_token>
#include <string>
#include <string_view>
#include <vector>

#include "plat/http/client.hpp"
#include "plat/json/error.hpp"
#include "scriv_llm_core/chat.hpp"

namespace scriv_llm_core {

// The service's own message inside a failure body; none when the body is not its error record.
using ErrorMessage = std::optional<std::string> (*)(std::string_view body);

// One POST as a back end describes it.
struct JsonPost {
  std::string_view url;
  std::vector<plat::http::Header> headers;    // sent after "content-type: application/json"
  bool content_type_last = false;             // ...or after them, for services that list it last
  std::string body;                           // the JSON text
  std::string_view name;                      // names the POST in its failure: "chat/completions"
  std::optional<std::uint64_t> timeout_secs;  // replaces the client's limit when set
  std::string_view key;                       // hidden in every text built from the reply
  ErrorMessage error_message = nullptr;       // reads the service's message off a failure body
};

// The body of a 2xx reply, or why there is none:
//   a header value with a control byte   Backend "api key con bytes inválidos"; nothing is sent
//   no reply head (URL, connection, TLS, time limit)   Network "POST {name}: {libcurl's text}"
//   the body cut short or late                         Network "leer body: {libcurl's text}"
//   the body past the client's limit (4 MiB)           Network "leer body: respuesta demasiado
//                                                      grande"
//   a stop request                                     Cancelled
//   any status but 2xx                                 judge_status
std::expected<std::string, ChatError> post_json(const plat::http::Client& http,
                                                const JsonPost& post, std::stop_token stop);

// What the status of a whole reply means: none for 2xx (the body is the reply);
// InvalidCredential for 401 and 403 and RateLimited for 429, whatever the body says; otherwise
// Backend "HTTP {code} {reason}: {message}", the message being the service's own when
// `error_message` finds one, else the body, either quoted by reply_text.
std::optional<ChatError> judge_status(int status, std::string_view body, ErrorMessage error_message,
                                      std::string_view key);

// Backend "parseo response: {the reader's description}", the key hidden in it.
ChatError unreadable_reply(const plat::json::Error& error, std::string_view key);

// Network "construir cliente HTTP: {libcurl's description}".
ChatError http_client_error(std::string_view description);

// A key shows when this many of its bytes in a row do.
inline constexpr std::size_t kKeyShown = 8;

// `text` with every occurrence of `key` replaced by "***", and then every token that shares
// kKeyShown bytes in a row with the key (a token being a run of bytes that all occur in the key):
// a key cut short or run together with other text shows no more than a whole one. Keys shorter
// than kKeyShown bytes are left alone: they cannot be told apart from ordinary words. Services
// echo the key they refuse, and these texts reach the heartbeat file and the bridges' diagnostic
// line.
std::string hide_key(std::string text, std::string_view key);

// A service's text (a body, its error message, a reader's account of a reply) as an error text
// quotes it: the key hidden, then at most 1 KiB with controls replaced and invalid UTF-8 read as
// U+FFFD (plat::unicode::peer_text), and "…" when anything was cut.
std::string reply_text(std::string_view text, std::string_view key);

}  // namespace scriv_llm_core
