// The Messages exchange against the loopback server: what is sent, how each status ends, where
// an exchange can fail, the constructors, and the replies the API reference documents.
#include <gtest/gtest.h>

#include <chrono>
#include <fstream>
#include <sstream>
#include <thread>

#include "scriv_llm_anthropic/client.hpp"
#include "wire.hpp"

namespace {

using namespace std::chrono_literals;
using anthropic_test::anthropic_at;
using anthropic_test::body_of;
using anthropic_test::kKey;
using anthropic_test::says;
using plat::loopback::Reply;
using plat::loopback::Server;
using scriv_llm_anthropic::AnthropicClient;
using scriv_llm_core::ChatError;
using scriv_llm_core::ChatRequest;
using scriv_llm_core::ChatResponse;
using scriv_llm_core::ChatResult;
using scriv_llm_core::ChatUsage;
using scriv_llm_core::StopReason;

const ChatRequest kHola = ChatRequest::una_vuelta("hola", 8);
// Long enough for a loaded machine to send the head, short enough to end a stall.
const ChatRequest kFourSeconds = ChatRequest::una_vuelta("hola", 8).con_espera(4);

TEST(AnthropicWire, ThePathTheThreeHeadersInOrderAndTheBody) {
  Server server({says("ok")});
  const auto client = anthropic_at(server);
  ASSERT_TRUE(client.complete(kHola.con_sistema("S")));
  const std::string sent = server.received()[0].request;
  EXPECT_TRUE(sent.starts_with("POST /v1/messages HTTP/1.1\r\n")) << sent;
  EXPECT_NE(sent.find("\r\nx-api-key: " + std::string(kKey) +
                      "\r\nanthropic-version: 2023-06-01\r\ncontent-type: application/json\r\n"),
            std::string::npos)
      << sent;
  EXPECT_EQ(body_of(sent), client.construir_payload(kHola.con_sistema("S")));
}

TEST(AnthropicWire, WhichKeysAreSent) {
  struct Case {
    std::string key;
    bool sent;
  };
  const Case cases[] = {
      {"sk-ant\n", false},
      {"sk-\r-ant", false},
      {std::string("a\0b", 3), false},
      {"sk-ant\x7f", false},
      {"sk\tant", true},
      {"sk-ant-\x80\xff", true},
      {"", true},
  };
  for (const Case& c : cases) {
    Server server({says("ok")});
    const auto got = anthropic_at(server, c.key).complete(kHola);
    if (c.sent) {
      EXPECT_TRUE(got.has_value()) << c.key;
      ASSERT_EQ(server.received().size(), 1u) << c.key;
      // libcurl writes an empty value without the blank.
      const std::string line = c.key.empty() ? "x-api-key:" : "x-api-key: " + c.key;
      EXPECT_NE(server.received()[0].request.find("\r\n" + line + "\r\n"), std::string::npos);
    } else {
      EXPECT_EQ(got, std::unexpected(ChatError::backend("api key con bytes inválidos"))) << c.key;
      EXPECT_EQ(server.connections(), 0u) << c.key;
    }
  }
}

TEST(AnthropicStatus, EachStatusRow) {
  const std::string page = "<html><body><h1>502 Bad Gateway</h1></body></html>";
  struct Case {
    Reply reply;
    ChatResult expected;
  };
  const Case cases[] = {
      {{.status = 401, .body = R"({"type":"error","error":{"type":"authentication_error"}})"},
       std::unexpected(ChatError::invalid_credential())},
      {{.status = 403, .body = "no"}, std::unexpected(ChatError::invalid_credential())},
      {{.status = 429, .body = "{}"}, std::unexpected(ChatError::rate_limited())},
      {{.status = 400, .body = R"({"error": {}})"},
       std::unexpected(ChatError::backend("HTTP 400 Bad Request: "))},
      {{.status = 400,
        .body =
            R"({"type":"error","error":{"type":"invalid_request_error","message":"max_tokens: required"}})"},
       std::unexpected(ChatError::backend("HTTP 400 Bad Request: max_tokens: required"))},
      {{.status = 502, .body = page},
       std::unexpected(ChatError::backend("HTTP 502 Bad Gateway: " + page))},
      {{.status = 500, .body = R"({"error":{"message":null}})"},
       std::unexpected(
           ChatError::backend(R"(HTTP 500 Internal Server Error: {"error":{"message":null}})"))},
      {{.status = 529, .body = R"({"error":{"type":"overloaded_error","message":"Overloaded"}})"},
       std::unexpected(ChatError::backend("HTTP 529 <unknown status code>: Overloaded"))},
      {{.status = 400, .body = R"({"error":{"message":"bad key )" + std::string(kKey) + "\"}}"},
       std::unexpected(ChatError::backend("HTTP 400 Bad Request: bad key ***"))},
      {{.status = 301, .headers = {{"Location", "http://127.0.0.1:9/v1/messages"}}},
       std::unexpected(ChatError::backend("HTTP 301 Moved Permanently: "))},
      {says("listo"), ChatResponse{"listo", StopReason{"end_turn"}, std::nullopt}},
  };
  for (const Case& c : cases) {
    Server server({c.reply});
    EXPECT_EQ(anthropic_at(server).complete(kHola), c.expected) << c.reply.status << c.reply.body;
    EXPECT_EQ(server.connections(), 1u);
  }
}

