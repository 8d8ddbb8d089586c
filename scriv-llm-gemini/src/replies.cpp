/*
 * Turns generateContent bodies into the core's types. read_reply handles successful bodies and
 * read_error_message failure bodies; both parse the text into the records first, so a malformed
 * body is refused before any field is used.
 */
#include "scriv_llm_gemini/replies.hpp"

#include <utility>

#include "plat/json/codec.hpp"
#include "scriv_llm_core/http_exchange.hpp"

namespace scriv_llm_gemini {

using scriv_llm_core::ChatError;
using scriv_llm_core::ChatResponse;

std::expected<ChatResponse, ChatError> read_reply(std::string_view body, std::string_view key) {
  auto read = plat::json::from_text<GeminiResponse>(body);
  if (!read) return std::unexpected(scriv_llm_core::unreadable_reply(read.error(), key));
  if (read->candidates.empty())
    return std::unexpected(ChatError::backend("response sin candidates"));

  const GeminiCandidate& first = read->candidates.front();
  ChatResponse reply;
  // A candidate without content is still a reply, with empty text.
  if (first.content) {
    for (const GeminiPart& part : first.content->parts)
      if (part.text) reply.text += *part.text;
  }
  if (first.finish_reason) reply.stop_reason = scriv_llm_core::StopReason{*first.finish_reason};
  // Without usageMetadata the usage stays unset, which differs from a usage of zeros.
  if (read->usage_metadata) {
    const GeminiUsage& u = *read->usage_metadata;
    reply.usage = scriv_llm_core::ChatUsage{
        .input_tokens = u.prompt_token_count.value_or(0),
        .output_tokens = u.candidates_token_count.value_or(0),
        .cache_read_tokens = u.cached_content_token_count.value_or(0),
    };
  }
  return reply;
}

std::optional<std::string> read_error_message(std::string_view body) {
  auto envelope = plat::json::from_text<GeminiErrorEnvelope>(body);
  // None and "" mean different things to the exchange: none makes it show the raw body, while ""
  // leaves the message blank.
  if (!envelope) return std::nullopt;
  return std::move(envelope->error.message);
}

}  // namespace scriv_llm_gemini
