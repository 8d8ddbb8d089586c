// The sidebar widths file's text on arbitrary bytes: reading gives a width within 150..680 or
// none, and a rewrite of readable text reads back as the clamped, rounded width while every
// other line stays as it was.
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "plat/unicode.hpp"
#include "plat/unicode/text.hpp"
#include "rag_sidebar/anchos_texto.hpp"

namespace p = rag_sidebar::persistencia;

namespace {

constexpr std::string_view kKey = "der";

// Lines as the file has them: split at line feeds, a carriage return before one dropped.
std::vector<std::string_view> lines(std::string_view text, bool drop_cr) {
  std::vector<std::string_view> out;
  while (!text.empty()) {
    const std::size_t nl = text.find('\n');
    std::string_view line = text.substr(0, nl);
    if (drop_cr && nl != std::string_view::npos && line.ends_with('\r')) line.remove_suffix(1);
    out.push_back(line);
    if (nl == std::string_view::npos) break;
    text.remove_prefix(nl + 1);
  }
  return out;
}

bool is_key_line(std::string_view line) {
  const std::string_view t = plat::unicode::trim_white_space(line);
  if (t.empty() || t.front() == '#') return false;
  const std::size_t eq = t.find('=');
  return eq != std::string_view::npos &&
         plat::unicode::trim_white_space(t.substr(0, eq)) == kKey;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string text(reinterpret_cast<const char*>(data), size);

  if (std::optional<float> w = p::leer_ancho(text, kKey)) {
    if (!(*w >= p::kMinAncho && *w <= p::kMaxAncho)) __builtin_trap();
  }
  if (!plat::unicode::is_valid_utf8(text)) return 0;

  for (const float width : {333.4f, 332.5f, 1000.0f, -7.0f}) {
    const std::string out = p::reescribir_ancho(text, kKey, width);
    const float want = std::nearbyint(std::fmin(p::kMaxAncho, std::fmax(p::kMinAncho, width)));
    if (p::leer_ancho(out, kKey) != want) __builtin_trap();
    if (out.empty() || out.back() != '\n') __builtin_trap();

    // The output's lines, raw, are the input's other lines with the one entry among them.
    std::vector<std::string_view> kept;
    for (std::string_view line : lines(text, true))
      if (!is_key_line(line)) kept.push_back(line);
    std::vector<std::string_view> got;
    for (std::string_view line : lines(out, false))
      if (!is_key_line(line)) got.push_back(line);
    if (got != kept) __builtin_trap();
  }
  return 0;
}
