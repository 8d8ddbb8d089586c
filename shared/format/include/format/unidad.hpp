// format::unidad — the unit grant: a named unit gets a 32-bit capability value from `desde`
// (inclusive) until `hasta` (exclusive; none means no end).
//
// The signature covers `mensaje()`, the grant's fields at fixed width behind the unit-grant domain
// prefix; the signer's key stays out of it. Nothing here makes or checks the signature, and no
// field is validated on reading: a grant read back means nothing until its signature is verified.
#pragma once

#include <cstdint>
#include <expected>
#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "format/comun.hpp"

namespace format::unidad {

enum class ErrorConcesionUnidad : std::uint8_t { SerializacionFallida, DeserializacionFallida };
std::string_view to_string(ErrorConcesionUnidad e);  // "concesion_unidad :: ..."

struct ConcesionUnidad {
  std::string unidad;
  std::uint32_t capacidades = 0;
  std::uint64_t desde = 0;
  std::optional<std::uint64_t> hasta;
  Clave firmante{};
  Firma firma{};

  // mensaje_concesion_unidad of this grant's fields. Never fails.
  Bytes mensaje() const;

  std::expected<Bytes, ErrorConcesionUnidad> serializar() const;
  // Unverified: the signature it carries must be checked before anything read here is trusted.
  static std::expected<ConcesionUnidad, ErrorConcesionUnidad> deserializar(
      std::span<const std::uint8_t> bytes);

  bool operator==(const ConcesionUnidad&) const = default;
};

// The 20-byte prefix, then the unit's length (4 bytes) and bytes, the capabilities (4), `desde`
// (8), a presence byte and `hasta` (8) when present; all little-endian. The name must be shorter
// than 2^32 bytes.
Bytes mensaje_concesion_unidad(std::string_view unidad, std::uint32_t capacidades,
                               std::uint64_t desde, std::optional<std::uint64_t> hasta);

}  // namespace format::unidad
