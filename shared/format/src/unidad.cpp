// Unit grants: encoding and the signed message.
#include "format/unidad.hpp"

#include "codigo.hpp"

namespace format::unidad {

using detail::Reader;
using detail::Writer;

std::string_view to_string(ErrorConcesionUnidad e) {
  switch (e) {
    case ErrorConcesionUnidad::SerializacionFallida:
      return "concesion_unidad :: serializacion fallida";
    case ErrorConcesionUnidad::DeserializacionFallida:
      return "concesion_unidad :: deserializacion fallida";
  }
  return "concesion_unidad :: error";
}

Bytes ConcesionUnidad::mensaje() const {
  // The signer and the signature stay out of the message. The free function builds the same bytes
  // from loose values, before any ConcesionUnidad exists.
  return mensaje_concesion_unidad(unidad, capacidades, desde, hasta);
}

Bytes mensaje_concesion_unidad(std::string_view unidad, std::uint32_t capacidades,
                               std::uint64_t desde, std::optional<std::uint64_t> hasta) {
  // Besides the name there are 4 bytes for its length, 4 for capacidades, 8 for desde and 1 flag,
  // 17 in all, which leaves 20 of the 37 for the domain. A present hasta adds 8 and makes 45. A
  // new field must change both numbers.
  Bytes out(unidad.size() + (hasta ? 45 : 37));
  detail::Mensaje m(out);
  // The length before the name marks where it ends, so its last bytes cannot be taken for the
  // start of capacidades.
  m.raw(dominio::kConcesionUnidad)
      .le(static_cast<std::uint32_t>(unidad.size()))
      .raw(unidad)
      .le(capacidades)
      .le(desde)
      .le(std::uint8_t{hasta.has_value()});
  // The flag already written keeps a grant without an end distinct from one whose end is 0.
  if (hasta) m.le(*hasta);
  return out;
}

std::expected<Bytes, ErrorConcesionUnidad> ConcesionUnidad::serializar() const {
  return detail::encode_with(
      [&](Writer& w) {
        // This stored form is not the signed one: numbers are compact here, so capacidades 300
        // takes two bytes, AC 02, instead of four.
        w.text(unidad);
        w.u32(capacidades);
        w.u64(desde);
        detail::put_optional_u64(w, hasta);
        w.fixed(firmante);
        w.fixed(firma);
      },
      ErrorConcesionUnidad::SerializacionFallida);
}

std::expected<ConcesionUnidad, ErrorConcesionUnidad> ConcesionUnidad::deserializar(
    std::span<const std::uint8_t> bytes) {
  return detail::decode_with<ConcesionUnidad>(
      bytes,
      [](Reader& r) {
        return ConcesionUnidad{r.text(),      r.u32(),      r.u64(), detail::take_optional_u64(r),
                               r.fixed<32>(), r.fixed<64>()};
      },
      ErrorConcesionUnidad::DeserializacionFallida);
}

}  // namespace format::unidad
