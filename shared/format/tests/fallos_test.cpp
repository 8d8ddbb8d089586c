// What each record refuses, and in which order it tests: the exact texts (or, for grants and
// errands, the error values shown through their descriptions).
#include <gtest/gtest.h>

#include <functional>

#include "format/agente.hpp"
#include "format/cable.hpp"
#include "format/concesion_tejido.hpp"
#include "format/firma.hpp"
#include "format/grafo.hpp"
#include "format/recado.hpp"
#include "format/tipos.hpp"
#include "format/unidad.hpp"
#include "muestras.hpp"
#include "plat/binform.hpp"

namespace {

using namespace format;
using format_test::cat;
using format_test::counting;
using format_test::filled;
using format_test::kK;
using format_test::kS;
using format_test::without_last;

constexpr std::string_view kOk = "ok";

// The unqualified to_string is found through the argument's own namespace, so one helper serves
// the compact form's errors and those of each record type used here. The conversion to std::string
// lets an overload return either a view or a string.
template <class E>
std::string text(const E& e) {
  return std::string(to_string(e));
}

// The outcome of reading `bytes` as a T: "ok" or the error's text.
template <class T>
std::function<std::string()> reading(Bytes bytes) {
  // Captured by copy because the call happens later, in the test's loop, when the argument is long
  // gone. The same holds for the three helpers below.
  return [bytes] {
    const auto v = T::deserializar(bytes);
    return v ? std::string(kOk) : text(v.error());
  };
}

// The outcome of writing `value`.
template <class T>
std::function<std::string()> writing(T value) {
  // Nothing is decoded here, so an error text can only come from the writer. Rows use this where
  // the value itself cannot be encoded, as with text that is not UTF-8.
  return [value] {
    const auto b = value.serializar();
    return b ? std::string(kOk) : text(b.error());
  };
}

// Writing `value`, then reading back what was written.
template <class T>
std::function<std::string()> written_then_read(T value) {
  return [value] {
    const auto b = value.serializar();
    // The prefix keeps the two stages apart. A record may give the same text from its writer and
    // its reader, so without it a writer that began to refuse a value would still match a row that
    // expects the reader's refusal.
    if (!b) return "not written: " + text(b.error());
    const auto v = T::deserializar(*b);
    return v ? std::string(kOk) : text(v.error());
  };
}

// Runs the checks on a body alone, with no encoding in between, so the order of the rules shows
// without the codec's own errors getting in the way.
template <class T>
std::function<std::string()> validating(T body) {
  return [body] {
    const auto v = body.validar();
    return v ? std::string(kOk) : text(v.error());
  };
}

// One row of the table. The outcome is a closure, so the call under test runs in the loop, beside
// the name that is printed when it disagrees. Rows just inside a limit expect "ok", which pins the
// limit from both sides.
struct Failure {
  std::string what;
  std::function<std::string()> outcome;
  std::string expected;
};

// The byte FF occurs nowhere in valid UTF-8, so the text fails whatever surrounds it. The good
// letter in front means a check of the first byte alone would not find the fault.
const std::string kBadUtf8 = "a\xFF";

// Nothing is checked here: a bad version, an empty or reversed window and a malformed pattern all
// pass through, since the rows need bodies that break several rules at once. The holder is kK and
// the trailing 32-byte field stays zero.
concesion_tejido::CuerpoConcesion grant_body(std::uint8_t version, std::string patron,
                                             std::uint64_t desde, std::uint64_t hasta) {
  return {version, kK, std::move(patron), desde, hasta, {}};
}

// Works because the writer encodes bodies that the reader refuses. The pattern must still be
// UTF-8: otherwise value() throws while the table is being built, and the whole test fails instead
// of one row. The signature stays zero, as decoding does not verify it.
Bytes grant_bytes(std::uint8_t version, std::string patron, std::uint64_t desde,
                  std::uint64_t hasta) {
  return concesion_tejido::ConcesionTejido{grant_body(version, std::move(patron), desde, hasta)}
      .serializar()
      .value();
}

// Leaves open just the three values whose checks the rows put in order. The rest is fixed and
// encodable: any destination, an empty payload, a zero 32-byte field and no optional value.
recado::CuerpoRecado errand_body(std::uint8_t version, std::string operacion,
                                 std::uint32_t vigencia) {
  return {version, kK, recado::destino::Cualquiera{}, std::move(operacion), {}, vigencia, {}, {}};
}

// A channel's bytes with any version and name, which the writer would refuse.
Bytes channel_bytes(std::uint8_t version, std::size_t name_length) {
  // The length goes out as a single byte, which is a correct varint only below 128, where the top
  // bit is clear. The rows pass 100, byte 64 in hexadecimal: over the 64-byte ceiling for names,
  // yet still one byte long.
  return cat({Bytes{version, static_cast<std::uint8_t>(name_length)}, Bytes(name_length, 'n'), kK,
              Bytes{0x00}});
}

// Builds the table. A row proves an order by breaking two rules at once: the grant with version 2
// and window 5 to 3 must report the version, and the one with window 5 to 5 and pattern "a" must
// report the window. When a check moves, the row whose expected text changes tells which rule now
// comes first. Rows named "written, then refused" pin that the writer lets the value through and
// only the reader objects.
std::vector<Failure> failures() {
  using cable::MensajeAsistente;
  using grafo::TerminoConflicto;
  using plat::binform::DecodeError;
  using plat::binform::EncodeError;
  // A valid term, so rows that repeat it can fail only by the record's version or by the number of
  // terms.
  const TerminoConflicto t{grafo::ModoEntrada::Archivo, kK};
  const firma::RevocacionFirmada revocation{kK, 1, 2, std::nullopt, {{kK, kS}}};
  // Encoded up front so that a row can cut it. Each revocation ends with a key and signature pair
  // of 96 bytes, so dropping the last 50 bytes leaves the first revocation whole and damages only
  // the second.
  const Bytes overlay = firma::OverlayRevocacion{1, {revocation, revocation}}.serializar().value();

  // Integers travel in groups of seven bits, lowest first, with the top bit set on all bytes but
  // the last. FF FF 03 is 127 + 127 * 128 + 3 * 16384 = 65535, the largest u16; with 04 at the end
  // it is 81919 and is refused. In a u32 the first four bytes carry 28 bits, so the fifth may hold
  // at most 15, and 10 hexadecimal overflows. Padding is accepted while the byte count fits: 81 80
  // 00 is version 1 in three bytes, but a u16 of four bytes is refused even when its value is
  // zero.
  return {
      // Assistant messages: the compact form's own errors.
      {"no fourth message", reading<MensajeAsistente>({0x03}), text(DecodeError::BadIndex)},
      {"no fifth action", reading<MensajeAsistente>({0x01, 0x00, 0x04}),
       text(DecodeError::BadIndex)},
      {"text cut short", reading<MensajeAsistente>({0x02, 0x05, 0x03, 'a', 'b'}),
       text(DecodeError::Truncated)},
      {"optional byte 2", reading<MensajeAsistente>({0x00, 0x01, 0x00, 0x00, 0x02}),
       text(DecodeError::BadTag)},
      {"u32 of six bytes",
       reading<MensajeAsistente>({0x01, 0x00, 0x00, 0x80, 0x80, 0x80, 0x80, 0x80, 0x00}),
       text(DecodeError::VarintOverflow)},
      {"text not UTF-8 read", reading<MensajeAsistente>({0x02, 0x05, 0x01, 0xFF}),
       text(DecodeError::BadUtf8)},
      {"text not UTF-8 written", writing(MensajeAsistente{cable::Error{1, kBadUtf8}}),
       text(EncodeError::InvalidUtf8)},
      {"context text not UTF-8 written",
       writing(MensajeAsistente{cable::Consulta{1, "", {{"ok", kBadUtf8}}}}),
       text(EncodeError::InvalidUtf8)},

      // Suite records.
      {"objeto cut", reading<tipos::Objeto>({0x02, 'a'}), "objeto :: deserializacion fallida"},
      {"superbloque cut", reading<tipos::SuperBloque>(Bytes(8, 0)),
       "superbloque :: deserializacion fallida"},
      {"manifiesto 6 read", reading<tipos::Manifiesto>({0x06, 0x00, 0x00, 0x00, 0x00}),
       "manifiesto :: version de format desconocida"},
      {"manifiesto 6 is written, then refused", written_then_read(tipos::Manifiesto{6}),
       "manifiesto :: version de format desconocida"},
      {"manifiesto cut before its version is known", reading<tipos::Manifiesto>({0x86}),
       "manifiesto :: deserializacion fallida"},
      {"manifiesto entry name not UTF-8",
       writing(tipos::Manifiesto{7, {tipos::EntradaApp{kBadUtf8}}}),
       "manifiesto :: serializacion fallida"},
      {"manifiesto_firmado cut", reading<tipos::ManifiestoFirmado>(Bytes(127, 0)),
       "manifiesto_firmado :: deserializacion fallida"},
      {"canal name of 64 bytes", written_then_read(tipos::Canal{1, std::string(64, 'n')}),
       std::string(kOk)},
      {"canal name of 65 bytes", writing(tipos::Canal{1, std::string(65, 'n')}),
       "canal :: nombre demasiado largo"},
      {"canal name length tested before its encoding",
       writing(tipos::Canal{1, std::string(64, 'n') + "\xFF"}), "canal :: nombre demasiado largo"},
      {"canal name not UTF-8", writing(tipos::Canal{1, kBadUtf8}),
       "canal :: serializacion fallida"},
      {"canal version tested before the name", reading<tipos::Canal>(channel_bytes(2, 100)),
       "canal :: version de format desconocida"},
      {"canal name over the ceiling", reading<tipos::Canal>(channel_bytes(1, 100)),
       "canal :: nombre excede el techo"},
      {"canal cut", reading<tipos::Canal>({0x01, 0x05, 'n'}), "canal :: deserializacion fallida"},
      {"configuracion 2", reading<tipos::Configuracion>(cat({Bytes{0x02, 0x00}, filled<20>(0)})),
       "configuracion :: version de format desconocida"},
      {"configuracion u16 at its limit",
       reading<tipos::Configuracion>(cat({Bytes{0x01, 0xFF, 0xFF, 0x03}, filled<20>(0)})),
       std::string(kOk)},
      {"configuracion u16 one above",
       reading<tipos::Configuracion>(cat({Bytes{0x01, 0xFF, 0xFF, 0x04}, filled<20>(0)})),
       "configuracion :: deserializacion fallida"},
      {"configuracion u16 of four bytes",
       reading<tipos::Configuracion>(cat({Bytes{0x01, 0x80, 0x80, 0x80, 0x00}, filled<20>(0)})),
       "configuracion :: deserializacion fallida"},
      {"configuracion non-minimal version",
       reading<tipos::Configuracion>(cat({Bytes{0x81, 0x80, 0x00, 0x00}, filled<20>(0)})),
       std::string(kOk)},

      // Fabric grants: version, then window, then pattern.
      {"grant version first", validating(grant_body(2, "a", 5, 3)),
       text(concesion_tejido::ErrorConcesion{concesion_tejido::VersionDesconocida{2}})},
      {"grant window second", validating(grant_body(1, "a", 5, 5)),
       text(concesion_tejido::ErrorConcesion{concesion_tejido::VentanaVacia{}})},
      {"grant pattern third", validating(grant_body(1, "a", 5, 6)),
       text(concesion_tejido::ErrorConcesion{concesion_tejido::PatronInvalido{}})},
      {"grant read: version", reading<concesion_tejido::ConcesionTejido>(grant_bytes(2, "a", 5, 3)),
       text(concesion_tejido::ErrorConcesion{concesion_tejido::VersionDesconocida{2}})},
      {"grant read: empty window",
       reading<concesion_tejido::ConcesionTejido>(grant_bytes(1, "*", 7, 7)),
       text(concesion_tejido::ErrorConcesion{concesion_tejido::VentanaVacia{}})},
      {"grant read: pattern a",
       reading<concesion_tejido::ConcesionTejido>(grant_bytes(1, "a", 0, 100)),
       text(concesion_tejido::ErrorConcesion{concesion_tejido::PatronInvalido{}})},
      {"grant read: pattern a.b",
       reading<concesion_tejido::ConcesionTejido>(grant_bytes(1, "a.b", 0, 100)), std::string(kOk)},
      {"grant cut inside its signature",
       reading<concesion_tejido::ConcesionTejido>(without_last(grant_bytes(1, "*", 0, 100))),
       text(concesion_tejido::ErrorConcesion{concesion_tejido::Codificacion{}})},
      {"grant pattern not UTF-8",
       writing(concesion_tejido::ConcesionTejido{grant_body(1, kBadUtf8, 0, 1)}),
       text(concesion_tejido::ErrorConcesion{concesion_tejido::Codificacion{}})},

      // Graph records: version before the odd invariant.
      {"arbol 2", reading<grafo::Arbol>({0x02, 0x00}), "arbol :: version de format desconocida"},
      {"arbol entry kind 5", reading<grafo::Arbol>(cat({Bytes{0x01, 0x01, 0x01, 'a', 0x05}, kK})),
       "arbol :: deserializacion fallida"},
      {"arbol name not UTF-8",
       writing(grafo::Arbol{1, {{kBadUtf8, grafo::ModoEntrada::Archivo, kK}}}),
       "arbol :: serializacion fallida"},
      {"conflicto 2 with four sides",
       reading<grafo::ValorConflictuado>(
           grafo::ValorConflictuado{2, {t, t, t, t}, {}}.serializar().value()),
       "conflicto :: version de format desconocida"},
      {"conflicto two sides, two bases: written, then refused",
       written_then_read(grafo::ValorConflictuado{1, {t, t}, {t, t}}),
       "conflicto :: invariante impar violado"},
      {"conflicto optional byte 2", reading<grafo::ValorConflictuado>({0x01, 0x01, 0x02}),
       "conflicto :: deserializacion fallida"},
      {"conflicto term kind 5",
       reading<grafo::ValorConflictuado>(cat({Bytes{0x01, 0x01, 0x01, 0x05}, kK, Bytes{0x00}})),
       "conflicto :: deserializacion fallida"},

      // Signatures.
      {"capacidad cut", reading<firma::ConcesionCapacidad>(Bytes(128, 0)),
       "concesion_capacidad :: deserializacion fallida"},
      {"capacidad u32 fifth byte over 15",
       reading<firma::ConcesionCapacidad>(
           cat({kK, Bytes{0xFF, 0xFF, 0xFF, 0xFF, 0x10}, Bytes(96, 0)})),
       "concesion_capacidad :: deserializacion fallida"},
      {"cuaderno of 127 bytes", reading<firma::CuadernoFirmado>(Bytes(127, 0)),
       "cuaderno_firmado :: deserializacion fallida"},
      {"cuaderno of 129 bytes", reading<firma::CuadernoFirmado>(Bytes(129, 0)), std::string(kOk)},
      {"overlay 2", reading<firma::OverlayRevocacion>({0x02, 0x00}),
       "overlay_revocacion :: version de format desconocida"},
      {"overlay cut inside its second revocation",
       reading<firma::OverlayRevocacion>(Bytes(overlay.begin(), overlay.end() - 50)),
       "overlay_revocacion :: deserializacion fallida"},
      {"overlay optional byte 2",
       reading<firma::OverlayRevocacion>(cat({Bytes{0x01, 0x01}, kK, Bytes{0x00, 0x00, 0x02}})),
       "overlay_revocacion :: deserializacion fallida"},
      {"overlay u64 of eleven bytes",
       reading<firma::OverlayRevocacion>(
           cat({Bytes{0x01, 0x01}, kK, Bytes{0x00}, Bytes(10, 0x80), Bytes{0x00, 0x00, 0x00}})),
       "overlay_revocacion :: deserializacion fallida"},

      // Errands: version, then vigencia, then operation.
      {"errand version first", validating(errand_body(2, "", 0)),
       text(recado::ErrorRecado{recado::VersionDesconocida{2}})},
      {"errand vigencia second", validating(errand_body(1, "", 0)),
       text(recado::ErrorRecado{recado::VigenciaNula{}})},
      {"errand operation third", validating(errand_body(1, "ab", 1)),
       text(recado::ErrorRecado{recado::OperacionInvalida{}})},
      {"errand vigencia 0: written, then refused",
       written_then_read(recado::Recado{errand_body(1, "a.b", 0)}),
       text(recado::ErrorRecado{recado::VigenciaNula{}})},
      {"errand destination tag 3",
       reading<recado::Recado>(cat({Bytes{0x01}, kK, Bytes{0x03}, Bytes(80, 0)})),
       text(recado::ErrorRecado{recado::Codificacion{}})},
      {"errand cut inside its signature",
       reading<recado::Recado>(
           without_last(recado::Recado{errand_body(1, "a.b", 1)}.serializar().value())),
       text(recado::ErrorRecado{recado::Codificacion{}})},
      {"errand operation not UTF-8", writing(recado::Recado{errand_body(1, "a." + kBadUtf8, 1)}),
       text(recado::ErrorRecado{recado::Codificacion{}})},

      // Agent and unit grants: decoding only.
      {"agent grant cut", reading<agente::ConcesionAgente>({0x01, '*', 0x03, 0x00, 0x00}),
       "concesion_agente :: deserializacion fallida"},
      {"agent grant presence byte 2",
       reading<agente::ConcesionAgente>(cat({Bytes{0x00, 0x00, 0x00, 0x00, 0x02}, Bytes(96, 0)})),
       "concesion_agente :: deserializacion fallida"},
      {"agent name not UTF-8", writing(agente::ConcesionAgente{kBadUtf8}),
       "concesion_agente :: serializacion fallida"},
      {"agent window ending before it starts",
       written_then_read(agente::ConcesionAgente{"a", 1, "", 10, 5}), std::string(kOk)},
      {"unit grant cut", reading<unidad::ConcesionUnidad>(Bytes(99, 0)),
       "concesion_unidad :: deserializacion fallida"},
      {"unit name not UTF-8", writing(unidad::ConcesionUnidad{kBadUtf8}),
       "concesion_unidad :: serializacion fallida"},
      {"unit empty name and any window", written_then_read(unidad::ConcesionUnidad{"", 0, 9, 1}),
       std::string(kOk)},
  };
}

TEST(Failures, ExactTextsInTheFixedOrder) {
  // EXPECT rather than ASSERT, so one wrong text does not hide the rows after it.
  for (const auto& f : failures())
    EXPECT_EQ(f.outcome(), f.expected) << f.what;
}

TEST(Failures, DecodingStopsAtTheEndOfTheMessage) {
  // 02 selects the error message, 05 is its code and 00 an empty text, which completes the
  // message. The two FF bytes are left over and ignored; taken as text, they would fail as bad
  // UTF-8.
  const Bytes in = {0x02, 0x05, 0x00, 0xFF, 0xFF};
  EXPECT_EQ(cable::MensajeAsistente::deserializar(in),
            (cable::MensajeAsistente{cable::Error{5, ""}}));
}

TEST(Failures, OperationNamesSplitAtTheFirstDot) {
  // A name is valid when there is text on both sides of its first dot. "a.b.c" splits into "a" and
  // "b.c", and "x..y" into "x" and ".y", so later dots belong to the second part. "ab" has no dot,
  // ".ab" has nothing before it and "ab." nothing after it.
  const std::pair<std::string_view, bool> names[] = {
      {"a.b", true}, {"a.b.c", true}, {"x..y", true}, {"a.", false},
      {"", false},   {"ab", false},   {".ab", false}, {"ab.", false},
  };
  // Version 1 and vigencia 1 pass the two earlier checks, so the result depends on the name alone.
  for (const auto& [name, valid] : names)
    EXPECT_EQ(errand_body(1, std::string(name), 1).validar().has_value(), valid) << name;
}

TEST(Failures, IdsOfRecordsThatCannotBeWritten) {
  // An id is computed from the encoded body, so a body that cannot be encoded yields the codec's
  // error in place of a digest.
  EXPECT_EQ(grant_body(1, kBadUtf8, 0, 1).id(),
            std::unexpected(concesion_tejido::ErrorConcesion{concesion_tejido::Codificacion{}}));
  EXPECT_EQ(errand_body(1, kBadUtf8, 1).id(),
            std::unexpected(recado::ErrorRecado{recado::Codificacion{}}));
  // Ids need no valid record: only one that can be encoded.
  EXPECT_TRUE(grant_body(9, "", 5, 0).id());
  // This body breaks all three rules of validar: version 9, vigencia 0 and an empty operation.
  // Having an id therefore says nothing about validity, and a caller that needs a valid errand has
  // to run validar as well.
  EXPECT_TRUE(errand_body(9, "", 0).id());
  EXPECT_EQ(grafo::objeto_arbol({{kBadUtf8, grafo::ModoEntrada::Archivo, kK}}),
            std::unexpected(grafo::ErrorArbol::SerializacionFallida));
  // No sides and no bases make zero terms, which is not odd. Here the invariant is tested before
  // an object is produced, whereas serializar writes a value with two sides and two bases and
  // leaves the refusal to the reader.
  EXPECT_EQ(grafo::objeto_conflicto({1, {}, {}}),
            std::unexpected(grafo::ErrorConflicto::InvarianteImparViolado));
}

}  // namespace
