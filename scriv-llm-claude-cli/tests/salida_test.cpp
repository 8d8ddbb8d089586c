/*
 * Table-driven tests of how the agent program's output is read: line by line as a stream, as the
 * token counts of a usage value, and as the one JSON reply of a plain run. The rows go straight
 * into the readers, so no process is started here. Each loop labels its checks with the row's
 * description, and a mismatch does not stop the rows after it.
 */
#include "falso.hpp"

namespace {

using scriv_llm_claude_cli::LectorStream;
using scriv_llm_claude_cli::leer_respuesta;
using scriv_llm_core::ChatError;
using scriv_llm_core::ChatResponse;
using scriv_llm_core::ChatUsage;
using scriv_llm_core::StopReason;

// Doubled braces are the format library's escape for single ones. The text goes in without JSON
// escaping, so it must hold no quote, backslash or control character.
std::string delta(std::string_view text) {
  return fmt::format(
      R"({{"type":"stream_event","event":{{"type":"content_block_delta","delta":{{"type":"text_delta","text":"{}"}}}}}})",
      text);
}

TEST(LectorStream, ReadsDeltasAndResultsAndSkipsTheRest) {
  struct Caso {
    const char* que;
    std::vector<std::string> lines;
    std::vector<std::string> deltas;
    std::string texto;
    // The optionals stand last so that a row can leave them out; they are then empty, and the row
    // asserts that the reader reports nothing there.
    std::optional<std::string> resultado;
    std::optional<std::string> error;
    std::optional<ChatUsage> usage;
  };
  // Result text, error and usage follow different rules when several results arrive. After "uno",
  // "dos" and a result without text, the result is empty again but the error is still "uno"; usage
  // {10, 0, 0, 5} survives a later result that has none. A blank error text such as " \t " is kept
  // as the result, while the error falls back to "error de claude".
  const Caso casos[] = {
      {"three deltas, the last empty",
       {delta("Ho"), delta("la"), delta("")},
       {"Ho", "la", ""},
       "Hola"},
      {"blank, not JSON and other types are skipped",
       {"", "   ", "no json", "[1,2]", R"({"type":"system","subtype":"init"})",
        R"({"type":"assistant","message":{}})", "  " + delta("x") + "\r"},
       {"x"},
       "x"},
      {"a delta must be a content block delta with a string",
       {R"({"type":"stream_event","event":{"type":"message_start","delta":{"text":"a"}}})",
        R"({"type":"stream_event","event":{"type":"content_block_delta","delta":{"text":5}}})",
        R"({"type":"stream_event","event":{"type":"content_block_delta"}})",
        R"({"type":"stream_event"})", R"({"type":5})"},
       {},
       ""},
      {"a result with text",
       {delta("a"), R"({"type":"result","result":"Hola"})"},
       {"a"},
       "a",
       "Hola"},
      {"an error result without text",
       {R"({"type":"result","is_error":true})"},
       {},
       "",
       std::nullopt,
       "error de claude"},
      {"an error result with nothing to show",
       {R"({"type":"result","is_error":true,"result":" \t "})"},
       {},
       "",
       " \t ",
       "error de claude"},
      {"an error result with text",
       {R"({"type":"result","is_error":true,"result":"sin cupo"})"},
       {},
       "",
       "sin cupo",
       "sin cupo"},
      {"only true is an error",
       {R"({"type":"result","is_error":"true","result":"ok"})"},
       {},
       "",
       "ok"},
      {"the first error stays, the last result wins",
       {R"({"type":"result","is_error":true,"result":"uno"})",
        R"({"type":"result","is_error":true,"result":"dos"})", R"({"type":"result"})"},
       {},
       "",
       std::nullopt,
       "uno"},
      {"usage from the last result that has it",
       {R"({"type":"result","result":"a","usage":{"input_tokens":10,"cache_creation_input_tokens":5}})",
        R"({"type":"result","result":"b"})"},
       {},
       "",
       "b",
       std::nullopt,
       ChatUsage{10, 0, 0, 5}},
      {"usage of any value counts as reported",
       {R"({"type":"result","usage":null})"},
       {},
       "",
       std::nullopt,
       std::nullopt,
       ChatUsage{}},
  };
  for (const Caso& c : casos) {
    // The reader gathers state over the lines it is given, so each row needs its own.
    LectorStream lector;
    std::vector<std::string> deltas;
    // The test is for the presence of a delta, not its content: the empty third delta of the first
    // row must still be collected as "".
    for (const std::string& line : c.lines)
      if (const auto d = lector.linea(line)) deltas.push_back(*d);
    EXPECT_EQ(deltas, c.deltas) << c.que;
    // The joined deltas and the result text are kept apart: a delta "a" followed by a result
    // "Hola" leaves both as they came.
    EXPECT_EQ(lector.texto(), c.texto) << c.que;
    EXPECT_EQ(lector.resultado(), c.resultado) << c.que;
    EXPECT_EQ(lector.error(), c.error) << c.que;
    EXPECT_EQ(lector.usage(), c.usage) << c.que;
  }
}

// A count that is refused becomes 0 without spoiling its neighbours: -3 and 2 give 0 and 2. Being
// an integer depends on how the number is written, so 2.0 gives 0 as well. Large counts wrap
// instead of saturating: 4294967303 is 2^32 + 7 and gives 7, and 2^64 - 1 gives 4294967295.
TEST(UsoDe, CountsAreNonNegativeIntegersCutToTheirLow32Bits) {
  struct Caso {
    const char* que;
    std::string usage;
    // Positional order is input, output, cache read, cache creation, as the first row shows.
    ChatUsage want;
  };
  const Caso casos[] = {
      {"the four keys",
       R"({"input_tokens":1,"output_tokens":2,"cache_read_input_tokens":3,"cache_creation_input_tokens":4})",
       {1, 2, 3, 4}},
      {"10 in and 5 written to the cache",
       R"({"input_tokens":10,"cache_creation_input_tokens":5})",
       {10, 0, 0, 5}},
      {"negative", R"({"input_tokens":-3,"output_tokens":2})", {0, 2, 0, 0}},
      {"fractional", R"({"input_tokens":1.5,"output_tokens":2.0})", {0, 0, 0, 0}},
      {"above 2^32",
       R"({"input_tokens":4294967303,"output_tokens":18446744073709551615})",
       {7, 4294967295u, 0, 0}},
      {"not numbers",
       R"({"input_tokens":"10","output_tokens":null,"cache_read_input_tokens":true})",
       {0, 0, 0, 0}},
      {"not an object", "[10, 20]", {0, 0, 0, 0}},
  };
  // The parse result is dereferenced unchecked, so every usage text in the table must be valid
  // JSON, even where it is not an object.
  for (const Caso& c : casos)
    EXPECT_EQ(scriv_llm_claude_cli::uso_de(*plat::json::parse(c.usage)), c.want) << c.que;
}

// Here the whole output is one document, and "type" is not needed. A result that is not a string
// gives empty text rather than an error, and the successful replies all carry the stop reason
// "end_turn".
TEST(LeerRespuesta, TheOneReplyOfAPlainRun) {
  using Result = scriv_llm_core::ChatResult;
  struct Caso {
    const char* que;
    std::string out;
    Result want;
  };
  const Caso casos[] = {
      {"text and usage",
       R"({"type":"result","result":"Hola","usage":{"input_tokens":10,"output_tokens":3}})",
       ChatResponse{"Hola", StopReason{"end_turn"}, ChatUsage{10, 3, 0, 0}}},
      {"no result string: empty text", R"({"result":7})",
       ChatResponse{"", StopReason{"end_turn"}, std::nullopt}},
      {"an error with text", R"({"is_error":true,"result":"sin cupo"})",
       std::unexpected(ChatError::backend("sin cupo"))},
      {"an error without text", R"({"is_error":true})",
       std::unexpected(ChatError::backend("error de claude"))},
      {"an error with empty text", R"({"is_error":true,"result":""})",
       std::unexpected(ChatError::backend("error de claude"))},
      {"not JSON", "boom",
       std::unexpected(
           ChatError::backend("salida de claude no es JSON: " +
                              plat::json::to_string(plat::json::parse("boom").error())))},
      {"empty", "",
       std::unexpected(ChatError::backend("salida de claude no es JSON: " +
                                          plat::json::to_string(plat::json::parse("").error())))},
  };
  // Comparing the expected objects covers both outcomes, the reply or the error. For broken JSON
  // the wanted message is built from the parser's own error, so a change in its wording does not
  // break these rows.
  for (const Caso& c : casos)
    EXPECT_EQ(leer_respuesta(c.out), c.want) << c.que;
}

}  // namespace
