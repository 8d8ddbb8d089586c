// Reading what the agent prints. Only a few keys are looked at; everything else is ignored.
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "plat/json/value.hpp"
#include "scriv_llm_core/chat.hpp"
#include "scriv_llm_core/client.hpp"

namespace scriv_llm_claude_cli {

// The JSON lines of a streaming run ("--output-format stream-json"), read one at a time.
class LectorStream {
 public:
  // Reads one line (trimmed; blank lines and lines that are not JSON are skipped). A
  // "stream_event" whose "event" is a "content_block_delta" with a string "delta"."text" gives
  // that text (also when empty), which joins texto(). A "result" line sets the result text (a
  // string "result", else none), the error text when "is_error" is true ("result" as
  // plat::unicode::peer_text quotes it, else "error de claude"; once set it stays) and the usage
  // when "usage" is there.
  std::optional<std::string> linea(std::string_view line);

  const std::string& texto() const { return texto_; }
  const std::optional<std::string>& error() const { return error_; }
  const std::optional<std::string>& resultado() const { return resultado_; }
  const std::optional<scriv_llm_core::ChatUsage>& usage() const { return usage_; }

 private:
  std::string texto_;
  std::optional<std::string> error_;
  std::optional<std::string> resultado_;
  std::optional<scriv_llm_core::ChatUsage> usage_;
};

// The one reply of a plain run ("--output-format json") that exited with 0: the "result" text
// (empty when it is not a string), stop reason "end_turn" and the usage when "usage" is there;
// "salida de claude no es JSON: {}" when the output does not parse; the "result" text (quoted as
// plat::unicode::peer_text does), or "error de claude", when "is_error" is true.
scriv_llm_core::ChatResult leer_respuesta(std::string_view out);

// The counts of a "usage" value: "input_tokens", "output_tokens", "cache_read_input_tokens" and
// "cache_creation_input_tokens", each taken when it is a non-negative integer, to its low 32
// bits; anything else counts 0.
scriv_llm_core::ChatUsage uso_de(const plat::json::Value& usage);

}  // namespace scriv_llm_claude_cli
