// The command-line agent's output readers and the base64 decoder on arbitrary bytes: they never
// crash, the stream reader's text is the deltas it gave joined, and a text the decoder accepts
// is exactly what the encoder writes for its bytes.
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "plat/sys/base64.hpp"
#include "scriv_llm_claude_cli/salida.hpp"

namespace {

void check(bool ok) {
  if (!ok) std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view text(reinterpret_cast<const char*>(data), size);

  scriv_llm_claude_cli::LectorStream lector;
  std::string joined;
  std::string_view rest = text;
  while (!rest.empty()) {
    const std::size_t nl = rest.find('\n');
    if (const auto delta = lector.linea(rest.substr(0, nl))) joined += *delta;
    rest.remove_prefix(nl == std::string_view::npos ? rest.size() : nl + 1);
  }
  check(lector.texto() == joined);

  if (const auto reply = scriv_llm_claude_cli::leer_respuesta(text); !reply)
    check(reply.error().kind == scriv_llm_core::ChatError::Backend && !reply.error().text.empty());

  if (const auto bytes = plat::sys::decode_base64(text))
    check(plat::sys::encode_base64(*bytes) == text);
  return 0;
}
