// The records of an OpenAI-compatible reply and of its error body, read with plat::json: objects
// only, keys matched exactly, other keys skipped, a listed key given twice or a value of the
// wrong type refusing the whole body. null counts as absent for every optional key; counts are
// integers from 0 to 4294967295 (12.0, -1 and 4294967296 refuse the body).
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

namespace scriv_llm_openai_compatible {

struct OpenAiMessageOut {
  std::optional<std::string> content;
};

struct OpenAiChoice {
  OpenAiMessageOut message;  // required
  std::optional<std::string> finish_reason;
};

struct PromptTokensDetails {
  std::optional<std::uint32_t> cached_tokens;
};

struct OpenAiUsage {
  std::optional<std::uint32_t> prompt_tokens;
  std::optional<std::uint32_t> completion_tokens;
  std::optional<std::uint32_t> prompt_cache_hit_tokens;  // DeepSeek's name
  std::optional<PromptTokensDetails> prompt_tokens_details;
};

struct OpenAiChatResponse {
  std::vector<OpenAiChoice> choices;  // required
  std::optional<OpenAiUsage> usage;
};

struct OpenAiErrorBody {
  std::string message;  // "" when absent; null or another type refuses the record
};

struct OpenAiErrorEnvelope {
  OpenAiErrorBody error;  // required
};

// The reply of a 2xx: the first choice's "content" ("" when absent or null) and "finish_reason",
// and the usage when the reply has one: prompt and completion tokens, cache reads from
// "prompt_cache_hit_tokens", else "prompt_tokens_details"."cached_tokens", else 0; no cache
// writes. An unreadable body is Backend "parseo response: {where and why}", with `key` hidden;
// no choice at all is Backend "response sin choices".
std::expected<scriv_llm_core::ChatResponse, scriv_llm_core::ChatError> read_reply(
    std::string_view body, std::string_view key);

// "error"."message" of a failure body, or none when the body is not an error envelope.
std::optional<std::string> read_error_message(std::string_view body);

}  // namespace scriv_llm_openai_compatible

namespace plat::json {

template <>
struct Record<scriv_llm_openai_compatible::OpenAiMessageOut> {
  using R = scriv_llm_openai_compatible::OpenAiMessageOut;
  static constexpr std::string_view name = "OpenAiMessageOut";
  static constexpr bool keyed_only = true;
  static constexpr auto fields = std::tuple{field("content", &R::content)};
};

template <>
struct Record<scriv_llm_openai_compatible::OpenAiChoice> {
  using R = scriv_llm_openai_compatible::OpenAiChoice;
  static constexpr std::string_view name = "OpenAiChoice";
  static constexpr bool keyed_only = true;
  static constexpr auto fields =
      std::tuple{field("message", &R::message), field("finish_reason", &R::finish_reason)};
};

template <>
struct Record<scriv_llm_openai_compatible::PromptTokensDetails> {
  using R = scriv_llm_openai_compatible::PromptTokensDetails;
  static constexpr std::string_view name = "PromptTokensDetails";
  static constexpr bool keyed_only = true;
  static constexpr auto fields = std::tuple{field("cached_tokens", &R::cached_tokens)};
};

template <>
struct Record<scriv_llm_openai_compatible::OpenAiUsage> {
  using R = scriv_llm_openai_compatible::OpenAiUsage;
  static constexpr std::string_view name = "OpenAiUsage";
  static constexpr bool keyed_only = true;
  static constexpr auto fields = std::tuple{
      field("prompt_tokens", &R::prompt_tokens),
      field("completion_tokens", &R::completion_tokens),
      field("prompt_cache_hit_tokens", &R::prompt_cache_hit_tokens),
      field("prompt_tokens_details", &R::prompt_tokens_details),
  };
};

template <>
struct Record<scriv_llm_openai_compatible::OpenAiChatResponse> {
  using R = scriv_llm_openai_compatible::OpenAiChatResponse;
  static constexpr std::string_view name = "OpenAiChatResponse";
  static constexpr bool keyed_only = true;
  static constexpr auto fields =
      std::tuple{field("choices", &R::choices), field("usage", &R::usage)};
};

template <>
struct Record<scriv_llm_openai_compatible::OpenAiErrorBody> {
  using R = scriv_llm_openai_compatible::OpenAiErrorBody;
  static constexpr std::string_view name = "OpenAiErrorBody";
  static constexpr bool keyed_only = true;
  static constexpr auto fields = std::tuple{field("message", &R::message, or_default)};
};

template <>
struct Record<scriv_llm_openai_compatible::OpenAiErrorEnvelope> {
  using R = scriv_llm_openai_compatible::OpenAiErrorEnvelope;
  static constexpr std::string_view name = "OpenAiErrorEnvelope";
  static constexpr bool keyed_only = true;
  static constexpr auto fields = std::tuple{field("error", &R::error)};
};

}  // namespace plat::json
