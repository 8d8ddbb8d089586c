// plat::loopback — a scripted HTTP/1.1 server on 127.0.0.1 for tests of HTTP clients.
//
// It listens on a free port, answers each request with the next reply of its script (one
// request per connection), records what it received, and stops listening once the script is
// used up or the server is destroyed. Over TLS it presents a self-signed certificate for
// 127.0.0.1 (certificate_file(), made by certs/make_cert.sh).
//
//   plat::loopback::Server server({{.status = 500, .body = R"({"error":{"message":"boom"}})"}});
//   post_to(server.url("/chat/completions"));
//   EXPECT_EQ(server.connections(), 1);
//   EXPECT_TRUE(server.received()[0].request.starts_with("POST /chat/completions HTTP/1.1\r\n"));
#pragma once

#include <chrono>
#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <thread>
#include <utility>
#include <vector>

namespace plat::loopback {

using std::chrono::milliseconds;

// One scripted answer. The server adds Content-Length and "Connection: close" to its headers.
struct Reply {
  int status = 200;  // sent with an empty reason phrase: clients must not depend on it
  std::vector<std::pair<std::string, std::string>> headers;
  std::string body;
  std::vector<int> interim;           // 1xx heads sent first, in order
  milliseconds pause_before_head{0};  // after the interim heads, before the final one
  std::size_t pause_after = 0;        // body bytes sent before pause_in_body
  milliseconds pause_in_body{0};
  std::optional<std::size_t> content_length;  // announced instead of the body's size; a larger
                                              // one leaves the body short when the server closes
  bool hang_up = false;                       // close the connection instead of answering
  bool endless = false;  // the body again and again, with no length, until the client leaves
};

struct Options {
  bool tls = false;
};

struct Received {
  std::string request;         // the raw bytes: request line, head and body
  bool client_closed = false;  // the client closed the connection before the reply was whole
};

class Server {
 public:
  explicit Server(std::vector<Reply> script, Options options = {});
  ~Server();  // cuts any pause short, closes every connection and joins
  Server(const Server&) = delete;
  Server& operator=(const Server&) = delete;

  std::uint16_t port() const { return port_; }
  // "http://127.0.0.1:<port><path>", or https when serving TLS.
  std::string url(std::string_view path) const;

  // Connections accepted so far, TLS handshakes that failed included.
  std::size_t connections() const;
  // Each request read, in order, recorded before its reply is sent; client_closed is known once
  // wait_received has counted it.
  std::vector<Received> received() const;
  // Waits until `count` requests have been read, before their replies; false if that took longer
  // than `limit`. A test that stops a client mid-exchange waits here first, so the stop cannot
  // come before the request was sent.
  bool wait_read(std::size_t count, milliseconds limit) const;
  // Waits until `count` requests have been answered or given up on; false if that took longer
  // than `limit`. A client that leaves early is seen here once the server notices it.
  bool wait_received(std::size_t count, milliseconds limit) const;

  // The certificate the TLS server presents, to be trusted by a client under test.
  static std::filesystem::path certificate_file();

 private:
  struct Connection;
  void run();
  std::optional<std::string> read_request(Connection& c);
  void answer(Connection& c, const Reply& reply);
  bool pause(Connection& c, milliseconds length);

  std::vector<Reply> script_;
  Options options_;
  int listener_ = -1;
  int wake_ = -1;  // eventfd written by the destructor
  std::uint16_t port_ = 0;
  void* tls_ = nullptr;  // SSL_CTX*, when serving TLS

  mutable std::mutex mutex_;
  mutable std::condition_variable changed_;
  std::size_t accepted_ = 0;
  std::vector<Received> received_;
  std::size_t finished_ = 0;  // requests answered or given up on
  int active_ = -1;           // the socket being served, shut down by the destructor
  bool stopping_ = false;
  std::thread thread_;
};

}  // namespace plat::loopback
