// Cohere clients pointed at the loopback server, and reading what it received.
#pragma once

#include <string>
#include <string_view>

#include "plat/loopback.hpp"
#include "scriv_llm_cohere/client.hpp"
#include "support/chat_print.hpp"

namespace cohere_test {

inline constexpr std::string_view kKey = "co-test-0123456789";

inline scriv_llm_cohere::CohereClient cohere_at(const plat::loopback::Server& server,
                                                std::string key = std::string(kKey)) {
  auto client = scriv_llm_cohere::CohereClient::with_api_key(std::move(key));
  return std::move(*client).with_endpoint(server.url("/v2/chat"));
}

// A reply that reads: one text block saying `text`.
inline plat::loopback::Reply says(std::string_view text) {
  return {.body = R"({"message":{"content":[{"type":"text","text":")" + std::string(text) +
                  R"("}]},"finish_reason":"COMPLETE"})"};
}

inline std::string body_of(std::string_view request) {
  const std::size_t at = request.find("\r\n\r\n");
  return at == std::string_view::npos ? std::string() : std::string(request.substr(at + 4));
}

}  // namespace cohere_test
