/*
 * Builds the Cohere client and carries out its single exchange. Both factories end in
 * with_api_key, and do_complete sends the fields as they stand at the time of the call, then hands
 * a successful body to read_reply.
 */
#include "scriv_llm_cohere/client.hpp"

#include <utility>

#include "scriv_llm_cohere/replies.hpp"
#include "scriv_llm_core/http_exchange.hpp"
#include "scriv_llm_openai_compatible/client.hpp"

namespace scriv_llm_cohere {

using scriv_llm_core::ChatError;
using scriv_llm_core::ChatRequest;
using scriv_llm_core::ChatResult;

std::expected<CohereClient, ChatError> CohereClient::with_api_key(std::string key) {
  auto http = plat::http::Client::build();
  if (!http) return std::unexpected(scriv_llm_core::http_client_error(http.error()));
  return CohereClient(std::string(kCohereEndpoint), std::move(key), std::string(kCohereModel),
                      std::move(*http));
}

std::expected<CohereClient, ChatError> CohereClient::from_env(const plat::sys::Env& env) {
  std::optional<std::string> key = env.get("COHERE_API_KEY");
  if (!key) return std::unexpected(ChatError::missing_credential("COHERE_API_KEY"));
  return with_api_key(std::move(*key));
}

// Changes this object and moves it out, so a chain of calls on a temporary makes no copies; the
// const overload copies first and then comes here. After a call on a moved named client, use only
// the returned one.
CohereClient CohereClient::with_model(std::string m) && {
  model = std::move(m);
  return std::move(*this);
}

CohereClient CohereClient::with_endpoint(std::string e) && {
  endpoint = std::move(e);
  return std::move(*this);
}

ChatResult CohereClient::do_complete(const ChatRequest& request, std::stop_token stop) const {
  // The key goes in twice: inside the authorization header, and alone as the text to keep out of
  // error messages.
  const scriv_llm_core::JsonPost post{
      .url = endpoint,
      .headers = {{"authorization", "Bearer " + api_key}},
      .body = scriv_llm_openai_compatible::request_body(request, model),
      .name = "v2/chat",
      .timeout_secs = request.timeout_secs,
      .key = api_key,
      .error_message = read_error_message,
  };
  auto body = scriv_llm_core::post_json(http, post, std::move(stop));
  // Errors of the exchange pass through unchanged; only a body that was received successfully is
  // parsed.
  if (!body) return std::unexpected(std::move(body.error()));
  return read_reply(*body, api_key);
}

}  // namespace scriv_llm_cohere
