// The generateContent exchange against the loopback server: the URL and headers, how each status
// ends, where an exchange can fail, the constructors, and the reference's example reply.
#include <gtest/gtest.h>

#include <chrono>
#include <fstream>
#include <sstream>

#include "scriv_llm_gemini/client.hpp"
#include "wire.hpp"

namespace {

using namespace std::chrono_literals;
using gemini_test::body_of;
using gemini_test::gemini_at;
using gemini_test::kKey;
using gemini_test::says;
using plat::loopback::Reply;
using plat::loopback::Server;
using scriv_llm_core::ChatError;
using scriv_llm_core::ChatRequest;
using scriv_llm_core::ChatResponse;
using scriv_llm_core::ChatResult;
using scriv_llm_core::ChatUsage;
using scriv_llm_core::StopReason;
using scriv_llm_gemini::GeminiClient;

const ChatRequest kHola = ChatRequest::una_vuelta("hola", 8);
// Sets a wait of 4 s, so the stalled exchange below ends well before the server's pause of 60 s.
const ChatRequest kFourSeconds = ChatRequest::una_vuelta("hola", 8).con_espera(4);

TEST(GeminiWire, TheModelsAddressWithTheKeyOnlyInItsHeader) {
  // Two scripted replies, one for each of the two calls below.
  Server server({says("ok"), says("ok")});
  const auto client = gemini_at(server);
  ASSERT_TRUE(client.complete(kHola));
  const std::string sent = server.received()[0].request;
  // The request line ends at the first CRLF; cutting it out lets the key be looked for in the URL
  // alone.
  const std::string line = sent.substr(0, sent.find("\r\n"));
  EXPECT_EQ(line, "POST /v1beta/models/gemini-2.5-flash:generateContent HTTP/1.1");
  EXPECT_EQ(line.find(kKey), std::string::npos);
  EXPECT_EQ(line.find("key="), std::string::npos);
  // The line breaks at both ends are part of the search, so it matches two whole, adjacent header
  // lines and a key with nothing added after it.
  EXPECT_NE(sent.find("\r\ncontent-type: application/json\r\nx-goog-api-key: " + std::string(kKey) +
                      "\r\n"),
            std::string::npos)
      << sent;
  EXPECT_EQ(body_of(sent), client.construir_payload(kHola));

  // client is const, so with_model works on a copy and the change of model touches only this call.
  ASSERT_TRUE(client.with_model("gemini-2.5-pro").complete(kHola));
  EXPECT_TRUE(server.received()[1].request.starts_with(
      "POST /v1beta/models/gemini-2.5-pro:generateContent HTTP/1.1\r\n"));
}

TEST(GeminiWire, AKeyWithAControlByteIsNeverSent) {
  // One key has a line feed, the other the DEL byte 0x7f. The hex escape stops at z because z is
  // not a hex digit.
  for (const char* key : {"AIza\n", "AI\x7fza"}) {
    Server server({says("ok")});
    EXPECT_EQ(gemini_at(server, key).complete(kHola),
              std::unexpected(ChatError::backend("api key con bytes inválidos")));
    // No connection at all shows that the key is checked before the server is contacted.
    EXPECT_EQ(server.connections(), 0u);
  }
}

// The bodies of the 401, 403 and 429 rows differ in shape and have no effect on the result. For
// the other failures the text after the status comes from error.message if the body is the
// expected envelope, and otherwise from the raw body. The 500 row has an envelope without a
// message, so its text ends right after the colon; the flat 404 body is no envelope and is shown
// whole.
TEST(GeminiStatus, EachStatusRow) {
  const std::string page = "<html><title>502</title></html>";
  struct Case {
    Reply reply;
    ChatResult expected;
  };
  const Case cases[] = {
      {{.status = 401, .body = "<html>"}, std::unexpected(ChatError::invalid_credential())},
      {{.status = 403, .body = R"({"error":{"code":403}})"},
       std::unexpected(ChatError::invalid_credential())},
      {{.status = 429, .body = "{}"}, std::unexpected(ChatError::rate_limited())},
      {{.status = 500, .body = R"({"error":{"code":500,"status":"INTERNAL"}})"},
       std::unexpected(ChatError::backend("HTTP 500 Internal Server Error: "))},
      {{.status = 400,
        .body =
            R"({"error":{"code":400,"message":"API key not valid.","status":"INVALID_ARGUMENT"}})"},
       std::unexpected(ChatError::backend("HTTP 400 Bad Request: API key not valid."))},
      {{.status = 502, .body = page},
       std::unexpected(ChatError::backend("HTTP 502 Bad Gateway: " + page))},
      // A service that echoes the key it refuses: the key is hidden.
      {{.status = 400,
        .body = R"({"error":{"code":400,"message":"API key not valid: )" + std::string(kKey) +
                R"(","status":"INVALID_ARGUMENT"}})"},
       std::unexpected(ChatError::backend("HTTP 400 Bad Request: API key not valid: ***"))},
      {{.status = 400, .body = "clave " + std::string(kKey)},
       std::unexpected(ChatError::backend("HTTP 400 Bad Request: clave ***"))},
      {{.status = 404, .body = R"({"message":"flat"})"},
       std::unexpected(ChatError::backend(R"(HTTP 404 Not Found: {"message":"flat"})"))},
      {{.body = R"({"candidates":[]})"},
       std::unexpected(ChatError::backend("response sin candidates"))},
      {{.body = "{}"}, std::unexpected(ChatError::backend("response sin candidates"))},
      {says("listo"), ChatResponse{"listo", StopReason{"STOP"}, std::nullopt}},
  };
  for (const Case& c : cases) {
    // A fresh server for each row keeps one row's reply from answering another.
    Server server({c.reply});
    EXPECT_EQ(gemini_at(server).complete(kHola), c.expected) << c.reply.status << c.reply.body;
  }
}

