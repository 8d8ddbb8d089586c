/*
 * Turns Cohere bodies into the core's reply and error texts. Parsing follows the records declared
 * in the header and comes to the codec below for each content block; read_reply then flattens the
 * result.
 */
#include "scriv_llm_cohere/replies.hpp"

#include <utility>

#include "plat/json/codec.hpp"
#include "scriv_llm_core/http_exchange.hpp"
#include "scriv_llm_core/text_block.hpp"

namespace plat::json {

// The output is assigned only after the block was read in full, so a refused block leaves it
// untouched.
bool Codec<scriv_llm_cohere::CohereContentBlock>::read(Source& in,
                                                       scriv_llm_cohere::CohereContentBlock& out) {
  std::string text;
  if (!scriv_llm_core::read_text_block(in, "CohereContentBlock", text)) return false;
  out.kind = scriv_llm_cohere::CohereContentBlock::Text{std::move(text)};
  return true;
}

}  // namespace plat::json

namespace scriv_llm_cohere {

using scriv_llm_core::ChatError;
using scriv_llm_core::ChatResponse;

std::expected<ChatResponse, ChatError> read_reply(std::string_view body, std::string_view key) {
  auto read = plat::json::from_text<CohereResponse>(body);
  if (!read) return std::unexpected(scriv_llm_core::unreadable_reply(read.error(), key));

  ChatResponse reply;
  // Blocks "Ho" and "la" give "Hola". std::get cannot throw while Text is the only alternative; a
  // second kind would need its own branch here.
  for (const CohereContentBlock& block : read->message.content)
    reply.text += std::get<CohereContentBlock::Text>(block.kind).text;
  if (read->finish_reason) reply.stop_reason = scriv_llm_core::StopReason{*read->finish_reason};
  // Both levels must be present: {"usage":{}} reports no usage, while
  // {"usage":{"tokens":{"input_tokens":12}}} reports 12 and 0.
  if (read->usage && read->usage->tokens) {
    const CohereTokens& t = *read->usage->tokens;
    reply.usage = scriv_llm_core::ChatUsage{.input_tokens = t.input_tokens.value_or(0),
                                            .output_tokens = t.output_tokens.value_or(0)};
  }
  return reply;
}

std::optional<std::string> read_error_message(std::string_view body) {
  auto error = plat::json::from_text<CohereError>(body);
  if (!error) return std::nullopt;
  return std::move(error->message);
}

}  // namespace scriv_llm_cohere
