#include "ia_latido/raiz.hpp"

#include <fmt/format.h>
#include <unistd.h>

#include <system_error>

#include "plat/sys/dirs.hpp"
#include "plat/unicode.hpp"
#include "plat/unicode/text.hpp"

namespace ia_latido {

namespace {

bool es_control(char32_t c) {
  return c <= 0x1F || (c >= 0x7F && c <= 0x9F);
}

}  // namespace

const Plataforma& Plataforma::sistema() {
  static const Plataforma p{plat::sys::Env::process(), plat::sys::system_wall_clock(), "/proc"};
  return p;
}

std::filesystem::path raiz(const Plataforma& plataforma) {
  if (auto xdg = plataforma.env.get("XDG_RUNTIME_DIR")) {
    std::filesystem::path dir(*xdg);
    if (dir.is_absolute()) return dir / "quarnell-ia";
  }
  // The real user id, not $UID, which shells seldom export: users without a runtime folder still
  // get one root each.
  return plat::sys::temp_dir(plataforma.env) / fmt::format("quarnell-ia-{}", ::getuid());
}

std::string limpio(std::string_view campo) {
  std::u32string chars = plat::unicode::to_utf32(campo);
  for (char32_t& c : chars) {
    if (es_control(c) || c == U'/') c = U'-';
  }
  const std::string text = plat::unicode::to_utf8(chars);
  const std::string_view trimmed = plat::unicode::trim_white_space(text);
  return trimmed.empty() ? std::string("?") : std::string(trimmed);
}

std::string app_por_defecto(const Plataforma& plataforma) {
  if (auto app = plataforma.env.get("QUARNELL_APP");
      app && !plat::unicode::trim_white_space(*app).empty())
    return limpio(*app);
  std::error_code ec;
  const std::filesystem::path exe = std::filesystem::read_symlink(plataforma.proc / "self/exe", ec);
  if (ec) return "?";
  return limpio(plat::unicode::utf8_lossy(exe.filename().string()));
}

}  // namespace ia_latido
