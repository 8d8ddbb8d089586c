// The Gemini client: the base URL, the key, the model and the HTTP client.
#pragma once

#include <expected>
#include <stop_token>
#include <string>
#include <string_view>

#include "plat/http/client.hpp"
#include "plat/sys/env.hpp"
#include "scriv_llm_core/client.hpp"

namespace scriv_llm_gemini {

inline constexpr std::string_view kGeminiEndpointBase =
    "https://generativelanguage.googleapis.com/v1beta/models";
inline constexpr std::string_view kGeminiModel = "gemini-2.5-flash";

class GeminiClient final : public scriv_llm_core::ChatClient {
 public:
  std::string endpoint_base;  // "{endpoint_base}/{model}:generateContent" is posted to
  std::string api_key;        // sent verbatim as "x-goog-api-key"
  std::string model;          // part of the URL, answered by model_id
  plat::http::Client http;    // 60 s per exchange

  // The default base and model with this key, used as given. Fails with Network
  // "construir cliente HTTP: ..." when the HTTP client cannot be built.
  static std::expected<GeminiClient, scriv_llm_core::ChatError> with_api_key(std::string key);

  // with_api_key of GEMINI_API_KEY, else of GOOGLE_API_KEY (an empty value counts as set). Fails
  // with MissingCredential "GEMINI_API_KEY (o GOOGLE_API_KEY)" when neither is set and UTF-8.
  static std::expected<GeminiClient, scriv_llm_core::ChatError> from_env(
      const plat::sys::Env& env = plat::sys::Env::process());

  // The same client with one field replaced; nothing is trimmed or checked.
  GeminiClient with_model(std::string model) &&;
  GeminiClient with_model(std::string model) const& {
    return GeminiClient(*this).with_model(std::move(model));
  }
  GeminiClient with_endpoint_base(std::string base) &&;
  GeminiClient with_endpoint_base(std::string base) const& {
    return GeminiClient(*this).with_endpoint_base(std::move(base));
  }

  // The request as posted: compact JSON, object keys in byte order at every level —
  //   {"contents":[{"parts":[{"text":"Hola"}],"role":"user"}],
  //    "generationConfig":{"maxOutputTokens":64,"temperature":0.20000000298023224},
  //    "systemInstruction":{"parts":[{"text":"Breve."}]}}
  // Each turn's text part comes first (also when empty), then one
  // {"inlineData":{"data","mimeType"}} per image; the assistant's role is "model".
  // "systemInstruction" only when the request has a system text, even an empty one. A
  // temperature that is not finite is null.
  std::string construir_payload(const scriv_llm_core::ChatRequest& request) const;

  std::string_view model_id() const override { return model; }
  bool ve_imagenes() const override { return true; }

 protected:
  // One POST with "content-type" and "x-goog-api-key", no retry. Failures, with the texts the
  // ChatError carries:
  //   key with a control byte      Backend "api key con bytes inválidos" (nothing sent)
  //   no reply head                Network "POST generateContent: ..."
  //   the body cut short or late   Network "leer body: ..."
  //   401, 403 / 429               InvalidCredential / RateLimited
  //   2xx not a reply / no candidate   Backend "parseo response: ..." / "response sin candidates"
  //   any other status             Backend "HTTP {code} {reason}: {error.message}"
  // The key never appears in any of them.
  scriv_llm_core::ChatResult do_complete(const scriv_llm_core::ChatRequest& request,
                                         std::stop_token stop) const override;

 private:
  GeminiClient(std::string endpoint_base, std::string api_key, std::string model,
               plat::http::Client http)
      : endpoint_base(std::move(endpoint_base)),
        api_key(std::move(api_key)),
        model(std::move(model)),
        http(std::move(http)) {}
};

}  // namespace scriv_llm_gemini
