// The HTTP client: a value holding the time limit and trust settings; each post is one exchange.
#pragma once

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <expected>
#include <filesystem>
#include <optional>
#include <stop_token>
#include <string>
#include <vector>

#include "plat/http/wire.hpp"

namespace plat::http {

// Replies are kept in memory up to 4 MiB by default: far more than a chat reply needs.
inline constexpr std::size_t kMaxReplyBody = 4 * 1024 * 1024;

struct ClientOptions {
  // The limit of one whole exchange: connecting, sending, waiting for the head, reading the body.
  // A limit of zero or less runs out at once.
  std::chrono::milliseconds timeout = std::chrono::seconds(60);
  // A longer body ends the exchange (Stage::InBody, "respuesta demasiado grande") and closes
  // its connection, whatever the status.
  std::size_t max_body = kMaxReplyBody;
  // Certificates trusted besides the system's roots (the tests' self-signed loopback server).
  std::optional<std::filesystem::path> extra_ca_file;
};

struct Request {
  std::string url;              // http:// or https://; anything else fails before connecting
  std::vector<Header> headers;  // sent in this order; every value must pass valid_header_value
  std::string body;             // sent as is, with its Content-Length
  // Replaces the client's limit for this exchange only.
  std::optional<std::chrono::milliseconds> timeout;
};

struct Response {
  int status = 0;
  std::string body;  // all of it, whatever the status
};

struct Failure {
  enum class Stage : std::uint8_t {
    BeforeHead,  // no final response head: a bad URL, no connection, TLS refused, the limit ran
                 // out, or the server closed without answering (1xx heads do not count)
    InBody,      // the head had arrived; reading the body failed, ran out of time or went past
                 // ClientOptions::max_body
    Cancelled,   // the caller's stop token asked the exchange to stop
  };
  Stage stage = Stage::BeforeHead;
  std::string description;  // libcurl's one-line account of it; never carries a header

  bool operator==(const Failure&) const = default;
};

class Client {
 public:
  // Sets libcurl up (once per process) and checks that it can speak TLS. The error is libcurl's
  // description of what failed.
  static std::expected<Client, std::string> build(ClientOptions options = {});

  const ClientOptions& options() const { return options_; }

  // POSTs the body on a connection of its own, blocking this thread until the whole reply is in.
  // A stop requested on `stop` ends the exchange at once and closes its connection. Redirects are
  // answers like any other: a 3xx comes back as it is. Copies of a client may post from several
  // threads at once. Proxies named by the environment (http_proxy, https_proxy, no_proxy) are
  // libcurl's to apply, except to this machine's own addresses, which are always reached directly.
  std::expected<Response, Failure> post(const Request& request, std::stop_token stop = {}) const;

 private:
  explicit Client(ClientOptions options) : options_(std::move(options)) {}

  ClientOptions options_;
};

}  // namespace plat::http
