// The chord screen's song between runs: "acordes.korincancion.json" in the projects folder, read
// once at start-up and written whenever the chord screen is left.
//
//   model.acordes = acordes::cargar(model.proyectos_dir);   // never fails
//   if (auto saved = acordes::guardar(model.acordes, dir); !saved) saved.error().message();
#pragma once

#include <expected>
#include <filesystem>
#include <string_view>
#include <system_error>

#include "korin_app_vistral/appmodel.hpp"

namespace korin_app_vistral::acordes {

// Where an unreadable song goes before the first save replaces it.
inline constexpr std::string_view kArchivoRespaldo = "acordes.korincancion.json.bak";

// The screen's state for the song in `dir`: its bank (factory patterns then the song's own),
// its pattern selected (within the bank), slot 0. On any failure the starting song of C major
// (C, G, Am, F) with the factory bank; a file that exists but does not load is marked to be
// kept aside by the first save.
Estado cargar(const std::filesystem::path& dir);

// Writes the song, its own patterns first refreshed from the bank, into `dir` (made when
// missing) atomically. An unreadable file found at load is first renamed to the ".bak" file
// (replacing an older one); that happens once.
std::expected<void, std::error_code> guardar(Estado& estado, const std::filesystem::path& dir);

}  // namespace korin_app_vistral::acordes
