// Frame headers, bridge chunks, records and bridge bodies: fixed layouts over caller buffers.
#include <algorithm>
#include <cstring>

#include "format/cable.hpp"
#include "plat/unicode.hpp"

namespace format::cable {

namespace {

// Headers and bridge bodies are big-endian, unlike the signed messages: 0x0102 is stored as 01 02.
void put_be16(std::uint8_t* out, std::uint16_t v) {
  out[0] = static_cast<std::uint8_t>(v >> 8);
  out[1] = static_cast<std::uint8_t>(v);
}

void put_be64(std::uint8_t* out, std::uint64_t v) {
  // Fills from the last byte back, taking the lowest 8 bits each time.
  for (int i = 7; i >= 0; --i, v >>= 8)
    out[i] = static_cast<std::uint8_t>(v);
}

std::uint16_t be16(const std::uint8_t* in) {
  return static_cast<std::uint16_t>(in[0] << 8 | in[1]);
}

std::uint64_t be64(const std::uint8_t* in) {
  std::uint64_t v = 0;
  for (int i = 0; i < 8; ++i)
    v = v << 8 | in[i];
  return v;
}

std::string_view as_text(std::span<const std::uint8_t> bytes) {
  return {reinterpret_cast<const char*>(bytes.data()), bytes.size()};
}

// A text of a bridge body: a 16-bit length, then the bytes.
bool bridge_text_ok(std::string_view text) {
  // Must pass before `put_bridge_text`, which narrows the length to 16 bits and checks nothing
  // itself.
  return text.size() <= kMaxTextoPuente && plat::unicode::is_valid_utf8(text);
}

// Needs 2 + size bytes of room at `out` and returns the position just after the text, ready for
// the next field.
std::uint8_t* put_bridge_text(std::uint8_t* out, std::string_view text) {
  put_be16(out, static_cast<std::uint16_t>(text.size()));
  return std::copy(text.begin(), text.end(), out + 2);
}

// Reads the text at `at`, moving `at` past it; nothing when it is cut short or not UTF-8.
std::optional<std::string_view> take_bridge_text(std::span<const std::uint8_t> body,
                                                 std::size_t& at) {
  // `at` must not exceed the body's size, or this subtraction would wrap. Both readers ensure it
  // by checking their minimum size before the first call, and a successful call keeps it so.
  if (body.size() - at < 2) return std::nullopt;
  const std::size_t n = be16(body.data() + at);
  if (body.size() - at - 2 < n) return std::nullopt;
  // The result is a view into `body`, not a copy, so it lives only as long as those bytes do.
  const std::string_view text = as_text(body.subspan(at + 2, n));
  if (!plat::unicode::is_valid_utf8(text)) return std::nullopt;
  at += 2 + n;
  return text;
}

}  // namespace

// Layout: two magic bytes, a zero, `valor`, then the length in 8 bytes. A short buffer is left
// untouched.
std::optional<std::size_t> escribir_cabecera_cable(std::span<std::uint8_t> buffer,
                                                   std::uint8_t valor, std::uint64_t longitud) {
  if (buffer.size() < kCabeceraCable) return std::nullopt;
  std::uint8_t* out = buffer.data();
  out[0] = 'A';
  out[1] = 'S';
  out[2] = 0;
  out[3] = valor;
  put_be64(out + 4, longitud);
  return kCabeceraCable;
}

// The zero and `tipo` together form the 16-bit type that `ArmadorPuente::absorber` reads back. The
// id follows at 4, the index at 12 and the count at 14.
std::optional<std::size_t> escribir_cabecera_puente(std::span<std::uint8_t> buffer,
                                                    std::uint8_t tipo, std::uint64_t id,
                                                    std::uint16_t indice, std::uint16_t cuenta) {
  if (buffer.size() < kCabeceraPuente) return std::nullopt;
  std::uint8_t* out = buffer.data();
  out[0] = 'P';
  out[1] = 'R';
  out[2] = 0;
  out[3] = tipo;
  put_be64(out + 4, id);
  put_be16(out + 12, indice);
  put_be16(out + 14, cuenta);
  return kCabeceraPuente;
}

std::optional<std::vector<Bytes>> trocear_puente(std::uint8_t tipo, std::uint64_t id,
                                                 std::span<const std::uint8_t> mensaje) {
  // Rounds up: one byte more than `kCargaPorTrozo` needs two chunks.
  const std::size_t n = (mensaje.size() + kCargaPorTrozo - 1) / kCargaPorTrozo;
  if (n > kMaxTrozos) return std::nullopt;
  // An empty message still yields one chunk, header only with count 1, so the receiver sees it
  // complete.
  const auto cuenta = static_cast<std::uint16_t>(std::max<std::size_t>(n, 1));
  std::vector<Bytes> trozos;
  trozos.reserve(cuenta);
  for (std::uint16_t i = 0; i < cuenta; ++i) {
    const auto carga =
        mensaje.subspan(std::size_t{i} * kCargaPorTrozo,
                        std::min(kCargaPorTrozo, mensaje.size() - i * kCargaPorTrozo));
    Bytes& trozo = trozos.emplace_back(kCabeceraPuente + carga.size());
    escribir_cabecera_puente(trozo, tipo, id, i, cuenta);
    std::copy(carga.begin(), carga.end(), trozo.begin() + kCabeceraPuente);
  }
  return trozos;
}

// Rebuilds one message at a time from chunks that arrive strictly in order, writing payloads one
// after another into `buffer`. The caller must pass the same buffer until `Completo`, whose
// `total` says how many leading bytes hold the message.
ResultadoAbsorcion ArmadorPuente::absorber(std::span<const std::uint8_t> trozo,
                                           std::span<std::uint8_t> buffer) {
  // Bytes that are not a bridge chunk, or have a type outside 1 to 3, are ignored without
  // disturbing a message in progress.
  if (trozo.size() < kCabeceraPuente || trozo[0] != 'P' || trozo[1] != 'R') return Ignorado{};
  const std::uint16_t t = be16(trozo.data() + 2);
  if (t < 1 || t > 3) return Ignorado{};
  const std::uint64_t i_d = be64(trozo.data() + 4);
  const std::uint16_t indice = be16(trozo.data() + 12);
  const std::uint16_t c = be16(trozo.data() + 14);
  if (c == 0 || c > kMaxTrozos) {
    // A count out of range, by contrast, drops the message in progress.
    activo = false;
    return Ignorado{};
  }
  // Index 0 starts afresh even if another message was unfinished, then falls through so that its
  // own payload is copied below.
  if (indice == 0) {
    *this = {.activo = true, .tipo = t, .id = i_d, .siguiente = 0, .cuenta = c, .armado = 0};
  } else if (!activo) {
    return Ignorado{};
  } else if (i_d != id || t != tipo || indice != siguiente || c != cuenta) {
    // A gap, a repeated chunk or a change of id, type or count abandons the message; later chunks
    // are ignored until a new index 0.
    activo = false;
    return Ignorado{};
  }

  const auto carga = trozo.subspan(kCabeceraPuente);
  // The first test only matters to a caller who changed buffers in the middle of a message.
  if (armado > buffer.size() || carga.size() > buffer.size() - armado) {
    // Nothing of this chunk is copied, and the rest of the message will be ignored.
    activo = false;
    return Desbordado{};
  }
  std::copy(carga.begin(), carga.end(), buffer.begin() + static_cast<std::ptrdiff_t>(armado));
  armado += carga.size();
  // With a count of 3, indices 0 and 1 give `Parcial`, and index 2 raises this to 3 and completes
  // the message.
  siguiente = static_cast<std::uint16_t>(indice + 1);
  if (siguiente < cuenta) return Parcial{};
  activo = false;
  return Completo{.tipo = tipo, .id = id, .total = armado};
}

std::optional<Bytes> componer_registro(std::span<const std::uint8_t> datos) {
  if (datos.size() > 0xFFFFFFFFu) return std::nullopt;
  // A 4-byte length and the data, rounded up to whole 512-byte blocks: 508 bytes of data fit in
  // 512, 509 need 1024, and empty data still takes one block.
  const std::size_t size = (datos.size() + 4 + 511) / 512 * 512;
  Bytes registro(size);
  // This length is little-endian, unlike the bridge headers above.
  for (int i = 0; i < 4; ++i)
    registro[static_cast<std::size_t>(i)] = static_cast<std::uint8_t>(datos.size() >> (8 * i));
  std::copy(datos.begin(), datos.end(), registro.begin() + 4);
  return registro;
}

std::optional<std::size_t> escribir_solicitud_puente(std::span<std::uint8_t> buffer,
                                                     const SolicitudPuente& s) {
  if (!bridge_text_ok(s.primero) || !bridge_text_ok(s.segundo)) return std::nullopt;
  // The 5 is the type byte and two 2-byte text lengths. All checks come before the first write, so
  // a refusal leaves the buffer as it was.
  const std::size_t n = 5 + s.primero.size() + s.segundo.size() + s.carga.size();
  if (buffer.size() < n) return std::nullopt;
  std::uint8_t* out = buffer.data();
  *out++ = s.tipo;
  out = put_bridge_text(out, s.primero);
  out = put_bridge_text(out, s.segundo);
  std::copy(s.carga.begin(), s.carga.end(), out);
  return n;
}

std::optional<SolicitudPuente> leer_solicitud_puente(std::span<const std::uint8_t> cuerpo) {
  // Five bytes is the smallest request, with both texts and the payload empty.
  if (cuerpo.size() < 5 || cuerpo[0] < 1 || cuerpo[0] > 5) return std::nullopt;
  std::size_t at = 1;
  const auto primero = take_bridge_text(cuerpo, at);
  if (!primero) return std::nullopt;
  const auto segundo = take_bridge_text(cuerpo, at);
  if (!segundo) return std::nullopt;
  // The payload has no length of its own: it is everything after the second text, so `cuerpo` must
  // end where the request ends.
  return SolicitudPuente{cuerpo[0], *primero, *segundo, cuerpo.subspan(at)};
}

std::optional<std::size_t> escribir_respuesta_puente(std::span<std::uint8_t> buffer,
                                                     const RespuestaPuente& r) {
  if (!bridge_text_ok(r.texto)) return std::nullopt;
  // Two bytes of code and two of text length come before the variable parts.
  const std::size_t n = 4 + r.texto.size() + r.carga.size();
  if (buffer.size() < n) return std::nullopt;
  put_be16(buffer.data(), r.codigo);
  std::uint8_t* out = put_bridge_text(buffer.data() + 2, r.texto);
  std::copy(r.carga.begin(), r.carga.end(), out);
  return n;
}

// Mirrors `escribir_respuesta_puente`: the text starts at offset 2, after the code, and what
// follows it is the payload, possibly empty. A cut or non-UTF-8 text rejects the whole response.
std::optional<RespuestaPuente> leer_respuesta_puente(std::span<const std::uint8_t> cuerpo) {
  if (cuerpo.size() < 4) return std::nullopt;
  std::size_t at = 2;
  const auto texto = take_bridge_text(cuerpo, at);
  if (!texto) return std::nullopt;
  return RespuestaPuente{be16(cuerpo.data()), *texto, cuerpo.subspan(at)};
}

}  // namespace format::cable
