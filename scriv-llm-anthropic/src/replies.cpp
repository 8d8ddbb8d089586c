#include "scriv_llm_anthropic/replies.hpp"

#include <utility>

#include "plat/json/codec.hpp"
#include "scriv_llm_core/http_exchange.hpp"
#include "scriv_llm_core/text_block.hpp"

namespace plat::json {

bool Codec<scriv_llm_anthropic::AnthropicContentBlock>::read(
    Source& in, scriv_llm_anthropic::AnthropicContentBlock& out) {
  return scriv_llm_core::read_text_block(in, "AnthropicContentBlock", out.text);
}

}  // namespace plat::json

namespace scriv_llm_anthropic {

using scriv_llm_core::ChatError;
using scriv_llm_core::ChatResponse;

std::expected<ChatResponse, ChatError> read_reply(std::string_view body, std::string_view key) {
  auto read = plat::json::from_text<AnthropicMessagesResponse>(body);
  if (!read) return std::unexpected(scriv_llm_core::unreadable_reply(read.error(), key));

  ChatResponse reply;
  for (const AnthropicContentBlock& block : read->content)
    reply.text += block.text;
  if (read->stop_reason) reply.stop_reason = scriv_llm_core::StopReason{*read->stop_reason};
  if (read->usage) {
    const AnthropicUsage& u = *read->usage;
    reply.usage = scriv_llm_core::ChatUsage{
        .input_tokens = u.input_tokens,
        .output_tokens = u.output_tokens,
        .cache_read_tokens = u.cache_read_input_tokens.value_or(0),
        .cache_write_tokens = u.cache_creation_input_tokens.value_or(0),
    };
  }
  return reply;
}

std::optional<std::string> read_error_message(std::string_view body) {
  auto envelope = plat::json::from_text<AnthropicErrorEnvelope>(body);
  if (!envelope) return std::nullopt;
  return std::move(envelope->error.message);
}

}  // namespace scriv_llm_anthropic
