/*
 * Runs real POSTs against a scripted server on this machine and checks the reply, the bytes sent
 * and, on failure, the stage reported. A test hands Server the replies to play, posts through a
 * freshly built client, then reads what the server recorded. Where time matters, a long server
 * pause is set against a short limit or a stop request, and a loose upper bound shows that the
 * client ended the exchange.
 */
#include "plat/http/client.hpp"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <string>
#include <thread>

#include "plat/loopback.hpp"

namespace {

using namespace std::chrono_literals;
using plat::http::Client;
using plat::http::ClientOptions;
using plat::http::Failure;
using plat::http::Request;
using plat::loopback::Reply;
using plat::loopback::Server;
using Stage = plat::http::Failure::Stage;
using Clock = std::chrono::steady_clock;

Client client(ClientOptions options = {}) {
  // EXPECT_TRUE, since ASSERT_TRUE compiles only in functions that return void.
  auto built = Client::build(std::move(options));
  EXPECT_TRUE(built.has_value());
  return std::move(*built);
}

// The first test searches for these two headers in this order, so changing them here breaks it.
Request post_to(const Server& server, std::string body = "{}") {
  return {.url = server.url("/v1/chat"),
          .headers = {{"content-type", "application/json"}, {"authorization", "Bearer k"}},
          .body = std::move(body)};
}

double seconds_since(Clock::time_point start) {
  return std::chrono::duration<double>(Clock::now() - start).count();
}

TEST(Post, SendsTheHeadersInOrderAndTheBodyAndReturnsTheWholeReply) {
  Server server({{.status = 200, .body = R"({"ok":true})"}});
  const auto reply = client().post(post_to(server, R"({"model":"m"})"));
  ASSERT_TRUE(reply.has_value()) << reply.error().description;
  EXPECT_EQ(reply->status, 200);
  EXPECT_EQ(reply->body, R"({"ok":true})");

  ASSERT_EQ(server.received().size(), 1u);
  const std::string sent = server.received()[0].request;
  EXPECT_TRUE(sent.starts_with("POST /v1/chat HTTP/1.1\r\n")) << sent;
  // One search string spans both headers, so it proves they are adjacent and in order; the leading
  // line break ties the first name to the start of a line.
  EXPECT_NE(sent.find("\r\ncontent-type: application/json\r\nauthorization: Bearer k\r\n"),
            std::string::npos)
      << sent;
  // The body {"model":"m"} is 13 bytes: two braces, seven for the quoted key, a colon and three
  // for the quoted value.
  EXPECT_NE(sent.find("\r\nContent-Length: 13\r\n"), std::string::npos) << sent;
  // libcurl takes "Expect:" with no value as an order to leave that header out.
  EXPECT_EQ(sent.find("Expect:"), std::string::npos) << sent;
  EXPECT_TRUE(sent.ends_with("\r\n\r\n{\"model\":\"m\"}")) << sent;
}

TEST(Post, SendsAHeaderWhoseValueIsEmpty) {
  Server server({Reply{}});
  // With an empty value post hands libcurl "x-vacio;", which goes out as "x-vacio:".
  ASSERT_TRUE(client().post({.url = server.url("/"), .headers = {{"x-vacio", ""}}}));
  EXPECT_NE(server.received()[0].request.find("\r\nx-vacio:"), std::string::npos);
}

TEST(Post, AnyStatusIsAnAnswerAndRedirectsAreNotFollowed) {
  struct Case {
    Reply reply;
    int status;
    std::string body;
  };
  // The 301 points at port 1, not at this server, so getting 301 and "moved" back shows that the
  // Location was not followed.
  const Case cases[] = {
      {{.status = 404, .body = "no such model"}, 404, "no such model"},
      {{.status = 500, .body = R"({"error":{}})"}, 500, R"({"error":{}})"},
      {{.status = 599}, 599, ""},
      {{.status = 301, .headers = {{"Location", "http://127.0.0.1:1/elsewhere"}}, .body = "moved"},
       301,
       "moved"},
      // An interim head before the final one is skipped.
      {{.status = 200, .body = "tras 100", .interim = {100}}, 200, "tras 100"},
  };
  for (const Case& c : cases) {
    // The second copy is a spare; the connection count below shows that post did not try again.
    Server server({c.reply, c.reply});
    const auto reply = client().post(post_to(server));
    ASSERT_TRUE(reply.has_value()) << reply.error().description;
    EXPECT_EQ(reply->status, c.status);
    EXPECT_EQ(reply->body, c.body);
    EXPECT_EQ(server.connections(), 1u);
  }
}

TEST(Post, AFailureSaysWhetherTheHeadHadArrived) {
  const auto stall = 30s;  // far beyond the limit: the client's limit must end the exchange
  struct Case {
    const char* what;
    Reply reply;
    Stage stage;
  };
  // The stage depends on the head alone. For the 103 row, on_header sees '1' after the space, so
  // the blank line ending that head leaves head_arrived false. For "0123" announced as 10 bytes,
  // the final head is complete and the stage is InBody, as it is under a 401.
  const Case cases[] = {
      {"stall before the head", {.pause_before_head = stall}, Stage::BeforeHead},
      {"stall after an interim head",
       {.interim = {103}, .pause_before_head = stall},
       Stage::BeforeHead},
      {"stall inside the body",
       {.body = "0123456789", .pause_after = 4, .pause_in_body = stall},
       Stage::InBody},
      {"body shorter than announced", {.body = "0123", .content_length = 10}, Stage::InBody},
      {"short body under a 401", {.status = 401, .body = "{", .content_length = 50}, Stage::InBody},
      {"connection closed without an answer", {.hang_up = true}, Stage::BeforeHead},
  };
  for (const Case& c : cases) {
    Server server({c.reply});
    const auto start = Clock::now();
    const auto reply = client({.timeout = 2s}).post(post_to(server));
    ASSERT_FALSE(reply.has_value()) << c.what;
    EXPECT_EQ(reply.error().stage, c.stage) << c.what << ": " << reply.error().description;
    EXPECT_FALSE(reply.error().description.empty()) << c.what;
    EXPECT_EQ(reply.error().description.find('\n'), std::string::npos) << c.what;
    // The limit is 2 s and the stalls last 30 s, so finishing within 10 s means the client gave up
    // first, with room for a slow machine.
    EXPECT_LT(seconds_since(start), 10.0) << c.what;
  }
}

TEST(Post, ARequestsOwnLimitReplacesTheClientsBothWays) {
  {
    Server server({{.pause_before_head = 30s}});
    Request request = post_to(server);
    request.timeout = 1s;
    const auto start = Clock::now();
    const auto reply = client({.timeout = 60s}).post(request);
    ASSERT_FALSE(reply.has_value());
    EXPECT_EQ(reply.error().stage, Stage::BeforeHead);
    // The lower bound rules out an immediate failure, which would also report BeforeHead; 0.9
    // instead of 1.0 allows for timer rounding.
    EXPECT_GE(seconds_since(start), 0.9);
    EXPECT_LT(seconds_since(start), 10.0);
  }
  {
    // The head comes after 1.5 s, past the client's 500 ms but within the request's 20 s, so a
    // reply proves that the request's limit won.
    Server server({{.body = "tarde", .pause_before_head = 1500ms}});
    Request request = post_to(server);
    request.timeout = 20s;
    const auto reply = client({.timeout = 500ms}).post(request);
    ASSERT_TRUE(reply.has_value()) << reply.error().description;
    EXPECT_EQ(reply->body, "tarde");
  }
}

TEST(Post, NothingIsSentForAnUnusableRequest) {
  Server server({Reply{}});
  struct Case {
    const char* what;
    Request request;
  };
  // The header cases stop at valid_header_value, before a libcurl handle exists; the URL cases are
  // refused by libcurl. The NUL value needs its explicit length of 3: built from the literal alone
  // it would end at the NUL and become a valid "a".
  const Case cases[] = {
      {"line feed in a header value",
       {.url = server.url("/"), .headers = {{"authorization", "Bearer a\nX-Otro: b"}}}},
      {"NUL in a header value",
       {.url = server.url("/"), .headers = {{"authorization", std::string("a\0b", 3)}}}},
      {"a scheme other than http and https",
       {.url = "ftp://127.0.0.1:" + std::to_string(server.port()) + "/"}},
      {"a malformed URL", {.url = "http://[no es una url"}},
  };
  for (const Case& c : cases) {
    const auto reply = client().post(c.request);
    ASSERT_FALSE(reply.has_value()) << c.what;
    EXPECT_EQ(reply.error().stage, Stage::BeforeHead) << c.what;
  }
  // Counted after the loop on the one shared server, so it covers all the cases.
  EXPECT_EQ(server.connections(), 0u);
}

TEST(Post, AClosedPortFailsBeforeTheHead) {
  std::string url;
  {
    // The inner block destroys the server before the post, leaving the URL of a port it no longer
    // holds.
    Server gone(std::vector<Reply>{});
    url = gone.url("/");
  }
  const auto reply = client().post({.url = url});
  ASSERT_FALSE(reply.has_value());
  EXPECT_EQ(reply.error().stage, Stage::BeforeHead);
}

TEST(Post, AStopRequestEndsTheExchangeAtOnceAndClosesTheConnection) {
  Server server({{.pause_before_head = 30s}});
  std::stop_source stop;
  Clock::time_point asked;
  std::thread stopper([&] {
    // A stop requested before post starts would be caught by its early check, as the next test
    // shows, so this thread waits on the server first.
    server.wait_read(1, 30s);
    // Set before the stop is requested, so the time is in place when post returns because of it.
    asked = Clock::now();
    stop.request_stop();
  });
  const auto reply = client().post(post_to(server), stop.get_token());
  const double after_stop = seconds_since(asked);
  // Join before the assertions: a failed ASSERT returns at once, and destroying a joinable thread
  // calls std::terminate.
  stopper.join();
  ASSERT_FALSE(reply.has_value());
  EXPECT_EQ(reply.error().stage, Stage::Cancelled);
  EXPECT_LT(after_stop, 1.0);
  ASSERT_TRUE(server.wait_received(1, 5s));
  EXPECT_TRUE(server.received()[0].client_closed);
}

TEST(Post, AStopRequestedBeforehandSendsNothing) {
  Server server({Reply{}});
  std::stop_source stop;
  // post checks the token after the header values and before creating any handle, so no connection
  // is opened.
  stop.request_stop();
  const auto reply = client().post(post_to(server), stop.get_token());
  ASSERT_FALSE(reply.has_value());
  EXPECT_EQ(reply.error().stage, Stage::Cancelled);
  EXPECT_EQ(server.connections(), 0u);
}

// Sets proxy variables for one test; libcurl reads them from the process environment itself.
class DeadProxies {
 public:
  DeadProxies() {
    for (const char* name : kNames)
      setenv(name, "http://127.0.0.1:1", 1);
  }
  // Also runs when an ASSERT leaves the test early, so later tests do not inherit these proxies.
  ~DeadProxies() {
    for (const char* name : kNames)
      unsetenv(name);
  }

