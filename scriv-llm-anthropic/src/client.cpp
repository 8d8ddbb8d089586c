#include "scriv_llm_anthropic/client.hpp"

#include <utility>

#include "plat/json/codec.hpp"
#include "plat/json/value.hpp"
#include "scriv_llm_anthropic/replies.hpp"
#include "scriv_llm_core/http_exchange.hpp"

namespace scriv_llm_anthropic {

using plat::json::Array;
using plat::json::Object;
using plat::json::Value;
using scriv_llm_core::ChatError;
using scriv_llm_core::ChatRequest;
using scriv_llm_core::ChatResult;

std::expected<AnthropicClient, ChatError> AnthropicClient::with_api_key(std::string key) {
  auto http = plat::http::Client::build();
  if (!http) return std::unexpected(scriv_llm_core::http_client_error(http.error()));
  return AnthropicClient(std::string(kAnthropicEndpoint), std::move(key),
                         std::string(kAnthropicModel), std::move(*http));
}

std::expected<AnthropicClient, ChatError> AnthropicClient::from_env(const plat::sys::Env& env) {
  std::optional<std::string> key = env.get("ANTHROPIC_API_KEY");
  if (!key) return std::unexpected(ChatError::missing_credential("ANTHROPIC_API_KEY"));
  return with_api_key(std::move(*key));
}

AnthropicClient AnthropicClient::with_model(std::string m) && {
  model = std::move(m);
  return std::move(*this);
}

AnthropicClient AnthropicClient::with_endpoint(std::string e) && {
  endpoint = std::move(e);
  return std::move(*this);
}

namespace {

Value text_block(std::string text) {
  Object block;
  block.set("text", std::move(text));
  block.set("type", "text");
  return Value(std::move(block));
}

Value message_content(const scriv_llm_core::ChatMessage& m) {
  if (m.images.empty()) return Value(m.content);
  Array blocks;
  for (const scriv_llm_core::ChatImage& image : m.images) {
    Object source;
    source.set("data", image.data);
    source.set("media_type", image.media_type);
    source.set("type", "base64");
    Object block;
    block.set("source", std::move(source));
    block.set("type", "image");
    blocks.push_back(Value(std::move(block)));
  }
  blocks.push_back(text_block(m.content));
  return Value(std::move(blocks));
}

}  // namespace

std::string AnthropicClient::construir_payload(const ChatRequest& request) const {
  Array messages;
  for (const scriv_llm_core::ChatMessage& m : request.messages) {
    Object turn;
    turn.set("content", message_content(m));
    turn.set("role", m.role == scriv_llm_core::Role::User ? "user" : "assistant");
    messages.push_back(Value(std::move(turn)));
  }
  Object body;
  body.set("max_tokens", std::uint64_t{request.max_tokens});
  body.set("messages", std::move(messages));
  body.set("model", model);
  if (request.system) {
    if (cache_system) {
      Object marker;
      marker.set("type", "ephemeral");
      Value block = text_block(*request.system);
      block.object()->set("cache_control", std::move(marker));
      Array system;
      system.push_back(std::move(block));
      body.set("system", std::move(system));
    } else {
      body.set("system", *request.system);
    }
  }
  body.set("temperature", static_cast<double>(request.temperature));  // non-finite: null
  Value tree(std::move(body));
  plat::json::sort_keys(tree);
  return plat::json::to_text(tree, plat::json::Layout::Compact);
}

ChatResult AnthropicClient::do_complete(const ChatRequest& request, std::stop_token stop) const {
  const scriv_llm_core::JsonPost post{
      .url = endpoint,
      .headers = {{"x-api-key", api_key}, {"anthropic-version", std::string(kAnthropicVersion)}},
      .content_type_last = true,
      .body = construir_payload(request),
      .name = "messages",
      .timeout_secs = request.timeout_secs,
      .key = api_key,
      .error_message = read_error_message,
  };
  auto body = scriv_llm_core::post_json(http, post, std::move(stop));
  if (!body) return std::unexpected(std::move(body.error()));
  return read_reply(*body, api_key);
}

}  // namespace scriv_llm_anthropic
