// Gemini clients pointed at the loopback server, and reading what it received.
#pragma once

#include <string>
#include <string_view>

#include "plat/loopback.hpp"
#include "scriv_llm_gemini/client.hpp"
#include "support/chat_print.hpp"

namespace gemini_test {

inline constexpr std::string_view kKey = "AIza-test-0123456789";

inline scriv_llm_gemini::GeminiClient gemini_at(const plat::loopback::Server& server,
                                                std::string key = std::string(kKey)) {
  auto client = scriv_llm_gemini::GeminiClient::with_api_key(std::move(key));
  return std::move(*client).with_endpoint_base(server.url("/v1beta/models"));
}

// A reply that reads: one candidate saying `text`.
inline plat::loopback::Reply says(std::string_view text) {
  return {.body = R"({"candidates":[{"content":{"parts":[{"text":")" + std::string(text) +
                  R"("}],"role":"model"},"finishReason":"STOP"}]})"};
}

inline std::string body_of(std::string_view request) {
  const std::size_t at = request.find("\r\n\r\n");
  return at == std::string_view::npos ? std::string() : std::string(request.substr(at + 4));
}

}  // namespace gemini_test
