// format::cable — the bytes suite programs put on the wire: the object hash, the 12-byte frame
// header, bridge chunks and their reassembly, bridge request and response bodies, 512-byte-aligned
// records, and the assistant's messages.
//
// Header and chunk integers are big-endian; a record's length is little-endian. The frame, bridge
// and record functions are pure and keep no state: writers fill the caller's buffer and report how
// much they wrote (nothing, and nothing touched, when it does not fit); readers hand back views
// into the bytes they were given, valid only as long as those bytes are.
//
//   auto chunks = trocear_puente(1, id, message);      // each chunk: 16-byte header + payload
//   ArmadorPuente armador;                             // on the receiving side
//   for (const auto& c : *chunks)
//     if (auto r = armador.absorber(c, buffer); auto* done = std::get_if<Completo>(&r))
//       use(std::span(buffer).first(done->total));
#pragma once

#include <cstddef>
#include <cstdint>
#include <expected>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "format/comun.hpp"

// The compact form's errors, defined with their texts (to_string) in plat/binform.hpp.
namespace plat::binform {
enum class EncodeError : std::uint8_t;
enum class DecodeError : std::uint8_t;
}  // namespace plat::binform

namespace format::cable {

using format::Digest;

// --- Hash ---

// BLAKE3-256 (unkeyed, default output) of any byte string. Never fails.
Digest hash(std::span<const std::uint8_t> bytes);
Digest hash(std::string_view bytes);

// The same digest over input given in pieces, without gathering them first.
class Hasher {
 public:
  Hasher();
  ~Hasher();
  Hasher(const Hasher&) = delete;
  Hasher& operator=(const Hasher&) = delete;

  void update(std::span<const std::byte> bytes);
  Digest finalize() const;

 private:
  struct State;
  std::unique_ptr<State> state_;
};

// 64 lower-case hexadecimal digits.
std::string to_hex(const Digest& digest);

// --- Frames and bridge chunks ---

inline constexpr std::size_t kCabeceraCable = 12;
inline constexpr std::size_t kCabeceraPuente = 16;
inline constexpr std::size_t kCargaPorTrozo = 1400;
inline constexpr std::uint16_t kMaxTrozos = 64;  // so a cut message holds at most 89,600 bytes

// "AS", 0 and the value, then the length: 12 bytes. Nothing when the buffer is shorter.
std::optional<std::size_t> escribir_cabecera_cable(std::span<std::uint8_t> buffer,
                                                   std::uint8_t valor, std::uint64_t longitud);

// "PR", 0 and the kind, the message id, the chunk's index and the chunk count: 16 bytes, none of
// them checked. Nothing when the buffer is shorter.
std::optional<std::size_t> escribir_cabecera_puente(std::span<std::uint8_t> buffer,
                                                    std::uint8_t tipo, std::uint64_t id,
                                                    std::uint16_t indice, std::uint16_t cuenta);

// The message as whole chunks in index order, 1400 payload bytes each but the last; an empty
// message is one chunk with no payload. Nothing when it needs more than 64 chunks.
std::optional<std::vector<Bytes>> trocear_puente(std::uint8_t tipo, std::uint64_t id,
                                                 std::span<const std::uint8_t> mensaje);

// What one chunk did to an ArmadorPuente.
struct Ignorado {  // not taken
  bool operator==(const Ignorado&) const = default;
};
struct Parcial {  // taken; the message is not whole yet
  bool operator==(const Parcial&) const = default;
};
struct Completo {  // taken, and the message is buffer bytes [0, total)
  std::uint16_t tipo = 0;
  std::uint64_t id = 0;
  std::uint64_t total = 0;
  bool operator==(const Completo&) const = default;
};
struct Desbordado {  // the payload did not fit the buffer; the message is lost
  bool operator==(const Desbordado&) const = default;
};
using ResultadoAbsorcion = std::variant<Ignorado, Parcial, Completo, Desbordado>;

// One receiver's reassembly of chunked messages. Only a chunk with index 0 starts a message (and
// abandons one in progress); a chunk of another message, out of order or repeated ends it. A
// chunk too short, without "PR" or of a kind other than 1, 2 and 3 is ignored and changes nothing.
struct ArmadorPuente {
  bool activo = false;
  std::uint16_t tipo = 0;
  std::uint64_t id = 0;
  std::uint16_t siguiente = 0;  // the index the next chunk must carry
  std::uint16_t cuenta = 0;     // announced by the first chunk
  std::uint64_t armado = 0;     // payload bytes copied so far