TEST(GeminiFailurePoints, NamedAfterTheMethodOrTheBody) {
  struct Case {
    const char* what;
    Reply reply;
    std::string starts;
  };
  // The first reply pauses 60 s against a wait of 4 s, so no head arrives in time. The second
  // announces 9 bytes and sends 1; although its head says 401, the broken body decides, and the
  // result is Network and not InvalidCredential.
  const Case cases[] = {
      {"a stall before the head", {.pause_before_head = 60s}, "POST generateContent: "},
      {"a body cut short under a 401",
       {.status = 401, .body = "{", .content_length = 9},
       "leer body: "},
  };
  for (const Case& c : cases) {
    Server server({c.reply});
    const auto got = gemini_at(server).complete(kFourSeconds);
    // The assertion has to stop the test here, because error() may be read only when there is no
    // value.
    ASSERT_FALSE(got.has_value()) << c.what;
    EXPECT_EQ(got.error().kind, ChatError::Network) << c.what;
    EXPECT_TRUE(got.error().text.starts_with(c.starts)) << c.what << ": " << got.error().text;
  }
}

TEST(GeminiConstruction, FromTheEnvironmentAndTheBuilders) {
  using plat::sys::Env;
  EXPECT_EQ(GeminiClient::from_env(Env::of({})).error(),
            ChatError::missing_credential("GEMINI_API_KEY (o GOOGLE_API_KEY)"));
  // Neither value is UTF-8: 0xff can never occur in it, and 0xc3 needs a continuation byte where
  // "(" follows. Both variables are set, yet they count as missing.
  EXPECT_EQ(
      GeminiClient::from_env(Env::of({{"GEMINI_API_KEY", "\xff"}, {"GOOGLE_API_KEY", "\xc3("}}))
          .error(),
      ChatError::missing_credential("GEMINI_API_KEY (o GOOGLE_API_KEY)"));
  struct Case {
    Env env;
    std::string key;
  };
  // The rows fix the precedence. An empty GEMINI_API_KEY still wins over "google", whereas an
  // absent or unreadable one gives way to it.
  const Case cases[] = {
      {Env::of({{"GEMINI_API_KEY", ""}, {"GOOGLE_API_KEY", "google"}}), ""},
      {Env::of({{"GOOGLE_API_KEY", "google"}}), "google"},
      {Env::of({{"GEMINI_API_KEY", "\xff"}, {"GOOGLE_API_KEY", "google"}}), "google"},
  };
  for (const Case& c : cases)
    EXPECT_EQ(GeminiClient::from_env(c.env)->api_key, c.key);

  const auto client = *GeminiClient::with_api_key(" k ");
  // The spaces around the key survive, since nothing trims it.
  EXPECT_EQ(client.api_key, " k ");
  EXPECT_EQ(client.endpoint_base, "https://generativelanguage.googleapis.com/v1beta/models");
  EXPECT_EQ(client.model_id(), "gemini-2.5-flash");
  EXPECT_TRUE(client.ve_imagenes());
  EXPECT_EQ(client.http.options().timeout, 60s);
  // The first call copies the const client, and the later ones work on the temporaries. The second
  // base replaces "a" instead of extending it, and an empty model is accepted.
  const auto changed = client.with_endpoint_base("a").with_endpoint_base("b/").with_model("");
  EXPECT_EQ(changed.endpoint_base, "b/");
  EXPECT_EQ(changed.model_id(), "");
}

// A file that cannot be opened gives an empty text, which is not JSON, so the test below then
// fails at its ASSERT with the parse error.
std::string fixture(const char* name) {
  std::ifstream in(std::string(KORIN_FIXTURES_DIR) + "/scriv_llm_gemini/" + name, std::ios::binary);
  std::stringstream text;
  text << in.rdbuf();
  return text.str();
}

TEST(GeminiDocumentedReplies, TheReferenceExampleReads) {
  Server server({{.body = fixture("generate_content.json")}});
  const auto got = gemini_at(server).complete(kHola);
  ASSERT_TRUE(got.has_value()) << to_string(got.error());
  EXPECT_TRUE(got->text.starts_with("AI, or artificial intelligence,")) << got->text;
  EXPECT_EQ(got->stop_reason, StopReason{"STOP"});
  // In order: 5 input tokens, 224 output tokens, 0 read from the cache and 0 written to it. The
  // last is not among the counts that read_reply fills in.
  EXPECT_EQ(got->usage, (ChatUsage{5, 224, 0, 0}));
}

}  // namespace
