#include "scriv_llm_core/http_exchange.hpp"

#include <fmt/format.h>

#include <chrono>
#include <limits>
#include <utility>

#include "plat/http/wire.hpp"
#include "plat/unicode.hpp"

namespace scriv_llm_core {

namespace {

std::chrono::milliseconds whole_seconds(std::uint64_t secs) {
  constexpr auto most = std::numeric_limits<std::chrono::milliseconds::rep>::max() / 1000;
  return std::chrono::seconds(secs > static_cast<std::uint64_t>(most)
                                  ? most
                                  : static_cast<std::chrono::seconds::rep>(secs));
}

}  // namespace

std::expected<std::string, ChatError> post_json(const plat::http::Client& http,
                                                const JsonPost& post, std::stop_token stop) {
  plat::http::Request request{.url = std::string(post.url), .body = post.body};
  request.headers.reserve(post.headers.size() + 1);
  const plat::http::Header content_type{"content-type", "application/json"};
  if (!post.content_type_last) request.headers.push_back(content_type);
  for (const plat::http::Header& h : post.headers) {
    if (!plat::http::valid_header_value(h.value))
      return std::unexpected(ChatError::backend("api key con bytes inválidos"));
    request.headers.push_back(h);
  }
  if (post.content_type_last) request.headers.push_back(content_type);
  if (post.timeout_secs) request.timeout = whole_seconds(*post.timeout_secs);

  auto reply = http.post(request, std::move(stop));
  if (!reply) {
    const plat::http::Failure& f = reply.error();
    switch (f.stage) {
      case plat::http::Failure::Stage::Cancelled:
        return std::unexpected(ChatError::cancelled());
      case plat::http::Failure::Stage::InBody:
        return std::unexpected(ChatError::network(fmt::format("leer body: {}", f.description)));
      case plat::http::Failure::Stage::BeforeHead:
        break;
    }
    return std::unexpected(
        ChatError::network(fmt::format("POST {}: {}", post.name, f.description)));
  }
  if (auto failed = judge_status(reply->status, reply->body, post.error_message, post.key))
    return std::unexpected(std::move(*failed));
  return std::move(reply->body);
}

std::optional<ChatError> judge_status(int status, std::string_view body, ErrorMessage error_message,
                                      std::string_view key) {
  if (status == 401 || status == 403) return ChatError::invalid_credential();
  if (status == 429) return ChatError::rate_limited();
  if (status >= 200 && status <= 299) return std::nullopt;
  std::optional<std::string> message = error_message ? error_message(body) : std::nullopt;
  // Hidden before decoding too, so a key with bytes that are not UTF-8 goes as well.
  std::string detail =
      message ? std::move(*message) : plat::unicode::utf8_lossy(hide_key(std::string(body), key));
  return ChatError::backend(fmt::format("HTTP {}: {}", plat::http::status_text(status),
                                        hide_key(std::move(detail), key)));
}

ChatError unreadable_reply(const plat::json::Error& error, std::string_view key) {
  return ChatError::backend(
      fmt::format("parseo response: {}", hide_key(plat::json::to_string(error), key)));
}

ChatError http_client_error(std::string_view description) {
  return ChatError::network(fmt::format("construir cliente HTTP: {}", description));
}

std::string hide_key(std::string text, std::string_view key) {
  if (key.size() < 8) return text;
  std::size_t at = 0;
  while ((at = text.find(key, at)) != std::string::npos) {
    text.replace(at, key.size(), "***");
    at += 3;
  }
  return text;
}

}  // namespace scriv_llm_core
