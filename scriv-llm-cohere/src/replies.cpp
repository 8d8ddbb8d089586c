#include "scriv_llm_cohere/replies.hpp"

#include <array>
#include <utility>

#include "plat/json/codec.hpp"
#include "scriv_llm_core/http_exchange.hpp"

namespace plat::json {

// A block is read whole before its tag is judged, since "type" may come after the text.
bool Codec<scriv_llm_cohere::CohereContentBlock>::read(Source& in,
                                                       scriv_llm_cohere::CohereContentBlock& out) {
  static constexpr std::array<std::string_view, 1> kTags{"text"};
  Kind kind{};
  if (!in.peek(kind)) return false;
  if (kind != Kind::Object) return in.invalid_type("internally tagged enum CohereContentBlock");
  if (!in.begin_object()) return false;
  std::optional<std::string> type;
  std::optional<std::string> text;
  std::string key;
  for (;;) {
    const Step step = in.next_key(key);
    if (step == Step::Failed) return false;
    if (step == Step::End) break;
    std::optional<std::string>* slot = key == "type" ? &type : key == "text" ? &text : nullptr;
    if (!slot) {
      if (!in.skip()) return false;
      continue;
    }
    if (*slot) return fail_duplicate_field(in, key);
    std::string value;
    if (!Codec<std::string>::read(in, value)) return false;
    *slot = std::move(value);
  }
  if (!type) return fail_missing_field(in, "type");
  if (*type != kTags[0]) return fail_unknown_variant(in, At::Close, *type, kTags);
  if (!text) return fail_missing_field(in, "text");
  out.kind = scriv_llm_cohere::CohereContentBlock::Text{std::move(*text)};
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
  for (const CohereContentBlock& block : read->message.content)
    reply.text += std::get<CohereContentBlock::Text>(block.kind).text;
  if (read->finish_reason) reply.stop_reason = scriv_llm_core::StopReason{*read->finish_reason};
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
