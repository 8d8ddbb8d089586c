// Anthropic clients pointed at the loopback server, and reading what it received.
#pragma once

#include <string>
#include <string_view>

#include "plat/loopback.hpp"
#include "scriv_llm_anthropic/client.hpp"
#include "support/chat_print.hpp"

namespace anthropic_test {

inline constexpr std::string_view kKey = "sk-ant-test-0123456789";

inline scriv_llm_anthropic::AnthropicClient anthropic_at(const plat::loopback::Server& server,
                                                         std::string key = std::string(kKey)) {
  auto client = scriv_llm_anthropic::AnthropicClient::with_api_key(std::move(key));
  return std::move(*client).with_endpoint(server.url("/v1/messages"));
}

// A reply that reads: one text block saying `text`.
inline plat::loopback::Reply says(std::string_view text) {
  return {.body = R"({"content":[{"type":"text","text":")" + std::string(text) +
                  R"("}],"stop_reason":"end_turn"})"};
}

inline std::string body_of(std::string_view request) {
  const std::size_t at = request.find("\r\n\r\n");
  return at == std::string_view::npos ? std::string() : std::string(request.substr(at + 4));
}

}  // namespace anthropic_test
