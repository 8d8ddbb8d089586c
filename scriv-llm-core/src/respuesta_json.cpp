#include "scriv_llm_core/respuesta_json.hpp"

#include <fmt/format.h>

#include "plat/sys/diag.hpp"

namespace scriv_llm_core {

std::optional<std::string> extract_json(std::string_view reply) {
  // Both braces are single bytes, so the cut always falls between characters.
  const std::size_t open = reply.find('{');
  const std::size_t close = reply.rfind('}');
  if (open == std::string_view::npos || close == std::string_view::npos || close < open)
    return std::nullopt;
  return std::string(reply.substr(open, close - open + 1));
}

std::string respuesta_ilegible(const plat::json::Error& error) {
  return "respuesta ilegible: " + plat::json::to_string(error);
}

void avisar_resultado_local(std::string_view biblioteca, std::string_view puente,
                            std::string_view causa) {
  // A back end's error may quote several lines of a program's output.
  std::string una_linea(causa);
  for (char& c : una_linea)
    if (static_cast<unsigned char>(c) < 0x20 || c == 0x7F) c = ' ';
  plat::sys::write_line(plat::sys::Stream::Err, fmt::format("{} · {}: resultado local ({})",
                                                            biblioteca, puente, una_linea));
}

}  // namespace scriv_llm_core
