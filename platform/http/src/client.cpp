#include "plat/http/client.hpp"

#include <curl/curl.h>

#include <algorithm>
#include <climits>
#include <memory>
#include <mutex>
#include <string_view>
#include <utility>

namespace plat::http {

namespace {

// curl_global_init is not thread-safe and must run once before any handle exists.
CURLcode global_init() {
  static std::once_flag once;
  static CURLcode result = CURLE_OK;
  std::call_once(once, [] { result = curl_global_init(CURL_GLOBAL_DEFAULT); });
  return result;
}

constexpr const char* kTooLarge = "respuesta demasiado grande";

// What libcurl said, on one line: its error buffer when it wrote one, else the code's text.
std::string describe(CURLcode code, const char* buffer) {
  std::string text = buffer[0] != '\0' ? buffer : curl_easy_strerror(code);
  while (!text.empty() && (text.back() == '\n' || text.back() == '\r' || text.back() == ' '))
    text.pop_back();
  std::replace_if(
      text.begin(), text.end(), [](char c) { return c == '\n' || c == '\r'; }, ' ');
  return text;
}

// libcurl takes its limits as a long count of milliseconds, where 0 means no limit at all.
long limit_ms(std::chrono::milliseconds limit) {
  return static_cast<long>(std::clamp<std::chrono::milliseconds::rep>(limit.count(), 1, LONG_MAX));
}

// Follows the response heads as they arrive, so a failure can tell whether the final head (not
// an interim 1xx one) was complete before it.
struct Exchange {
  std::size_t max_body = 0;
  std::string body;
  bool interim = false;  // the head being read is a 1xx one
  bool head_arrived = false;
  bool too_large = false;  // the body went past max_body
};

std::size_t on_header(char* data, std::size_t size, std::size_t count, void* user) {
  auto& ex = *static_cast<Exchange*>(user);
  const std::string_view line(data, size * count);
  if (line.starts_with("HTTP/")) {
    const std::size_t space = line.find(' ');
    ex.interim =
        space != std::string_view::npos && line.size() > space + 1 && line[space + 1] == '1';
  } else if (line == "\r\n" || line == "\n") {
    if (!ex.interim) ex.head_arrived = true;
  }
  return size * count;
}

std::size_t on_body(char* data, std::size_t size, std::size_t count, void* user) {
  auto& ex = *static_cast<Exchange*>(user);
  if (size * count > ex.max_body - ex.body.size()) {
    ex.too_large = true;
    return 0;  // libcurl stops the transfer
  }
  ex.body.append(data, size * count);
  return size * count;
}

struct EasyDeleter {
  void operator()(CURL* easy) const { curl_easy_cleanup(easy); }
};
struct ListDeleter {
  void operator()(curl_slist* list) const { curl_slist_free_all(list); }
};
struct MultiDeleter {
  void operator()(CURLM* multi) const { curl_multi_cleanup(multi); }
};

// Whether the URL names this machine. Such exchanges never go through a proxy from the
// environment: the proxy's loopback is not ours (a local Ollama server would be unreachable).
bool names_loopback(const std::string& url) {
  CURLU* parts = curl_url();
  if (!parts) return false;
  char* host = nullptr;
  bool loopback = false;
  if (curl_url_set(parts, CURLUPART_URL, url.c_str(), 0) == CURLUE_OK &&
      curl_url_get(parts, CURLUPART_HOST, &host, 0) == CURLUE_OK) {
    const std::string_view h = host;
    loopback = h == "localhost" || h.starts_with("127.") || h == "[::1]";
  }
  curl_free(host);
  curl_url_cleanup(parts);
  return loopback;
}

Failure failure(Failure::Stage stage, std::string description) {
  return Failure{stage, std::move(description)};
}

}  // namespace

std::expected<Client, std::string> Client::build(ClientOptions options) {
  if (const CURLcode code = global_init(); code != CURLE_OK) {
    return std::unexpected(std::string(curl_easy_strerror(code)));
  }
  if (!(curl_version_info(CURLVERSION_NOW)->features & CURL_VERSION_SSL)) {
    return std::unexpected(std::string(curl_easy_strerror(CURLE_NOT_BUILT_IN)));
  }
  return Client(std::move(options));
}

std::expected<Response, Failure> Client::post(const Request& request, std::stop_token stop) const {
  for (const Header& h : request.headers) {
    if (!valid_header_value(h.value)) {
      return std::unexpected(failure(Failure::Stage::BeforeHead, "invalid header value"));
    }
  }
  if (stop.stop_requested()) return std::unexpected(failure(Failure::Stage::Cancelled, "stopped"));

  const std::unique_ptr<CURL, EasyDeleter> easy(curl_easy_init());
  const std::unique_ptr<CURLM, MultiDeleter> multi(curl_multi_init());
  if (!easy || !multi) {
    return std::unexpected(
        failure(Failure::Stage::BeforeHead, curl_easy_strerror(CURLE_OUT_OF_MEMORY)));
  }

  curl_slist* raw_list = nullptr;
  for (const Header& h : request.headers) {
    // "name:" alone would remove the header; "name;" sends it with an empty value.
    const std::string line = h.value.empty() ? h.name + ";" : h.name + ": " + h.value;
    curl_slist* grown = curl_slist_append(raw_list, line.c_str());
    if (!grown) {
      curl_slist_free_all(raw_list);
      return std::unexpected(
          failure(Failure::Stage::BeforeHead, curl_easy_strerror(CURLE_OUT_OF_MEMORY)));
    }
    raw_list = grown;
  }
  // An empty Expect keeps libcurl from waiting for a 100 Continue before a large body.
  curl_slist* with_expect = curl_slist_append(raw_list, "Expect:");
  if (!with_expect) {
    curl_slist_free_all(raw_list);
    return std::unexpected(
        failure(Failure::Stage::BeforeHead, curl_easy_strerror(CURLE_OUT_OF_MEMORY)));
  }
  const std::unique_ptr<curl_slist, ListDeleter> headers(with_expect);

  Exchange ex{.max_body = options_.max_body};
  char error[CURL_ERROR_SIZE] = {};
  CURL* e = easy.get();
  curl_easy_setopt(e, CURLOPT_ERRORBUFFER, error);
  curl_easy_setopt(e, CURLOPT_NOSIGNAL, 1L);
  curl_easy_setopt(e, CURLOPT_URL, request.url.c_str());
  curl_easy_setopt(e, CURLOPT_PROTOCOLS_STR, "http,https");
  curl_easy_setopt(e, CURLOPT_FOLLOWLOCATION, 0L);
  if (names_loopback(request.url)) curl_easy_setopt(e, CURLOPT_NOPROXY, "*");
  curl_easy_setopt(e, CURLOPT_POST, 1L);
  curl_easy_setopt(e, CURLOPT_POSTFIELDS, request.body.data());
  curl_easy_setopt(e, CURLOPT_POSTFIELDSIZE_LARGE, static_cast<curl_off_t>(request.body.size()));
  curl_easy_setopt(e, CURLOPT_HTTPHEADER, headers.get());
  curl_easy_setopt(e, CURLOPT_TIMEOUT_MS, limit_ms(request.timeout.value_or(options_.timeout)));
  curl_easy_setopt(e, CURLOPT_SSL_VERIFYPEER, 1L);
  curl_easy_setopt(e, CURLOPT_SSL_VERIFYHOST, 2L);
  // The extra file replaces libcurl's bundle; the system's certificate folder stays in use.
  const std::string ca_file = options_.extra_ca_file ? options_.extra_ca_file->string() : "";
  if (options_.extra_ca_file) curl_easy_setopt(e, CURLOPT_CAINFO, ca_file.c_str());
  curl_easy_setopt(e, CURLOPT_HEADERFUNCTION, on_header);
  curl_easy_setopt(e, CURLOPT_HEADERDATA, &ex);
  curl_easy_setopt(e, CURLOPT_WRITEFUNCTION, on_body);
  curl_easy_setopt(e, CURLOPT_WRITEDATA, &ex);

  if (const CURLMcode mc = curl_multi_add_handle(multi.get(), e); mc != CURLM_OK) {
    return std::unexpected(failure(Failure::Stage::BeforeHead, curl_multi_strerror(mc)));
  }

  // Runs the transfer on this thread; a stop request wakes the wait at once.
  std::optional<CURLcode> result;
  std::optional<std::string> multi_error;
  bool cancelled = false;
  {
    const std::stop_callback wake(stop, [m = multi.get()] { curl_multi_wakeup(m); });
    for (;;) {
      if (stop.stop_requested()) {
        cancelled = true;
        break;
      }
      int running = 0;
      if (const CURLMcode mc = curl_multi_perform(multi.get(), &running); mc != CURLM_OK) {
        multi_error = curl_multi_strerror(mc);
        break;
      }
      int queued = 0;
      while (const CURLMsg* msg = curl_multi_info_read(multi.get(), &queued)) {
        if (msg->msg == CURLMSG_DONE) result = msg->data.result;
      }
      if (result || running == 0) break;
      if (const CURLMcode mc = curl_multi_poll(multi.get(), nullptr, 0, 1000, nullptr);
          mc != CURLM_OK) {
        multi_error = curl_multi_strerror(mc);
        break;
      }
    }
  }
  // Removing an unfinished transfer closes its connection, which tells the server we left.
  curl_multi_remove_handle(multi.get(), e);

  const Failure::Stage failed_at =
      ex.head_arrived ? Failure::Stage::InBody : Failure::Stage::BeforeHead;
  if (cancelled) return std::unexpected(failure(Failure::Stage::Cancelled, "stopped"));
  if (ex.too_large) return std::unexpected(failure(Failure::Stage::InBody, kTooLarge));
  if (multi_error) return std::unexpected(failure(failed_at, *multi_error));
  if (!result) return std::unexpected(failure(failed_at, curl_easy_strerror(CURLE_RECV_ERROR)));
  if (*result != CURLE_OK) return std::unexpected(failure(failed_at, describe(*result, error)));

  long status = 0;
  curl_easy_getinfo(e, CURLINFO_RESPONSE_CODE, &status);
  return Response{static_cast<int>(status), std::move(ex.body)};
}

}  // namespace plat::http
