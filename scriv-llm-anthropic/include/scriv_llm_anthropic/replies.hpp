// The records of a Messages reply and of its error body, read with plat::json: objects only, keys
// matched exactly, other keys skipped, a listed key given twice or a value of the wrong type
// refusing the whole body. An optional key may be null; a key with a default takes it only when
// absent (null is then a wrong type). Counts are integers from 0 to 4294967295.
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

namespace scriv_llm_anthropic {

// One block of "content". Text is the one kind read: a "tool_use" or "thinking" block makes the
// whole reply unreadable.
struct AnthropicContentBlock {
  std::string text;
};

struct AnthropicUsage {
  std::uint32_t input_tokens = 0;   // required
  std::uint32_t output_tokens = 0;  // required
  std::optional<std::uint32_t> cache_read_input_tokens;
  std::optional<std::uint32_t> cache_creation_input_tokens;
};

struct AnthropicMessagesResponse {
  std::vector<AnthropicContentBlock> content;  // required
  std::optional<std::string> stop_reason;
  std::optional<AnthropicUsage> usage;
};

struct AnthropicErrorBody {
  std::string message;  // "" when absent
  std::string type;     // "" when absent; not used
};

struct AnthropicErrorEnvelope {
  AnthropicErrorBody error;  // required
};

// The reply of a 2xx: the texts of every block joined with nothing between them, "stop_reason"
// as received, and the usage with absent cache counts as 0. An unreadable body is Backend
// "parseo response: {where and why}", with `key` hidden.
std::expected<scriv_llm_core::ChatResponse, scriv_llm_core::ChatError> read_reply(
    std::string_view body, std::string_view key);

// "error"."message" of a failure body ("" when the error has none), or none when the body is not
// that envelope.
std::optional<std::string> read_error_message(std::string_view body);

}  // namespace scriv_llm_anthropic

namespace plat::json {

template <>
struct Codec<scriv_llm_anthropic::AnthropicContentBlock> {
  static bool read(Source& in, scriv_llm_anthropic::AnthropicContentBlock& out);
};

template <>
struct Record<scriv_llm_anthropic::AnthropicUsage> {
  using R = scriv_llm_anthropic::AnthropicUsage;
  static constexpr std::string_view name = "AnthropicUsage";
  static constexpr bool keyed_only = true;
  static constexpr auto fields =
      std::tuple{field("input_tokens", &R::input_tokens), field("output_tokens", &R::output_tokens),
                 field("cache_read_input_tokens", &R::cache_read_input_tokens),
                 field("cache_creation_input_tokens", &R::cache_creation_input_tokens)};
};

template <>
struct Record<scriv_llm_anthropic::AnthropicMessagesResponse> {
  using R = scriv_llm_anthropic::AnthropicMessagesResponse;
  static constexpr std::string_view name = "AnthropicMessagesResponse";
  static constexpr bool keyed_only = true;
  static constexpr auto fields =
      std::tuple{field("content", &R::content), field("stop_reason", &R::stop_reason),
                 field("usage", &R::usage)};
};

template <>
struct Record<scriv_llm_anthropic::AnthropicErrorBody> {
  using R = scriv_llm_anthropic::AnthropicErrorBody;
  static constexpr std::string_view name = "AnthropicErrorBody";
  static constexpr bool keyed_only = true;
  static constexpr auto fields =
      std::tuple{field("message", &R::message, or_default), field("type", &R::type, or_default)};
};

template <>
struct Record<scriv_llm_anthropic::AnthropicErrorEnvelope> {
  using R = scriv_llm_anthropic::AnthropicErrorEnvelope;
  static constexpr std::string_view name = "AnthropicErrorEnvelope";
  static constexpr bool keyed_only = true;
  static constexpr auto fields = std::tuple{field("error", &R::error)};
};

}  // namespace plat::json
