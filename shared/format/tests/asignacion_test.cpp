// What decoding and the bridge allocate: forged counts cannot make a reader reserve memory, and
// the bridge's header, body and reassembly functions allocate nothing at all.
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
#include "support/counting_new.hpp"

namespace {

using namespace format;
using format_test::cat;
using format_test::kK;
using korin_test::count_allocations;

// A count of 2^60 - 1 elements.
const Bytes kForgedCount = {0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0x0F};

// Hides the record type behind one function signature, so that rows for different records fit in
// one table. Only success or failure is kept; the decoded value is dropped.
template <class T>
std::function<bool(std::span<const std::uint8_t>)> decoder() {
  return [](std::span<const std::uint8_t> in) { return T::deserializar(in).has_value(); };
}

struct Forged {
  std::string what;
  std::function<bool(std::span<const std::uint8_t>)> decode;
  Bytes before_count;  // the valid fields before the forged count
};

TEST(Allocation, ForgedCountsFailBeforeAnythingIsReserved) {
  // Each prefix has to be valid, or decoding would stop before it reached the forged count. For
  // "objeto references", 00 is an empty data field, so the next number read is the count of
  // references; for "manifiesto entry name", 07 is the version and 01 announces one entry, whose
  // name length is then the forged one.
  const Forged rows[] = {
      {"assistant error text", decoder<cable::MensajeAsistente>(), {0x02, 0x05}},
      {"assistant context list", decoder<cable::MensajeAsistente>(), {0x00, 0x01, 0x00}},
      {"assistant note text", decoder<cable::MensajeAsistente>(), {0x01, 0x00, 0x03}},
      {"objeto bytes", decoder<tipos::Objeto>(), {}},
      {"objeto references", decoder<tipos::Objeto>(), {0x00}},
      {"manifiesto entries", decoder<tipos::Manifiesto>(), {0x07}},
      {"manifiesto entry name", decoder<tipos::Manifiesto>(), {0x07, 0x01}},
      {"canal name", decoder<tipos::Canal>(), {0x01}},
      {"canal roots", decoder<tipos::Canal>(), cat({Bytes{0x01, 0x00}, kK})},
      {"fabric grant pattern", decoder<concesion_tejido::ConcesionTejido>(), cat({Bytes{1}, kK})},
      {"arbol entries", decoder<grafo::Arbol>(), {0x01}},
      {"arbol entry name", decoder<grafo::Arbol>(), {0x01, 0x01}},
      {"conflict sides", decoder<grafo::ValorConflictuado>(), {0x01}},
      {"conflict bases", decoder<grafo::ValorConflictuado>(), {0x01, 0x00}},
      {"cells",
       [](std::span<const std::uint8_t> in) { return grafo::deserializar_celdas(in).has_value(); },
       {}},
      {"overlay revocations", decoder<firma::OverlayRevocacion>(), {0x01}},
      {"revocation signatures", decoder<firma::OverlayRevocacion>(),
       cat({Bytes{0x01, 0x01}, kK, Bytes{0x00, 0x00, 0x00}})},
      {"errand destination name", decoder<recado::Recado>(), cat({Bytes{1}, kK, Bytes{0x01}})},
      {"errand operation", decoder<recado::Recado>(), cat({Bytes{1}, kK, Bytes{0x02}})},
      {"errand payload", decoder<recado::Recado>(), cat({Bytes{1}, kK, Bytes{0x02, 0x00}})},
      {"agent name", decoder<agente::ConcesionAgente>(), {}},
      {"agent detail", decoder<agente::ConcesionAgente>(), {0x00, 0x00}},
      {"unit name", decoder<unidad::ConcesionUnidad>(), {}},
  };
  for (const auto& r : rows) {
    SCOPED_TRACE(r.what);
    Bytes input = cat({r.before_count, kForgedCount});
    // Zeros fill short inputs up to 20 bytes, so some data follows the count, though far less than
    // it claims. The "objeto bytes" row has only the 9 count bytes and gains 11. Taking the
    // maximum keeps longer rows from being cut.
    input.resize(std::max<std::size_t>(input.size(), 20), 0x00);
    // Starts as true so that the expectation below can pass only if the decoder ran and reported
    // failure.
    bool decoded = true;
    const auto used = count_allocations([&] { decoded = r.decode(input); });
    EXPECT_FALSE(decoded);
    // The limit is 4 * 2^20 = 4194304 bytes. It leaves room for small allocations on the way to
    // the error, while reserving even one byte per claimed element would exceed it by far.
    EXPECT_LT(used.bytes, std::size_t{4} << 20);
  }
}

TEST(Allocation, BridgeHeadersBodiesAndReassemblyAllocateNothing) {
  std::array<std::uint8_t, 256> buffer{};
  const Bytes payload = {1, 2, 3};
  // Built before counting starts, since cutting the payload returns containers that need memory.
  // The element is copied out while the temporary that holds it still exists.
  const Bytes chunk = cable::trocear_puente(1, 42, payload).value().front();
  cable::ArmadorPuente armador;
  std::array<std::uint8_t, 64> assembled{};

  // Everything in this lambda is counted, so anything that allocates by itself has to stay
  // outside. A failed ASSERT_TRUE leaves only the lambda, and the expectation after it still runs.
  const auto used = count_allocations([&] {
    EXPECT_TRUE(cable::escribir_cabecera_cable(buffer, 1, 2));
    EXPECT_TRUE(cable::escribir_cabecera_puente(buffer, 1, 2, 3, 4));
    const auto request_length =
        cable::escribir_solicitud_puente(buffer, {3, "uno", "dos", payload});
    ASSERT_TRUE(request_length);
    const auto request = cable::leer_solicitud_puente(std::span(buffer).first(*request_length));
    ASSERT_TRUE(request);
    EXPECT_EQ(request->segundo, "dos");
    // The response overwrites the buffer that held the request, so the request has to be checked
    // before this call.
    const auto response_length = cable::escribir_respuesta_puente(buffer, {200, "bien", payload});
    ASSERT_TRUE(response_length);
    const auto response = cable::leer_respuesta_puente(std::span(buffer).first(*response_length));
    ASSERT_TRUE(response);
    EXPECT_EQ(response->texto, "bien");
    EXPECT_TRUE(std::holds_alternative<cable::Completo>(armador.absorber(chunk, assembled)));
  });
  // Exactly zero is required here, where the forged counts are only held under a limit.
  EXPECT_EQ(used.news, 0u);
}

}  // namespace
