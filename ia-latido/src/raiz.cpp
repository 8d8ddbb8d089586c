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

namespace {

// Whether the text is only white space (controls are not: they become "-").
bool en_blanco(std::string_view texto) {
  while (const auto c = plat::unicode::first_scalar(texto)) {
    if (es_control(c->value) || !plat::unicode::is_white_space(c->value)) return false;
    texto.remove_prefix(c->length);
  }
  return texto.empty();
}

}  // namespace

std::string limpio(std::string_view campo) {
  // Only the start can show. White space that leads the field goes first; then four times the
  // field's limit, cut at a character, is more than enough to fill it.
  while (const auto c = plat::unicode::first_scalar(campo)) {
    if (es_control(c->value) || !plat::unicode::is_white_space(c->value)) break;
    campo.remove_prefix(c->length);
  }
  std::size_t corte = std::min(campo.size(), 4 * plat::unicode::kPeerTextLimit);
  while (corte < campo.size() && (static_cast<unsigned char>(campo[corte]) & 0xC0) == 0x80)
    --corte;
  const bool sigue = !en_blanco(campo.substr(corte));
  std::u32string chars = plat::unicode::to_utf32(campo.substr(0, corte));
  for (char32_t& c : chars) {
    if (es_control(c) || c == U'/') c = U'-';
  }
  const std::string text = plat::unicode::to_utf8(chars);
  // White space at the end of the start is no end when more follows.
  const std::string_view trimmed =
      sigue ? std::string_view(text) : plat::unicode::trim_white_space(text);
  if (trimmed.empty()) return "?";
  // Nothing is left for peer_text to replace; it only cuts, which it always does when more
  // follows (the start fills more than the limit).
  return plat::unicode::peer_text(trimmed);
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
