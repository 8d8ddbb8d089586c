// How a reply becomes a ChatResponse or a ChatError: status rows through the loopback server,
// body rows through the reader the client uses.
#include <gtest/gtest.h>

#include "scriv_llm_openai_compatible/replies.hpp"
#include "wire.hpp"

namespace {

using openai_test::deepseek_at;
using openai_test::kKey;
using plat::loopback::Reply;
using plat::loopback::Server;
using scriv_llm_core::ChatError;
using scriv_llm_core::ChatRequest;
using scriv_llm_core::ChatResponse;
using scriv_llm_core::ChatResult;
using scriv_llm_core::ChatUsage;
using scriv_llm_core::StopReason;
using scriv_llm_openai_compatible::read_reply;

// Runs one whole call against a server that has a single scripted reply, and returns whatever the
// client made of it. The count must be exactly one: a client that retried a 429 or a 500 would
// connect again and fail here, whatever result it returned.
ChatResult exchange(Reply reply) {
  Server server({std::move(reply)});
  ChatResult result = deepseek_at(server).complete(ChatRequest::una_vuelta("hola", 8));
  EXPECT_EQ(server.connections(), 1u);
  return result;
}

// The status decides first how the body is used. 401 and 403 give the same credential error and
// 429 the rate limit, all three without the body's text. The other rows outside 2xx become a
// back-end error built as "HTTP", the code, its reason phrase, a colon and a detail. 2xx bodies go
// on to be read as replies, so 201 gives text just as 200 would.
TEST(Status, EachStatusRow) {
  struct Case {
    Reply reply;
    ChatResult expected;
  };
  // The detail is the record's message when the body reads as an error record, else the body
  // itself. An error object without a message still counts as a record, so its detail is empty and
  // the text ends after the colon and space; a null message does not, so the whole JSON is quoted.
  // Bytes that are not UTF-8 become U+FFFD one by one: \xe9\xff gives two. The 301 row carries a
  // Location on another port, and its expected text shows the redirect is reported, not followed.
  const Case cases[] = {
      {{.status = 401, .body = R"({"error":{"message":"bad key"}})"},
       std::unexpected(ChatError::invalid_credential())},
      {{.status = 403, .body = "<html>prohibido</html>"},
       std::unexpected(ChatError::invalid_credential())},
      {{.status = 429, .body = R"({"error":{"message":"slow down"}})"},
       std::unexpected(ChatError::rate_limited())},
      {{.status = 500, .body = R"({"error":{"message":"boom"}})"},
       std::unexpected(ChatError::backend("HTTP 500 Internal Server Error: boom"))},
      {{.status = 500, .body = R"({"error":{}})"},
       std::unexpected(ChatError::backend("HTTP 500 Internal Server Error: "))},
      {{.status = 500, .body = R"({"error":{"message":null}})"},
       std::unexpected(
           ChatError::backend(R"(HTTP 500 Internal Server Error: {"error":{"message":null}})"))},
      {{.status = 502, .body = "upstream down"},
       std::unexpected(ChatError::backend("HTTP 502 Bad Gateway: upstream down"))},
      {{.status = 404, .body = "404 page not found"},
       std::unexpected(ChatError::backend("HTTP 404 Not Found: 404 page not found"))},
      {{.status = 503, .body = "caf\xe9\xff"},
       std::unexpected(ChatError::backend("HTTP 503 Service Unavailable: caf\uFFFD\uFFFD"))},
      {{.status = 599, .body = R"({"error":{"message":"raro"}})"},
       std::unexpected(ChatError::backend("HTTP 599 <unknown status code>: raro"))},
      {{.status = 301,
        .headers = {{"Location", "http://127.0.0.1:9/chat/completions"}},
        .body = "moved"},
       std::unexpected(ChatError::backend("HTTP 301 Moved Permanently: moved"))},
      {{.status = 200, .body = R"({"choices":[]})"},
       std::unexpected(ChatError::backend("response sin choices"))},
      {{.status = 201, .body = R"({"choices":[{"message":{"content":"creado"}}]})"},
       ChatResponse{"creado"}},
  };
  // The reply is passed by value, so each row stays intact and its status can still be printed on
  // failure.
  for (const Case& c : cases)
    EXPECT_EQ(exchange(c.reply), c.expected) << c.reply.status;
}

// deepseek_at sends kKey unless told otherwise, so these replies echo the very key the client
// holds. Three paths are covered: a message inside an error record, a raw body, and a parse error
// that quotes the value it rejected.
TEST(Status, AnErrorTextNeverCarriesTheKey) {
  const std::string echoed = "Incorrect API key provided: " + std::string(kKey) + ".";
  // 400 is used because its error carries the server's text; a 401 would give the fixed credential
  // error and prove nothing about masking.
  const ChatResult got =
      exchange({.status = 400, .body = R"({"error":{"message":")" + echoed + R"("}})"});
  // Only the key itself gives way to three asterisks; the words around it and the final full stop
  // stay.
  EXPECT_EQ(got, std::unexpected(
                     ChatError::backend("HTTP 400 Bad Request: Incorrect API key provided: ***.")));
  // Nor when the body is no error record, nor when a 2xx quotes it where a count belongs.
  EXPECT_EQ(exchange({.status = 400, .body = "clave " + std::string(kKey)}),
            std::unexpected(ChatError::backend("HTTP 400 Bad Request: clave ***")));
  // The key stands as a string where prompt_tokens needs a number, so the parse error quotes it.
  // The empty choices would give an error of their own, but that one has no asterisks, so the
  // checks below also show that the bad count is reported first.
  const ChatResult quoted = exchange(
      {.body = R"({"choices":[],"usage":{"prompt_tokens":")" + std::string(kKey) + R"("}})"});
  // This must stop the test on a value, since calling error() on an expected that holds one is
  // undefined.
  ASSERT_FALSE(quoted.has_value());
  // Both checks are needed: absence of the key alone would also hold for an error that quoted
  // nothing.
  EXPECT_EQ(quoted.error().text.find(kKey), std::string::npos) << quoted.error().text;
  EXPECT_NE(quoted.error().text.find("***"), std::string::npos) << quoted.error().text;
}

// The response expected from a choice whose content is "x" and which has no finish_reason, so rows
// that use it differ only in their usage.
ChatResponse usage_of(std::optional<ChatUsage> usage) {
  return {.text = "x", .stop_reason = std::nullopt, .usage = usage};
}

TEST(ReadReply, TheFirstChoiceAndTheUsage) {
  const std::string choice = R"("choices":[{"message":{"content":"x"}}])";
  struct Case {
    const char* what;
    std::string body;
    ChatResponse expected;
  };
  // Counts are reported as sent: with 10 prompt tokens and 3 from the cache the row expects 10 and
  // 3, not 7 and 3. A missing or null count is 0, while a missing or null usage is no usage at
  // all, which differs from four zeros. The fourth count stays 0 in each row that has a usage.
  const Case cases[] = {
      {"text and stop reason",
       R"({"choices":[{"message":{"content":"Am F C G"},"finish_reason":"length"}]})",
       {"Am F C G", StopReason{"length"}, std::nullopt}},
      {"an empty message", R"({"choices":[{"message":{}}]})", {}},
      {"content null", R"({"choices":[{"message":{"content":null},"finish_reason":null}]})", {}},
      {"two choices: the first counts",
       R"({"choices":[{"message":{"content":"uno"},"finish_reason":"stop"},{"message":{"content":"dos"}}]})",
       {"uno", StopReason{"stop"}, std::nullopt}},
      {"unknown keys anywhere, also repeated",
       R"({"id":"a","id":"b","choices":[{"index":0,"message":{"role":"assistant","content":"x","x":1,"x":2}}]})",
       usage_of(std::nullopt)},
      {"the cache hit beside cached tokens wins",
       "{" + choice +
           R"(,"usage":{"prompt_tokens":10,"completion_tokens":5,"prompt_cache_hit_tokens":3,"prompt_tokens_details":{"cached_tokens":7}}})",
       usage_of(ChatUsage{10, 5, 3, 0})},
      {"cached tokens alone",
       "{" + choice +
           R"(,"usage":{"prompt_tokens":10,"completion_tokens":5,"prompt_tokens_details":{"cached_tokens":7}}})",
       usage_of(ChatUsage{10, 5, 7, 0})},
      {"neither", "{" + choice + R"(,"usage":{"prompt_tokens":10,"completion_tokens":5}})",
       usage_of(ChatUsage{10, 5, 0, 0})},
      {"null details and counts",
       "{" + choice +
           R"(,"usage":{"prompt_tokens":null,"prompt_tokens_details":null,"prompt_cache_hit_tokens":null}})",
       usage_of(ChatUsage{})},
      {"an empty usage is four zeros", "{" + choice + R"(,"usage":{}})", usage_of(ChatUsage{})},
      {"usage null is none", "{" + choice + R"(,"usage":null})", usage_of(std::nullopt)},
      {"the largest count", "{" + choice + R"(,"usage":{"prompt_tokens":4294967295}})",
       usage_of(ChatUsage{4294967295u, 0, 0, 0})},
  };
  for (const Case& c : cases)
    EXPECT_EQ(read_reply(c.body, ""), c.expected) << c.what;
}

// The whole error text is compared, so a change in wording or in how columns are counted fails
// here. Unknown keys may repeat, as the test above shows, but a second `choices` is an error.
TEST(ReadReply, AnUnreadableBodySaysWhereAndWhy) {
  const std::string choice = R"("choices":[{"message":{"content":"x"}}])";
  struct Case {
    const char* what;
    std::string body;
    std::string text;
  };
  // Columns count from 1. A missing field is reported at the brace that closes its object: in the
  // first row the choice's brace is the 36th character. A wrong value is reported at its first
  // character, so 12.0, -1 and 4294967296 all give column 67 despite their lengths, and a
  // duplicate at the opening quote of the second key, column 15.
  const Case cases[] = {
      {"a choice without message", R"({"choices":[{"finish_reason":"stop"}]})",
       "parseo response: missing field `message` at line 1 column 36"},
      {"no choices key", R"({"usage":{}})",
       "parseo response: missing field `choices` at line 1 column 12"},
      {"a fractional count", "{" + choice + R"(,"usage":{"prompt_tokens":12.0}})",
       "parseo response: invalid type: floating point `12.0`, expected u32 at line 1 column 67"},
      {"a negative count", "{" + choice + R"(,"usage":{"prompt_tokens":-1}})",
       "parseo response: invalid value: integer `-1`, expected u32 at line 1 column 67"},
      {"a count past 32 bits", "{" + choice + R"(,"usage":{"prompt_tokens":4294967296}})",
       "parseo response: invalid value: integer `4294967296`, expected u32 at line 1 column 67"},
      {"choices given twice", R"({"choices":[],"choices":[]})",
       "parseo response: duplicate field `choices` at line 1 column 15"},
      {"an array, not an object", R"([[{"message":{}}]])",
       "parseo response: invalid type: sequence, expected struct OpenAiChatResponse at line 1 "
       "column 1"},
      {"not JSON", "Service Unavailable", "parseo response: expected value at line 1 column 1"},
      {"content of another type", R"({"choices":[{"message":{"content":3}}]})",
       "parseo response: invalid type: integer `3`, expected a string at line 1 column 35"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(read_reply(c.body, ""), std::unexpected(ChatError::backend(c.text))) << c.what;
  }
}

}  // namespace
