// Soft wrap: the cached wrap map and the row layout built on it.
#include <memory>

#include "text_editor/state.hpp"

namespace text_editor {

namespace {

// Sum of (i + 1) × floor i, wrapping: a change of any floor changes it (almost always).
std::uint64_t floors_checksum(std::span<const std::uint64_t> pisos) {
  // The weight i + 1 makes the order count: floors 1, 2 give 5, while 2, 1 give 4.
  std::uint64_t sum = 0;
  for (std::uint64_t i = 0; i < pisos.size(); ++i)
    sum += (i + 1) * pisos[i];  // unsigned: wraps by definition
  return sum;
}

}  // namespace

void EditorState::set_ajuste(bool on) {
  if (on == ajuste) return;
  ajuste = on;
  if (!on) {
    // disposicion uses whatever map is stored, so the map must go for the lines to stop wrapping.
    // Turning wrap on builds nothing; the next preparar_ajuste does.
    mapa_ajuste.reset();
    clave_ajuste.reset();
  }
}

bool EditorState::alternar_ajuste() {
  set_ajuste(!ajuste);
  return ajuste;
}

void EditorState::preparar_ajuste(float ancho, const EditorMetrics& metrics) {
  const std::uint64_t lines = line_count();
  // Floors apply only when there is exactly one per line; otherwise they are left out of the map.
  const bool floored = pisos.size() == lines;
  const std::uint64_t checksum = floors_checksum(pisos);
  if (ajuste) {
    scroll_x = 0.0f;
    const auto columns = geometria::ancho_ajuste_cols(ancho, metrics);
    // Without a usable column count the previous map and key stay in place.
    if (!columns) return;
    const WrapKey key{.columns = *columns, .revision = revision, .lines = lines,
                      .floors_checksum = checksum};
    if (clave_ajuste == key) return;
    std::optional<MapaAjuste> map =
        MapaAjuste::construir(*columns, lines, buffer.line_lens(), buffer);
    // When no wrap map comes back, the floors still need one to sit on. Without floors a null map
    // is stored along with its key, so the attempt isn't repeated until the key changes.
    if (!map && floored) map = MapaAjuste::identidad(lines);
    if (map && floored) map = MapaAjuste::con_piso(std::move(*map), pisos);
    mapa_ajuste = map ? std::make_shared<const MapaAjuste>(std::move(*map)) : nullptr;
    clave_ajuste = key;
    return;
  }
  if (!floored) {
    mapa_ajuste.reset();
    clave_ajuste.reset();
    return;
  }
  // With wrap off the width doesn't matter, so the key holds 0 columns and a resize doesn't
  // rebuild the map.
  const WrapKey key{.columns = 0, .revision = revision, .lines = lines, .floors_checksum = checksum};
  if (clave_ajuste == key) return;
  mapa_ajuste = std::make_shared<const MapaAjuste>(
      MapaAjuste::con_piso(*MapaAjuste::identidad(lines), pisos));
  clave_ajuste = key;
}

Disposicion EditorState::disposicion(const EditorMetrics& metrics) const {
  // The minimum row height keeps divisions by alto_fila, as in filas_completas, away from zero; a
  // NaN height gets it too.
  Disposicion d = Disposicion{.lineas = line_count(),
                              .alto_fila = metrics.line_height > 0.1f ? metrics.line_height : 0.1f}
                      .con_ajuste(mapa_ajuste);
  if (plegados.empty()) return d;
  return std::move(d).con_pliegues(tramos_plegados());
}

}  // namespace text_editor
