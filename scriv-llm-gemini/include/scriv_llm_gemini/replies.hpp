// The records of a generateContent reply and of its error body, read with plat::json: objects
// only, keys matched exactly, other keys skipped, a listed key given twice or a value of the
// wrong type refusing the whole body. An optional key may be null; a key with a default takes it
// only when absent (null is then a wrong type). Counts are integers from 0 to 4294967295.
#pragma once

#include <cstdint>
#include <expected>
#include <optional>
#include <string>
#include <string_view>
#include <tuple>
#include <vector>

#include "plat/json/record.hpp"
#include "scriv_llm_core/chat.hpp"

namespace scriv_llm_gemini {

struct GeminiPart {
  std::optional<std::string> text;  // none: the part adds nothing (an image, a function call)
};

struct GeminiContent {
  std::vector<GeminiPart> parts;  // empty when absent
};

struct GeminiCandidate {
  std::optional<GeminiContent> content;
  std::optional<std::string> finish_reason;  // "finishReason"
};

struct GeminiUsage {
  std::optional<std::uint32_t> prompt_token_count;
  std::optional<std::uint32_t> candidates_token_count;
  std::optional<std::uint32_t> cached_content_token_count;
};

struct GeminiResponse {
  std::vector<GeminiCandidate> candidates;  // empty when absent
  std::optional<GeminiUsage> usage_metadata;
};

struct GeminiErrorBody {
  std::string message;  // "" when absent
};

struct GeminiErrorEnvelope {
  GeminiErrorBody error;  // required
};

// The reply of a 2xx, from the first candidate only: its text parts joined with nothing between
// them, its "finishReason", and the usage when "usageMetadata" is there (absent counts 0, no
// cache writes). An unreadable body is Backend "parseo response: {where and why}" with `key`
// hidden; no candidate is Backend "response sin candidates".
std::expected<scriv_llm_core::ChatResponse, scriv_llm_core::ChatError> read_reply(
    std::string_view body, std::string_view key);

// "error"."message" of a failure body ("" when the error has none), or none when the body is not
// that envelope.
std::optional<std::string> read_error_message(std::string_view body);

}  // namespace scriv_llm_gemini

namespace plat::json {

template <>
struct Record<scriv_llm_gemini::GeminiPart> {
  using R = scriv_llm_gemini::GeminiPart;
  static constexpr std::string_view name = "GeminiPart";
  static constexpr bool keyed_only = true;
  static constexpr auto fields = std::tuple{field("text", &R::text)};
};

template <>
struct Record<scriv_llm_gemini::GeminiContent> {
  using R = scriv_llm_gemini::GeminiContent;
  static constexpr std::string_view name = "GeminiContent";
  static constexpr bool keyed_only = true;
  static constexpr auto fields = std::tuple{field("parts", &R::parts, or_default)};
};

template <>
struct Record<scriv_llm_gemini::GeminiCandidate> {
  using R = scriv_llm_gemini::GeminiCandidate;
  static constexpr std::string_view name = "GeminiCandidate";
  static constexpr bool keyed_only = true;
  static constexpr auto fields =
      std::tuple{field("content", &R::content), field("finishReason", &R::finish_reason)};
};

template <>
struct Record<scriv_llm_gemini::GeminiUsage> {
  using R = scriv_llm_gemini::GeminiUsage;
  static constexpr std::string_view name = "GeminiUsage";
  static constexpr bool keyed_only = true;
  static constexpr auto fields =
      std::tuple{field("promptTokenCount", &R::prompt_token_count),
                 field("candidatesTokenCount", &R::candidates_token_count),
                 field("cachedContentTokenCount", &R::cached_content_token_count)};
};

template <>
struct Record<scriv_llm_gemini::GeminiResponse> {
  using R = scriv_llm_gemini::GeminiResponse;
  static constexpr std::string_view name = "GeminiResponse";
  static constexpr bool keyed_only = true;
  static constexpr auto fields = std::tuple{field("candidates", &R::candidates, or_default),
                                            field("usageMetadata", &R::usage_metadata)};
};

template <>
struct Record<scriv_llm_gemini::GeminiErrorBody> {
  using R = scriv_llm_gemini::GeminiErrorBody;
  static constexpr std::string_view name = "GeminiErrorBody";
  static constexpr bool keyed_only = true;
  static constexpr auto fields = std::tuple{field("message", &R::message, or_default)};
};

template <>
struct Record<scriv_llm_gemini::GeminiErrorEnvelope> {
  using R = scriv_llm_gemini::GeminiErrorEnvelope;
  static constexpr std::string_view name = "GeminiErrorEnvelope";
  static constexpr bool keyed_only = true;
  static constexpr auto fields = std::tuple{field("error", &R::error)};
};

}  // namespace plat::json
