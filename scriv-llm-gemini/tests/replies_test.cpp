// The generateContent reply records: the first candidate, optional parts and counts, the error
// envelope.
#include "scriv_llm_gemini/replies.hpp"

#include <gtest/gtest.h>

#include "support/chat_print.hpp"

namespace {

using scriv_llm_core::ChatError;
using scriv_llm_core::ChatResponse;
using scriv_llm_core::ChatUsage;
using scriv_llm_core::StopReason;
using scriv_llm_gemini::read_error_message;
using scriv_llm_gemini::read_reply;

// Reads bodies that are accepted and compares the whole ChatResponse. Fields left out of an
// expected value keep their defaults, so a case that names just a text also checks that no stop
// reason and no usage were made up.
TEST(GeminiReadReply, TheFirstCandidatesTextAndTheUsage) {
  struct Case {
    const char* what;
    std::string body;
    ChatResponse expected;
  };
  // Usage that is absent or null stays none, while a usage object with a single count gives a full
  // ChatUsage with zeros for the rest: promptTokenCount 12 alone reads as {12, 0, 0, 0}. With 12,
  // 3 and 8 the order is input, output, cache read, and the cache write stays 0; totalTokenCount
  // 15 appears nowhere in the result.
  const Case cases[] = {
      {"parts a, none and b give ab",
       R"({"candidates":[{"content":{"parts":[{"text":"a"},{"inlineData":{}},{"text":"b"}]}}]})",
       {"ab"}},
      {"a text null adds nothing",
       R"({"candidates":[{"content":{"parts":[{"text":null},{"text":"x"}]}}]})",
       {"x"}},
      {"only a finishReason",
       R"({"candidates":[{"finishReason":"SAFETY"}]})",
       {"", StopReason{"SAFETY"}, std::nullopt}},
      {"content without parts", R"({"candidates":[{"content":{"role":"model"}}]})", {}},
      {"content null", R"({"candidates":[{"content":null,"finishReason":null}]})", {}},
      {"later candidates ignored",
       R"({"candidates":[{"content":{"parts":[{"text":"uno"}]}},{"content":{"parts":[{"text":"dos"}]}}]})",
       {"uno"}},
      {"only promptTokenCount 12",
       R"({"candidates":[{}],"usageMetadata":{"promptTokenCount":12}})",
       {"", std::nullopt, ChatUsage{12, 0, 0, 0}}},
      {"three counts",
       R"({"candidates":[{}],"usageMetadata":{"promptTokenCount":12,"candidatesTokenCount":3,"cachedContentTokenCount":8,"totalTokenCount":15}})",
       {"", std::nullopt, ChatUsage{12, 3, 8, 0}}},
      {"usageMetadata null", R"({"candidates":[{}],"usageMetadata":null})", {}},
  };
  for (const Case& c : cases)
    EXPECT_EQ(read_reply(c.body, ""), c.expected) << c.what;
}

// One bad value refuses the whole reply, even when the candidate itself could be read, and the
// parser's reason becomes part of the Backend text.
TEST(GeminiReadReply, FailuresOfTheWholeReply) {
  struct Case {
    const char* what;
    std::string body;
    std::string text;
  };
  // Columns count from 1 and point at the first character of the offending token. In the negative
  // count case, the text up to the colon after "promptTokenCount" takes 55 characters, so the
  // minus sign is column 56. For the repeated key it is the opening quote of the second
  // "candidates", column 18. 4294967296 is one more than 32 bits can hold.
  const Case cases[] = {
      {"no candidates key", R"({"usageMetadata":{"promptTokenCount":1}})",
       "response sin candidates"},
      {"an empty list", R"({"candidates":[]})", "response sin candidates"},
      {"a negative count", R"({"candidates":[{}],"usageMetadata":{"promptTokenCount":-1}})",
       "parseo response: invalid value: integer `-1`, expected u32 at line 1 column 56"},
      {"a fractional count", R"({"candidates":[{}],"usageMetadata":{"candidatesTokenCount":1.5}})",
       "parseo response: invalid type: floating point `1.5`, expected u32 at line 1 column 60"},
      {"a count past 32 bits",
       R"({"candidates":[{}],"usageMetadata":{"promptTokenCount":4294967296}})",
       "parseo response: invalid value: integer `4294967296`, expected u32 at line 1 column 56"},
      {"a part's text not a string", R"({"candidates":[{"content":{"parts":[{"text":1}]}}]})",
       "parseo response: invalid type: integer `1`, expected a string at line 1 column 45"},
      {"candidates twice", R"({"candidates":[],"candidates":[]})",
       "parseo response: duplicate field `candidates` at line 1 column 18"},
  };
  for (const Case& c : cases)
    EXPECT_EQ(read_reply(c.body, ""), std::unexpected(ChatError::backend(c.text))) << c.what;
}

// An envelope without a message gives an empty string, while a message of the wrong type, a
// missing error object or a body that is not JSON gives none. The optional keeps these two
// outcomes apart.
TEST(GeminiReadErrorMessage, TheEnvelopesMessageItsDefaultOrNone) {
  struct Case {
    std::string body;
    std::optional<std::string> message;
  };
  const Case cases[] = {
      {R"({"error":{"code":400,"message":"bad","status":"INVALID_ARGUMENT"}})", "bad"},
      {R"({"error":{"code":500}})", ""},
      {R"({"error":{"message":7}})", std::nullopt},
      {R"({"code":500})", std::nullopt},
      {"<html>", std::nullopt},
  };
  for (const Case& c : cases)
    EXPECT_EQ(read_error_message(c.body), c.message) << c.body;
}

}  // namespace
