// The Cohere exchange against the loopback server: what is sent, how each status ends, where an
// exchange can fail, the constructors, and the replies the API reference documents.
#include <gtest/gtest.h>

#include <chrono>
#include <fstream>
#include <sstream>
#include <thread>

#include "scriv_llm_cohere/client.hpp"
#include "wire.hpp"

namespace {

using namespace std::chrono_literals;
using cohere_test::body_of;
using cohere_test::cohere_at;
using cohere_test::kKey;
using cohere_test::says;
using plat::loopback::Reply;
using plat::loopback::Server;
using scriv_llm_cohere::CohereClient;
using scriv_llm_core::ChatError;
using scriv_llm_core::ChatRequest;
using scriv_llm_core::ChatResponse;
using scriv_llm_core::ChatResult;
using scriv_llm_core::ChatUsage;
using scriv_llm_core::StopReason;
using Clock = std::chrono::steady_clock;

// Sends requests through a CohereClient to a loopback Server primed with the replies it will give,
// then checks both ends. The server must exist first, because cohere_at takes the client's
// endpoint from its url; only after complete returns do the tests compare the ChatResult and read
// the recorded request or connection count. Expected errors are compared whole where the text is
// fixed, and by kind or opening words where libcurl supplies the rest. Tables give each row its
// own server, so nothing carries over between rows.
const ChatRequest kHola = ChatRequest::una_vuelta("hola", 8);
// Long enough for a loaded machine to send the head, short enough to end a stall.
const ChatRequest kFourSeconds = ChatRequest::una_vuelta("hola", 8).con_espera(4);

TEST(CohereWire, TheOpenAiBodyWithTheModelAndTheKeyAlwaysSent) {
  // The empty key is a case of its own: the authorization header must still go out, ending in
  // "Bearer " with nothing after the space.
  for (const std::string& key : {std::string(kKey), std::string()}) {
    Server server({says("ok")});
    const auto request = ChatRequest::una_vuelta("U", 300).con_sistema("S").con_temperatura(0.5f);
    ASSERT_TRUE(cohere_at(server, key).complete(request));
    const std::string sent = server.received()[0].request;
    EXPECT_TRUE(sent.starts_with("POST /v2/chat HTTP/1.1\r\n")) << sent;
    // The leading and trailing line breaks make this match two whole, adjacent header lines, so a
    // change in their order fails as surely as a change in their values.
    EXPECT_NE(
        sent.find("\r\ncontent-type: application/json\r\nauthorization: Bearer " + key + "\r\n"),
        std::string::npos)
        << sent;
    // This compares text, not parsed JSON, so key order counts. The system text "S" becomes the
    // first message, ahead of the user's turn, and 0.5 is exact in binary, so the float prints
    // without stray digits.
    EXPECT_EQ(
        body_of(sent),
        R"({"max_tokens":300,"messages":[{"content":"S","role":"system"},{"content":"U","role":"user"}],"model":"command-a-03-2025","temperature":0.5})");
  }
}

TEST(CohereWire, AKeyWithAControlByteIsNeverSent) {
  Server server({says("ok")});
  // A line feed inside the key would end the authorization header early and start another line, so
  // the call fails with a Backend error. The server holds a good reply, which means a request that
  // did go out would show as a success here.
  EXPECT_EQ(cohere_at(server, "co-\n-key").complete(kHola),
            std::unexpected(ChatError::backend("api key con bytes inválidos")));
  // Zero connections proves that the key is refused before the client even connects.
  EXPECT_EQ(server.connections(), 0u);
}

TEST(CohereStatus, EachStatusRow) {
  struct Case {
    Reply reply;
    ChatResult expected;
  };
  // The 500 rows separate three readings of a body. An object without "message" counts as an empty
  // message, so the text stops after the colon; "message":null is not an error record, so the
  // whole body is quoted; plain text is quoted too, with the lone byte C3 turned into U+FFFD. The
  // 301 row expects an error rather than a visit to Location, and the 400 row echoes the key to
  // see it replaced by "***".
  const Case cases[] = {
      {{.status = 401, .body = R"({"message":"invalid api token"})"},
       std::unexpected(ChatError::invalid_credential())},
      {{.status = 403, .body = "prohibido"}, std::unexpected(ChatError::invalid_credential())},
      {{.status = 429, .body = R"({"message":"too many"})"},
       std::unexpected(ChatError::rate_limited())},
      {{.status = 500, .body = R"({"message":"boom"})"},
       std::unexpected(ChatError::backend("HTTP 500 Internal Server Error: boom"))},
      {{.status = 500, .body = "{}"},
       std::unexpected(ChatError::backend("HTTP 500 Internal Server Error: "))},
      {{.status = 500, .body = R"({"id":"x"})"},
       std::unexpected(ChatError::backend("HTTP 500 Internal Server Error: "))},
      {{.status = 500, .body = R"({"message":null})"},
       std::unexpected(ChatError::backend(R"(HTTP 500 Internal Server Error: {"message":null})"))},
      {{.status = 502, .body = "upstream down"},
       std::unexpected(ChatError::backend("HTTP 502 Bad Gateway: upstream down"))},
      {{.status = 404, .body = "not found"},
       std::unexpected(ChatError::backend("HTTP 404 Not Found: not found"))},
      {{.status = 500, .body = "mal \xc3"},
       std::unexpected(ChatError::backend("HTTP 500 Internal Server Error: mal \uFFFD"))},
      {{.status = 599, .body = R"({"message":"raro"})"},
       std::unexpected(ChatError::backend("HTTP 599 <unknown status code>: raro"))},
      {{.status = 301, .headers = {{"Location", "http://127.0.0.1:9/v2/chat"}}},
       std::unexpected(ChatError::backend("HTTP 301 Moved Permanently: "))},
      {{.status = 400, .body = R"({"message":"invalid api token: )" + std::string(kKey) + "\"}"},
       std::unexpected(ChatError::backend("HTTP 400 Bad Request: invalid api token: ***"))},
      {says("listo"), ChatResponse{"listo", StopReason{"COMPLETE"}, std::nullopt}},
  };
  for (const Case& c : cases) {
    Server server({c.reply});
    EXPECT_EQ(cohere_at(server).complete(kHola), c.expected) << c.reply.status << c.reply.body;
    // One connection per row shows that no status, 429 and 5xx included, leads to a second
    // attempt.
    EXPECT_EQ(server.connections(), 1u);
  }
}

