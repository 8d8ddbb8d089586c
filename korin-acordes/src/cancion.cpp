/*
 * Ties palette, progression, settings and own patterns into a song, and takes it to a score, to
 * JSON text and to disk. For a score, the bank is rebuilt from the own patterns and passed to the
 * renderer with the progression and settings. Loading reads the file, checks its encoding and
 * parses it, stopping at the first failure; saving creates the folder before writing.
 */
#include "korin_acordes/cancion.hpp"

#include "cancion_json.hpp"
#include "plat/sys/atomic_file.hpp"
#include "plat/sys/read_file.hpp"
#include "plat/unicode.hpp"

namespace korin_acordes {

namespace {

constexpr std::array<std::uint8_t, 4> kArranque = {0, 4, 5, 3};  // I–V–vi–IV

}  // namespace

Cancion Cancion::de_arranque(const Paleta& paleta) {
  Cancion c;
  c.paleta = paleta;
  c.progresion = Progresion::desde_grados(paleta, kArranque);
  return c;
}

// Built anew on each call, so edits to the result reach the song only through absorber_propios.
Banco Cancion::banco() const {
  return Banco::con_propios(propios);
}

void Cancion::absorber_propios(const Banco& banco) {
  propios = banco.guardado();
}

korin_core::Score Cancion::score() const {
  return render::render(progresion, banco(), ajustes);
}

std::string escribir_cancion(const Cancion& cancion) {
  return plat::json::to_text(cancion, plat::json::Layout::Pretty);
}

std::expected<Cancion, plat::json::Error> leer_cancion(std::string_view text) {
  return plat::json::from_text<Cancion>(text);
}

std::string to_string(const ErrorCancion& error) {
  switch (error.tipo) {
    case ErrorCancion::Tipo::Lectura:
      return error.lectura.message();
    case ErrorCancion::Tipo::NoUtf8:
      return "stream did not contain valid UTF-8";
    case ErrorCancion::Tipo::Json:
      break;
  }
  return plat::json::to_string(error.json);
}

std::expected<Cancion, ErrorCancion> cargar_cancion(const std::filesystem::path& dir) {
  const auto texto = plat::sys::read_file(dir / kArchivoCancion);
  using T = ErrorCancion::Tipo;
  // `tipo` tells readers of the error which of the other members was filled in.
  if (!texto) return std::unexpected(ErrorCancion{.tipo = T::Lectura, .lectura = texto.error()});
  if (!plat::unicode::is_valid_utf8(*texto))
    return std::unexpected(ErrorCancion{.tipo = T::NoUtf8});
  auto cancion = leer_cancion(*texto);
  if (!cancion) return std::unexpected(ErrorCancion{.tipo = T::Json, .json = cancion.error()});
  // The two expected types differ in their error, so the value itself is moved into a new result.
  return std::move(*cancion);
}

std::expected<void, std::error_code> guardar_cancion(const std::filesystem::path& dir,
                                                     const Cancion& cancion) {
  std::error_code ec;
  // This overload reports through `ec` instead of throwing, and a folder that already exists is
  // not an error.
  std::filesystem::create_directories(dir, ec);
  if (ec) return std::unexpected(ec);
  return plat::sys::write_atomic(dir / kArchivoCancion, dir / kTemporalCancion,
                                 escribir_cancion(cancion));
}

}  // namespace korin_acordes