  // Copies the chunk's payload into `buffer` after what the message already holds; every chunk of
  // one message must come with the same buffer.
  ResultadoAbsorcion absorber(std::span<const std::uint8_t> trozo, std::span<std::uint8_t> buffer);

  bool operator==(const ArmadorPuente&) const = default;
};

// A record: the data's length (4 bytes, little-endian), the data and zeros up to a multiple of 512.
// Nothing for data of 2^32 bytes or more, whose length the field cannot hold.
std::optional<Bytes> componer_registro(std::span<const std::uint8_t> datos);

// --- Bridge request and response bodies ---
//
// Read ones are views into the body they were read from and live only as long as it does.

struct SolicitudPuente {
  std::uint8_t tipo = 1;  // 1 to 5 when read; written as given
  std::string_view primero;
  std::string_view segundo;
  std::span<const std::uint8_t> carga;
};

struct RespuestaPuente {
  std::uint16_t codigo = 0;
  std::string_view texto;
  std::span<const std::uint8_t> carga;
};

inline constexpr std::size_t kMaxTextoPuente = 65535;

// The body's length, 5 + both texts + payload. Nothing, and nothing written, when a text is longer
// than 65,535 bytes or not UTF-8, or when the buffer is too short.
std::optional<std::size_t> escribir_solicitud_puente(std::span<std::uint8_t> buffer,
                                                     const SolicitudPuente& solicitud);
// Nothing when the body is short, its kind is not 1 to 5 or a text is cut or not UTF-8.
std::optional<SolicitudPuente> leer_solicitud_puente(std::span<const std::uint8_t> cuerpo);

// The body's length, 4 + text + payload; nothing as for requests.
std::optional<std::size_t> escribir_respuesta_puente(std::span<std::uint8_t> buffer,
                                                     const RespuestaPuente& respuesta);
// Nothing when the body is short or its text is cut or not UTF-8.
std::optional<RespuestaPuente> leer_respuesta_puente(std::span<const std::uint8_t> cuerpo);

// --- Assistant messages (compact binary form) ---

struct Contexto {
  std::vector<std::string> textos;
  std::optional<Digest> referencia_a;
  std::optional<Digest> referencia_b;
  bool operator==(const Contexto&) const = default;
};

struct LanzarApp {
  std::uint32_t app = 0;
  bool operator==(const LanzarApp&) const = default;
};
struct InstalarApp {
  Digest paquete{};
  bool operator==(const InstalarApp&) const = default;
};
struct CambiarConfiguracion {
  Digest configuracion{};
  bool operator==(const CambiarConfiguracion&) const = default;
};
struct Notar {
  std::string texto;
  bool operator==(const Notar&) const = default;
};
using AccionPropuesta = std::variant<LanzarApp, InstalarApp, CambiarConfiguracion, Notar>;

struct Consulta {
  std::uint64_t id = 0;
  std::string texto;
  Contexto contexto;
  bool operator==(const Consulta&) const = default;
};
struct Propuesta {
  std::uint64_t id = 0;
  AccionPropuesta accion;
  std::string motivo;
  float confianza = 0.f;
  bool operator==(const Propuesta&) const = default;
};
struct Error {
  std::uint64_t id = 0;
  std::string texto;
  bool operator==(const Error&) const = default;
};

struct MensajeAsistente {
  std::variant<Consulta, Propuesta, Error> valor;

  // Fails only for a text that is not UTF-8.
  std::expected<Bytes, plat::binform::EncodeError> serializar() const;
  // One message from the start of `bytes`; what follows it is ignored.
  static std::expected<MensajeAsistente, plat::binform::DecodeError> deserializar(
      std::span<const std::uint8_t> bytes);

  bool operator==(const MensajeAsistente&) const = default;
};

}  // namespace format::cable
