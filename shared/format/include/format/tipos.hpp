// format::tipos — the suite's stored and exchanged records in the compact binary form: content
// objects, the superblock with its epoch seal, application manifests, channels, the configuration
// record, and the names of the service classes.
//
// Every `deserializar` reads one record from the start of its input and ignores what follows.
// Versions are checked only when reading, so a record of another version can be written and is
// then refused on the way back. Fields named here after their likely use mean only what the
// programs that exchange them agree on; this library reads and writes them.
//
// Signatures (`firma`) are carried as opaque bytes: nothing here makes or checks one, and a record
// read back means nothing until its caller has verified the signature.
//
//   auto bytes = Objeto{.datos = {'a', 'b'}}.serializar();      // 02 61 62 00
//   auto back = Objeto::deserializar(*bytes);
//   if (!back) log(to_string(back.error()));                     // "objeto :: ..."
#pragma once

#include <array>
#include <cstdint>
#include <expected>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "format/comun.hpp"
#include "format/firma.hpp"

namespace format::tipos {

// --- Errors, one enumeration per record; to_string gives the fixed text ---

enum class ErrorObjeto : std::uint8_t { SerializacionFallida, DeserializacionFallida };
enum class ErrorSuperBloque : std::uint8_t { SerializacionFallida, DeserializacionFallida };
enum class ErrorManifiesto : std::uint8_t {
  SerializacionFallida,
  DeserializacionFallida,
  VersionDesconocida,
};
enum class ErrorManifiestoFirmado : std::uint8_t { SerializacionFallida, DeserializacionFallida };
enum class ErrorCanal : std::uint8_t {
  NombreDemasiadoLargo,  // refused when writing
  SerializacionFallida,
  DeserializacionFallida,
  VersionDesconocida,
  NombreExcedeTecho,  // refused when reading
};
enum class ErrorConfiguracion : std::uint8_t {
  SerializacionFallida,
  DeserializacionFallida,
  VersionDesconocida,
};

std::string_view to_string(ErrorObjeto e);             // "objeto :: serializacion fallida"
std::string_view to_string(ErrorSuperBloque e);        // "superbloque :: ..."
std::string_view to_string(ErrorManifiesto e);         // "manifiesto :: ..."
std::string_view to_string(ErrorManifiestoFirmado e);  // "manifiesto_firmado :: ..."
std::string_view to_string(ErrorCanal e);              // "canal :: ..."
std::string_view to_string(ErrorConfiguracion e);      // "configuracion :: ..."

// --- Records, fields in encoding order ---

// A stored object: its bytes and the digests of the objects it refers to.
struct Objeto {
  Bytes datos;
  std::vector<Digest> referencias;

  std::expected<Bytes, ErrorObjeto> serializar() const;
  static std::expected<Objeto, ErrorObjeto> deserializar(std::span<const std::uint8_t> bytes);
  bool operator==(const Objeto&) const = default;
};

// An epoch seal, written only inside a SuperBloque. Its signature covers `mensaje()`.
struct SelloEpoca {
  std::uint64_t epoca = 0;
  std::uint64_t instante = 0;
  Digest raiz{};
  std::uint64_t generacion = 0;
  Digest anterior{};
  Clave clave{};
  Firma firma{};

  inline static constexpr std::size_t kLongitudMensaje = 139;

  // The domain tag, the layout version 1 and fields 1 to 6 at fixed width, little-endian; the
  // signature stays out. Never fails.
  std::array<std::uint8_t, kLongitudMensaje> mensaje() const;
  // BLAKE3-256 of `mensaje()`: the same for a seal and its re-signed copy.
  Digest hash() const;

  bool operator==(const SelloEpoca&) const = default;
};

struct SuperBloque {
  std::array<std::uint8_t, 8> magia{};  // neither set nor checked here
  std::uint32_t formato = 0;            // neither set nor checked here
  std::uint64_t generacion = 0;
  std::uint64_t bloques = 0;
  std::optional<Digest> raiz;
  std::optional<Digest> raiz_anterior;
  std::uint64_t creado = 0;
  std::uint64_t actualizado = 0;
  std::optional<SelloEpoca> sello;

