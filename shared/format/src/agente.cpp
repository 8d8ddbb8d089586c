// Agent grants: encoding, the signed message and what a grant gives a name at an instant.
#include "format/agente.hpp"

#include "codigo.hpp"

namespace format::agente {

using detail::Reader;
using detail::Writer;

std::string_view to_string(ErrorConcesionAgente e) {
  switch (e) {
    case ErrorConcesionAgente::SerializacionFallida:
      return "concesion_agente :: serializacion fallida";
    case ErrorConcesionAgente::DeserializacionFallida:
      return "concesion_agente :: deserializacion fallida";
  }
  return "concesion_agente :: error";
}

// The checks run window first, then name, then capability mask, and 0 means the grant gives this
// name nothing now. The window is half-open: with `desde` 10 and `hasta` 20 it grants at 10 and 19
// but not at 20. The signature is not looked at here.
std::uint32_t ConcesionAgente::concede(std::string_view nombre, std::uint64_t ahora) const {
  if (ahora < desde) return 0;
  if (hasta && ahora >= *hasta) return 0;
  // "*" stands for every name; anything else must match the whole name byte for byte.
  if (agente != "*" && agente != nombre) return 0;
  // Bits outside the grantable mask are dropped only here; the encoding and the signed message
  // keep them as given.
  return capacidades & kCapacidadesConcedibles;
}

Bytes ConcesionAgente::mensaje() const {
  return mensaje_concesion_agente(agente, capacidades, detalle, desde, hasta);
}

Bytes mensaje_concesion_agente(std::string_view agente, std::uint32_t capacidades,
                               std::string_view detalle, std::uint64_t desde,
                               std::optional<std::uint64_t> hasta) {
  // `Mensaje` does no bounds checks, so this size must equal what is written. The 42 covers the
  // domain prefix plus 4 + 4 + 4 + 8 + 1 bytes, and `hasta` adds 8: a 2-byte name and 3-byte
  // detail without an end give 47.
  Bytes out(agente.size() + detalle.size() + (hasta ? 50 : 42));
  detail::Mensaje m(out);
  m.raw(dominio::kConcesionAgente)
      .le(static_cast<std::uint32_t>(agente.size()))
      .raw(agente)
      .le(capacidades)
      .le(static_cast<std::uint32_t>(detalle.size()))
      .raw(detalle)
      .le(desde)
      .le(std::uint8_t{hasta.has_value()});
  if (hasta) m.le(*hasta);
  return out;
}

std::expected<Bytes, ErrorConcesionAgente> ConcesionAgente::serializar() const {
  return detail::encode_with(
      [&](Writer& w) {
        w.text(agente);
        w.u32(capacidades);
        w.text(detalle);
        w.u64(desde);
        detail::put_optional_u64(w, hasta);
        w.fixed(firmante);
        w.fixed(firma);
      },
      ErrorConcesionAgente::SerializacionFallida);
}

std::expected<ConcesionAgente, ErrorConcesionAgente> ConcesionAgente::deserializar(
    std::span<const std::uint8_t> bytes) {
  return detail::decode_with<ConcesionAgente>(
      bytes,
      [](Reader& r) {
        // Braced initialisers evaluate left to right, so this order must follow the writes in
        // `serializar`.
        return ConcesionAgente{
            r.text(),      r.u32(),      r.text(), r.u64(), detail::take_optional_u64(r),
            r.fixed<32>(), r.fixed<64>()};
      },
      ErrorConcesionAgente::DeserializacionFallida);
}

}  // namespace format::agente
