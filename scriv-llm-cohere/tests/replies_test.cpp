// Cohere's reply records: the blocks tagged by "type", the absent/null/default rules, the usage.
#include "scriv_llm_cohere/replies.hpp"

#include <gtest/gtest.h>

#include "support/chat_print.hpp"

namespace {

using scriv_llm_cohere::read_error_message;
using scriv_llm_cohere::read_reply;
using scriv_llm_core::ChatError;
using scriv_llm_core::ChatResponse;
using scriv_llm_core::ChatUsage;
using scriv_llm_core::StopReason;

// Feeds JSON text straight to read_reply and read_error_message, with no server or client
// involved. The tables fix where leniency ends: unknown keys are skipped and several absent or
// null fields mean none, while a wrong type or a malformed block refuses the whole reply. Usage
// rests on "tokens" alone, so billed units by themselves give no usage, whereas an empty "tokens"
// object gives one with zero counts.
TEST(CohereReadReply, TextsJoinedAndTheUsageFromTokens) {
  struct Case {
    const char* what;
    std::string body;
    ChatResponse expected;
  };
  const Case cases[] = {
      {"two text blocks joined with nothing between",
       R"({"message":{"content":[{"type":"text","text":"Hola, "},{"type":"text","text":"mundo"}]},"finish_reason":"COMPLETE"})",
       {"Hola, mundo", StopReason{"COMPLETE"}, std::nullopt}},
      {"\"text\" before \"type\", other keys skipped",
       R"({"message":{"role":"assistant","content":[{"text":"hola","x":[1,{}],"type":"text"}]}})",
       {"hola"}},
      {"an empty content list", R"({"message":{"content":[]}})", {}},
      {"no content key", R"({"message":{"role":"assistant"}})", {}},
      {"finish reason null", R"({"message":{},"finish_reason":null})", {}},
      {"usage without tokens", R"({"message":{},"usage":{"billed_units":{"input_tokens":5}}})", {}},
      {"usage null", R"({"message":{},"usage":null})", {}},
      {"tokens null", R"({"message":{},"usage":{"tokens":null}})", {}},
      {"tokens without counts",
       R"({"message":{},"usage":{"tokens":{}}})",
       {"", std::nullopt, ChatUsage{}}},
      {"input 12 and output 34",
       R"({"message":{},"usage":{"tokens":{"input_tokens":12,"output_tokens":34}}})",
       {"", std::nullopt, ChatUsage{12, 34, 0, 0}}},
  };
  for (const Case& c : cases)
    EXPECT_EQ(read_reply(c.body, ""), c.expected) << c.what;
}

TEST(CohereReadReply, AnyBadBlockMakesTheWholeReplyUnreadable) {
  struct Case {
    const char* what;
    std::string body;
    std::string text;
  };
  // Columns count from 1 and depend on the kind of fault. A wrong value is reported where it
  // starts, such as the 1 at column 32, and a repeated key at its opening quote, column 39. A
  // missing field is known only at the closing brace, column 38 for the block without text. The
  // unknown variant is also reported at its block's closing brace, 89, and not at the tag, 62,
  // since "type" may come after other keys. Null content is refused although absent content is
  // fine, 12.0 is refused although it is whole, and 4294967296 is one more than 32 bits hold.
  const Case cases[] = {
      {"a thinking block beside a text block",
       R"({"message":{"content":[{"type":"text","text":"hola"},{"type":"thinking","thinking":"hmm"}]}})",
       "unknown variant `thinking`, expected `text` at line 1 column 89"},
      {"a text block without text", R"({"message":{"content":[{"type":"text"}]}})",
       "missing field `text` at line 1 column 38"},
      {"a block without type", R"({"message":{"content":[{"text":"hola"}]}})",
       "missing field `type` at line 1 column 38"},
      {"a type that is not text", R"({"message":{"content":[{"type":1,"text":"a"}]}})",
       "invalid type: integer `1`, expected a string at line 1 column 32"},
      {"a plain value as a block", R"({"message":{"content":["hola"]}})",
       "invalid type: string \"hola\", expected internally tagged enum CohereContentBlock at "
       "line 1 column 24"},
      {"null as a block", R"({"message":{"content":[null]}})",
       "invalid type: null, expected internally tagged enum CohereContentBlock at line 1 column "
       "24"},
      {"type given twice", R"({"message":{"content":[{"type":"text","type":"text","text":"a"}]}})",
       "duplicate field `type` at line 1 column 39"},
      {"content null", R"({"message":{"content":null}})",
       "invalid type: null, expected a sequence at line 1 column 23"},
      {"no message", R"({"finish_reason":"COMPLETE"})",
       "missing field `message` at line 1 column 28"},
      {"a fractional count", R"({"message":{},"usage":{"tokens":{"input_tokens":12.0}}})",
       "invalid type: floating point `12.0`, expected u32 at line 1 column 49"},
      {"a negative count", R"({"message":{},"usage":{"tokens":{"output_tokens":-1}}})",
       "invalid value: integer `-1`, expected u32 at line 1 column 50"},
      {"a count past 32 bits", R"({"message":{},"usage":{"tokens":{"output_tokens":4294967296}}})",
       "invalid value: integer `4294967296`, expected u32 at line 1 column 50"},
  };
  for (const Case& c : cases) {
    // The full text is compared, so rewording a description or shifting a column in the reader
    // breaks these rows.
    EXPECT_EQ(read_reply(c.body, ""),
              std::unexpected(ChatError::backend("parseo response: " + c.text)))
        << c.what;
  }
}

// An empty message and no message are different answers: judge_status quotes a message that was
// found, even an empty one, and falls back to the body only when there is none.
TEST(CohereReadErrorMessage, TheMessageItsDefaultOrNone) {
  struct Case {
    std::string body;
    std::optional<std::string> message;
  };
  // An absent "message" takes the default, an empty string. A null or a number there, an array, or
  // text that is not JSON gives none.
  const Case cases[] = {
      {R"({"message":"boom"})", "boom"},
      {"{}", ""},
      {R"({"code":7})", ""},
      {R"({"message":null})", std::nullopt},
      {R"({"message":3})", std::nullopt},
      {R"(["message"])", std::nullopt},
      {"Internal Server Error", std::nullopt},
  };
  for (const Case& c : cases)
    EXPECT_EQ(read_error_message(c.body), c.message) << c.body;
}

}  // namespace
