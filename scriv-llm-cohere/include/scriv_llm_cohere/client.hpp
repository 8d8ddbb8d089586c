// The Cohere client: where to post, the key, the model and the HTTP client.
#pragma once

#include <expected>
#include <stop_token>
#include <string>
#include <string_view>

#include "plat/http/client.hpp"
#include "plat/sys/env.hpp"
#include "scriv_llm_core/client.hpp"

namespace scriv_llm_cohere {

inline constexpr std::string_view kCohereEndpoint = "https://api.cohere.com/v2/chat";
inline constexpr std::string_view kCohereModel = "command-a-03-2025";

class CohereClient final : public scriv_llm_core::ChatClient {
 public:
  std::string endpoint;     // the whole URL posted to
  std::string api_key;      // always sent as "Bearer " + key
  std::string model;        // sent as "model", answered by model_id
  plat::http::Client http;  // 60 s per exchange

  // The default endpoint and model with this key, used as given (an empty key is only refused by
  // the service). Fails with Network "construir cliente HTTP: ..." when the HTTP client cannot be
  // built.
  static std::expected<CohereClient, scriv_llm_core::ChatError> with_api_key(std::string key);

  // with_api_key of COHERE_API_KEY (an empty value counts as set). Fails with MissingCredential
  // "COHERE_API_KEY" when the variable is unset or not UTF-8.
  static std::expected<CohereClient, scriv_llm_core::ChatError> from_env(
      const plat::sys::Env& env = plat::sys::Env::process());

  // The same client with one field replaced; nothing is checked.
  CohereClient with_model(std::string model) &&;
  CohereClient with_model(std::string model) const& {
    return CohereClient(*this).with_model(std::move(model));
  }
  CohereClient with_endpoint(std::string endpoint) &&;
  CohereClient with_endpoint(std::string endpoint) const& {
    return CohereClient(*this).with_endpoint(std::move(endpoint));
  }

  std::string_view model_id() const override { return model; }
  bool ve_imagenes() const override { return false; }

 protected:
  // One POST to `endpoint`, no retry, failing as the OpenAI-compatible client does except that
  // no reply head reads Network "POST v2/chat: ...", there is no "response sin choices", and the
  // error message is the body's own "message". The key never appears in any text.
  scriv_llm_core::ChatResult do_complete(const scriv_llm_core::ChatRequest& request,
                                         std::stop_token stop) const override;

 private:
  CohereClient(std::string endpoint, std::string api_key, std::string model,
               plat::http::Client http)
      : endpoint(std::move(endpoint)),
        api_key(std::move(api_key)),
        model(std::move(model)),
        http(std::move(http)) {}
};

}  // namespace scriv_llm_cohere
