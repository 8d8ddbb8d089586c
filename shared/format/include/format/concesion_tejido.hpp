// format::concesion_tejido — the fabric grant: one party (`titular`) may use the names a pattern
// covers from `desde` (inclusive) to `hasta` (exclusive), on any clock the parties share.
//
// The grant's id is the BLAKE3 digest of its body re-encoded here, never of the bytes received;
// since readers accept non-minimal varints, two different byte strings can read as one grant with
// one id. Nothing here makes or checks the signature, so no answer of this module (`permite`
// above all) means anything until the caller has verified it.
//
//   auto grant = ConcesionTejido::deserializar(bytes);   // decoded, then validated
//   if (grant && verified(*grant) && grant->cuerpo.permite(me, "srv.db", now)) ...
//
// Patterns: "*" covers every name; "p.*" every name starting with "p." and at least one byte more;
// anything else only the identical name.
#pragma once

#include <cstdint>
#include <expected>
#include <span>
#include <string>
#include <string_view>
#include <variant>

#include "format/comun.hpp"

namespace format::concesion_tejido {

struct VersionDesconocida {
  std::uint8_t version = 0;  // the byte found
  bool operator==(const VersionDesconocida&) const = default;
};
struct VentanaVacia {  // `hasta` not after `desde`
  bool operator==(const VentanaVacia&) const = default;
};
struct PatronInvalido {
  bool operator==(const PatronInvalido&) const = default;
};
struct Codificacion {  // the compact form refused the bytes or the record
  bool operator==(const Codificacion&) const = default;
};
using ErrorConcesion = std::variant<VersionDesconocida, VentanaVacia, PatronInvalido, Codificacion>;

// A short Spanish description, e.g. "concesion :: version 2 desconocida".
std::string to_string(const ErrorConcesion& e);

struct CuerpoConcesion {
  inline static constexpr std::uint8_t kVersion = 1;

  std::uint8_t version = kVersion;
  Clave titular{};
  std::string patron;
  std::uint64_t desde = 0;
  std::uint64_t hasta = 0;
  Digest contexto{};  // carried and covered by the id; not interpreted here

  // BLAKE3-256 of the body's encoding; Codificacion only for a pattern that is not UTF-8.
  std::expected<Digest, ErrorConcesion> id() const;
  // The first failing test: version, then window, then pattern.
  std::expected<void, ErrorConcesion> validar() const;
  // Whether `titular` is `identidad`, `desde` <= `ahora` < `hasta` and the pattern covers `nombre`.
  // Checks neither the version nor the pattern's form, and means nothing before the signature
  // has been verified.
  bool permite(const Clave& identidad, std::string_view nombre, std::uint64_t ahora) const;

  bool operator==(const CuerpoConcesion&) const = default;
};

struct ConcesionTejido {
  CuerpoConcesion cuerpo;
  Firma firma{};

  // The body's id: a grant and its re-signed copy share it.
  std::expected<Digest, ErrorConcesion> id() const;
  // The body's encoding and the 64 signature bytes, validating nothing.
  std::expected<Bytes, ErrorConcesion> serializar() const;
  // Unverified: the signature it carries must be checked before anything read here is trusted.
  // Decodes (Codificacion on failure; bytes after the grant ignored), then validates the body.
  static std::expected<ConcesionTejido, ErrorConcesion> deserializar(
      std::span<const std::uint8_t> bytes);

  bool operator==(const ConcesionTejido&) const = default;
};

// Whether `patron` covers `nombre`, for any pattern, well formed or not.
bool patron_cubre(std::string_view patron, std::string_view nombre);
// "*"; a prefix without "." or "*" followed by ".*"; or a text without "*" whose first "." has
// something on both sides.
bool patron_bien_formado(std::string_view patron);

}  // namespace format::concesion_tejido
