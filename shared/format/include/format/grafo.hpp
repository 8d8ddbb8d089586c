// format::grafo — trees, conflicted values and cells in the compact binary form, the storable
// objects made of trees and conflicted values, and the byte messages that signatures over keys
// and content cover.
//
// Nothing here hashes, signs, checks a signature or stores; the caller does. Readers take one
// record from the start of their input and ignore what follows; versions and the odd invariant are
// checked only when reading, so `serializar` writes any value as it is.
//
//   auto [bytes, refs] = *objeto_arbol({{"b", ModoEntrada::Archivo, hb},
//                                       {"a", ModoEntrada::Archivo, ha}});  // sorted: a, b
//   auto tree = Arbol::deserializar(bytes);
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

namespace format::grafo {

// --- Errors, one enumeration per family; to_string gives the fixed text ---

enum class ErrorArbol : std::uint8_t {
  SerializacionFallida,
  DeserializacionFallida,
  VersionDesconocida,
};
enum class ErrorConflicto : std::uint8_t {
  SerializacionFallida,
  DeserializacionFallida,
  VersionDesconocida,
  InvarianteImparViolado,
};
enum class ErrorCeldas : std::uint8_t { SerializacionFallida, DeserializacionFallida };

std::string_view to_string(ErrorArbol e);      // "arbol :: ..."
std::string_view to_string(ErrorConflicto e);  // "conflicto :: ..."
std::string_view to_string(ErrorCeldas e);     // "celdas :: ..."

// --- Records, fields in encoding order ---

// The kind of a tree entry or conflict term; only the codes 0 to 4 exist.
enum class ModoEntrada : std::uint8_t {
  Archivo = 0,
  Ejecutable = 1,
  Enlace = 2,
  Directorio = 3,
  Submodulo = 4,
};

struct TerminoConflicto {
  ModoEntrada modo = ModoEntrada::Archivo;
  Digest hash{};
  bool operator==(const TerminoConflicto&) const = default;
};

// A value several versions disagree on: `lados` must hold one term more than `bases` (an absent
// term is a side or base without an object).
struct ValorConflictuado {
  inline static constexpr std::uint32_t kVersion = 1;

  std::uint32_t version = kVersion;  // only 1 is read back
  std::vector<std::optional<TerminoConflicto>> lados;
  std::vector<std::optional<TerminoConflicto>> bases;

  // Version 1, lados [lado_a, lado_b], bases [base].
  static ValorConflictuado de_tres(std::optional<TerminoConflicto> base,
                                   std::optional<TerminoConflicto> lado_a,
                                   std::optional<TerminoConflicto> lado_b);

  // The value as it is: no version or invariant test.
  std::expected<Bytes, ErrorConflicto> serializar() const;
  // After decoding: the version, then the odd invariant.
  static std::expected<ValorConflictuado, ErrorConflicto> deserializar(
      std::span<const std::uint8_t> bytes);
  bool operator==(const ValorConflictuado&) const = default;
};

struct EntradaArbol {
  std::string nombre;
  ModoEntrada modo = ModoEntrada::Archivo;
  Digest hash{};
  bool operator==(const EntradaArbol&) const = default;
};

// Entries in the order given; objeto_arbol sorts them, the record itself enforces neither order
// nor unique names.
struct Arbol {
  inline static constexpr std::uint32_t kVersion = 1;

  std::uint32_t version = kVersion;  // only 1 is read back
  std::vector<EntradaArbol> entradas;

  std::expected<Bytes, ErrorArbol> serializar() const;
  static std::expected<Arbol, ErrorArbol> deserializar(std::span<const std::uint8_t> bytes);
  bool operator==(const Arbol&) const = default;
};

struct CeldaVesk {
  std::uint32_t numero = 0;
  Digest hash{};
  std::optional<Digest> enlace;
  std::optional<std::int32_t> valor;
  bool marca = false;
  bool operator==(const CeldaVesk&) const = default;
};

// A list of cells: a count, then the cells; no version.
std::expected<Bytes, ErrorCeldas> serializar_celdas(std::span<const CeldaVesk> celdas);
std::expected<std::vector<CeldaVesk>, ErrorCeldas> deserializar_celdas(
    std::span<const std::uint8_t> bytes);

// --- Storable objects: encoded bytes and the digests they refer to ---

struct ObjetoCodificado {
  Bytes bytes;
  std::vector<Digest> referencias;
  bool operator==(const ObjetoCodificado&) const = default;
};

// A version-1 tree of the entries sorted by name bytes (stable: equal names keep their order,
// duplicates stay); references are the entries' digests in that order.
std::expected<ObjetoCodificado, ErrorArbol> objeto_arbol(std::vector<EntradaArbol> entradas);
// The value encoded as it is; references are the present sides' digests, then the bases'.
// InvarianteImparViolado when the sides are not one more than the bases.
std::expected<ObjetoCodificado, ErrorConflicto> objeto_conflicto(const ValorConflictuado& valor);

// --- Signed messages: fixed layouts, integers little-endian; none fails ---

// `contenido`, `numero` (8 bytes), `hash`: n + 40 bytes, no prefix.
Bytes mensaje_a_firmar(std::span<const std::uint8_t> contenido, std::uint64_t numero,
                       const Digest& hash);
// `clave`, `capacidad` (4 bytes): 36 bytes, no prefix.
std::array<std::uint8_t, 36> mensaje_capacidad(const Clave& clave, std::uint32_t capacidad);
// The key-rotation prefix, `primera`, `segunda`, `numero` (8 bytes): 91 bytes.
std::array<std::uint8_t, 91> mensaje_rotacion_clave(const Clave& primera, const Clave& segunda,
                                                    std::uint64_t numero);
// The key-revocation prefix, `clave`, `codigo`, `valor` (8 bytes), a presence byte and the
// optional value (8 bytes): 59 bytes, or 67 with the optional value.
Bytes mensaje_revocacion_clave(const Clave& clave, std::uint8_t codigo, std::uint64_t valor,
                               std::optional<std::uint64_t> valor_opcional);

}  // namespace format::grafo
