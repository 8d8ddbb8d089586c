// What the writer and the reader share: private folders, whole-file writes, the clock in
// microseconds and the numbers of the line formats.
#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string_view>

#include "plat/sys/clock.hpp"

namespace ia_latido::interno {

// Whether `carpeta` is a real folder (not a link) of this user that no one else can write to.
// With `crear`, a missing one is made first (0700, missing parents with the default mode).
bool carpeta_propia(const std::filesystem::path& carpeta, bool crear);

// Puts `contenido` at `destino` whole: a unique 0600 temporary in `raiz` (created exclusively,
// never through a link), renamed over whatever stands at `destino`. False on any failure, which
// leaves no temporary behind.
bool escribir_entero(const std::filesystem::path& raiz, const std::filesystem::path& destino,
                     std::string_view contenido);

// Microseconds since the Unix epoch; 0 before it.
std::uint64_t micros(const plat::sys::WallClock& reloj);

// Decimal digits with an optional "+" in front and nothing else, at most `max`.
std::optional<std::uint64_t> numero(std::string_view texto, std::uint64_t max = UINT64_MAX);

}  // namespace ia_latido::interno