 private:
  // libcurl ignores an upper-case HTTP_PROXY, so that name appears in lower case only.
  static constexpr const char* kNames[] = {"http_proxy", "https_proxy", "HTTPS_PROXY", "ALL_PROXY"};
};

TEST(Post, ThisMachinesOwnAddressesAreNeverReachedThroughAProxy) {
  // Declared first, so the variables are set before a server or transfer starts and cleared after
  // the last one ends; changing the environment while another thread reads it is a data race.
  const DeadProxies proxies;
  // names_loopback matches the first by its "127." prefix and the second by its exact name, and
  // post then bypasses proxies. Otherwise the request would go to port 1.
  for (const std::string host : {"127.0.0.1", "localhost"}) {
    Server server({{.body = "directo"}});
    const std::string url = "http://" + host + ":" + std::to_string(server.port()) + "/";
    const auto reply = client().post({.url = url});
    ASSERT_TRUE(reply.has_value()) << host << ": " << reply.error().description;
    EXPECT_EQ(reply->body, "directo") << host;
  }
}

TEST(Tls, TheSystemRootsRefuseTheSelfSignedServerAndItsCertificateAsExtraCaAcceptsIt) {
  {
    Server server({{.body = "secreto"}}, {.tls = true});
    const auto reply = client().post(post_to(server));
    ASSERT_FALSE(reply.has_value());
    EXPECT_EQ(reply.error().stage, Stage::BeforeHead);
    // BeforeHead alone could mean a failed connection; the word in the description ties the
    // failure to verification.
    EXPECT_NE(reply.error().description.find("certificate"), std::string::npos)
        << reply.error().description;
    EXPECT_TRUE(server.received().empty());
  }
  {
    Server server({{.body = "secreto"}}, {.tls = true});
    const auto reply =
        client({.extra_ca_file = Server::certificate_file()}).post(post_to(server, "{\"a\":1}"));
    ASSERT_TRUE(reply.has_value()) << reply.error().description;
    EXPECT_EQ(reply->body, "secreto");
    EXPECT_TRUE(server.received()[0].request.ends_with("{\"a\":1}"));
  }
}

// A body without end stops at the client's limit: memory stays bounded whatever the server sends.
TEST(Post, ABodyPastTheLimitStopsTheExchange) {
  struct Case {
    const char* what;
    Reply reply;
  };
  const std::string chunk(64 * 1024, 'x');
  const Case cases[] = {
      {"without end", {.body = chunk, .endless = true}},
      {"without end under a 500", {.status = 500, .body = chunk, .endless = true}},
      {"announced and sent whole", {.body = std::string(300 * 1024, 'y')}},
  };
  for (const Case& c : cases) {
    Server server({c.reply});
    const auto started = Clock::now();
    const auto reply = client({.max_body = 256 * 1024}).post(post_to(server));
    EXPECT_LT(seconds_since(started), 10.0) << c.what;
    ASSERT_FALSE(reply.has_value()) << c.what;
    // Compares stage and text together. Refusing a piece makes libcurl report a write error, but
    // post tests too_large first, so the fixed text is returned under a 500 as well.
    EXPECT_EQ(reply.error(), (Failure{Stage::InBody, "respuesta demasiado grande"})) << c.what;
  }
  // Up to the limit is fine, and the default limit is a few MiB.
  Server server({{.body = std::string(256 * 1024, 'z')}});
  // on_body refuses only what goes past max_body, so a body of exactly 262144 bytes is accepted.
  EXPECT_TRUE(client({.max_body = 256 * 1024}).post(post_to(server)));
  EXPECT_EQ(ClientOptions{}.max_body, 4u * 1024 * 1024);
  // With the default limit, 64 chunks of 64 KiB fill the 4 MiB and the next byte is refused.
  Server endless({{.body = chunk, .endless = true}});
  EXPECT_EQ(client().post(post_to(endless)).error().description, "respuesta demasiado grande");
}

// The certificate must name the host the URL names: the loopback certificate is issued for
// 127.0.0.1 alone, so "localhost" is refused before anything is sent.
TEST(Tls, TheCertificateMustNameTheHost) {
  Server server({{.body = "secreto"}}, {.tls = true});
  const std::string url = "https://localhost:" + std::to_string(server.port()) + "/v1/chat";
  // Passing the CA file makes the certificate itself trusted, which leaves the host name as the
  // ground for refusal.
  const auto reply = client({.extra_ca_file = Server::certificate_file()}).post({.url = url});
  ASSERT_FALSE(reply.has_value());
  EXPECT_EQ(reply.error().stage, Stage::BeforeHead);
  EXPECT_TRUE(server.received().empty());
}

}  // namespace
