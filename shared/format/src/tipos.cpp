// The suite's records in the compact binary form, and the epoch seal's signed message.
#include "format/tipos.hpp"

#include "codigo.hpp"
#include "format/cable.hpp"

namespace format::tipos {

using detail::Reader;
using detail::Writer;

std::string_view to_string(ErrorObjeto e) {
  switch (e) {
    case ErrorObjeto::SerializacionFallida:
      return "objeto :: serializacion fallida";
    case ErrorObjeto::DeserializacionFallida:
      return "objeto :: deserializacion fallida";
  }
  // Each case returns, so this line is reached only by a value that is none of the enumerators.
  // The other conversions in this namespace end the same way.
  return "objeto :: error";
}

std::string_view to_string(ErrorSuperBloque e) {
  switch (e) {
    case ErrorSuperBloque::SerializacionFallida:
      return "superbloque :: serializacion fallida";
    case ErrorSuperBloque::DeserializacionFallida:
      return "superbloque :: deserializacion fallida";
  }
  return "superbloque :: error";
}

std::string_view to_string(ErrorManifiesto e) {
  switch (e) {
    case ErrorManifiesto::SerializacionFallida:
      return "manifiesto :: serializacion fallida";
    case ErrorManifiesto::DeserializacionFallida:
      return "manifiesto :: deserializacion fallida";
    case ErrorManifiesto::VersionDesconocida:
      return "manifiesto :: version de format desconocida";
  }
  return "manifiesto :: error";
}

std::string_view to_string(ErrorManifiestoFirmado e) {
  switch (e) {
    case ErrorManifiestoFirmado::SerializacionFallida:
      return "manifiesto_firmado :: serializacion fallida";
    case ErrorManifiestoFirmado::DeserializacionFallida:
      return "manifiesto_firmado :: deserializacion fallida";
  }
  return "manifiesto_firmado :: error";
}

std::string_view to_string(ErrorCanal e) {
  switch (e) {
    case ErrorCanal::NombreDemasiadoLargo:
      return "canal :: nombre demasiado largo";
    case ErrorCanal::SerializacionFallida:
      return "canal :: serializacion fallida";
    case ErrorCanal::DeserializacionFallida:
      return "canal :: deserializacion fallida";
    case ErrorCanal::VersionDesconocida:
      return "canal :: version de format desconocida";
    // Canal has two errors for one limit: serializar reports NombreDemasiadoLargo, while
    // deserializar reports this one for a name that was read.
    case ErrorCanal::NombreExcedeTecho:
      return "canal :: nombre excede el techo";
  }
  return "canal :: error";
}

std::string_view to_string(ErrorConfiguracion e) {
  switch (e) {
    case ErrorConfiguracion::SerializacionFallida:
      return "configuracion :: serializacion fallida";
    case ErrorConfiguracion::DeserializacionFallida:
      return "configuracion :: deserializacion fallida";
    case ErrorConfiguracion::VersionDesconocida:
      return "configuracion :: version de format desconocida";
  }
  return "configuracion :: error";
}

// --- Objeto ---

std::expected<Bytes, ErrorObjeto> Objeto::serializar() const {
  return detail::encode_with(
      [&](Writer& w) {
        // The data comes first with its length, then the references with their count. The data
        // "ab" without references gives 02 61 62 00.
        w.bytes(datos);
        w.list(std::span(referencias), detail::put_digest);
      },
      ErrorObjeto::SerializacionFallida);
}

std::expected<Objeto, ErrorObjeto> Objeto::deserializar(std::span<const std::uint8_t> bytes) {
  return detail::decode_with<Objeto>(
      bytes,
      [](Reader& r) {
        return Objeto{r.bytes(), r.list<Digest>(detail::take_digest)};
      },
      ErrorObjeto::DeserializacionFallida);
}

// --- SuperBloque and its seal ---

namespace {

// Apart from the signature, the fields go out in the same order as in mensaje(). The domain and
// the message's layout version are not stored; mensaje() adds them again whenever it is built.
void put_sello(Writer& w, const SelloEpoca& s) {
  w.u64(s.epoca);
  w.u64(s.instante);
  w.fixed(s.raiz);
  w.u64(s.generacion);
  w.fixed(s.anterior);
  w.fixed(s.clave);
  w.fixed(s.firma);
}

SelloEpoca take_sello(Reader& r) {
  // The order must mirror put_sello exactly. Several neighbours share a type, so swapping epoca
  // with instante, or anterior with clave, would still compile and quietly exchange the values.
  return {r.u64(), r.u64(), r.fixed<32>(), r.u64(), r.fixed<32>(), r.fixed<32>(), r.fixed<64>()};
}

}  // namespace

std::array<std::uint8_t, SelloEpoca::kLongitudMensaje> SelloEpoca::mensaje() const {
  std::array<std::uint8_t, kLongitudMensaje> out{};
  // Signatures are made over these bytes, so any change in order or width changes what is signed.
  // Integers take their full width here, unlike the compact form of put_sello: after the domain
  // come 2 + 8 + 8 + 32 + 8 + 32 + 32 = 122 bytes, and kLongitudMensaje has to cover them together
  // with the domain.
  detail::Mensaje(out)
      .raw(dominio::kSelloEpoca)
      .le(std::uint16_t{1})  // the message's layout version
      .le(epoca)
      .le(instante)
      .raw(raiz)
      .le(generacion)
      .raw(anterior)
      .raw(clave);
  return out;
}

Digest SelloEpoca::hash() const {
  // Hashing the message rather than the stored record leaves firma out, so two seals that differ
  // only in their signature have the same hash.
  return cable::hash(mensaje());
}

std::expected<Bytes, ErrorSuperBloque> SuperBloque::serializar() const {
  return detail::encode_with(
      [&](Writer& w) {
        // The optional seal comes last: a block without one ends in a single 00, and a block with
        // one has 01 followed by the fields of put_sello.
        w.fixed(magia);
        w.u32(formato);
        w.u64(generacion);
        w.u64(bloques);
        detail::put_optional_digest(w, raiz);
        detail::put_optional_digest(w, raiz_anterior);
        w.u64(creado);
        w.u64(actualizado);
        w.optional(sello, put_sello);
      },
      ErrorSuperBloque::SerializacionFallida);
}

std::expected<SuperBloque, ErrorSuperBloque> SuperBloque::deserializar(
    std::span<const std::uint8_t> bytes) {
  return detail::decode_with<SuperBloque>(
      bytes,
      [](Reader& r) {
        // The two digests and the pairs of u64 can be told apart only by position, so this list
        // has to change together with serializar. magia and formato are handed back as read; the
        // only error reported here is a failed decoding.
        return SuperBloque{r.fixed<8>(),
                           r.u32(),
                           r.u64(),
                           r.u64(),
                           detail::take_optional_digest(r),
                           detail::take_optional_digest(r),
                           r.u64(),
                           r.u64(),
                           r.optional<SelloEpoca>(take_sello)};
      },
      ErrorSuperBloque::DeserializacionFallida);
}

// --- Manifiesto ---

namespace {

void put_entrada(Writer& w, const EntradaApp& e) {
  w.text(e.nombre);
  w.fixed(e.hash);
  // The numbers are written one after another with no count in front, so their quantity is a fixed
  // part of the layout.
  for (std::uint32_t n : e.numeros)
    w.u32(n);
  detail::put_optional_digest(w, e.icono);
  w.u32(e.servicios);
  detail::put_optional_digest(w, e.datos);
}

EntradaApp take_entrada(Reader& r) {
  return {r.text(),
          r.fixed<32>(),
          {r.u32(), r.u32(), r.u32(), r.u32(), r.u32(), r.u32()},
          detail::take_optional_digest(r),
          r.u32(),
          detail::take_optional_digest(r)};
}

}  // namespace

std::expected<Bytes, ErrorManifiesto> Manifiesto::serializar() const {
  return detail::encode_with(
      [&](Writer& w) {
        // An absent digest still takes one byte, so an empty manifest of version 7 is 07, then 00
        // for the entry count and 00 for each of the three digests.
        w.u32(version);
        w.list(std::span(entradas), put_entrada);
        detail::put_optional_digest(w, anterior);
        detail::put_optional_digest(w, referencia_a);
        detail::put_optional_digest(w, referencia_b);
      },
      ErrorManifiesto::SerializacionFallida);
}

std::expected<Manifiesto, ErrorManifiesto> Manifiesto::deserializar(
    std::span<const std::uint8_t> bytes) {
  auto m = detail::decode_with<Manifiesto>(
      bytes,
      [](Reader& r) {
        // The last three reads are identical calls; their place alone decides which becomes
        // anterior, referencia_a and referencia_b.
        return Manifiesto{r.u32(), r.list<EntradaApp>(take_entrada),
                          detail::take_optional_digest(r), detail::take_optional_digest(r),
                          detail::take_optional_digest(r)};
      },
      ErrorManifiesto::DeserializacionFallida);
  // Testing m first keeps a decoding error as it is and avoids reading through an empty result.
  // The version is looked at after the whole record has been decoded with the current layout, so
  // bytes of another version that do not fit that layout report DeserializacionFallida instead.
  if (m && m->version != kVersion) return std::unexpected(ErrorManifiesto::VersionDesconocida);
  return m;
}

// --- ManifiestoFirmado ---

std::expected<Bytes, ErrorManifiestoFirmado> ManifiestoFirmado::serializar() const {
  return detail::encode_with(
      [&](Writer& w) {
        // Fixed fields carry no length, so this record is 32 + 32 + 64 = 128 bytes whatever it
        // holds.
        w.fixed(manifiesto);
        w.fixed(firmante);
        w.fixed(firma);
      },
      ErrorManifiestoFirmado::SerializacionFallida);
}

std::expected<ManifiestoFirmado, ErrorManifiestoFirmado> ManifiestoFirmado::deserializar(
    std::span<const std::uint8_t> bytes) {
  return detail::decode_with<ManifiestoFirmado>(
      bytes,
      [](Reader& r) {
        // manifiesto and firmante are both 32 bytes wide, so exchanging them would still decode
        // without an error.
        return ManifiestoFirmado{r.fixed<32>(), r.fixed<32>(), r.fixed<64>()};
      },
      ErrorManifiestoFirmado::DeserializacionFallida);
}

// --- Canal ---

std::expected<Bytes, ErrorCanal> Canal::serializar() const {
  // size() counts bytes, not characters, so a name with accented UTF-8 letters reaches the limit
  // sooner. Checking first means an overlong name is never encoded.
  if (nombre.size() > kMaxNombre) return std::unexpected(ErrorCanal::NombreDemasiadoLargo);
  return detail::encode_with(
      [&](Writer& w) {
        w.u32(version);
        w.text(nombre);
        w.fixed(clave);
        w.list(std::span(raices), detail::put_raiz);
      },
      ErrorCanal::SerializacionFallida);
}

std::expected<Canal, ErrorCanal> Canal::deserializar(std::span<const std::uint8_t> bytes) {
  auto c = detail::decode_with<Canal>(
      bytes,
      [](Reader& r) {
        // The name is decoded whatever its length; kMaxNombre is applied afterwards, on the
        // finished record.
        return Canal{r.u32(), r.text(), r.fixed<32>(),
                     r.list<firma::RaizFirmada>(detail::take_raiz)};
      },
      ErrorCanal::DeserializacionFallida);
  if (!c) return c;
  // The version goes before the length, so a record that fails on both reports VersionDesconocida.
  if (c->version != kVersion) return std::unexpected(ErrorCanal::VersionDesconocida);
  if (c->nombre.size() > kMaxNombre) return std::unexpected(ErrorCanal::NombreExcedeTecho);
  return c;
}

// --- Configuracion ---

std::expected<Bytes, ErrorConfiguracion> Configuracion::serializar() const {
  return detail::encode_with(
      [&](Writer& w) {
        // Version 1 with port 300 gives 01, then AC 02, then the 20 bytes of huella: 23 bytes in
        // all.
        w.u32(version);
        w.u16(puerto);
        w.fixed(huella);
      },
      ErrorConfiguracion::SerializacionFallida);
}

std::expected<Configuracion, ErrorConfiguracion> Configuracion::deserializar(
    std::span<const std::uint8_t> bytes) {
  auto c = detail::decode_with<Configuracion>(
      bytes,
      [](Reader& r) {
        return Configuracion{r.u32(), r.u16(), r.fixed<20>()};
      },
      ErrorConfiguracion::DeserializacionFallida);
  // As in Manifiesto, a decoding error passes through untouched and only a decoded record can fail
  // on its version.
  if (c && c->version != kVersion) return std::unexpected(ErrorConfiguracion::VersionDesconocida);
  return c;
}

// --- Service classes ---

namespace {

struct ClaseServicio {
  std::uint32_t bit;
  std::string_view nombre;
};

// Both lookups below read this one table, so a new class needs a single row. Bits and names must
// each stay unique, because the searches stop at the first match.
constexpr ClaseServicio kClasesServicio[] = {
    {kServicioDns, "dns"}, {kServicioTlsCerts, "tls-certs"}, {kServicioRandom, "random"},
    {kServicioTz, "tz"},   {kServicioSyslog, "syslog"},
};

}  // namespace

std::optional<std::string_view> nombre_de_clase_servicio(std::uint32_t clase) {
  // The whole value is compared, not tested as a mask. 0x300 joins the bits of "dns" (0x100) and
  // "tls-certs" (0x200), equals neither row and so gives nullopt, as does 0.
  for (const auto& c : kClasesServicio)
    if (c.bit == clase) return c.nombre;
  return std::nullopt;
}

std::optional<std::uint32_t> clase_servicio_desde_nombre(std::string_view nombre) {
  // The comparison is exact, with no folding of case or trimming: "tz" is found, "TZ" and "tz "
  // are not.
  for (const auto& c : kClasesServicio)
    if (c.nombre == nombre) return c.bit;
  return std::nullopt;
}

}  // namespace format::tipos
