// The Messages body: key order, the cached system block, images before the text block, the
// temperature's exact double.
#include <gtest/gtest.h>

#include <limits>

#include "scriv_llm_anthropic/client.hpp"

namespace {

using scriv_llm_anthropic::AnthropicClient;
using scriv_llm_core::ChatImage;
using scriv_llm_core::ChatMessage;
using scriv_llm_core::ChatRequest;
using scriv_llm_core::Role;

ChatRequest two_turns() {
  ChatRequest r = ChatRequest::una_vuelta("hola", 64);
  r.messages.push_back({Role::Assistant, "¿sí?", {}});
  return r;
}

TEST(AnthropicPayload, EachRequestShape) {
  const auto client = *AnthropicClient::with_api_key("k");
  const ChatImage png{"image/png", "iVBORw0KGgo="};
  const ChatImage jpeg{"image/jpeg", "/9j/4AAQ"};
  ChatRequest images = ChatRequest::una_vuelta("hola", 10);
  images.messages[0].images = {png, jpeg};
  ChatRequest empty_text_image;
  empty_text_image.messages = {{Role::User, "", {png}}};

  struct Case {
    const char* what;
    ChatRequest request;
    std::string body;
  };
  const Case cases[] = {
      {"one turn, no system", ChatRequest::una_vuelta("hola", 64),
       R"({"max_tokens":64,"messages":[{"content":"hola","role":"user"}],"model":"claude-sonnet-4-6","temperature":0.20000000298023224})"},
      {"the system text as one cached block",
       ChatRequest::una_vuelta("hola", 64).con_sistema("Breve."),
       R"({"max_tokens":64,"messages":[{"content":"hola","role":"user"}],"model":"claude-sonnet-4-6","system":[{"cache_control":{"type":"ephemeral"},"text":"Breve.","type":"text"}],"temperature":0.20000000298023224})"},
      {"an empty system text still sent", ChatRequest::una_vuelta("hola", 64).con_sistema(""),
       R"({"max_tokens":64,"messages":[{"content":"hola","role":"user"}],"model":"claude-sonnet-4-6","system":[{"cache_control":{"type":"ephemeral"},"text":"","type":"text"}],"temperature":0.20000000298023224})"},
      {"roles and a half temperature", two_turns().con_temperatura(0.5f),
       R"({"max_tokens":64,"messages":[{"content":"hola","role":"user"},{"content":"¿sí?","role":"assistant"}],"model":"claude-sonnet-4-6","temperature":0.5})"},
      {"two images, then the text block", images,
       R"({"max_tokens":10,"messages":[{"content":[{"source":{"data":"iVBORw0KGgo=","media_type":"image/png","type":"base64"},"type":"image"},{"source":{"data":"/9j/4AAQ","media_type":"image/jpeg","type":"base64"},"type":"image"},{"text":"hola","type":"text"}],"role":"user"}],"model":"claude-sonnet-4-6","temperature":0.20000000298023224})"},
      {"an image with an empty text keeps the text block", empty_text_image,
       R"({"max_tokens":0,"messages":[{"content":[{"source":{"data":"iVBORw0KGgo=","media_type":"image/png","type":"base64"},"type":"image"},{"text":"","type":"text"}],"role":"user"}],"model":"claude-sonnet-4-6","temperature":0.20000000298023224})"},
      {"no messages", ChatRequest{},
       R"({"max_tokens":0,"messages":[],"model":"claude-sonnet-4-6","temperature":0.20000000298023224})"},
      {"NaN is null",
       ChatRequest::una_vuelta("a", 1).con_temperatura(std::numeric_limits<float>::quiet_NaN()),
       R"({"max_tokens":1,"messages":[{"content":"a","role":"user"}],"model":"claude-sonnet-4-6","temperature":null})"},
  };
  for (const Case& c : cases)
    EXPECT_EQ(client.construir_payload(c.request), c.body) << c.what;
}

TEST(AnthropicPayload, WithoutCachingTheSystemIsPlainText) {
  auto client = *AnthropicClient::with_api_key("k");
  EXPECT_TRUE(client.cache_system);
  client.cache_system = false;
  EXPECT_EQ(
      client.with_model("m").construir_payload(ChatRequest::una_vuelta("a", 1).con_sistema("S")),
      R"({"max_tokens":1,"messages":[{"content":"a","role":"user"}],"model":"m","system":"S","temperature":0.20000000298023224})");
}

}  // namespace
