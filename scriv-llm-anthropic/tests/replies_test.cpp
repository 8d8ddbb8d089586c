// The Messages reply records: text blocks only, the required usage counts, the error envelope.
#include "scriv_llm_anthropic/replies.hpp"

#include <gtest/gtest.h>

#include "support/chat_print.hpp"

namespace {

using scriv_llm_anthropic::read_error_message;
using scriv_llm_anthropic::read_reply;
using scriv_llm_core::ChatError;
using scriv_llm_core::ChatResponse;
using scriv_llm_core::ChatUsage;
using scriv_llm_core::StopReason;

TEST(AnthropicReadReply, TextsJoinedAndTheUsage) {
  struct Case {
    const char* what;
    std::string body;
    ChatResponse expected;
  };
  const Case cases[] = {
      {"two blocks joined, \"text\" before \"type\"",
       R"({"content":[{"type":"text","text":"Hola, "},{"text":"mundo","type":"text","citations":null}],"stop_reason":"end_turn"})",
       {"Hola, mundo", StopReason{"end_turn"}, std::nullopt}},
      {"empty content", R"({"content":[]})", {}},
      {"null stop reason and usage", R"({"content":[],"stop_reason":null,"usage":null})", {}},
      {"cache counts absent are 0",
       R"({"content":[],"usage":{"input_tokens":10,"output_tokens":3}})",
       {"", std::nullopt, ChatUsage{10, 3, 0, 0}}},
      {"cache counts null are 0",
       R"({"content":[],"usage":{"input_tokens":10,"output_tokens":3,"cache_read_input_tokens":null,"cache_creation_input_tokens":null}})",
       {"", std::nullopt, ChatUsage{10, 3, 0, 0}}},
      {"all four counts",
       R"({"content":[],"usage":{"cache_creation_input_tokens":7,"cache_read_input_tokens":5,"input_tokens":10,"output_tokens":3,"service_tier":"standard"}})",
       {"", std::nullopt, ChatUsage{10, 3, 5, 7}}},
  };
  for (const Case& c : cases)
    EXPECT_EQ(read_reply(c.body, ""), c.expected) << c.what;
}

TEST(AnthropicReadReply, WhatMakesTheWholeReplyUnreadable) {
  struct Case {
    const char* what;
    std::string body;
    std::string text;
  };
  const Case cases[] = {
      {"a tool_use block",
       R"({"content":[{"type":"text","text":"a"},{"type":"tool_use","id":"t","name":"f","input":{}}]})",
       "unknown variant `tool_use`, expected `text` at line 1 column 89"},
      {"usage without input_tokens", R"({"content":[],"usage":{"output_tokens":3}})",
       "missing field `input_tokens` at line 1 column 41"},
      {"no content", R"({"stop_reason":"end_turn"})",
       "missing field `content` at line 1 column 26"},
      {"a negative count", R"({"content":[],"usage":{"input_tokens":-1,"output_tokens":0}})",
       "invalid value: integer `-1`, expected u32 at line 1 column 39"},
      {"content given twice", R"({"content":[],"content":[]})",
       "duplicate field `content` at line 1 column 15"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(read_reply(c.body, ""),
              std::unexpected(ChatError::backend("parseo response: " + c.text)))
        << c.what;
  }
}

TEST(AnthropicReadErrorMessage, TheEnvelopesMessageItsDefaultOrNone) {
  struct Case {
    std::string body;
    std::optional<std::string> message;
  };
  const Case cases[] = {
      {R"({"type":"error","error":{"type":"not_found_error","message":"model: x"}})", "model: x"},
      {R"({"error": {}})", ""},
      {R"({"error":{"message":null}})", std::nullopt},
      {R"({"error":{"type":3}})", std::nullopt},
      {R"({"message":"flat"})", std::nullopt},
      {"<html></html>", std::nullopt},
  };
  for (const Case& c : cases)
    EXPECT_EQ(read_error_message(c.body), c.message) << c.body;
}

}  // namespace
