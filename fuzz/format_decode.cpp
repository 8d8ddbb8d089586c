// Every decoder of the suite format on any bytes; the first byte picks the decoder. A decoded
// value must encode, and decoding and encoding that again must give the same bytes.
#include <cstdint>
#include <cstdlib>
#include <span>

#include "format/agente.hpp"
#include "format/cable.hpp"
#include "format/concesion_tejido.hpp"
#include "format/firma.hpp"
#include "format/grafo.hpp"
#include "format/recado.hpp"
#include "format/tipos.hpp"
#include "format/unidad.hpp"

namespace {

using Bytes = format::Bytes;

// decode, encode and the decoder's type, through whichever functions a record has.
template <class Decode, class Encode>
void round_trip(std::span<const std::uint8_t> in, Decode decode, Encode encode) {
  // Rejecting the input is a valid outcome; the checks start once a value has been decoded.
  const auto value = decode(in);
  if (!value) return;
  const auto bytes = encode(*value);
  if (!bytes) std::abort();
  const auto again = decode(std::span<const std::uint8_t>(*bytes));
  if (!again) std::abort();
  // Encodings are compared with each other, not with the input, so input that decodes but isn't in
  // the encoder's own form still passes. Comparing bytes also means the records need no equality
  // operator.
  const auto bytes_again = encode(*again);
  if (!bytes_again || *bytes_again != *bytes) std::abort();
}

// Adapts a type with a static deserializar and a member serializar to the two callables that
// round_trip takes.
template <class T>
void record(std::span<const std::uint8_t> in) {
  round_trip(
      in, [](std::span<const std::uint8_t> b) { return T::deserializar(b); },
      [](const T& v) { return v.serializar(); });
}

// Cells are decoded to a plain vector, which has no such members, so this goes through the free
// functions instead.
void celdas(std::span<const std::uint8_t> in) {
  round_trip(in, format::grafo::deserializar_celdas,
             [](const std::vector<format::grafo::CeldaVesk>& v) {
               return format::grafo::serializar_celdas(v);
             });
}

using Decoder = void (*)(std::span<const std::uint8_t>);

// Position decides which first bytes reach a decoder: with 17 entries, byte 27 picks index 10,
// celdas. Adding, removing or moving an entry makes saved inputs exercise other decoders.
constexpr Decoder kDecoders[] = {
    record<format::cable::MensajeAsistente>,
    record<format::tipos::Objeto>,
    record<format::tipos::SuperBloque>,
    record<format::tipos::Manifiesto>,
    record<format::tipos::ManifiestoFirmado>,
    record<format::tipos::Canal>,
    record<format::tipos::Configuracion>,
    record<format::concesion_tejido::ConcesionTejido>,
    record<format::grafo::Arbol>,
    record<format::grafo::ValorConflictuado>,
    celdas,
    record<format::firma::ConcesionCapacidad>,
    record<format::firma::CuadernoFirmado>,
    record<format::firma::OverlayRevocacion>,
    record<format::recado::Recado>,
    record<format::agente::ConcesionAgente>,
    record<format::unidad::ConcesionUnidad>,
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  // An empty input has no byte to pick a decoder with. A single byte is enough, and hands the
  // decoder an empty span.
  if (size == 0) return 0;
  constexpr std::size_t n = std::size(kDecoders);
  kDecoders[data[0] % n]({data + 1, size - 1});
  return 0;
}
