// The records every back end and caller exchange. Plain values, copied freely.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace scriv_llm_core {

// Who speaks; each back end spells it its own way on the wire.
enum class Role : std::uint8_t { User, Assistant };

// An image attached to a turn.
struct ChatImage {
  std::string media_type;  // MIME type, "image/jpeg"
  std::string data;        // the bytes as standard Base64

  bool operator==(const ChatImage&) const = default;
};

// One turn of the conversation.
struct ChatMessage {
  Role role = Role::User;
  std::string content;
  std::vector<ChatImage> images;  // usually none

  bool operator==(const ChatMessage&) const = default;
};

// One request; each carries the whole conversation, so calls are independent of each other.
struct ChatRequest {
  std::vector<ChatMessage> messages;          // oldest first
  std::optional<std::string> system;          // instructions kept apart from the turns
  std::uint32_t max_tokens = 0;               // limit on the reply's length, passed to the service
  float temperature = 0.2f;                   // 0 to 1
  std::optional<std::uint64_t> timeout_secs;  // replaces the client's own limit for this request

  // One user turn holding `text`, no images, no system text, temperature 0.2, no time limit.
  static ChatRequest una_vuelta(std::string text, std::uint32_t max_tokens);

  // The builders give the request back changed, so calls chain and a second call replaces the
  // first; a temporary is moved through, a named request is copied and left as it was.

  // The system text.
  ChatRequest con_sistema(std::string text) &&;
  ChatRequest con_sistema(std::string text) const& {
    return ChatRequest(*this).con_sistema(std::move(text));
  }
  // The temperature limited to 0..1; NaN stays NaN.
  ChatRequest con_temperatura(float t) &&;
  ChatRequest con_temperatura(float t) const& { return ChatRequest(*this).con_temperatura(t); }
  // The time limit, at least 1 second (0 becomes 1).
  ChatRequest con_espera(std::uint64_t seconds) &&;
  ChatRequest con_espera(std::uint64_t seconds) const& {
    return ChatRequest(*this).con_espera(seconds);
  }

  // NaN temperatures compare unequal, as floats do.
  bool operator==(const ChatRequest&) const = default;
};

// Why the service stopped, exactly as it said it ("end_turn"; the mock says "mock_end").
struct StopReason {
  std::string text;

  bool operator==(const StopReason&) const = default;
};

// Token counts; one the back end does not report is 0.
struct ChatUsage {
  std::uint32_t input_tokens = 0;        // the prompt
  std::uint32_t output_tokens = 0;       // the reply
  std::uint32_t cache_read_tokens = 0;   // prompt tokens served from the service's cache
  std::uint32_t cache_write_tokens = 0;  // prompt tokens written to it

  bool operator==(const ChatUsage&) const = default;
};

// One reply.
struct ChatResponse {
  std::string text;
  std::optional<StopReason> stop_reason;  // none when the reply names none
  std::optional<ChatUsage> usage;         // none when the back end reports no counts

  bool operator==(const ChatResponse&) const = default;
};

// The one failure of every client operation: a kind and, for three kinds, a text.
struct ChatError {
  enum Kind : std::uint8_t {
    MissingCredential,  // no key or credential found; `text` names what is missing
    InvalidCredential,  // the service refused the credential
    RateLimited,        // the service asked the caller to slow down
    Network,            // sending or reading failed, or the client or agent could not start
    Backend,            // the service answered with an error or a reply that did not parse
    Cancelled,          // the caller asked the call to stop
  };
  Kind kind = Backend;
  std::string text;  // MissingCredential, Network and Backend only

  static ChatError missing_credential(std::string what) {
    return {MissingCredential, std::move(what)};
  }
  static ChatError invalid_credential() { return {InvalidCredential, {}}; }
  static ChatError rate_limited() { return {RateLimited, {}}; }
  static ChatError network(std::string detail) { return {Network, std::move(detail)}; }
  static ChatError backend(std::string detail) { return {Backend, std::move(detail)}; }
  static ChatError cancelled() { return {Cancelled, {}}; }

  bool operator==(const ChatError&) const = default;
};

// The user-facing text: "falta credencial del backend: {}", "credencial inválida",
// "rate limited por el backend", "error de red: {}", "error del backend: {}", "cancelado", the
// variant's text in place of {} unchanged.
std::string to_string(const ChatError& error);

// The command-line agent's tool scope, from conversation only to every permission.
enum class Alcance : std::uint8_t { Charla, Lectura, Taller, Llave };

// The scope a configuration word names: surrounding Unicode white space dropped, ASCII letters
// lower-cased, then "chat"/"charla", "read"/"lectura", "workshop"/"taller" or "key"/"llave"
// exactly. Anything else, the empty text included, names none.
std::optional<Alcance> parse_alcance(std::string_view word);

}  // namespace scriv_llm_core
