// The records of a Cohere v2 chat reply and of its error body, read with plat::json: objects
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
#include <variant>
#include <vector>

#include "plat/json/record.hpp"
#include "scriv_llm_core/chat.hpp"

namespace scriv_llm_cohere {

// One block of "message"."content", tagged by its "type" wherever that key stands. Text is the
// one kind read; a block of any other kind, without "type", or a plain value instead of an
// object makes the whole reply unreadable.
struct CohereContentBlock {
  struct Text {
    std::string text;  // required
    bool operator==(const Text&) const = default;
  };
  std::variant<Text> kind;

  bool operator==(const CohereContentBlock&) const = default;
};

struct CohereMessage {
  std::vector<CohereContentBlock> content;  // empty when absent
};

struct CohereTokens {
  std::optional<std::uint32_t> input_tokens;
  std::optional<std::uint32_t> output_tokens;
};

struct CohereUsage {
  std::optional<CohereTokens> tokens;
};

struct CohereResponse {
  CohereMessage message;  // required
  std::optional<std::string> finish_reason;
  std::optional<CohereUsage> usage;
};

struct CohereError {
  std::string message;  // "" when absent
};

// The reply of a 2xx: the texts of every block joined with nothing between them, "finish_reason"
// as received, and a usage only when "usage"."tokens" is there (input and output, 0 when absent;
// no cache counts). An unreadable body is Backend "parseo response: {where and why}", with `key`
// hidden.
std::expected<scriv_llm_core::ChatResponse, scriv_llm_core::ChatError> read_reply(
    std::string_view body, std::string_view key);

// The "message" of a failure body ("" when the object has none), or none when the body is not
// that record.
std::optional<std::string> read_error_message(std::string_view body);

}  // namespace scriv_llm_cohere

namespace plat::json {

template <>
struct Codec<scriv_llm_cohere::CohereContentBlock> {
  static bool read(Source& in, scriv_llm_cohere::CohereContentBlock& out);
};

template <>
struct Record<scriv_llm_cohere::CohereMessage> {
  using R = scriv_llm_cohere::CohereMessage;
  static constexpr std::string_view name = "CohereMessage";
  static constexpr bool keyed_only = true;
  static constexpr auto fields = std::tuple{field("content", &R::content, or_default)};
};

template <>
struct Record<scriv_llm_cohere::CohereTokens> {
  using R = scriv_llm_cohere::CohereTokens;
  static constexpr std::string_view name = "CohereTokens";
  static constexpr bool keyed_only = true;
  static constexpr auto fields = std::tuple{field("input_tokens", &R::input_tokens),
                                            field("output_tokens", &R::output_tokens)};
};

template <>
struct Record<scriv_llm_cohere::CohereUsage> {
  using R = scriv_llm_cohere::CohereUsage;
  static constexpr std::string_view name = "CohereUsage";
  static constexpr bool keyed_only = true;
  static constexpr auto fields = std::tuple{field("tokens", &R::tokens)};
};

template <>
struct Record<scriv_llm_cohere::CohereResponse> {
  using R = scriv_llm_cohere::CohereResponse;
  static constexpr std::string_view name = "CohereResponse";
  static constexpr bool keyed_only = true;
  static constexpr auto fields =
      std::tuple{field("message", &R::message), field("finish_reason", &R::finish_reason),
                 field("usage", &R::usage)};
};

template <>
struct Record<scriv_llm_cohere::CohereError> {
  using R = scriv_llm_cohere::CohereError;
  static constexpr std::string_view name = "CohereError";
  static constexpr bool keyed_only = true;
  static constexpr auto fields = std::tuple{field("message", &R::message, or_default)};
};

}  // namespace plat::json
