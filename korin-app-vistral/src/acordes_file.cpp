/*
 * Loads a folder's chord song into a screen state and writes it back. When the load fails, the
 * state gets a starter song and remembers whether an entry was already on disk. The next save then
 * renames that entry aside before writing, so an unreadable song is not overwritten.
 */
#include "korin_app_vistral/acordes_file.hpp"

#include <algorithm>

#include "korin_acordes/cancion.hpp"
#include "korin_acordes/paleta.hpp"

namespace korin_app_vistral::acordes {

Estado cargar(const std::filesystem::path& dir) {
  Estado estado;
  std::expected<korin_acordes::Cancion, korin_acordes::ErrorCancion> leida =
      korin_acordes::cargar_cancion(dir);
  if (leida) {
    estado.cancion = std::move(*leida);
    estado.banco = estado.cancion.banco();
    // A saved index of 9 with 6 patterns in the bank selects 5, the last.
    estado.patron_sel =
        std::min<std::size_t>(estado.cancion.ajustes.patron, estado.banco.patrones.size() - 1);
    return estado;
  }
  estado.cancion = korin_acordes::Cancion::de_arranque(korin_acordes::Paleta{});
  estado.banco = estado.cancion.banco();
  estado.patron_sel = estado.cancion.ajustes.patron;
  // Only a file that is there is kept aside; a missing one needs no copy.
  std::error_code ec;
  // Links are not followed, so a dangling one counts as present.
  estado.respaldar = std::filesystem::exists(
      std::filesystem::symlink_status(dir / korin_acordes::kArchivoCancion, ec));
  return estado;
}

std::expected<void, std::error_code> guardar(Estado& estado, const std::filesystem::path& dir) {
  estado.cancion.absorber_propios(estado.banco);
  if (estado.respaldar) {
    std::error_code ec;
    std::filesystem::rename(dir / korin_acordes::kArchivoCancion, dir / kArchivoRespaldo, ec);
    // Gone meanwhile: nothing left to keep.
    if (ec && ec != std::errc::no_such_file_or_directory) return std::unexpected(ec);
    // Cleared once the rename is settled; any other failure returned above, leaving the flag for
    // the next try.
    estado.respaldar = false;
  }
  return korin_acordes::guardar_cancion(dir, estado.cancion);
}

}  // namespace korin_app_vistral::acordes