TEST(AnthropicStatus, AnEmptyReplyGivesNoPiece) {
  Server server({{.body = R"({"content":[],"stop_reason":"end_turn"})"}});
  int pieces = 0;
  EXPECT_EQ(anthropic_at(server).stream(kHola, [&](std::string_view) { ++pieces; }),
            (ChatResponse{"", StopReason{"end_turn"}, std::nullopt}));
  EXPECT_EQ(pieces, 0);
}

TEST(AnthropicFailurePoints, NamedAfterThePathOrTheBody) {
  struct Case {
    const char* what;
    Reply reply;
    std::string starts;
  };
  const Case cases[] = {
      {"a stall before the head", {.pause_before_head = 60s}, "POST messages: "},
      {"a body cut short", {.body = "{\"co", .content_length = 99}, "leer body: "},
      {"a body cut short under a 401",
       {.status = 401, .body = "{", .content_length = 9},
       "leer body: "},
  };
  for (const Case& c : cases) {
    Server server({c.reply});
    const auto got = anthropic_at(server).complete(kFourSeconds);
    ASSERT_FALSE(got.has_value()) << c.what;
    EXPECT_EQ(got.error().kind, ChatError::Network) << c.what;
    EXPECT_TRUE(got.error().text.starts_with(c.starts)) << c.what << ": " << got.error().text;
  }
  const auto got =
      AnthropicClient::with_api_key("k")->with_endpoint("no es una url").complete(kHola);
  ASSERT_FALSE(got.has_value());
  EXPECT_TRUE(got.error().text.starts_with("POST messages: ")) << got.error().text;
}

TEST(AnthropicFailurePoints, AStopEndsTheExchange) {
  Server server({{.pause_before_head = 60s}});
  std::stop_source stop;
  std::thread stopper([&] {
    server.wait_read(1, 30s);
    stop.request_stop();
  });
  EXPECT_EQ(anthropic_at(server).complete(kHola, stop.get_token()),
            std::unexpected(ChatError::cancelled()));
  stopper.join();
}

TEST(AnthropicConstruction, FromTheEnvironmentAndTheBuilders) {
  using plat::sys::Env;
  for (const Env& env : {Env::of({}), Env::of({{"ANTHROPIC_API_KEY", "\xc3("}}),
                         Env::of({{"ANTHROPIC_KEY", "x"}})}) {
    EXPECT_EQ(AnthropicClient::from_env(env).error(),
              ChatError::missing_credential("ANTHROPIC_API_KEY"));
  }
  const auto client = AnthropicClient::from_env(Env::of({{"ANTHROPIC_API_KEY", ""}}));
  ASSERT_TRUE(client.has_value());
  EXPECT_EQ(client->endpoint, "https://api.anthropic.com/v1/messages");
  EXPECT_EQ(client->model_id(), "claude-sonnet-4-6");
  EXPECT_EQ(client->api_key, "");
  EXPECT_TRUE(client->ve_imagenes());
  EXPECT_TRUE(client->cache_system);
  EXPECT_EQ(client->http.options().timeout, 60s);

  const auto changed = client->with_model(" m ").with_endpoint("http://127.0.0.1:1/x");
  EXPECT_EQ(changed.model_id(), " m ");
  EXPECT_EQ(changed.endpoint, "http://127.0.0.1:1/x");
  EXPECT_EQ(client->model_id(), "claude-sonnet-4-6");
  EXPECT_EQ(AnthropicClient::with_api_key(" k\n")->api_key, " k\n");
}

std::string fixture(const char* name) {
  std::ifstream in(std::string(KORIN_FIXTURES_DIR) + "/scriv_llm_anthropic/" + name,
                   std::ios::binary);
  std::stringstream text;
  text << in.rdbuf();
  return text.str();
}

TEST(AnthropicDocumentedReplies, TheReferenceExampleReads) {
  Server server({{.body = fixture("messages_create.json")}});
  EXPECT_EQ(
      anthropic_at(server).complete(kHola),
      (ChatResponse{"Hi! My name is Claude.", StopReason{"end_turn"}, ChatUsage{2095, 503, 0, 0}}));
}

}  // namespace
