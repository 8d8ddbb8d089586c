/*
 * Turns the agent's JSON output into chat results, either line by line through LectorStream or in
 * one piece through leer_respuesta. Both use the same small readers, which treat a missing or
 * wrongly typed member as absent, and the same wording for errors. The line reader hands back text
 * deltas as they come and keeps the running text, final result, first error and usage as state.
 */
#include "scriv_llm_claude_cli/salida.hpp"

#include "plat/json/codec.hpp"
#include "plat/unicode.hpp"
#include "plat/unicode/text.hpp"

namespace scriv_llm_claude_cli {

using plat::json::Value;
using scriv_llm_core::ChatError;
using scriv_llm_core::ChatResponse;
using scriv_llm_core::ChatUsage;
using scriv_llm_core::StopReason;

namespace {

constexpr std::string_view kErrorDeClaude = "error de claude";

// The member `key` of an object; none for anything else.
const Value* campo(const Value* value, std::string_view key) {
  if (!value || !value->object()) return nullptr;
  return value->object()->find(key);
}

// Null covers an absent member, a non-string and a null parent, so lookups can be chained without
// checks in between.
const std::string* texto_en(const Value* value, std::string_view key) {
  const Value* member = campo(value, key);
  return member ? member->string() : nullptr;
}

// What an error result says, as peer text; the generic line when it says nothing.
std::string texto_de_error(const std::string* result) {
  // A blank result counts as saying nothing: "  \n" gives the generic line.
  if (!result || plat::unicode::trim_white_space(*result).empty())
    return std::string(kErrorDeClaude);
  return plat::unicode::peer_text(*result);
}

// Requires a JSON true; a missing flag or the string "true" reads as no error.
bool es_error(const Value& reply) {
  const Value* flag = campo(&reply, "is_error");
  return flag && flag->boolean() && *flag->boolean();
}

std::uint32_t cuenta(const Value& usage, std::string_view key) {
  const Value* count = campo(&usage, key);
  if (!count || !count->integer() || count->integer()->negative) return 0;
  return static_cast<std::uint32_t>(count->integer()->magnitude);
}

}  // namespace

ChatUsage uso_de(const Value& usage) {
  return ChatUsage{
      .input_tokens = cuenta(usage, "input_tokens"),
      .output_tokens = cuenta(usage, "output_tokens"),
      .cache_read_tokens = cuenta(usage, "cache_read_input_tokens"),
      .cache_write_tokens = cuenta(usage, "cache_creation_input_tokens"),
  };
}

// Returns a value for text deltas alone, so an empty delta comes back as "" and stays distinct
// from nullopt.
std::optional<std::string> LectorStream::linea(std::string_view line) {
  line = plat::unicode::trim_white_space(line);
  if (line.empty()) return std::nullopt;
  const auto parsed = plat::json::parse(line);
  if (!parsed) return std::nullopt;
  const Value& value = *parsed;
  const std::string* type = texto_en(&value, "type");
  if (!type) return std::nullopt;

  if (*type == "stream_event") {
    const Value* event = campo(&value, "event");
    const std::string* event_type = texto_en(event, "type");
    const std::string* delta = texto_en(campo(event, "delta"), "text");
    if (!event_type || *event_type != "content_block_delta" || !delta) return std::nullopt;
    texto_ += *delta;
    return *delta;
  }
  if (*type == "result") {
    const std::string* result = texto_en(&value, "result");
    // The first error stays, even if a later result line reports another or none.
    if (es_error(value) && !error_) error_ = texto_de_error(result);
    // A result line without text clears the text of an earlier one.
    resultado_ = result ? std::optional<std::string>(*result) : std::nullopt;
    if (const Value* usage = campo(&value, "usage")) usage_ = uso_de(*usage);
  }
  return std::nullopt;
}

scriv_llm_core::ChatResult leer_respuesta(std::string_view out) {
  const auto parsed = plat::json::parse(out);
  if (!parsed)
    return std::unexpected(ChatError::backend("salida de claude no es JSON: " +
                                              plat::json::to_string(parsed.error())));
  const Value& reply = *parsed;
  const std::string* result = texto_en(&reply, "result");
  // Checked before the text is used, since an error reply carries its message in the same `result`
  // member.
  if (es_error(reply)) return std::unexpected(ChatError::backend(texto_de_error(result)));
  const Value* usage = campo(&reply, "usage");
  return ChatResponse{
      .text = result ? *result : std::string(),
      .stop_reason = StopReason{"end_turn"},
      .usage = usage ? std::optional<ChatUsage>(uso_de(*usage)) : std::nullopt,
  };
}

}  // namespace scriv_llm_claude_cli
