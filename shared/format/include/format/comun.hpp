// What every module of the format shares: the byte types and the domain-separation constants.
//
// Each constant opens one kind of signed message, so that a signature made over one kind can
// never pass for another. Every signature over these messages depends on them: they are never
// changed once set.
#pragma once

#include <array>
#include <cstdint>
#include <string_view>
#include <vector>

namespace format {

using Bytes = std::vector<std::uint8_t>;
using Digest = std::array<std::uint8_t, 32>;  // BLAKE3-256
using Clave = std::array<std::uint8_t, 32>;   // a public key, carried as opaque bytes
using Firma = std::array<std::uint8_t, 64>;   // a signature, carried as opaque bytes

namespace dominio {

inline constexpr std::string_view kSelloEpoca = "quarnell/sello/v1";
inline constexpr std::string_view kRotacionClave = "quarnell/rotacion/1";
inline constexpr std::string_view kRevocacionClave = "quarnell/revoca/1";
inline constexpr std::string_view kConcesionAgente = "quarnell/agente/cap/1";
inline constexpr std::string_view kConcesionUnidad = "quarnell/unidad/caps";

static_assert(kSelloEpoca.size() == 17);
static_assert(kRotacionClave.size() == 19);
static_assert(kRevocacionClave.size() == 17);
static_assert(kConcesionAgente.size() == 21);
static_assert(kConcesionUnidad.size() == 20);

}  // namespace dominio
}  // namespace format
