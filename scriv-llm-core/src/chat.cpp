/*
 * Builds chat requests step by step, turns a ChatError into its Spanish display text and reads a
 * scope from a word. The con_ builders here consume a temporary and hand it on, so a chain moves
 * the messages instead of copying them. Temperature and time limit are brought into range as they
 * are set.
 */
#include "scriv_llm_core/chat.hpp"

#include <fmt/format.h>

#include <array>
#include <utility>

#include "plat/unicode/text.hpp"

namespace scriv_llm_core {

ChatRequest ChatRequest::una_vuelta(std::string text, std::uint32_t max_tokens) {
  ChatRequest r;
  r.messages.push_back(ChatMessage{Role::User, std::move(text), {}});
  r.max_tokens = max_tokens;
  r.temperature = 0.2f;
  return r;
}

ChatRequest ChatRequest::con_sistema(std::string text) && {
  system = std::move(text);
  return std::move(*this);
}

ChatRequest ChatRequest::con_temperatura(float t) && {
  // Written as two comparisons so that NaN, which fails both, passes through unchanged.
  temperature = t < 0.f ? 0.f : t > 1.f ? 1.f : t;
  return std::move(*this);
}

ChatRequest ChatRequest::con_espera(std::uint64_t seconds) && {
  // Zero becomes one second. No upper bound is set here: UINT64_MAX passes through, so code that
  // converts the value must guard against overflow.
  timeout_secs = seconds == 0 ? 1 : seconds;
  return std::move(*this);
}

std::string to_string(const ChatError& error) {
  switch (error.kind) {
    case ChatError::MissingCredential:
      return fmt::format("falta credencial del backend: {}", error.text);
    case ChatError::InvalidCredential:
      return "credencial inválida";
    case ChatError::RateLimited:
      return "rate limited por el backend";
    case ChatError::Network:
      return fmt::format("error de red: {}", error.text);
    case ChatError::Backend:
      return fmt::format("error del backend: {}", error.text);
    case ChatError::Cancelled:
      return "cancelado";
  }
  return fmt::format("error del backend: {}", error.text);  // a kind outside the enumeration
}

std::optional<Alcance> parse_alcance(std::string_view word) {
  std::string w(plat::unicode::trim_white_space(word));
  // The bytes of a multi-byte UTF-8 character are all above 0x7F and pass unchanged: "CHARLÁ"
  // becomes "charlÁ" and matches nothing.
  for (char& c : w) {
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  }
  struct Palabra {
    std::string_view word;
    Alcance alcance;
  };
  // The size must equal the number of rows. A spare row would hold an empty word, and blank input,
  // trimmed to "", would match it.
  static constexpr std::array<Palabra, 8> kPalabras{{
      {"chat", Alcance::Charla},
      {"charla", Alcance::Charla},
      {"read", Alcance::Lectura},
      {"lectura", Alcance::Lectura},
      {"workshop", Alcance::Taller},
      {"taller", Alcance::Taller},
      {"key", Alcance::Llave},
      {"llave", Alcance::Llave},
  }};
  for (const Palabra& p : kPalabras) {
    if (p.word == w) return p.alcance;
  }
  return std::nullopt;
}

}  // namespace scriv_llm_core
