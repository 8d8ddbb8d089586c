// format::firma — records that bind signatures to keys and digests: capability grants, signed
// revocations and their overlay, signed notebooks and signed roots.
//
// Keys (32 bytes) and signatures (64 bytes) are opaque bytes here: nothing in this library makes
// or checks a signature, and no record is refused because of one. A record read back means nothing
// until its caller has verified its signature. The bytes a capability grant's or a revocation's
// signature covers come from grafo::mensaje_capacidad and grafo::mensaje_revocacion_clave.
//
//   auto bytes = ConcesionCapacidad{.clave = k, .capacidad = 5}.serializar();  // 129 bytes
//   auto back = ConcesionCapacidad::deserializar(*bytes);
#pragma once

#include <cstdint>
#include <expected>
#include <optional>
#include <span>
#include <string_view>
#include <vector>

#include "format/comun.hpp"

namespace format::firma {

// --- Errors; to_string gives the fixed text ---

enum class ErrorConcesionCapacidad : std::uint8_t { SerializacionFallida, DeserializacionFallida };
enum class ErrorCuadernoFirmado : std::uint8_t { SerializacionFallida, DeserializacionFallida };
enum class ErrorOverlayRevocacion : std::uint8_t {
  SerializacionFallida,
  DeserializacionFallida,
  VersionDesconocida,
};

std::string_view to_string(ErrorConcesionCapacidad e);  // "concesion_capacidad :: ..."
std::string_view to_string(ErrorCuadernoFirmado e);     // "cuaderno_firmado :: ..."
std::string_view to_string(ErrorOverlayRevocacion e);   // "overlay_revocacion :: ..."

// --- Records, fields in encoding order ---

// Gives `clave` the capability value; 129 to 133 bytes.
struct ConcesionCapacidad {
  Clave clave{};
  std::uint32_t capacidad = 0;
  Clave firmante{};
  Firma firma{};

  std::expected<Bytes, ErrorConcesionCapacidad> serializar() const;
  // Unverified: the signature it carries must be checked before anything read here is trusted.
  static std::expected<ConcesionCapacidad, ErrorConcesionCapacidad> deserializar(
      std::span<const std::uint8_t> bytes);
  bool operator==(const ConcesionCapacidad&) const = default;
};

// One signer's signature on a revocation; 96 bytes.
struct FirmaRevocacion {
  Clave firmante{};
  Firma firma{};
  bool operator==(const FirmaRevocacion&) const = default;
};

// Withdraws `clave`; signed by any number of signers (the format sets no threshold).
struct RevocacionFirmada {
  Clave clave{};
  std::uint8_t codigo = 0;
  std::uint64_t valor = 0;
  std::optional<std::uint64_t> valor_opcional;
  std::vector<FirmaRevocacion> firmas;
  bool operator==(const RevocacionFirmada&) const = default;
};

struct OverlayRevocacion {
  inline static constexpr std::uint32_t kVersion = 1;

  std::uint32_t version = kVersion;  // only 1 is read back
  std::vector<RevocacionFirmada> revocaciones;

  std::expected<Bytes, ErrorOverlayRevocacion> serializar() const;
  // Unverified: the signature it carries must be checked before anything read here is trusted.
  // The version is checked after the whole overlay has decoded.
  static std::expected<OverlayRevocacion, ErrorOverlayRevocacion> deserializar(
      std::span<const std::uint8_t> bytes);
  bool operator==(const OverlayRevocacion&) const = default;
};

// 128 bytes, always.
struct CuadernoFirmado {
  Digest cuaderno{};
  Clave firmante{};
  Firma firma{};

  std::expected<Bytes, ErrorCuadernoFirmado> serializar() const;
  // Unverified: the signature it carries must be checked before anything read here is trusted.
  // The first 128 bytes; fewer is an error.
  static std::expected<CuadernoFirmado, ErrorCuadernoFirmado> deserializar(
      std::span<const std::uint8_t> bytes);
  bool operator==(const CuadernoFirmado&) const = default;
};

// An element of a channel's list of roots (tipos::Canal); it names no signer.
struct RaizFirmada {
  std::uint64_t numero = 0;
  Digest raiz{};
  Firma firma{};
  bool operator==(const RaizFirmada&) const = default;
};

}  // namespace format::firma
