// format::recado — the errand: a signed request from one party (`remitente`) to another, with a
// dotted operation name, an opaque payload and a validity count.
//
// The errand's id is the BLAKE3 digest of its body re-encoded here, never of the bytes received;
// since readers accept non-minimal varints, two different byte strings can read as one errand
// with one id. Nothing here makes or checks the signature: an errand read back means nothing until
// the caller has verified it.
//
//   Recado r{.cuerpo = {.remitente = k, .destino = destino::Cualquiera{}, .operacion = "a.b",
//                       .vigencia = 60}};
//   auto bytes = r.serializar();           // 42 body bytes + 64 signature bytes
//   auto back = Recado::deserializar(*bytes);
#pragma once

#include <cstdint>
#include <expected>
#include <optional>
#include <span>
#include <string>
#include <variant>

#include "format/comun.hpp"

namespace format::recado {

// Where an errand goes.
namespace destino {
struct Clave {  // one recipient's key
  format::Clave clave{};
  bool operator==(const Clave&) const = default;
};
struct Nombre {  // a recipient by name
  std::string nombre;
  bool operator==(const Nombre&) const = default;
};
struct Cualquiera {  // no particular recipient
  bool operator==(const Cualquiera&) const = default;
};
}  // namespace destino
using Destino = std::variant<destino::Clave, destino::Nombre, destino::Cualquiera>;

struct VersionDesconocida {
  std::uint8_t version = 0;  // the byte found
  bool operator==(const VersionDesconocida&) const = default;
};
struct VigenciaNula {
  bool operator==(const VigenciaNula&) const = default;
};
struct OperacionInvalida {  // not two non-empty parts around its first "."
  bool operator==(const OperacionInvalida&) const = default;
};
struct Codificacion {  // the compact form refused the bytes or the record
  bool operator==(const Codificacion&) const = default;
};
using ErrorRecado = std::variant<VersionDesconocida, VigenciaNula, OperacionInvalida, Codificacion>;

// A short Spanish description, e.g. "recado :: vigencia nula".
std::string to_string(const ErrorRecado& e);

struct CuerpoRecado {
  inline static constexpr std::uint8_t kVersion = 1;

  std::uint8_t version = kVersion;
  Clave remitente{};
  Destino destino = destino::Cualquiera{};
  std::string operacion;  // "grupo.accion"
  Bytes carga;
  std::uint32_t vigencia = 1;  // at least 1
  std::optional<Digest> referencia_a;
  std::optional<Digest> referencia_b;

  // BLAKE3-256 of the body's encoding; Codificacion only for a text that is not UTF-8.
  std::expected<Digest, ErrorRecado> id() const;
  // The first failing rule: version, then vigencia, then operation. The destination, payload and
  // references are not tested.
  std::expected<void, ErrorRecado> validar() const;

  bool operator==(const CuerpoRecado&) const = default;
};

struct Recado {
  CuerpoRecado cuerpo;
  Firma firma{};

  // The body's id: an errand and its re-signed copy share it.
  std::expected<Digest, ErrorRecado> id() const;
  // The body's encoding and the 64 signature bytes, validating nothing.
  std::expected<Bytes, ErrorRecado> serializar() const;
  // Unverified: the signature it carries must be checked before anything read here is trusted.
  // Decodes (Codificacion on failure; bytes after the signature ignored), then validates.
  static std::expected<Recado, ErrorRecado> deserializar(std::span<const std::uint8_t> bytes);

  bool operator==(const Recado&) const = default;
};

}  // namespace format::recado
