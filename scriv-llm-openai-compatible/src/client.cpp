/*
 * Turns a ChatRequest into one chat-completions POST and its outcome into a ChatResult. The
 * factories and with_timeout get their HTTP client from http_or_abort, so no client is made
 * without a working one. do_complete builds the JSON with request_body, leaves transport and
 * status handling to post_json, and gives the body that comes back to read_reply. The API key
 * travels along with the post and again into read_reply, so that it can be hidden in error texts.
 */
#include "scriv_llm_openai_compatible/client.hpp"

#include <fmt/format.h>

#include <cstdlib>
#include <utility>

#include "plat/json/codec.hpp"
#include "plat/json/value.hpp"
#include "plat/sys/diag.hpp"
#include "scriv_llm_core/http_exchange.hpp"
#include "scriv_llm_openai_compatible/replies.hpp"

namespace scriv_llm_openai_compatible {

using scriv_llm_core::ChatError;
using scriv_llm_core::ChatRequest;
using scriv_llm_core::ChatResult;

namespace {

// These constructors have no error result: a machine whose libcurl cannot start cannot talk to
// any service, so the process says why and stops.
plat::http::Client http_or_abort(plat::http::ClientOptions options) {
  auto http = plat::http::Client::build(std::move(options));
  if (!http) {
    // The reason is written before the abort, as nothing after it would run.
    plat::sys::write_line(
        plat::sys::Stream::Err,
        fmt::format("scriv-llm-openai-compatible: construir cliente HTTP: {}", http.error()));
    std::abort();
  }
  return std::move(*http);
}

}  // namespace

OpenAiCompatibleClient OpenAiCompatibleClient::custom(std::string endpoint,
                                                      std::optional<std::string> api_key,
                                                      std::string model) {
  // The private constructor takes the model before the key, the reverse of this function's own
  // parameters.
  return OpenAiCompatibleClient(std::move(endpoint), std::move(model), std::move(api_key),
                                http_or_abort({}));
}

std::expected<OpenAiCompatibleClient, ChatError> OpenAiCompatibleClient::deepseek_from_env(
    const plat::sys::Env& env) {
  std::optional<std::string> key = env.get("DEEPSEEK_API_KEY");
  if (!key) return std::unexpected(ChatError::missing_credential("DEEPSEEK_API_KEY"));
  return custom(std::string(kDeepSeekEndpoint), std::move(key), std::string(kDeepSeekModel));
}

OpenAiCompatibleClient OpenAiCompatibleClient::with_model(std::string m) && {
  // The parameter has a short name so that it does not hide the field it is moved into.
  model = std::move(m);
  return std::move(*this);
}

OpenAiCompatibleClient OpenAiCompatibleClient::with_timeout(std::chrono::milliseconds limit) && {
  // The HTTP client is replaced as a whole with options that name just the timeout. Other settings
  // made on the old one, such as an extra CA file, are not carried over and have to be applied
  // after this call.
  http = http_or_abort({.timeout = limit});
  return std::move(*this);
}

ChatResult OpenAiCompatibleClient::do_complete(const ChatRequest& request,
                                               std::stop_token stop) const {
  // The key is a view into api_key, or an empty view when there is none. It stays valid because
  // this client outlives the call.
  scriv_llm_core::JsonPost post{
      .url = endpoint,
      .body = request_body(request, model),
      .name = "chat/completions",
      .timeout_secs = request.timeout_secs,
      .key = api_key ? std::string_view(*api_key) : std::string_view(),
      .error_message = read_error_message,
  };
  if (api_key) post.headers.push_back({"authorization", "Bearer " + *api_key});
  // The post is passed without being moved from, because its key is read again below.
  auto body = scriv_llm_core::post_json(http, post, std::move(stop));
  if (!body) return std::unexpected(std::move(body.error()));
  return read_reply(*body, post.key);
}

std::string request_body(const ChatRequest& request, std::string_view model) {
  using plat::json::Object;
  using plat::json::Value;
  plat::json::Array messages;
  // Both the system text and the conversation turns go through this one shape, a content and a
  // role.
  const auto turn = [](std::string content, const char* role) {
    Object m;
    m.set("content", std::move(content));
    m.set("role", role);
    return Value(std::move(m));
  };
  if (request.system) messages.push_back(turn(*request.system, "system"));
  for (const scriv_llm_core::ChatMessage& m : request.messages) {
    // There are two outcomes here: a role other than User is written as "assistant".
    messages.push_back(
        turn(m.content, m.role == scriv_llm_core::Role::User ? "user" : "assistant"));
  }
  Object body;
  body.set("max_tokens", std::uint64_t{request.max_tokens});
  body.set("messages", std::move(messages));
  body.set("model", std::string(model));
  body.set("temperature", static_cast<double>(request.temperature));  // non-finite: null
  Value tree(std::move(body));
  // Sorting the tree fixes the key order whatever the order of the set calls, so equal requests
  // give the same text.
  plat::json::sort_keys(tree);
  return plat::json::to_text(tree, plat::json::Layout::Compact);
}

}  // namespace scriv_llm_openai_compatible
