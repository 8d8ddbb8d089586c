// The Anthropic client: where to post, the key, the model and the HTTP client.
#pragma once

#include <expected>
#include <stop_token>
#include <string>
#include <string_view>

#include "plat/http/client.hpp"
#include "plat/sys/env.hpp"
#include "scriv_llm_core/client.hpp"

namespace scriv_llm_anthropic {

inline constexpr std::string_view kAnthropicEndpoint = "https://api.anthropic.com/v1/messages";
inline constexpr std::string_view kAnthropicModel = "claude-sonnet-4-6";
inline constexpr std::string_view kAnthropicVersion = "2023-06-01";

class AnthropicClient final : public scriv_llm_core::ChatClient {
 public:
  std::string endpoint;      // the whole URL posted to
  std::string api_key;       // sent verbatim as "x-api-key"
  std::string model;         // sent as "model", answered by model_id
  plat::http::Client http;   // 60 s per exchange
  bool cache_system = true;  // the system text as a cacheable block rather than plain text

  // The default endpoint and model with this key, used as given (an empty key is only refused by
  // the service). Fails with Network "construir cliente HTTP: ..." when the HTTP client cannot be
  // built.
  static std::expected<AnthropicClient, scriv_llm_core::ChatError> with_api_key(std::string key);

  // with_api_key of ANTHROPIC_API_KEY (an empty value counts as set). Fails with
  // MissingCredential "ANTHROPIC_API_KEY" when the variable is unset or not UTF-8.
  static std::expected<AnthropicClient, scriv_llm_core::ChatError> from_env(
      const plat::sys::Env& env = plat::sys::Env::process());

  // The same client with one field replaced; nothing is checked.
  AnthropicClient with_model(std::string model) &&;
  AnthropicClient with_model(std::string model) const& {
    return AnthropicClient(*this).with_model(std::move(model));
  }
  AnthropicClient with_endpoint(std::string endpoint) &&;
  AnthropicClient with_endpoint(std::string endpoint) const& {
    return AnthropicClient(*this).with_endpoint(std::move(endpoint));
  }

  // The request as posted: compact JSON, object keys in byte order —
  //   {"max_tokens":64,"messages":[{"content":"Hola","role":"user"}],"model":"claude-sonnet-4-6",
  //    "system":[{"cache_control":{"type":"ephemeral"},"text":"Breve.","type":"text"}],
  //    "temperature":0.20000000298023224}
  // "system" only when the request has a system text, even an empty one. A turn with images has
  // an array as content: one {"source":{"data","media_type","type":"base64"},"type":"image"} per
  // image, then {"text","type":"text"}. The temperature is the float's exact double; one that is
  // not finite is null.
  std::string construir_payload(const scriv_llm_core::ChatRequest& request) const;

  std::string_view model_id() const override { return model; }
  bool ve_imagenes() const override { return true; }

 protected:
  // One POST to `endpoint` with "x-api-key", "anthropic-version" and "content-type" in that
  // order, no retry. Failures, with the texts the ChatError carries:
  //   key with a control byte      Backend "api key con bytes inválidos" (nothing sent)
  //   no reply head                Network "POST messages: ..."
  //   the body cut short or late   Network "leer body: ..."
  //   401, 403 / 429               InvalidCredential / RateLimited
  //   2xx not a reply              Backend "parseo response: ..."
  //   any other status             Backend "HTTP {code} {reason}: {error.message}"
  // The key never appears in any of them.
  scriv_llm_core::ChatResult do_complete(const scriv_llm_core::ChatRequest& request,
                                         std::stop_token stop) const override;

 private:
  AnthropicClient(std::string endpoint, std::string api_key, std::string model,
                  plat::http::Client http)
      : endpoint(std::move(endpoint)),
        api_key(std::move(api_key)),
        model(std::move(model)),
        http(std::move(http)) {}
};

}  // namespace scriv_llm_anthropic
