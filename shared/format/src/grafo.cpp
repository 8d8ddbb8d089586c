// Trees, conflicted values and cells in the compact binary form; the signed key messages.
#include "format/grafo.hpp"

#include <algorithm>

#include "codigo.hpp"

namespace format::grafo {

using detail::Reader;
using detail::Writer;

std::string_view to_string(ErrorArbol e) {
  switch (e) {
    case ErrorArbol::SerializacionFallida:
      return "arbol :: serializacion fallida";
    case ErrorArbol::DeserializacionFallida:
      return "arbol :: deserializacion fallida";
    case ErrorArbol::VersionDesconocida:
      return "arbol :: version de format desconocida";
  }
  return "arbol :: error";
}

std::string_view to_string(ErrorConflicto e) {
  switch (e) {
    case ErrorConflicto::SerializacionFallida:
      return "conflicto :: serializacion fallida";
    case ErrorConflicto::DeserializacionFallida:
      return "conflicto :: deserializacion fallida";
    case ErrorConflicto::VersionDesconocida:
      return "conflicto :: version de format desconocida";
    case ErrorConflicto::InvarianteImparViolado:
      return "conflicto :: invariante impar violado";
  }
  return "conflicto :: error";
}

std::string_view to_string(ErrorCeldas e) {
  switch (e) {
    case ErrorCeldas::SerializacionFallida:
      return "celdas :: serializacion fallida";
    case ErrorCeldas::DeserializacionFallida:
      return "celdas :: deserializacion fallida";
  }
  return "celdas :: error";
}

namespace {

// Limit handed to the reader for a mode's index. It has to grow together with `ModoEntrada`, since
// `put_modo` writes the enumerator's number without comparing it to this.
constexpr std::uint32_t kModos = 5;

void put_modo(Writer& w, ModoEntrada m) {
  // The enumerator's numeric value is what gets stored, so renumbering the enum would change the
  // meaning of trees already written.
  w.index(static_cast<std::uint32_t>(m));
}

ModoEntrada take_modo(Reader& r) {
  return static_cast<ModoEntrada>(r.index(kModos));
}

// An absent term is written as an explicit absence and keeps its place in the list. Skipping it
// would change the list's length and break the count that `impar` checks.
void put_termino(Writer& w, const std::optional<TerminoConflicto>& t) {
  w.optional(t, [](Writer& w, const TerminoConflicto& t) {
    put_modo(w, t.modo);
    w.fixed(t.hash);
  });
}

std::optional<TerminoConflicto> take_termino(Reader& r) {
  return r.optional<TerminoConflicto>([](Reader& r) {
    return TerminoConflicto{take_modo(r), r.fixed<32>()};
  });
}

void put_entrada(Writer& w, const EntradaArbol& e) {
  w.text(e.nombre);
  put_modo(w, e.modo);
  w.fixed(e.hash);
}

EntradaArbol take_entrada(Reader& r) {
  return {r.text(), take_modo(r), r.fixed<32>()};
}

// The digest link, the value and the flag follow the fixed fields in the order `take_celda` reads
// them; an absent value is kept distinct from a value of 0.
void put_celda(Writer& w, const CeldaVesk& c) {
  w.u32(c.numero);
  w.fixed(c.hash);
  detail::put_optional_digest(w, c.enlace);
  w.optional(c.valor, [](Writer& w, std::int32_t v) { w.i32(v); });
  w.boolean(c.marca);
}

CeldaVesk take_celda(Reader& r) {
  return {r.u32(), r.fixed<32>(), detail::take_optional_digest(r),
          r.optional<std::int32_t>([](Reader& r) { return r.i32(); }), r.boolean()};
}

// The rule for a conflicted value: one more side than bases, so the total is odd. Two sides with
// one base pass, as does a single side with none; two empty lists fail.
bool impar(const ValorConflictuado& v) {
  return v.lados.size() == v.bases.size() + 1;
}

}  // namespace

// --- ValorConflictuado ---

ValorConflictuado ValorConflictuado::de_tres(std::optional<TerminoConflicto> base,
                                             std::optional<TerminoConflicto> lado_a,
                                             std::optional<TerminoConflicto> lado_b) {
  // Two sides and one base satisfy `impar`. An absent argument still takes its place as an empty
  // term.
  return {kVersion, {lado_a, lado_b}, {base}};
}

// Does not check `impar`; `objeto_conflicto` does so before calling this, and `deserializar` does
// so after reading.
std::expected<Bytes, ErrorConflicto> ValorConflictuado::serializar() const {
  return detail::encode_with(
      [&](Writer& w) {
        w.u32(version);
        w.list(std::span(lados), put_termino);
        w.list(std::span(bases), put_termino);
      },
      ErrorConflicto::SerializacionFallida);
}

std::expected<ValorConflictuado, ErrorConflicto> ValorConflictuado::deserializar(
    std::span<const std::uint8_t> bytes) {
  auto v = detail::decode_with<ValorConflictuado>(
      bytes,
      [](Reader& r) {
        return ValorConflictuado{r.u32(), r.list<std::optional<TerminoConflicto>>(take_termino),
                                 r.list<std::optional<TerminoConflicto>>(take_termino)};
      },
      ErrorConflicto::DeserializacionFallida);
  if (!v) return v;
  // The version is judged before the counts, because the rule on sides and bases belongs to the
  // known version.
  if (v->version != kVersion) return std::unexpected(ErrorConflicto::VersionDesconocida);
  if (!impar(*v)) return std::unexpected(ErrorConflicto::InvarianteImparViolado);
  return v;
}

// --- Arbol ---

std::expected<Bytes, ErrorArbol> Arbol::serializar() const {
  return detail::encode_with(
      [&](Writer& w) {
        w.u32(version);
        w.list(std::span(entradas), put_entrada);
      },
      ErrorArbol::SerializacionFallida);
}

// Entries come back in stored order. Sorting and repeated names are not checked here; the order is
// set by `objeto_arbol` when a tree is built.
std::expected<Arbol, ErrorArbol> Arbol::deserializar(std::span<const std::uint8_t> bytes) {
  auto a = detail::decode_with<Arbol>(
      bytes,
      [](Reader& r) {
        return Arbol{r.u32(), r.list<EntradaArbol>(take_entrada)};
      },
      ErrorArbol::DeserializacionFallida);
  if (a && a->version != kVersion) return std::unexpected(ErrorArbol::VersionDesconocida);
  return a;
}

// --- Cells ---

std::expected<Bytes, ErrorCeldas> serializar_celdas(std::span<const CeldaVesk> celdas) {
  return detail::encode_with([&](Writer& w) { w.list(celdas, put_celda); },
                             ErrorCeldas::SerializacionFallida);
}

// The list carries no version, so there is only the decoding error to report.
std::expected<std::vector<CeldaVesk>, ErrorCeldas> deserializar_celdas(
    std::span<const std::uint8_t> bytes) {
  return detail::decode_with<std::vector<CeldaVesk>>(
      bytes, [](Reader& r) { return r.list<CeldaVesk>(take_celda); },
      ErrorCeldas::DeserializacionFallida);
}

// --- Storable objects ---

std::expected<ObjetoCodificado, ErrorArbol> objeto_arbol(std::vector<EntradaArbol> entradas) {
  // std::string compares as unsigned bytes, shorter first on a common prefix.
  std::ranges::stable_sort(entradas, {}, &EntradaArbol::nombre);
  // Collected after the sort, so the references follow the order of the encoded entries, and
  // before the entries are moved into the tree below. There is one per entry, so a hash used by
  // two entries appears twice.
  std::vector<Digest> referencias;
  referencias.reserve(entradas.size());
  for (const auto& e : entradas)
    referencias.push_back(e.hash);
  auto bytes = Arbol{Arbol::kVersion, std::move(entradas)}.serializar();
  if (!bytes) return std::unexpected(bytes.error());
  return ObjetoCodificado{std::move(*bytes), std::move(referencias)};
}

std::expected<ObjetoCodificado, ErrorConflicto> objeto_conflicto(const ValorConflictuado& valor) {
  // Refused before encoding, since `deserializar` would reject the stored bytes later.
  if (!impar(valor)) return std::unexpected(ErrorConflicto::InvarianteImparViolado);
  std::vector<Digest> referencias;
  // Sides first, then bases, with absent terms skipped: sides {A, none} over base B give the
  // references A, B.
  for (const auto* terminos : {&valor.lados, &valor.bases})
    for (const auto& t : *terminos)
      if (t) referencias.push_back(t->hash);
  auto bytes = valor.serializar();
  if (!bytes) return std::unexpected(bytes.error());
  return ObjetoCodificado{std::move(*bytes), std::move(referencias)};
}

// --- Signed messages ---

Bytes mensaje_a_firmar(std::span<const std::uint8_t> contenido, std::uint64_t numero,
                       const Digest& hash) {
  // The 40 covers the number (8) and the digest (32). The content goes in without a length; as the
  // tail is fixed, the content is whatever precedes the last 40 bytes.
  Bytes out(contenido.size() + 40);
  detail::Mensaje(out).raw(contenido).le(numero).raw(hash);
  return out;
}

std::array<std::uint8_t, 36> mensaje_capacidad(const Clave& clave, std::uint32_t capacidad) {
  // 32 bytes of key and 4 of capability.
  std::array<std::uint8_t, 36> out{};
  detail::Mensaje(out).raw(clave).le(capacidad);
  return out;
}

std::array<std::uint8_t, 91> mensaje_rotacion_clave(const Clave& primera, const Clave& segunda,
                                                    std::uint64_t numero) {
  // 72 of the 91 bytes are the two keys and the number; the domain prefix must fill the other 19
  // exactly, since `Mensaje` neither pads nor checks. The order of the keys is part of what is
  // signed.
  std::array<std::uint8_t, 91> out{};
  detail::Mensaje(out).raw(dominio::kRotacionClave).raw(primera).raw(segunda).le(numero);
  return out;
}

Bytes mensaje_revocacion_clave(const Clave& clave, std::uint8_t codigo, std::uint64_t valor,
                               std::optional<std::uint64_t> valor_opcional) {
  // After the domain prefix come 32 + 1 + 8 + 1 bytes, and 8 more when the optional value is
  // present. The size and the write at the end must use the same condition, or the message would
  // have a stray tail or overrun its storage.
  Bytes out(valor_opcional ? 67 : 59);
  detail::Mensaje m(out);
  m.raw(dominio::kRevocacionClave).raw(clave).le(codigo).le(valor);
  // The presence byte keeps an absent value apart from a present 0 in the signed bytes.
  m.le(std::uint8_t{valor_opcional.has_value()});
  if (valor_opcional) m.le(*valor_opcional);
  return out;
}

}  // namespace format::grafo