TEST(CohereFailurePoints, NamedAfterThePathOrTheBody) {
  struct Case {
    const char* what;
    Reply reply;
    std::string starts;
  };
  // The first row fails before a reply head arrives and is named after the path; the others have a
  // head and fail while the body is read. In the third, 99 bytes are announced and 4 exist. The
  // 401 row shows that the body is read before the status is judged: cut short, it gives Network
  // and not InvalidCredential.
  const Case cases[] = {
      {"a stall before the head", {.pause_before_head = 60s}, "POST v2/chat: "},
      {"a stall inside the body",
       {.body = "{\"me", .pause_after = 2, .pause_in_body = 60s},
       "leer body: "},
      {"a body cut short", {.body = "{\"me", .content_length = 99}, "leer body: "},
      {"a body cut short under a 401",
       {.status = 401, .body = "{", .content_length = 9},
       "leer body: "},
  };
  for (const Case& c : cases) {
    Server server({c.reply});
    const auto start = Clock::now();
    const auto got = cohere_at(server).complete(kFourSeconds);
    // Must be an ASSERT: the lines below call error(), which is undefined on a result that holds a
    // value.
    ASSERT_FALSE(got.has_value()) << c.what;
    EXPECT_EQ(got.error().kind, ChatError::Network) << c.what;
    EXPECT_TRUE(got.error().text.starts_with(c.starts)) << c.what << ": " << got.error().text;
    // Ten seconds leaves slack over the request's 4-second limit yet stays far below the 60-second
    // stall and the client's own 60-second limit, so passing shows that the request's limit took
    // effect.
    EXPECT_LT(std::chrono::duration<double>(Clock::now() - start).count(), 10.0) << c.what;
  }
  auto elsewhere = *CohereClient::with_api_key("k");
  // The endpoint is not a URL, yet the error still says "v2/chat": that name is fixed and not
  // taken from the endpoint.
  const auto got = std::move(elsewhere).with_endpoint("no es una url").complete(kFourSeconds);
  ASSERT_FALSE(got.has_value());
  EXPECT_TRUE(got.error().text.starts_with("POST v2/chat: ")) << got.error().text;
}

