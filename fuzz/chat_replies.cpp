// The reply and error readers of the HTTP back ends and the status decision on arbitrary bodies:
// none crashes, a reply either reads or fails as an unreadable reply, and no error text ever
// holds the request's key.
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "scriv_llm_anthropic/replies.hpp"
#include "scriv_llm_cohere/replies.hpp"
#include "scriv_llm_core/http_exchange.hpp"
#include "scriv_llm_gemini/replies.hpp"
#include "scriv_llm_openai_compatible/replies.hpp"

namespace {

constexpr std::string_view kKey = "sk-fuzz-0123456789";

void check(bool ok) {
  if (!ok) std::abort();
}

void check_error(const scriv_llm_core::ChatError& e) {
  check(e.text.find(kKey) == std::string::npos);
}

template <class Read>
void check_reply(Read read, std::string_view body) {
  const auto reply = read(body, kKey);
  if (reply) return;
  check(reply.error().kind == scriv_llm_core::ChatError::Backend);
  check(reply.error().text.starts_with("parseo response: ") ||
        reply.error().text == "response sin choices" ||
        reply.error().text == "response sin candidates");
  check_error(reply.error());
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size < 2) return 0;
  // The first two bytes pick the status, 100 to 599, named or not; the rest is the body.
  const int status = 100 + ((data[0] << 8) | data[1]) % 500;
  const std::string_view body(reinterpret_cast<const char*>(data) + 2, size - 2);

  check_reply(scriv_llm_openai_compatible::read_reply, body);
  check_reply(scriv_llm_cohere::read_reply, body);
  check_reply(scriv_llm_anthropic::read_reply, body);
  check_reply(scriv_llm_gemini::read_reply, body);

  for (const scriv_llm_core::ErrorMessage read :
       {scriv_llm_openai_compatible::read_error_message, scriv_llm_cohere::read_error_message,
        scriv_llm_anthropic::read_error_message, scriv_llm_gemini::read_error_message}) {
    (void)read(body);
    if (const auto failed = scriv_llm_core::judge_status(status, body, read, kKey)) {
      check_error(*failed);
      const bool credential = status == 401 || status == 403;
      check(failed->kind == (credential      ? scriv_llm_core::ChatError::InvalidCredential
                             : status == 429 ? scriv_llm_core::ChatError::RateLimited
                                             : scriv_llm_core::ChatError::Backend));
    } else {
      check(status >= 200 && status <= 299);
    }
  }
  return 0;
}
