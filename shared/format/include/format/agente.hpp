// format::agente — the agent grant: an agent, named exactly or "*" for all, gets capability bits
// from `desde` (inclusive) until `hasta` (exclusive; none means no end).
//
// The signature covers `mensaje()`, the grant's fields at fixed width behind the agent-grant
// domain prefix; the signer's key stays out of it. Nothing here makes or checks the signature, so
// `concede` means nothing until the caller has verified it. No field is validated on reading.
//
//   auto grant = ConcesionAgente::deserializar(bytes);
//   if (grant && verify(grant->firmante, grant->mensaje(), grant->firma))
//     bits = grant->concede("ana", now);
#pragma once

#include <cstdint>
#include <expected>
#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "format/comun.hpp"

namespace format::agente {

enum class ErrorConcesionAgente : std::uint8_t { SerializacionFallida, DeserializacionFallida };
std::string_view to_string(ErrorConcesionAgente e);  // "concesion_agente :: ..."

// Bits 0 to 8 are the ones `concede` can grant; the rest are carried and signed only.
inline constexpr std::uint32_t kCapacidadesConcedibles = 0x1FF;

struct ConcesionAgente {
  std::string agente;  // a name, or "*" for every agent
  std::uint32_t capacidades = 0;
  std::string detalle;  // carried and signed, not interpreted
  std::uint64_t desde = 0;
  std::optional<std::uint64_t> hasta;
  Clave firmante{};
  Firma firma{};

  // The bits granted to `nombre` at `ahora`, masked to 0x1FF; 0 outside the window or for
  // another name ("*" is the only wildcard).
  std::uint32_t concede(std::string_view nombre, std::uint64_t ahora) const;
  // mensaje_concesion_agente of this grant's fields. Never fails.
  Bytes mensaje() const;

  std::expected<Bytes, ErrorConcesionAgente> serializar() const;
  // Unverified: the signature it carries must be checked before anything read here is trusted.
  static std::expected<ConcesionAgente, ErrorConcesionAgente> deserializar(
      std::span<const std::uint8_t> bytes);

  bool operator==(const ConcesionAgente&) const = default;
};

// The 21-byte prefix, then the agent's length (4 bytes) and bytes, the capabilities (4), the
// detail's length (4) and bytes, `desde` (8), a presence byte and `hasta` (8) when present; all
// little-endian. Texts must be shorter than 2^32 bytes.
Bytes mensaje_concesion_agente(std::string_view agente, std::uint32_t capacidades,
                               std::string_view detalle, std::uint64_t desde,
                               std::optional<std::uint64_t> hasta);

}  // namespace format::agente
