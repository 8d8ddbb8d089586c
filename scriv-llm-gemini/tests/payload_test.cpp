// The generateContent body: parts, roles, generationConfig, systemInstruction, key order.
#include <gtest/gtest.h>

#include <limits>

#include "scriv_llm_gemini/client.hpp"

namespace {

using scriv_llm_core::ChatImage;
using scriv_llm_core::ChatRequest;
using scriv_llm_core::Role;
using scriv_llm_gemini::GeminiClient;

// One client serves all the cases, and each body is compared as whole text, so a change in key
// order, spacing or number format fails just as a wrong value does. Keys are expected in byte
// order: contents, generationConfig, systemInstruction, and inside an image data before mimeType.
TEST(GeminiPayload, EachRequestShape) {
  const auto client = *GeminiClient::with_api_key("k");
  ChatRequest exchange = ChatRequest::una_vuelta("hola", 64);
  exchange.messages.push_back({Role::Assistant, "¿sí?", {}});
  exchange.messages.push_back({Role::User, "sí", {}});
  ChatRequest infinite = ChatRequest::una_vuelta("a", 1);
  // JSON has no number for infinity, so the temperature key is expected to stay, with null as its
  // value.
  infinite.temperature = std::numeric_limits<float>::infinity();
  // Built from the defaults, so the temperature is still 0.2f, which prints as 0.20000000298023224
  // once widened to a double. The empty text keeps a part of its own: one text and two images make
  // three parts.
  ChatRequest images;
  images.max_tokens = 5;
  images.messages = {{Role::Assistant, "", {{"image/png", "iVBO"}, {"image/jpeg", "/9j/"}}}};

  struct Case {
    const char* what;
    ChatRequest request;
    std::string body;
  };
  // 0.5 has an exact binary form and prints short, unlike 0.2. A request without messages still
  // writes its contents list, empty, and a limit of 0.
  const Case cases[] = {
      {"one turn", ChatRequest::una_vuelta("hola", 64),
       R"({"contents":[{"parts":[{"text":"hola"}],"role":"user"}],"generationConfig":{"maxOutputTokens":64,"temperature":0.20000000298023224}})"},
      {"the assistant is \"model\"", exchange.con_temperatura(0.5f),
       R"({"contents":[{"parts":[{"text":"hola"}],"role":"user"},{"parts":[{"text":"¿sí?"}],"role":"model"},{"parts":[{"text":"sí"}],"role":"user"}],"generationConfig":{"maxOutputTokens":64,"temperature":0.5}})"},
      {"empty content with two images: three parts, whatever the role", images,
       R"({"contents":[{"parts":[{"text":""},{"inlineData":{"data":"iVBO","mimeType":"image/png"}},{"inlineData":{"data":"/9j/","mimeType":"image/jpeg"}}],"role":"model"}],"generationConfig":{"maxOutputTokens":5,"temperature":0.20000000298023224}})"},
      {"a system text", ChatRequest::una_vuelta("a", 1).con_sistema("Breve."),
       R"({"contents":[{"parts":[{"text":"a"}],"role":"user"}],"generationConfig":{"maxOutputTokens":1,"temperature":0.20000000298023224},"systemInstruction":{"parts":[{"text":"Breve."}]}})"},
      {"an empty system text still sent", ChatRequest::una_vuelta("a", 1).con_sistema(""),
       R"({"contents":[{"parts":[{"text":"a"}],"role":"user"}],"generationConfig":{"maxOutputTokens":1,"temperature":0.20000000298023224},"systemInstruction":{"parts":[{"text":""}]}})"},
      {"no messages", ChatRequest{},
       R"({"contents":[],"generationConfig":{"maxOutputTokens":0,"temperature":0.20000000298023224}})"},
      {"infinity is null", infinite,
       R"({"contents":[{"parts":[{"text":"a"}],"role":"user"}],"generationConfig":{"maxOutputTokens":1,"temperature":null}})"},
  };
  for (const Case& c : cases)
    EXPECT_EQ(client.construir_payload(c.request), c.body) << c.what;
}

}  // namespace
