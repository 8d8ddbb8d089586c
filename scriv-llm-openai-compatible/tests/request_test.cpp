// What goes on the wire, read from the bytes the loopback server received.
#include <gtest/gtest.h>

#include <limits>

#include "scriv_llm_openai_compatible/client.hpp"
#include "wire.hpp"

namespace {

using openai_test::body_of;
using openai_test::deepseek_at;
using openai_test::head_of;
using openai_test::says;
using plat::loopback::Server;
using scriv_llm_core::ChatError;
using scriv_llm_core::ChatImage;
using scriv_llm_core::ChatMessage;
using scriv_llm_core::ChatRequest;
using scriv_llm_core::Role;
using scriv_llm_openai_compatible::OpenAiCompatibleClient;

// What a request becomes as the body of the POST.
std::string posted_body(const ChatRequest& request) {
  // Sends the request to a server of its own and cuts the body out of the raw bytes, so a row
  // compares exactly what was posted.
  Server server({says("ok")});
  const auto reply = deepseek_at(server).complete(request);
  EXPECT_TRUE(reply.has_value()) << (reply ? "" : to_string(reply.error()));
  // The check above does not end the function, so a call that failed before sending gets here with
  // nothing received, and indexing the first request would be out of bounds.
  if (server.received().empty()) return "(nothing received)";
  return body_of(server.received()[0].request);
}

// The default temperature, 0.5, is exact in binary, so widening it from float adds no digits and
// it prints as 0.5.
ChatRequest turns(std::vector<ChatMessage> messages, std::optional<std::string> system,
                  float temperature = 0.5f) {
  return {.messages = std::move(messages),
          .system = std::move(system),
          .max_tokens = 300,
          .temperature = temperature};
}

// Bodies are compared as whole strings, so a space or a changed key order fails. Byte order gives
// max_tokens, messages, model, temperature at the top level, and content before role in each
// message.
TEST(RequestBody, IsCompactWithKeysInByteOrder) {
  const ChatMessage u{Role::User, "U", {}};
  struct Case {
    const char* what;
    ChatRequest request;
    std::string body;
  };
  // The system text becomes the first message, ahead of the turns, and is left out only when it is
  // absent. A temperature is written as the double its float widens to, so 0.2f shows the digits
  // of the nearest float. JSON has no literal for NaN or infinity, hence null.
  const Case cases[] = {
      {"the documented example", turns({u}, "S"),
       R"({"max_tokens":300,"messages":[{"content":"S","role":"system"},{"content":"U","role":"user"}],"model":"deepseek-chat","temperature":0.5})"},
      {"0.2 widened from a float", turns({u}, std::nullopt, 0.2f),
       R"({"max_tokens":300,"messages":[{"content":"U","role":"user"}],"model":"deepseek-chat","temperature":0.20000000298023224})"},
      {"0.0", turns({u}, std::nullopt, 0.0f),
       R"({"max_tokens":300,"messages":[{"content":"U","role":"user"}],"model":"deepseek-chat","temperature":0.0})"},
      {"NaN is null", turns({u}, std::nullopt, std::numeric_limits<float>::quiet_NaN()),
       R"({"max_tokens":300,"messages":[{"content":"U","role":"user"}],"model":"deepseek-chat","temperature":null})"},
      {"infinity is null", turns({u}, std::nullopt, std::numeric_limits<float>::infinity()),
       R"({"max_tokens":300,"messages":[{"content":"U","role":"user"}],"model":"deepseek-chat","temperature":null})"},
      {"an empty system text is still sent", turns({u}, ""),
       R"({"max_tokens":300,"messages":[{"content":"","role":"system"},{"content":"U","role":"user"}],"model":"deepseek-chat","temperature":0.5})"},
      {"no system text and no messages", turns({}, std::nullopt),
       R"({"max_tokens":300,"messages":[],"model":"deepseek-chat","temperature":0.5})"},
      {"images are dropped",
       turns({{Role::User, "mira", {ChatImage{"image/png", "iVBORw0KGgo="}}}}, std::nullopt),
       R"({"max_tokens":300,"messages":[{"content":"mira","role":"user"}],"model":"deepseek-chat","temperature":0.5})"},
      {"turns in order, assistant included",
       turns({u, {Role::Assistant, "A", {}}, {Role::User, "U2", {}}}, std::nullopt),
       R"({"max_tokens":300,"messages":[{"content":"U","role":"user"},{"content":"A","role":"assistant"},{"content":"U2","role":"user"}],"model":"deepseek-chat","temperature":0.5})"},
      {"non-ASCII text as UTF-8, escapes where JSON needs them",
       turns({{Role::User, "«Am» — ñ\n\"cita\"\t\\ \x01", {}}}, std::nullopt),
       "{\"max_tokens\":300,\"messages\":[{\"content\":\"«Am» — ñ\\n\\\"cita\\\"\\t\\\\ "
       "\\u0001\",\"role\":\"user\"}],\"model\":\"deepseek-chat\",\"temperature\":0.5}"},
  };
  for (const Case& c : cases)
    EXPECT_EQ(posted_body(c.request), c.body) << c.what;
}

TEST(RequestHeaders, ContentTypeAndTheBearerKeyOrNoAuthorizationAtAll) {
  struct Case {
    const char* what;
    std::optional<std::string> key;
    std::string authorization;  // the header line, or "" for none
  };
  // No key is passed as an explicit nullopt, because leaving the argument out would make
  // deepseek_at use kKey. Tab and bytes from 0x80 up are accepted and go out unchanged.
  const Case cases[] = {
      {"a key", "sk-test-0123456789", "authorization: Bearer sk-test-0123456789\r\n"},
      {"an empty key", "", "authorization: Bearer \r\n"},
      {"a key with a tab and bytes from 0x80", "a\tb\x80\xff",
       "authorization: Bearer a\tb\x80\xff\r\n"},
      {"no key (Ollama)", std::nullopt, ""},
  };
  for (const Case& c : cases) {
    Server server({says("ok")});
    // This ends the test on failure, so the first received request exists when the next line reads
    // it.
    ASSERT_TRUE(deepseek_at(server, c.key).complete(ChatRequest::una_vuelta("hola", 8))) << c.what;
    // head_of lower-cases only header names, so the request line and the key's bytes compare
    // exactly. It also keeps the line break after the last header, so a full header line is found
    // wherever it stands.
    const std::string head = head_of(server.received()[0].request);
    EXPECT_TRUE(head.starts_with("POST /chat/completions HTTP/1.1\r\n")) << head;
    EXPECT_NE(head.find("\r\ncontent-type: application/json\r\n"), std::string::npos) << head;
    if (c.authorization.empty()) {
      EXPECT_EQ(head.find("authorization"), std::string::npos) << c.what << "\n" << head;
    } else {
      // The leading line break ties the match to the start of a header line.
      EXPECT_NE(head.find("\r\n" + c.authorization), std::string::npos) << c.what << "\n" << head;
    }
  }
}

// Line feed, carriage return, NUL and 0x7f are refused, unlike the tab accepted above. A line
// break let through would end the header early: the second key would add an X-Otro header of its
// own.
TEST(RequestHeaders, AKeyWithAControlByteEndsTheCallBeforeAnyConnection) {
  // The key with a NUL needs its length, 6; built from the pointer alone it would stop at "sk" and
  // be an acceptable key.
  for (const std::string& key : {std::string("sk-abc\n"), std::string("sk\r\nX-Otro: 1"),
                                 std::string("sk\0abc", 6), std::string("sk\x7f")}) {
    Server server({says("ok")});
    EXPECT_EQ(deepseek_at(server, key).complete(ChatRequest::una_vuelta("hola", 8)),
              std::unexpected(ChatError::backend("api key con bytes inválidos")));
    // The refusal must come before the socket is opened, not merely before the request is written.
    EXPECT_EQ(server.connections(), 0u);
  }
}

}  // namespace
