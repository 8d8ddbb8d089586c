// Clients pointed at the loopback server, and reading what it received.
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "plat/loopback.hpp"
#include "scriv_llm_openai_compatible/client.hpp"
#include "support/chat_print.hpp"

namespace openai_test {

inline constexpr std::string_view kKey = "sk-test-0123456789";

// What DeepSeek's client would be, posting to the server instead.
inline scriv_llm_openai_compatible::OpenAiCompatibleClient deepseek_at(
    const plat::loopback::Server& server, std::optional<std::string> key = std::string(kKey)) {
  return scriv_llm_openai_compatible::OpenAiCompatibleClient::custom(
      server.url("/chat/completions"), std::move(key), "deepseek-chat");
}

// A reply that reads: one choice saying `text`.
inline plat::loopback::Reply says(std::string_view text) {
  return {.body = R"({"choices":[{"message":{"content":")" + std::string(text) +
                  R"("},"finish_reason":"stop"}]})"};
}

// The body of a raw request: what follows the blank line.
inline std::string body_of(std::string_view request) {
  const std::size_t at = request.find("\r\n\r\n");
  return at == std::string_view::npos ? std::string() : std::string(request.substr(at + 4));
}

// The head of a raw request, header names lower-cased, for looking headers up.
inline std::string head_of(std::string_view request) {
  std::string head(request.substr(0, request.find("\r\n\r\n") + 2));
  bool in_name = false;
  for (char& c : head) {
    if (c == '\n') in_name = true;
    if (c == ':') in_name = false;
    if (in_name && c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  }
  return head;
}

}  // namespace openai_test