TEST(CohereFailurePoints, AStopEndsTheExchange) {
  Server server({{.pause_before_head = 60s}});
  std::stop_source stop;
  // The stop has to come while the call is running. Requested earlier, it would return Cancelled
  // without sending anything, so the thread first waits for the server to read the request.
  std::thread stopper([&] {
    server.wait_read(1, 30s);
    stop.request_stop();
  });
  EXPECT_EQ(cohere_at(server).complete(ChatRequest::una_vuelta("hola", 8), stop.get_token()),
            std::unexpected(ChatError::cancelled()));
  // The check above is an EXPECT so that a failure still reaches this join; leaving the test with
  // the thread joinable would end the whole program.
  stopper.join();
  // The server may record the exchange slightly after the client returns, so wait for it before
  // indexing received().
  ASSERT_TRUE(server.wait_received(1, 5s));
  EXPECT_TRUE(server.received()[0].client_closed);
}

TEST(CohereConstruction, FromTheEnvironmentAndTheBuilders) {
  using plat::sys::Env;
  EXPECT_EQ(CohereClient::from_env(Env::of({})).error(),
            ChatError::missing_credential("COHERE_API_KEY"));
  // C3 opens a two-byte UTF-8 sequence that "(" cannot continue, and a value that is not valid
  // UTF-8 is reported just like an absent one.
  EXPECT_EQ(CohereClient::from_env(Env::of({{"COHERE_API_KEY", "\xc3("}})).error(),
            ChatError::missing_credential("COHERE_API_KEY"));
  // A variable that is set but empty counts as a key; only the absent and the malformed are
  // missing credentials.
  const auto client = CohereClient::from_env(Env::of({{"COHERE_API_KEY", ""}}));
  ASSERT_TRUE(client.has_value());
  EXPECT_EQ(client->endpoint, "https://api.cohere.com/v2/chat");
  EXPECT_EQ(client->model_id(), "command-a-03-2025");
  EXPECT_EQ(client->api_key, "");
  EXPECT_FALSE(client->ve_imagenes());
  EXPECT_EQ(client->http.options().timeout, 60s);

  const auto changed = client->with_model("command-r7b").with_endpoint("http://127.0.0.1:1/x");
  EXPECT_EQ(changed.model_id(), "command-r7b");
  EXPECT_EQ(changed.endpoint, "http://127.0.0.1:1/x");
  // The builders ran on a const client, so they changed a copy and this one keeps its model.
  EXPECT_EQ(client->model_id(), "command-a-03-2025");
}

// Reads in binary so the bytes reach the server unaltered. A file that cannot be opened yields an
// empty string, which then fails in the test as an unreadable reply.
std::string fixture(const char* name) {
  std::ifstream in(std::string(KORIN_FIXTURES_DIR) + "/scriv_llm_cohere/" + name, std::ios::binary);
  std::stringstream text;
  text << in.rdbuf();
  return text.str();
}

TEST(CohereDocumentedReplies, TheReferenceExamplesRead) {
  // The replies are given out in order, so the first complete reads the plain chat and the second
  // the tool call.
  Server server(
      {{.body = fixture("cohere_chat_default.json")}, {.body = fixture("cohere_chat_tools.json")}});
  const auto client = cohere_at(server);
  const auto chat = client.complete(kHola);
  ASSERT_TRUE(chat.has_value()) << to_string(chat.error());
  EXPECT_TRUE(chat->text.starts_with("LLMs stand for Large Language Models, which are"))
      << chat->text;
  EXPECT_TRUE(chat->text.ends_with("exploring their applications in various domains."));
  EXPECT_NE(chat->text.find("GPT-3 (Generative Pre-trained Transformer 3) — An open-source"),
            std::string::npos);
  EXPECT_EQ(chat->stop_reason, StopReason{"COMPLETE"});
  EXPECT_EQ(chat->usage, (ChatUsage{71, 418, 0, 0}));  // the tokens, not the billed units

  // A reply that only calls tools is still a success: its text is empty and its stop reason is
  // kept exactly as the service spelled it.
  EXPECT_EQ(client.complete(kHola),
            (ChatResponse{"", StopReason{"tool_call"}, ChatUsage{1032, 124, 0, 0}}));
}

}  // namespace
