// Where an exchange can fail, the constructors and builders, and the documented reply.
#include <gtest/gtest.h>

#include <chrono>
#include <fstream>
#include <sstream>
#include <thread>

#include "scriv_llm_openai_compatible/client.hpp"
#include "wire.hpp"

namespace {

using namespace std::chrono_literals;
using openai_test::deepseek_at;
using openai_test::says;
using plat::loopback::Reply;
using plat::loopback::Server;
using scriv_llm_core::ChatError;
using scriv_llm_core::ChatRequest;
using scriv_llm_core::ChatResponse;
using scriv_llm_core::ChatUsage;
using scriv_llm_core::StopReason;
using scriv_llm_openai_compatible::OpenAiCompatibleClient;
using Clock = std::chrono::steady_clock;

double seconds_since(Clock::time_point start) {
  return std::chrono::duration<double>(Clock::now() - start).count();
}

const ChatRequest kHola = ChatRequest::una_vuelta("hola", 8);
const ChatRequest kTwoSeconds = ChatRequest::una_vuelta("hola", 8).con_espera(2);
// Long enough for a loaded machine to send the head, short enough to end a stall in the body.
const ChatRequest kFourSeconds = ChatRequest::una_vuelta("hola", 8).con_espera(4);

// The server holds its head back for 60 s, so the request's own limit of 2 s has to end the call.
TEST(FailurePoints, TheRequestsOwnLimitEndsAStallBeforeTheHead) {
  Server server({{.pause_before_head = 60s}});
  const auto start = Clock::now();
  const auto got = deepseek_at(server).complete(kTwoSeconds);
  const double took = seconds_since(start);
  ASSERT_FALSE(got.has_value());
  EXPECT_EQ(got.error().kind, ChatError::Network);
  EXPECT_TRUE(got.error().text.starts_with("POST chat/completions: ")) << got.error().text;
  // The lower bound, a little under 2 s, rules out a failure that came early for another reason.
  // The upper one leaves room for a slow machine and is still far from the server's 60 s.
  EXPECT_GE(took, 1.8);
  EXPECT_LT(took, 10.0);
}

// Once the head has arrived the text must start with "leer body: " instead of the POST prefix, so
// the prefix tells at which stage the exchange broke.
TEST(FailurePoints, AfterTheHeadItIsTheBodyThatFailed) {
  struct Case {
    const char* what;
    Reply reply;
  };
  // The two short bodies announce 200 bytes but hold 6 and 8, so the connection ends before the
  // promised length. Under the 401 the result is still Network, not InvalidCredential: an
  // incomplete body comes before the status.
  const Case cases[] = {
      {"a stall inside the body",
       {.body = R"({"choices":[]})", .pause_after = 3, .pause_in_body = 60s}},
      {"a body cut short", {.body = R"({"choi)", .content_length = 200}},
      {"a body cut short under a 401",
       {.status = 401, .body = R"({"error")", .content_length = 200}},
  };
  for (const Case& c : cases) {
    Server server({c.reply});
    const auto start = Clock::now();
    const auto got = deepseek_at(server).complete(kFourSeconds);
    ASSERT_FALSE(got.has_value()) << c.what;
    EXPECT_EQ(got.error().kind, ChatError::Network) << c.what;
    EXPECT_TRUE(got.error().text.starts_with("leer body: ")) << c.what << ": " << got.error().text;
    EXPECT_LT(seconds_since(start), 10.0) << c.what;
  }
}

TEST(FailurePoints, NoServerOrNoUrlFailsThePost) {
  std::string closed;
  {
    // The server lives just long enough to give its URL. After the block its port no longer
    // listens, so the address is well formed but nobody answers.
    Server gone(std::vector<Reply>{});
    closed = gone.url("/chat/completions");
  }
  // The other two fail without a server being involved: one is not a URL, and port 99999 is above
  // the highest possible, 65535.
  for (const std::string& endpoint : {closed, std::string("no es una url"),
                                      std::string("http://127.0.0.1:99999/chat/completions")}) {
    const auto got = OpenAiCompatibleClient::custom(endpoint, "k", "m").complete(kTwoSeconds);
    ASSERT_FALSE(got.has_value()) << endpoint;
    EXPECT_EQ(got.error().kind, ChatError::Network) << endpoint;
    EXPECT_TRUE(got.error().text.starts_with("POST chat/completions: ")) << got.error().text;
  }
}

// The stop comes from a second thread while this one is blocked in complete.
TEST(FailurePoints, AStopWhileTheServerStallsCancelsAtOnceAndClosesTheConnection) {
  Server server({{.pause_before_head = 60s}});
  std::stop_source stop;
  Clock::time_point asked;
  std::thread stopper([&] {
    // Waiting until the server has read the request makes sure the stop falls in the stall and not
    // before the sending.
    server.wait_read(1, 30s);
    // The time is taken before the stop is requested, so the measured span covers the whole
    // cancellation.
    asked = Clock::now();
    stop.request_stop();
  });
  const auto got = deepseek_at(server).complete(kHola, stop.get_token());
  const double after_stop = seconds_since(asked);
  stopper.join();
  EXPECT_EQ(got, std::unexpected(ChatError::cancelled()));
  EXPECT_LT(after_stop, 1.0);
  // The server needs a moment to notice the closed connection, hence the wait before its record is
  // examined.
  ASSERT_TRUE(server.wait_received(1, 5s));
  EXPECT_TRUE(server.received()[0].client_closed);
}

TEST(Tls, TheSelfSignedServerIsRefusedUnlessItsCertificateIsTrusted) {
  {
    // With the default trust settings the handshake fails, so the server must have recorded no
    // request.
    Server server({says("secreto")}, {.tls = true});
    const auto got = deepseek_at(server).complete(kHola);
    ASSERT_FALSE(got.has_value());
    EXPECT_EQ(got.error().kind, ChatError::Network);
    EXPECT_TRUE(got.error().text.starts_with("POST chat/completions: ")) << got.error().text;
    EXPECT_NE(got.error().text.find("certificate"), std::string::npos) << got.error().text;
    EXPECT_TRUE(server.received().empty());
  }
  {
    Server server({says("secreto")}, {.tls = true});
    auto client = deepseek_at(server);
    // Swapping the public http field adds the server's own certificate to the trusted ones. The
    // rest of the client stays the same, so the different result comes from the certificate.
    client.http = *plat::http::Client::build({.extra_ca_file = Server::certificate_file()});
    const auto got = client.complete(kHola);
    ASSERT_TRUE(got.has_value()) << to_string(got.error());
    EXPECT_EQ(got->text, "secreto");
  }
}

TEST(Construction, DeepSeekFromTheEnvironment) {
  using plat::sys::Env;
  EXPECT_EQ(OpenAiCompatibleClient::deepseek_from_env(Env::of({})).error(),
            ChatError::missing_credential("DEEPSEEK_API_KEY"));
  // The byte 0xff can't occur in UTF-8, so this value is treated like an unset variable.
  EXPECT_EQ(
      OpenAiCompatibleClient::deepseek_from_env(Env::of({{"DEEPSEEK_API_KEY", "\xff"}})).error(),
      ChatError::missing_credential("DEEPSEEK_API_KEY"));
  // An empty key and one with spaces around it are both accepted and must be kept unchanged, as
  // nothing is trimmed or checked.
  for (const char* key : {"", " sk-con espacios "}) {
    const auto client =
        OpenAiCompatibleClient::deepseek_from_env(Env::of({{"DEEPSEEK_API_KEY", key}}));
    ASSERT_TRUE(client.has_value());
    EXPECT_EQ(client->endpoint, "https://api.deepseek.com/chat/completions");
    EXPECT_EQ(client->model_id(), "deepseek-chat");
    EXPECT_EQ(client->api_key, key);
    EXPECT_FALSE(client->ve_imagenes());
    EXPECT_EQ(client->http.options().timeout, 60s);
  }
}

TEST(Construction, OllamaAndTheBuilders) {
  const auto ollama = OpenAiCompatibleClient::custom(
      std::string(scriv_llm_openai_compatible::kOllamaEndpoint), std::nullopt, "llama3.1");
  EXPECT_EQ(ollama.endpoint, "http://127.0.0.1:11434/v1/chat/completions");
  EXPECT_EQ(ollama.api_key, std::nullopt);
  EXPECT_EQ(ollama.model_id(), "llama3.1");
  // The named client is an lvalue, so these calls work on copies. An empty model name is accepted,
  // and in a chain the last name wins.
  EXPECT_EQ(ollama.with_model("").model_id(), "");
  EXPECT_EQ(ollama.with_model("qwen2.5").with_model("llama3.2").model_id(), "llama3.2");
  const auto quick = ollama.with_timeout(1500ms);
  EXPECT_EQ(quick.http.options().timeout, 1500ms);
  EXPECT_EQ(quick.endpoint, ollama.endpoint);
  EXPECT_EQ(ollama.http.options().timeout, 60s);  // the original is left as it was
}

// The request sets no limit of its own here, so the 1 s from the client is what ends the stall.
TEST(Construction, WithTimeoutLimitsEveryExchange) {
  Server server({{.pause_before_head = 60s}});
  const auto start = Clock::now();
  const auto got =
      deepseek_at(server).with_timeout(1s).complete(ChatRequest::una_vuelta("hola", 8));
  ASSERT_FALSE(got.has_value());
  EXPECT_TRUE(got.error().text.starts_with("POST chat/completions: ")) << got.error().text;
  EXPECT_LT(seconds_since(start), 10.0);
}

// The server's three replies answer the three calls in order, matching the expected lists. A null
// content reads as an empty text, for which the callback is not called at all, and a 500 gives no
// piece either.
TEST(Stream, DeliversTheWholeTextOnceOrNothing) {
  Server server({says("Am F C G"),
                 {.body = R"({"choices":[{"message":{"content":null}}]})"},
                 {.status = 500, .body = "boom"}});
  const auto client = deepseek_at(server);
  for (const std::vector<std::string>& expected :
       {std::vector<std::string>{"Am F C G"}, std::vector<std::string>{},
        std::vector<std::string>{}}) {
    std::vector<std::string> pieces;
    // The result is dropped on purpose, as the test is about what reaches the callback.
    client.stream(ChatRequest::una_vuelta("hola", 8),
                  [&](std::string_view p) { pieces.emplace_back(p); });
    EXPECT_EQ(pieces, expected);
  }
}

// Reads in binary mode so that line endings arrive unchanged. A file that can't be opened gives an
// empty string, not an error.
std::string fixture(const char* name) {
  std::ifstream in(std::string(KORIN_FIXTURES_DIR) + "/scriv_llm_openai_compatible/" + name,
                   std::ios::binary);
  std::stringstream text;
  text << in.rdbuf();
  return text.str();
}

// The example file holds sample values, so the expected text is the word "string" and the counters
// are zero. Usage must still be present, since a missing one would compare unequal.
TEST(DocumentedReply, DeepSeeksReferenceExampleReads) {
  Server server({{.body = fixture("deepseek_create_chat_completion.json")}});
  EXPECT_EQ(deepseek_at(server).complete(kHola),
            (ChatResponse{"string", StopReason{"stop"}, ChatUsage{0, 0, 0, 0}}));
}

}  // namespace
