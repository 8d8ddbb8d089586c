/*
 * Serves a script of HTTP replies from one background thread, one connection at a time. The
 * constructor opens the listening socket before starting the thread; run() then accepts a client,
 * reads its request, records it, plays the next reply and closes. The test's thread shares the
 * counters, the records and the active socket with it under mutex_, and changed_ wakes the waiting
 * calls. To stop, the destructor shuts down the active socket and writes to an eventfd that the
 * polls watch, then joins the thread before releasing what it uses.
 */
#include <arpa/inet.h>
#include <fmt/format.h>
#include <netinet/in.h>
#include <openssl/err.h>
#include <openssl/ssl.h>
#include <poll.h>
#include <signal.h>
#include <sys/eventfd.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "plat/loopback.hpp"

namespace plat::loopback {

namespace {

// A test server that cannot start is a broken test machine: say why and stop.
[[noreturn]] void die(const char* what) {
  std::fprintf(stderr, "plat_loopback: %s: %s\n", what, std::strerror(errno));
  std::abort();
}

// The certificate is loaded first, so that loading the key also fails if the two do not belong
// together. The caller owns the context; the destructor frees it.
SSL_CTX* tls_context() {
  SSL_CTX* ctx = SSL_CTX_new(TLS_server_method());
  if (!ctx) die("SSL_CTX_new");
  const std::string dir = KORIN_LOOPBACK_CERTS;
  if (SSL_CTX_use_certificate_chain_file(ctx, (dir + "/loopback-cert.pem").c_str()) != 1 ||
      SSL_CTX_use_PrivateKey_file(ctx, (dir + "/loopback-key.pem").c_str(), SSL_FILETYPE_PEM) != 1)
    die("loading the loopback certificate");
  return ctx;
}

std::string lower(std::string_view text) {
  std::string out(text);
  for (char& c : out) {
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  }
  return out;
}

// The Content-Length of a request head, 0 when it has none.
std::size_t content_length(std::string_view head) {
  const std::string h = lower(head);
  // Searching from the preceding line break keeps a header such as X-Content-Length from matching.
  // The pattern is 17 characters long, so the number is read right after the colon; strtoull skips
  // the space and stops at the line's end.
  const std::size_t at = h.find("\r\ncontent-length:");
  if (at == std::string::npos) return 0;
  return std::strtoull(h.c_str() + at + 17, nullptr, 10);
}

}  // namespace

// Wraps one accepted socket, plain or TLS, without owning it: run() frees ssl and closes fd.
struct Server::Connection {
  int fd = -1;
  SSL* ssl = nullptr;
  bool client_closed = false;

