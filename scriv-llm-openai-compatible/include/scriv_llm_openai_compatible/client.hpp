// The OpenAI-compatible client: where to post, which model, which key, and the HTTP client.
#pragma once

#include <chrono>
#include <expected>
#include <optional>
#include <stop_token>
#include <string>
#include <string_view>

#include "plat/http/client.hpp"
#include "plat/sys/env.hpp"
#include "scriv_llm_core/client.hpp"

namespace scriv_llm_openai_compatible {

inline constexpr std::string_view kDeepSeekEndpoint = "https://api.deepseek.com/chat/completions";
inline constexpr std::string_view kDeepSeekModel = "deepseek-chat";
inline constexpr std::string_view kOllamaEndpoint = "http://127.0.0.1:11434/v1/chat/completions";

class OpenAiCompatibleClient final : public scriv_llm_core::ChatClient {
 public:
  std::string endpoint;                // the whole URL posted to
  std::string model;                   // sent as "model", answered by model_id
  std::optional<std::string> api_key;  // none: no authorization header at all
  plat::http::Client http;             // 60 s per exchange unless with_timeout says otherwise

  // A client for any service of this protocol. The key is used as given: no trimming, and an
  // empty key sends "Bearer " alone. When the HTTP client cannot be built the process ends with
  // one diagnostic line.
  static OpenAiCompatibleClient custom(std::string endpoint, std::optional<std::string> api_key,
                                       std::string model);

  // DeepSeek, its default model and the key of DEEPSEEK_API_KEY (an empty value counts as set).
  // Fails with MissingCredential "DEEPSEEK_API_KEY" when the variable is unset or not UTF-8.
  // Ends the process, as custom does, when the HTTP client cannot be built.
  static std::expected<OpenAiCompatibleClient, scriv_llm_core::ChatError> deepseek_from_env(
      const plat::sys::Env& env = plat::sys::Env::process());

  // The same client asking for another model; nothing is checked.
  OpenAiCompatibleClient with_model(std::string model) &&;
  OpenAiCompatibleClient with_model(std::string model) const& {
    return OpenAiCompatibleClient(*this).with_model(std::move(model));
  }
  // The same client with a new HTTP client whose limit per exchange is `limit`. Ends the process,
  // as custom does, when the HTTP client cannot be built.
  OpenAiCompatibleClient with_timeout(std::chrono::milliseconds limit) &&;
  OpenAiCompatibleClient with_timeout(std::chrono::milliseconds limit) const& {
    return OpenAiCompatibleClient(*this).with_timeout(limit);
  }

  std::string_view model_id() const override { return model; }
  bool ve_imagenes() const override { return false; }

 protected:
  // One POST to `endpoint`, no retry. Failures, with the texts the ChatError carries:
  //   authorization value with a control byte  Backend "api key con bytes inválidos" (not sent)
  //   no reply head                            Network "POST chat/completions: ..."
  //   the body cut short or late               Network "leer body: ..."
  //   401, 403 / 429                           InvalidCredential / RateLimited
  //   2xx not a reply, or without choices      Backend "parseo response: ...",
  //                                            "response sin choices"
  //   any other status                         Backend "HTTP {code} {reason}: {message}"
  // The key never appears in any of them.
  scriv_llm_core::ChatResult do_complete(const scriv_llm_core::ChatRequest& request,
                                         std::stop_token stop) const override;

 private:
  OpenAiCompatibleClient(std::string endpoint, std::string model,
                         std::optional<std::string> api_key, plat::http::Client http)
      : endpoint(std::move(endpoint)),
        model(std::move(model)),
        api_key(std::move(api_key)),
        http(std::move(http)) {}
};

// The request as posted: compact JSON, object keys in byte order —
//   {"max_tokens":300,"messages":[{"content":"S","role":"system"},{"content":"U","role":"user"}],
//    "model":"deepseek-chat","temperature":0.5}
// The system text comes first whenever the request has one, also when empty. Images are left
// out. The 32-bit temperature is widened to a double (0.2 is 0.20000000298023224); one that is
// not finite is written null.
std::string request_body(const scriv_llm_core::ChatRequest& request, std::string_view model);

}  // namespace scriv_llm_openai_compatible
