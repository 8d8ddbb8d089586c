// Capability grants, revocations, signed notebooks and signed roots in the compact binary form.
#include "format/firma.hpp"

#include "codigo.hpp"

namespace format {

namespace detail {

// Lives in `detail` rather than an unnamed namespace so that other modules can write roots inside
// their own records. Its field order must stay matched with `take_raiz`.
void put_raiz(Writer& w, const firma::RaizFirmada& raiz) {
  w.u64(raiz.numero);
  w.fixed(raiz.raiz);
  w.fixed(raiz.firma);
}

firma::RaizFirmada take_raiz(Reader& r) {
  // The reads happen left to right, as braced initialisers guarantee; rewriting this as a function
  // call's arguments would lose that order.
  return {r.u64(), r.fixed<32>(), r.fixed<64>()};
}

}  // namespace detail

namespace firma {

using detail::Reader;
using detail::Writer;

std::string_view to_string(ErrorConcesionCapacidad e) {
  // Without a default case, compilers can warn when a new enumerator is left out; the return after
  // the switch serves values outside the enum.
  switch (e) {
    case ErrorConcesionCapacidad::SerializacionFallida:
      return "concesion_capacidad :: serializacion fallida";
    case ErrorConcesionCapacidad::DeserializacionFallida:
      return "concesion_capacidad :: deserializacion fallida";
  }
  return "concesion_capacidad :: error";
}

std::string_view to_string(ErrorCuadernoFirmado e) {
  switch (e) {
    case ErrorCuadernoFirmado::SerializacionFallida:
      return "cuaderno_firmado :: serializacion fallida";
    case ErrorCuadernoFirmado::DeserializacionFallida:
      return "cuaderno_firmado :: deserializacion fallida";
  }
  return "cuaderno_firmado :: error";
}

std::string_view to_string(ErrorOverlayRevocacion e) {
  switch (e) {
    case ErrorOverlayRevocacion::SerializacionFallida:
      return "overlay_revocacion :: serializacion fallida";
    case ErrorOverlayRevocacion::DeserializacionFallida:
      return "overlay_revocacion :: deserializacion fallida";
    case ErrorOverlayRevocacion::VersionDesconocida:
      return "overlay_revocacion :: version de format desconocida";
  }
  return "overlay_revocacion :: error";
}

// --- ConcesionCapacidad ---

std::expected<Bytes, ErrorConcesionCapacidad> ConcesionCapacidad::serializar() const {
  return detail::encode_with(
      [&](Writer& w) {
        w.fixed(clave);
        w.u32(capacidad);
        w.fixed(firmante);
        w.fixed(firma);
      },
      ErrorConcesionCapacidad::SerializacionFallida);
}

// Checks only that the bytes decode. The signature comes back as read, and verifying it is left to
// the caller.
std::expected<ConcesionCapacidad, ErrorConcesionCapacidad> ConcesionCapacidad::deserializar(
    std::span<const std::uint8_t> bytes) {
  return detail::decode_with<ConcesionCapacidad>(
      bytes,
      [](Reader& r) {
        // The key and the signer are both 32 bytes, so swapping them here or in `serializar` would
        // still decode without an error.
        return ConcesionCapacidad{r.fixed<32>(), r.u32(), r.fixed<32>(), r.fixed<64>()};
      },
      ErrorConcesionCapacidad::DeserializacionFallida);
}

// --- OverlayRevocacion ---

namespace {

void put_firma_revocacion(Writer& w, const FirmaRevocacion& f) {
  w.fixed(f.firmante);
  w.fixed(f.firma);
}

FirmaRevocacion take_firma_revocacion(Reader& r) {
  return {r.fixed<32>(), r.fixed<64>()};
}

// The optional value sits between the fixed fields and the list of signatures, and
// `take_revocacion` must read it at that same place. A revocation may carry several signatures, or
// none; no minimum is set here.
void put_revocacion(Writer& w, const RevocacionFirmada& rev) {
  w.fixed(rev.clave);
  w.u8(rev.codigo);
  w.u64(rev.valor);
  detail::put_optional_u64(w, rev.valor_opcional);
  w.list(std::span(rev.firmas), put_firma_revocacion);
}

RevocacionFirmada take_revocacion(Reader& r) {
  return {r.fixed<32>(), r.u8(), r.u64(), detail::take_optional_u64(r),
          r.list<FirmaRevocacion>(take_firma_revocacion)};
}

}  // namespace

// Writes `version` as it is held. A value with a version other than `kVersion` encodes without
// complaint but `deserializar` will refuse it.
std::expected<Bytes, ErrorOverlayRevocacion> OverlayRevocacion::serializar() const {
  return detail::encode_with(
      [&](Writer& w) {
        w.u32(version);
        w.list(std::span(revocaciones), put_revocacion);
      },
      ErrorOverlayRevocacion::SerializacionFallida);
}

// Neither the signatures nor their number is checked; an empty list of revocations is a valid
// overlay.
std::expected<OverlayRevocacion, ErrorOverlayRevocacion> OverlayRevocacion::deserializar(
    std::span<const std::uint8_t> bytes) {
  auto o = detail::decode_with<OverlayRevocacion>(
      bytes,
      [](Reader& r) {
        return OverlayRevocacion{r.u32(), r.list<RevocacionFirmada>(take_revocacion)};
      },
      ErrorOverlayRevocacion::DeserializacionFallida);
  // The version is compared only after the whole value has decoded with the current layout. Bytes
  // of another version whose layout does not fit therefore give `DeserializacionFallida`, not
  // `VersionDesconocida`.
  if (o && o->version != kVersion)
    return std::unexpected(ErrorOverlayRevocacion::VersionDesconocida);
  return o;
}

// --- CuadernoFirmado ---

std::expected<Bytes, ErrorCuadernoFirmado> CuadernoFirmado::serializar() const {
  return detail::encode_with(
      [&](Writer& w) {
        w.fixed(cuaderno);
        w.fixed(firmante);
        w.fixed(firma);
      },
      ErrorCuadernoFirmado::SerializacionFallida);
}

// Notebook and signer have the same width, so their order is fixed by position alone. There is no
// version field, which means a changed layout could not be told apart by reading it.
std::expected<CuadernoFirmado, ErrorCuadernoFirmado> CuadernoFirmado::deserializar(
    std::span<const std::uint8_t> bytes) {
  return detail::decode_with<CuadernoFirmado>(
      bytes,
      [](Reader& r) {
        return CuadernoFirmado{r.fixed<32>(), r.fixed<32>(), r.fixed<64>()};
      },
      ErrorCuadernoFirmado::DeserializacionFallida);
}

}  // namespace firma
}  // namespace format
