/*
 * Maps the parsed JSON records onto the core chat types. read_reply refuses a body in two steps,
 * first when it can't be parsed and then when it has no choices, before it touches the first
 * choice. read_error_message reports a failed parse as none.
 */
#include "scriv_llm_openai_compatible/replies.hpp"

#include <utility>

#include "plat/json/codec.hpp"
#include "scriv_llm_core/http_exchange.hpp"

namespace scriv_llm_openai_compatible {

using scriv_llm_core::ChatError;
using scriv_llm_core::ChatResponse;
using scriv_llm_core::ChatUsage;

std::expected<ChatResponse, ChatError> read_reply(std::string_view body, std::string_view key) {
  auto read = plat::json::from_text<OpenAiChatResponse>(body);
  if (!read) return std::unexpected(scriv_llm_core::unreadable_reply(read.error(), key));
  if (read->choices.empty()) return std::unexpected(ChatError::backend("response sin choices"));

  OpenAiChoice& first = read->choices.front();
  ChatResponse reply{.text = std::move(first.message.content).value_or("")};
  if (first.finish_reason) reply.stop_reason = scriv_llm_core::StopReason{*first.finish_reason};
  if (const auto& u = read->usage) {
    // This is just the fallback. A prompt_cache_hit_tokens that is present wins even at 0: with 0
    // there and 8 in cached_tokens the result is 0, and with it absent the result is 8.
    const std::uint32_t cached =
        u->prompt_tokens_details ? u->prompt_tokens_details->cached_tokens.value_or(0) : 0;
    reply.usage = ChatUsage{
        .input_tokens = u->prompt_tokens.value_or(0),
        .output_tokens = u->completion_tokens.value_or(0),
        .cache_read_tokens = u->prompt_cache_hit_tokens.value_or(cached),
        .cache_write_tokens = 0,
    };
  }
  return reply;
}

std::optional<std::string> read_error_message(std::string_view body) {
  auto envelope = plat::json::from_text<OpenAiErrorEnvelope>(body);
  if (!envelope) return std::nullopt;
  return std::move(envelope->error.message);
}

}  // namespace scriv_llm_openai_compatible
