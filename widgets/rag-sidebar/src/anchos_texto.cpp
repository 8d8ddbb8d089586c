// Compiled alone by the fuzz target sidebar_widths: only the standard library, plat_unicode and
// plat_num here.
#include "rag_sidebar/anchos_texto.hpp"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <system_error>

#include "plat/num/fixed.hpp"
#include "plat/unicode/text.hpp"

namespace rag_sidebar::persistencia {

namespace {

using plat::unicode::trim_white_space;

float clamp_ancho(float w) {
  return std::min(kMaxAncho, std::max(kMinAncho, w));
}

// Lines split at line feeds, a carriage return right before one dropped with it; a text ending
// in a line feed has no empty last line.
template <class F>
void each_line(std::string_view text, F&& f) {
  while (!text.empty()) {
    const std::size_t nl = text.find('\n');
    std::string_view line = text.substr(0, nl);
    if (nl != std::string_view::npos && line.ends_with('\r')) line.remove_suffix(1);
    f(line);
    if (nl == std::string_view::npos) break;
    text.remove_prefix(nl + 1);
  }
}

// The trimmed value after the first "=" of a line of `key`; none for comments, blank lines,
// lines without "=" and other keys' lines.
std::optional<std::string_view> value_of(std::string_view line, std::string_view key) {
  const std::string_view t = trim_white_space(line);
  if (t.empty() || t.front() == '#') return std::nullopt;
  const std::size_t eq = t.find('=');
  if (eq == std::string_view::npos) return std::nullopt;
  if (trim_white_space(t.substr(0, eq)) != key) return std::nullopt;
  return trim_white_space(t.substr(eq + 1));
}

std::optional<float> parse_number(std::string_view s) {
  // from_chars takes no "+"; a sign after it ("+-3") stays and fails.
  if (s.starts_with('+')) {
    s.remove_prefix(1);
    if (s.starts_with('+') || s.starts_with('-')) return std::nullopt;
  }
  const char* end = s.data() + s.size();
  float value = 0.f;
  auto [ptr, ec] = std::from_chars(s.data(), end, value, std::chars_format::general);
  if (ec == std::errc::result_out_of_range) {
    // Too small for a float reads as zero; too large is not finite and is skipped.
    double wide = 0.0;
    auto [wptr, wec] = std::from_chars(s.data(), end, wide, std::chars_format::general);
    if (wptr != end || !std::isfinite(wide) || std::fabs(wide) >= 1.0) return std::nullopt;
    return static_cast<float>(wide);
  }
  if (ec != std::errc() || ptr != end || !std::isfinite(value)) return std::nullopt;
  return value;
}

}  // namespace

std::optional<float> leer_ancho(std::string_view text, std::string_view key) {
  std::optional<float> found;
  each_line(text, [&](std::string_view line) {
    if (found) return;
    if (auto v = value_of(line, key)) {
      if (auto n = parse_number(*v)) found = clamp_ancho(*n);
    }
  });
  return found;
}

std::string reescribir_ancho(std::string_view text, std::string_view key, float width) {
  std::string entry(key);
  entry += '=';
  entry += plat::num::fixed(clamp_ancho(width), 0);
  entry += '\n';

  std::string out;
  out.reserve(text.size() + entry.size() + 1);
  bool replaced = false;
  each_line(text, [&](std::string_view line) {
    if (value_of(line, key)) {
      if (!replaced) out += entry;
      replaced = true;
      return;
    }
    out += line;
    out += '\n';
  });
  if (!replaced) out += entry;
  return out;
}

}  // namespace rag_sidebar::persistencia
