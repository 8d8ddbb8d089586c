/*
 * Sends one JSON POST and turns the outcome into the reply's body or a ChatError. post_json checks
 * and orders the headers, sends, and maps a transport failure by the stage it happened in;
 * judge_status then sorts the HTTP status. Text quoted from a body or from the JSON reader goes
 * through reply_text, which hides the API key, decodes and shortens.
 */
#include "scriv_llm_core/http_exchange.hpp"

#include <fmt/format.h>

#include <bitset>
#include <chrono>
#include <limits>
#include <utility>

#include "plat/http/wire.hpp"
#include "plat/unicode.hpp"

namespace scriv_llm_core {

namespace {

std::chrono::milliseconds whole_seconds(std::uint64_t secs) {
  // Milliseconds are held in a signed integer, so the largest usable second count is its maximum
  // divided by 1000. UINT64_MAX is cut to that; a plain cast would make it negative.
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
    // Checked before anything is sent. The error leaves the value out, since it may be the key.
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
  // The raw body is used only when there is no reader or it finds no message; an empty message
  // still counts. Informational and redirect statuses get here too, so a 301 is an error.
  const std::optional<std::string> message = error_message ? error_message(body) : std::nullopt;
  return ChatError::backend(fmt::format("HTTP {}: {}", plat::http::status_text(status),
                                        reply_text(message ? *message : body, key)));
}

ChatError unreadable_reply(const plat::json::Error& error, std::string_view key) {
  return ChatError::backend(
      fmt::format("parseo response: {}", reply_text(plat::json::to_string(error), key)));
}

ChatError http_client_error(std::string_view description) {
  return ChatError::network(fmt::format("construir cliente HTTP: {}", description));
}

std::string hide_key(std::string text, std::string_view key) {
  // An empty key has to stop here: find would match it at each position, and the loop below would
  // insert stars without end.
  if (key.size() < kKeyShown) return text;
  std::size_t at = 0;
  while ((at = text.find(key, at)) != std::string::npos) {
    text.replace(at, key.size(), "***");
    at += 3;
  }
  // A token is a run of bytes that all occur in the key, so no piece of the key is ever split.
  std::bitset<256> in_key;
  for (const char c : key)
    in_key.set(static_cast<unsigned char>(c));
  const auto keyish = [&](char c) { return in_key[static_cast<unsigned char>(c)]; };
  std::string out;
  out.reserve(text.size());
  // Catches pieces of the key that the exact search missed. With key "sk-0123456789" and text
  // "key=k-0123456789&x=1", the first "k" is a token too short to judge, "e", "y" and "=" are
  // copied, and "k-0123456789" is replaced whole because its window "k-012345" occurs in the key.
  for (std::size_t i = 0; i < text.size();) {
    std::size_t end = i;
    while (end < text.size() && keyish(text[end]))
      ++end;
    if (end == i) {
      out += text[i++];
      continue;
    }
    const std::string_view token(text.data() + i, end - i);
    bool shares = false;
    // Adding on the left avoids the unsigned wrap that token.size() - kKeyShown would give for a
    // short token.
    for (std::size_t w = 0; !shares && w + kKeyShown <= token.size(); ++w)
      shares = key.find(token.substr(w, kKeyShown)) != std::string_view::npos;
    out += shares ? std::string_view("***") : token;
    i = end;
  }
  return out;
}

std::string reply_text(std::string_view text, std::string_view key) {
  // Only the start can show; a key that starts inside it lies whole in this much.
  const std::string_view head = text.substr(0, plat::unicode::kPeerTextLimit + key.size() + 4);
  // Hidden before decoding and after, so a key with bytes that are not UTF-8 goes as well as one
  // that decoding makes whole.
  std::string quoted = hide_key(plat::unicode::peer_text(hide_key(std::string(head), key)), key);
  // Hiding can shrink a cut head below the limit, and then peer_text has nothing to cut. With a
  // limit of 1024 and two 13-byte keys in the 1041-byte head, 1021 bytes remain, so the missing
  // rest has to be marked here.
  if (head.size() < text.size() && !quoted.ends_with("…")) quoted += "…";
  return quoted;
}

}  // namespace scriv_llm_core