  std::expected<Bytes, ErrorSuperBloque> serializar() const;
  // Unverified: the signature it carries must be checked before anything read here is trusted.
  static std::expected<SuperBloque, ErrorSuperBloque> deserializar(
      std::span<const std::uint8_t> bytes);
  bool operator==(const SuperBloque&) const = default;
};

// One application of a manifest, written only inside it.
struct EntradaApp {
  std::string nombre;
  Digest hash{};
  std::array<std::uint32_t, 6> numeros{};
  std::optional<Digest> icono;
  std::uint32_t servicios = 0;  // service-class bits
  std::optional<Digest> datos;

  bool operator==(const EntradaApp&) const = default;
};

struct Manifiesto {
  inline static constexpr std::uint32_t kVersion = 7;

  std::uint32_t version = kVersion;  // only 7 is read back
  std::vector<EntradaApp> entradas;
  std::optional<Digest> anterior;
  std::optional<Digest> referencia_a;
  std::optional<Digest> referencia_b;

  std::expected<Bytes, ErrorManifiesto> serializar() const;
  // The version is checked after the whole record has decoded.
  static std::expected<Manifiesto, ErrorManifiesto> deserializar(
      std::span<const std::uint8_t> bytes);
  bool operator==(const Manifiesto&) const = default;
};

struct ManifiestoFirmado {
  Digest manifiesto{};
  Clave firmante{};
  Firma firma{};

  std::expected<Bytes, ErrorManifiestoFirmado> serializar() const;
  // Unverified: the signature it carries must be checked before anything read here is trusted.
  static std::expected<ManifiestoFirmado, ErrorManifiestoFirmado> deserializar(
      std::span<const std::uint8_t> bytes);
  bool operator==(const ManifiestoFirmado&) const = default;
};

struct Canal {
  inline static constexpr std::uint32_t kVersion = 1;
  inline static constexpr std::size_t kMaxNombre = 64;  // bytes

  std::uint32_t version = kVersion;  // only 1 is read back
  std::string nombre;                // at most 64 bytes, both ways
  Clave clave{};
  std::vector<firma::RaizFirmada> raices;

  // NombreDemasiadoLargo for a name over 64 bytes, tested before anything else.
  std::expected<Bytes, ErrorCanal> serializar() const;
  // Unverified: the signature it carries must be checked before anything read here is trusted.
  // After decoding: the version, then the name's length.
  static std::expected<Canal, ErrorCanal> deserializar(std::span<const std::uint8_t> bytes);
  bool operator==(const Canal&) const = default;
};

struct Configuracion {
  inline static constexpr std::uint32_t kVersion = 1;

  std::uint32_t version = kVersion;  // only 1 is read back
  std::uint16_t puerto = 0;
  std::array<std::uint8_t, 20> huella{};

  std::expected<Bytes, ErrorConfiguracion> serializar() const;
  static std::expected<Configuracion, ErrorConfiguracion> deserializar(
      std::span<const std::uint8_t> bytes);
  bool operator==(const Configuracion&) const = default;
};

// --- Service classes: single bits of a 32-bit number ---

inline constexpr std::uint32_t kServicioDns = 0x100;
inline constexpr std::uint32_t kServicioTlsCerts = 0x200;
inline constexpr std::uint32_t kServicioRandom = 0x400;
inline constexpr std::uint32_t kServicioTz = 0x800;
inline constexpr std::uint32_t kServicioSyslog = 0x1000;

// "dns", "tls-certs", "random", "tz" or "syslog" for exactly one of the five bits; nothing for
// any other number, 0 and combinations included.
std::optional<std::string_view> nombre_de_clase_servicio(std::uint32_t clase);
// The bit whose name is exactly `nombre` (case-sensitive), else nothing.
std::optional<std::uint32_t> clase_servicio_desde_nombre(std::string_view nombre);

}  // namespace format::tipos