  long read(char* buffer, std::size_t size) {
    if (ssl) return SSL_read(ssl, buffer, static_cast<int>(size));
    return ::recv(fd, buffer, size, 0);
  }
  // Loops because send may take only part of the bytes. Any failure counts as the client having
  // left, including a shutdown by the destructor. Empty input succeeds without a call.
  bool write(std::string_view bytes) {
    while (!bytes.empty()) {
      const long n = ssl ? SSL_write(ssl, bytes.data(), static_cast<int>(bytes.size()))
                         : ::send(fd, bytes.data(), bytes.size(), MSG_NOSIGNAL);
      if (n <= 0) {
        client_closed = true;
        return false;
      }
      bytes.remove_prefix(static_cast<std::size_t>(n));
    }
    return true;
  }
};

Server::Server(std::vector<Reply> script, Options options)
    : script_(std::move(script)), options_(options) {
  listener_ = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  if (listener_ < 0) die("socket");
  sockaddr_in addr{};
  addr.sin_family = AF_INET;
  addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  addr.sin_port = 0;  // the kernel picks a free port
  if (::bind(listener_, reinterpret_cast<sockaddr*>(&addr), sizeof addr) != 0) die("bind");
  if (::listen(listener_, 16) != 0) die("listen");
  // Binding to port 0 leaves the choice to the kernel, so the real number has to be read back from
  // the socket.
  socklen_t length = sizeof addr;
  if (::getsockname(listener_, reinterpret_cast<sockaddr*>(&addr), &length) != 0)
    die("getsockname");
  port_ = ntohs(addr.sin_port);
  wake_ = ::eventfd(0, EFD_CLOEXEC);
  if (wake_ < 0) die("eventfd");
  if (options_.tls) tls_ = tls_context();
  // Started last, since run() uses the sockets and the TLS context at once. The socket is already
  // listening, so a client may connect as soon as the constructor returns.
  thread_ = std::thread([this] { run(); });
}

Server::~Server() {
  {
    // Setting the flag and reading active_ under one lock leaves no gap: either the socket is
    // visible here, or run() sees stopping_ right after accepting and shuts it down itself. The
    // descriptor is not closed here, as the thread still uses it.
    std::lock_guard lock(mutex_);
    stopping_ = true;
    if (active_ >= 0) ::shutdown(active_, SHUT_RDWR);  // ends a blocking read or handshake
  }
  // An eventfd takes eight bytes. Nothing reads the count back, so the descriptor stays readable
  // and ends each later poll too.
  const std::uint64_t one = 1;
  (void)!::write(wake_, &one, sizeof one);  // ends any pause and the wait for a connection
  // Must come before closing wake_ and freeing the context, both of which the thread may still be
  // using.
  thread_.join();
  ::close(wake_);
  if (tls_) SSL_CTX_free(static_cast<SSL_CTX*>(tls_));
}

std::string Server::url(std::string_view path) const {
  return fmt::format("{}://127.0.0.1:{}{}", options_.tls ? "https" : "http", port_, path);
}

std::size_t Server::connections() const {
  std::lock_guard lock(mutex_);
  return accepted_;
}

std::vector<Received> Server::received() const {
  std::lock_guard lock(mutex_);
  return received_;
}

bool Server::wait_read(std::size_t count, milliseconds limit) const {
  std::unique_lock lock(mutex_);
  return changed_.wait_for(lock, limit, [&] { return received_.size() >= count; });
}

bool Server::wait_received(std::size_t count, milliseconds limit) const {
  std::unique_lock lock(mutex_);
  return changed_.wait_for(lock, limit, [&] { return finished_ >= count; });
}

std::filesystem::path Server::certificate_file() {
  return std::filesystem::path(KORIN_LOOPBACK_CERTS) / "loopback-cert.pem";
}

void Server::run() {
  // A write to a client that left raises SIGPIPE on this thread; blocked, it stays harmless.
  sigset_t pipe;
  sigemptyset(&pipe);
  sigaddset(&pipe, SIGPIPE);
  pthread_sigmask(SIG_BLOCK, &pipe, nullptr);

  std::size_t next = 0;
  // next advances only when a request was read, so a failed handshake or a client that leaves
  // early uses up no reply.
  while (next < script_.size()) {
    pollfd fds[2] = {{listener_, POLLIN, 0}, {wake_, POLLIN, 0}};
    if (::poll(fds, 2, -1) < 0) {
      if (errno == EINTR) continue;
      die("poll");
    }
    if (fds[1].revents) break;
    const int fd = ::accept4(listener_, nullptr, nullptr, SOCK_CLOEXEC);
    if (fd < 0) continue;
    {
      std::lock_guard lock(mutex_);
      ++accepted_;
      active_ = fd;
      if (stopping_) ::shutdown(fd, SHUT_RDWR);
    }
    Connection c{fd};
    bool ready = true;
    if (tls_) {
      c.ssl = SSL_new(static_cast<SSL_CTX*>(tls_));
      SSL_set_fd(c.ssl, fd);
      ready = SSL_accept(c.ssl) == 1;  // a client refusing the certificate fails here
      ERR_clear_error();
    }
    if (ready) {
      if (auto request = read_request(c)) {
        // Recorded before answering: a client may look as soon as it has the reply.
        std::size_t index = 0;
        {
          std::lock_guard lock(mutex_);
          index = received_.size();
          received_.push_back({std::move(*request), false});
          changed_.notify_all();
        }
        // Runs without the lock, so that tests can query the server during a long reply and the
        // destructor can get in to cut it short.
        answer(c, script_[next++]);
        std::lock_guard lock(mutex_);
        received_[index].client_closed = c.client_closed;
        ++finished_;
        changed_.notify_all();
      }
    }
    if (c.ssl) {
      // Tells a client still there that the TLS stream ends here; the single call does not wait
      // for its answer.
      if (!c.client_closed) SSL_shutdown(c.ssl);
      SSL_free(c.ssl);
      ERR_clear_error();
    }
    {
      // Cleared before the close, so the destructor cannot shut down a descriptor number that has
      // since been reused.
      std::lock_guard lock(mutex_);
      active_ = -1;
    }
    ::close(fd);
  }
  // The script is used up: later clients find the port closed.
  ::close(listener_);
}

// Returns the head and body once both have arrived, or nothing if the connection ends first. With
// a head of 80 bytes and a Content-Length of 20, total is 100 and reading goes on until then. The
// search covers all bytes so far, as the blank line may be split between reads.
std::optional<std::string> Server::read_request(Connection& c) {
  std::string bytes;
  std::size_t head_end = std::string::npos;
  std::size_t total = 0;
  char buffer[4096];
  for (;;) {
    if (head_end == std::string::npos) {
      head_end = bytes.find("\r\n\r\n");
      if (head_end != std::string::npos) {
        head_end += 4;
        total = head_end + content_length(std::string_view(bytes).substr(0, head_end));
      }
    }
    if (head_end != std::string::npos && bytes.size() >= total) return bytes;
    const long n = c.read(buffer, sizeof buffer);
    if (n <= 0) return std::nullopt;
    bytes.append(buffer, static_cast<std::size_t>(n));
  }
}

void Server::answer(Connection& c, const Reply& reply) {
  for (const int code : reply.interim) {
    if (!c.write(fmt::format("HTTP/1.1 {} \r\n\r\n", code))) return;
  }
  // A reply that hangs up still sends its interim heads and waits first; run() then closes the
  // socket.
  if (!pause(c, reply.pause_before_head) || reply.hang_up) return;

  std::string head = fmt::format("HTTP/1.1 {} \r\n", reply.status);
  for (const auto& [name, value] : reply.headers)
    head += fmt::format("{}: {}\r\n", name, value);
  if (!reply.endless)
    head += fmt::format("Content-Length: {}\r\n", reply.content_length.value_or(reply.body.size()));
  head += "Connection: close\r\n\r\n";
  if (!c.write(head)) return;
  // The check for an empty body matters: writing nothing succeeds, so the loop would otherwise
  // spin forever.
  if (reply.endless) {
    // Until the client closes, or the destructor shuts the connection down.
    while (!reply.body.empty() && c.write(reply.body)) {
    }
    return;
  }

  const std::string_view body = reply.body;
  // Capped so that substr stays in range. For a body of 10 bytes, a pause_after of 4 sends 4,
  // pauses and sends 6; one of 50 sends all 10 before pausing.
  const std::size_t split = std::min(reply.pause_after, body.size());
  if (!c.write(body.substr(0, split)) || !pause(c, reply.pause_in_body)) return;
  c.write(body.substr(split));
}

// Waits, watching the client: false when it closed the connection or the server is stopping.
bool Server::pause(Connection& c, milliseconds length) {
  if (length <= milliseconds::zero()) return true;
  // Fixed once, so that interrupted polls and bytes from the client do not lengthen the pause.
  const auto deadline = std::chrono::steady_clock::now() + length;
  for (;;) {
    const auto left =
        std::chrono::duration_cast<milliseconds>(deadline - std::chrono::steady_clock::now());
    if (left <= milliseconds::zero()) return true;
    pollfd fds[2] = {{c.fd, POLLIN, 0}, {wake_, POLLIN, 0}};
    // The time left was cut to whole milliseconds, 4.9 to 4, so one is added to sleep past the
    // deadline instead of just short of it.
    const int ready = ::poll(fds, 2, static_cast<int>(left.count()) + 1);
    if (ready < 0 && errno != EINTR) die("poll");
    if (ready <= 0) continue;
    if (fds[1].revents) return false;
    if (fds[0].revents) {
      char scratch[256];
      // Bytes that arrive are read and dropped, or poll would report them again at once; a result
      // of zero or less means the connection has ended.
      if (c.read(scratch, sizeof scratch) <= 0) {
        c.client_closed = true;
        return false;
      }
    }
  }
}

}  // namespace plat::loopback
