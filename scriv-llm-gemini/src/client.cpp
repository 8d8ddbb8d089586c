/*
 * Builds a Gemini client and carries out one generateContent exchange with it. from_env picks a
 * key and hands it to with_api_key, which adds the default base and model. A call then turns the
 * request into JSON, posts it through the shared post_json, and passes a successful body to
 * read_reply. Transport and status failures come back from post_json as they are, so only the body
 * of a success is interpreted here.
 */
#include "scriv_llm_gemini/client.hpp"

#include <fmt/format.h>

#include <utility>

#include "plat/json/codec.hpp"
#include "plat/json/value.hpp"
#include "scriv_llm_core/http_exchange.hpp"
#include "scriv_llm_gemini/replies.hpp"

namespace scriv_llm_gemini {

using plat::json::Array;
using plat::json::Object;
using plat::json::Value;
using scriv_llm_core::ChatError;
using scriv_llm_core::ChatRequest;
using scriv_llm_core::ChatResult;

std::expected<GeminiClient, ChatError> GeminiClient::with_api_key(std::string key) {
  auto http = plat::http::Client::build();
  if (!http) return std::unexpected(scriv_llm_core::http_client_error(http.error()));
  return GeminiClient(std::string(kGeminiEndpointBase), std::move(key), std::string(kGeminiModel),
                      std::move(*http));
}

std::expected<GeminiClient, ChatError> GeminiClient::from_env(const plat::sys::Env& env) {
  std::optional<std::string> key = env.get("GEMINI_API_KEY");
  // The second variable is tried only when the first gives no value. A first value that is not
  // UTF-8 also gives none, so the byte 0xff there falls through to GOOGLE_API_KEY.
  if (!key) key = env.get("GOOGLE_API_KEY");
  if (!key)
    return std::unexpected(ChatError::missing_credential("GEMINI_API_KEY (o GOOGLE_API_KEY)"));
  return with_api_key(std::move(*key));
}

GeminiClient GeminiClient::with_model(std::string m) && {
  model = std::move(m);
  // *this is an lvalue even in an && method, so without the move the return would copy the client.
  // The const overloads make their copy first and then call this one.
  return std::move(*this);
}

GeminiClient GeminiClient::with_endpoint_base(std::string base) && {
  endpoint_base = std::move(base);
  return std::move(*this);
}

namespace {

Value text_part(std::string text) {
  Object part;
  part.set("text", std::move(text));
  return Value(std::move(part));
}

}  // namespace

std::string GeminiClient::construir_payload(const ChatRequest& request) const {
  Array contents;
  for (const scriv_llm_core::ChatMessage& m : request.messages) {
    Array parts;
    parts.push_back(text_part(m.content));
    for (const scriv_llm_core::ChatImage& image : m.images) {
      Object inline_data;
      inline_data.set("data", image.data);
      inline_data.set("mimeType", image.media_type);
      Object part;
      part.set("inlineData", std::move(inline_data));
      parts.push_back(Value(std::move(part)));
    }
    Object turn;
    turn.set("parts", std::move(parts));
    // A role other than User is sent as "model".
    turn.set("role", m.role == scriv_llm_core::Role::User ? "user" : "model");
    contents.push_back(Value(std::move(turn)));
  }
  Object config;
  // The braces reject a narrowing conversion at compile time, so max_tokens cannot become a signed
  // type unnoticed.
  config.set("maxOutputTokens", std::uint64_t{request.max_tokens});
  config.set("temperature", static_cast<double>(request.temperature));  // non-finite: null
  Object body;
  body.set("contents", std::move(contents));
  body.set("generationConfig", std::move(config));
  if (request.system) {
    Array parts;
    parts.push_back(text_part(*request.system));
    Object instruction;
    instruction.set("parts", std::move(parts));
    body.set("systemInstruction", std::move(instruction));
  }
  Value tree(std::move(body));
  // Sorting the finished tree makes the text independent of the order of the set calls above;
  // array elements, and so the turns and their parts, keep their order.
  plat::json::sort_keys(tree);
  return plat::json::to_text(tree, plat::json::Layout::Compact);
}

ChatResult GeminiClient::do_complete(const ChatRequest& request, std::stop_token stop) const {
  // The slash is added here, so the base should not end in one: "b/" with model "m" would give
  // "b//m:generateContent".
  const std::string url = fmt::format("{}/{}:generateContent", endpoint_base, model);
  // The key goes in twice: as the header that authenticates, and as .key so that it can be hidden
  // in error texts. read_error_message extracts the service's own message from a failure body.
  const scriv_llm_core::JsonPost post{
      .url = url,
      .headers = {{"x-goog-api-key", api_key}},
      .body = construir_payload(request),
      .name = "generateContent",
      .timeout_secs = request.timeout_secs,
      .key = api_key,
      .error_message = read_error_message,
  };
  auto body = scriv_llm_core::post_json(http, post, std::move(stop));
  if (!body) return std::unexpected(std::move(body.error()));
  return read_reply(*body, api_key);
}

}  // namespace scriv_llm_gemini
