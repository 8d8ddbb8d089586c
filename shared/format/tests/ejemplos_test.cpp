// Every record's published byte form: the record writes exactly these bytes, and the bytes
// (followed by anything) read back as the same record.
#include <gtest/gtest.h>

#include <functional>
#include <optional>

#include "format/agente.hpp"
#include "format/cable.hpp"
#include "format/concesion_tejido.hpp"
#include "format/firma.hpp"
#include "format/grafo.hpp"
#include "format/recado.hpp"
#include "format/tipos.hpp"
#include "format/unidad.hpp"
#include "muestras.hpp"

namespace {

using namespace format;
using format_test::cat;
using format_test::counting;
using format_test::filled;
using format_test::kE;
using format_test::kK;
using format_test::kS;

// One row of the table. The functions hide the record's type, so records of different classes, and
// the bare list of cells, go through the same test. write gives nullopt when encoding fails, and
// that can never equal the expected bytes.
struct Example {
  std::string what;
  std::function<std::optional<Bytes>()> write;
  std::function<bool(std::span<const std::uint8_t>)> reads_back;
  Bytes bytes;
};

// A record with serializar and deserializar.
template <class T>
Example record(std::string what, T value, Bytes bytes) {
  // Both lambdas keep their own copy of the record, so a row stays usable after the arguments of
  // record() are gone.
  return {std::move(what),
          [value] {
            auto b = value.serializar();
            return b ? std::optional(*b) : std::nullopt;
          },
          [value](std::span<const std::uint8_t> in) {
            auto back = T::deserializar(in);
            // Testing back first turns a decoding error into false instead of reading a value that
            // is not there.
            return back && *back == value;
          },
          std::move(bytes)};
}

std::vector<Example> examples() {
  using cable::MensajeAsistente;
  // Integers are written seven bits at a time, lowest first, with the high bit set while more
  // follow. 300 is 2 * 128 + 44, so it becomes 2C with the high bit, AC, and then 02. Texts, byte
  // strings and lists begin with such a number as their length or count, while keys, hashes and
  // signatures have a fixed size and no prefix. Floats are four bytes, lowest first: 0.5 is 00 00
  // 00 3F, and -0.0 keeps its sign as 00 00 00 80.
  std::vector<Example> rows = {
      // Assistant messages.
      record("Error 5 abc", MensajeAsistente{cable::Error{5, "abc"}},
             {0x02, 0x05, 0x03, 'a', 'b', 'c'}),
      record("Consulta with an empty context", MensajeAsistente{cable::Consulta{1, "", {}}},
             {0x00, 0x01, 0x00, 0x00, 0x00, 0x00}),
      record("Propuesta 300 Notar x 0.5",
             MensajeAsistente{cable::Propuesta{300, cable::Notar{"x"}, "", 0.5f}},
             {0x01, 0xAC, 0x02, 0x03, 0x01, 'x', 0x00, 0x00, 0x00, 0x00, 0x3F}),
      record("a present optional value is 1 and its 32 bytes",
             MensajeAsistente{cable::Consulta{1, "", {{"q"}, kE, std::nullopt}}},
             cat({Bytes{0x00, 0x01, 0x00, 0x01, 0x01, 'q', 0x01}, kE, Bytes{0x00}})),
      record("InstalarApp carries its 32 bytes as they are",
             MensajeAsistente{cable::Propuesta{2, cable::InstalarApp{kE}, "y", 1.f}},
             cat({Bytes{0x01, 0x02, 0x01}, kE, Bytes{0x01, 'y', 0x00, 0x00, 0x80, 0x3F}})),

      record("LanzarApp 300", MensajeAsistente{cable::Propuesta{7, cable::LanzarApp{300}, "", 0.f}},
             {0x01, 0x07, 0x00, 0xAC, 0x02, 0x00, 0x00, 0x00, 0x00, 0x00}),
      record("CambiarConfiguracion",
             MensajeAsistente{cable::Propuesta{0, cable::CambiarConfiguracion{kE}, "", -0.f}},
             cat({Bytes{0x01, 0x00, 0x02}, kE, Bytes{0x00, 0x00, 0x00, 0x00, 0x80}})),

      // Suite records.
      record("Objeto ab", tipos::Objeto{{'a', 'b'}, {}}, {0x02, 'a', 'b', 0x00}),
      record("Configuracion 1 300", tipos::Configuracion{1, 300, {}},
             cat({Bytes{0x01, 0xAC, 0x02}, filled<20>(0)})),
      record("Manifiesto 7, empty", tipos::Manifiesto{}, {0x07, 0x00, 0x00, 0x00, 0x00}),
      record("Canal with a 64-byte name",
             tipos::Canal{1, std::string(64, 'n'), kK, {{300, kE, kS}}},
             cat({Bytes{0x01, 0x40}, Bytes(64, 'n'), kK, Bytes{0x01, 0xAC, 0x02}, kE, kS})),
      record("ManifiestoFirmado", tipos::ManifiestoFirmado{kE, kK, kS}, cat({kE, kK, kS})),
      record("SuperBloque without a seal ends in 00",
             tipos::SuperBloque{counting<8>('A'), 2, 3, 4, kE, std::nullopt, 5, 6, std::nullopt},
             cat({counting<8>('A'), Bytes{0x02, 0x03, 0x04, 0x01}, kE,
                  Bytes{0x00, 0x05, 0x06, 0x00}})),
      record(
          "SuperBloque with a seal: 01, then the seal, its signature last",
          tipos::SuperBloque{{}, 0, 0, 0, {}, {}, 0, 0, tipos::SelloEpoca{1, 2, kE, 3, kE, kK, kS}},
          cat({Bytes(8, 0), Bytes{0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x01, 0x01, 0x02}, kE,
               Bytes{0x03}, kE, kK, kS})),

      // Fabric grant: 01, K, 01 2A, 00, 64, E, S.
      record("fabric grant, 133 bytes",
             concesion_tejido::ConcesionTejido{{1, kK, "*", 0, 100, kE}, kS},
             cat({Bytes{0x01}, kK, Bytes{0x01, '*', 0x00, 0x64}, kE, kS})),

      // Graph records.
      record("tree with one entry, 37 bytes",
             grafo::Arbol{1, {{"a", grafo::ModoEntrada::Ejecutable, kE}}},
             cat({Bytes{0x01, 0x01, 0x01, 'a', 0x01}, kE})),
      record("de_tres without a base, 72 bytes",
             grafo::ValorConflictuado::de_tres(
                 std::nullopt, grafo::TerminoConflicto{grafo::ModoEntrada::Archivo, kE},
                 grafo::TerminoConflicto{grafo::ModoEntrada::Archivo, kK}),
             cat({Bytes{0x01, 0x02, 0x01, 0x00}, kE, Bytes{0x01, 0x00}, kK, Bytes{0x01, 0x00}})),

      // Signatures.
      record("capability 5, 129 bytes", firma::ConcesionCapacidad{kK, 5, kE, kS},
             cat({kK, Bytes{0x05}, kE, kS})),
      record("capability 128, 130 bytes", firma::ConcesionCapacidad{kK, 128, kE, kS},
             cat({kK, Bytes{0x80, 0x01}, kE, kS})),
      record("empty overlay", firma::OverlayRevocacion{}, {0x01, 0x00}),
      record("overlay holding a 36-byte revocation",
             firma::OverlayRevocacion{1, {{kK, 255, 1, std::nullopt, {}}}},
             cat({Bytes{0x01, 0x01}, kK, Bytes{0xFF, 0x01, 0x00, 0x00}})),
      record("revocation with an optional value and a signer",
             firma::OverlayRevocacion{1, {{kK, 7, 300, 2, {{kE, kS}}}}},
             cat({Bytes{0x01, 0x01}, kK, Bytes{0x07, 0xAC, 0x02, 0x01, 0x02, 0x01}, kE, kS})),
      record("signed notebook, 128 bytes", firma::CuadernoFirmado{kE, kK, kS}, cat({kE, kK, kS})),

      // Errands: 01, key, 02, 03 61 2E 62, 00, 3C, 00, 00, then the signature.
      record("errand, 42 + 64 bytes",
             recado::Recado{{1, kK, recado::destino::Cualquiera{}, "a.b", {}, 60, {}, {}}, kS},
             cat({Bytes{0x01}, kK, Bytes{0x02, 0x03, 'a', '.', 'b', 0x00, 0x3C, 0x00, 0x00}, kS})),
      record(
          "errand to the name cola, vigencia 300, both references",
          recado::Recado{{1, kK, recado::destino::Nombre{"cola"}, "a.b", {9}, 300, kE, kE}, kS},
          cat({Bytes{0x01}, kK, Bytes{0x01, 0x04, 'c', 'o', 'l', 'a'},
               Bytes{0x03, 'a', '.', 'b', 0x01, 0x09, 0xAC, 0x02, 0x01}, kE, Bytes{0x01}, kE, kS})),
      record("errand to a key",
             recado::Recado{{1, kK, recado::destino::Clave{kE}, "a.b", {}, 1, {}, {}}, kS},
             cat({Bytes{0x01}, kK, Bytes{0x00}, kE,
                  Bytes{0x03, 'a', '.', 'b', 0x00, 0x01, 0x00, 0x00}, kS})),

      // Agent and unit grants: 01 2A, 03, 00, 00, 00, K, S.
      record("agent grant, 102 bytes", agente::ConcesionAgente{"*", 3, "", 0, std::nullopt, kK, kS},
             cat({Bytes{0x01, '*', 0x03, 0x00, 0x00, 0x00}, kK, kS})),
      record(
          "agent grant with an end", agente::ConcesionAgente{"ana", 0x1FF, "d", 100, 200, kK, kS},
          cat({Bytes{0x03, 'a', 'n', 'a', 0xFF, 0x03, 0x01, 'd', 0x64, 0x01, 0xC8, 0x01}, kK, kS})),
      record("unit grant", unidad::ConcesionUnidad{"u", 300, 1, 2, kK, kS},
             cat({Bytes{0x01, 'u', 0xAC, 0x02, 0x01, 0x01, 0x02}, kK, kS})),
  };

  // Cells are a bare list: AC 02, hash, 00, 01 03, 01.
  const grafo::CeldaVesk cell{300, kE, std::nullopt, -2, true};
  // The list starts with its count, 01, which is not part of the 38 bytes of the cell: 2 for 300,
  // 32 for the hash, 1 for the absent value, 2 for the present -2 and 1 for true. Signed numbers
  // are folded so that small negatives stay short: 0, -1, 1, -2 become 0, 1, 2, 3, hence the 03.
  rows.push_back({"one cell, 38 bytes",
                  [=] {
                    // The capture copies the cell, so the span points into the lambda's own copy
                    // and stays valid after examples() has returned.
                    auto b = grafo::serializar_celdas(std::span(&cell, 1));
                    return b ? std::optional(*b) : std::nullopt;
                  },
                  [=](std::span<const std::uint8_t> in) {
                    auto back = grafo::deserializar_celdas(in);
                    return back && *back == std::vector{cell};
                  },
                  cat({Bytes{0x01, 0xAC, 0x02}, kE, Bytes{0x00, 0x01, 0x03, 0x01}})});
  return rows;
}

TEST(Examples, RecordsWriteTheirBytesAndReadBack) {
  for (const auto& e : examples()) {
    SCOPED_TRACE(e.what);
    // An optional is compared with plain bytes here, so a record that fails to encode shows up as
    // a mismatch rather than a crash.
    EXPECT_EQ(e.write(), e.bytes);
    EXPECT_TRUE(e.reads_back(e.bytes));
    // Whatever follows a record is not read.
    EXPECT_TRUE(e.reads_back(cat({e.bytes, Bytes{0xFF, 0x00, 0x80}})));
    // Every byte belongs to the record: one less cannot read back.
    EXPECT_FALSE(e.reads_back(std::span(e.bytes).first(e.bytes.size() - 1)));
  }
}

TEST(Examples, SizesTheFormatPromises) {
  // value() throws when encoding fails, so the test fails instead of measuring a missing result.
  const auto size = [](const auto& value) { return value.serializar().value().size(); };
  // 1 for the version, 32 for the key, 2 for "*" with its length, 1 each for 0 and 100, 32 for the
  // second key and 64 for the signature: 133.
  EXPECT_EQ(size(concesion_tejido::ConcesionTejido{{1, kK, "*", 0, 100, kE}, kS}), 133u);
  // Three fixed fields take 32 + 32 + 64 = 128, and the capability 5 fits in one more byte.
  EXPECT_EQ(size(firma::ConcesionCapacidad{kK, 5, kE, kS}), 129u);
  // The largest 32-bit value needs five groups of seven bits, so the same record grows from 129 to
  // 133 bytes.
  EXPECT_EQ(size(firma::ConcesionCapacidad{kK, 0xFFFFFFFF, kE, kS}), 133u);
  // Default values do not shorten fixed fields: 32 + 32 + 64 bytes are written even when nothing
  // was set.
  EXPECT_EQ(size(firma::CuadernoFirmado{}), 128u);
  // The body is 1 + 32 + 1 + 4 + 1 + 1 + 1 + 1 = 42 bytes: version, key, destination tag, "a.b"
  // with its length, empty payload, vigencia and two absent references. The signature is left out
  // of the initialiser and still takes its 64.
  EXPECT_EQ(size(recado::Recado{{1, kK, recado::destino::Cualquiera{}, "a.b", {}, 60, {}, {}}}),
            106u);
  // "*" takes 2 bytes, and the number 3, the empty text, the start 0 and the absent end take 1
  // each. Those 6 and the 32 + 64 of key and signature make 102.
  EXPECT_EQ(size(agente::ConcesionAgente{"*", 3, "", 0, std::nullopt, kK, kS}), 102u);
  // Version 1, count 1, name 2, mode 1 and hash 32 add up to 37.
  EXPECT_EQ(size(grafo::Arbol{1, {{"a", grafo::ModoEntrada::Ejecutable, kE}}}), 37u);
}

TEST(Examples, ObjectsFromTreesAndConflicts) {
  // The tag fills the whole hash, so a reference in the result shows which input entry it came
  // from, even for the two entries named "x".
  const auto entry = [](std::string name, std::uint8_t tag) {
    return grafo::EntradaArbol{std::move(name), grafo::ModoEntrada::Archivo, filled<32>(tag)};
  };
  // An empty tree is still a valid object: version 01, count 00 and no references.
  EXPECT_EQ(grafo::objeto_arbol({}), (grafo::ObjetoCodificado{{0x01, 0x00}, {}}));

  // Byte order: 'B' (42) < 'a' (61) < "ab" < 'b'; equal names keep their input order.
  const auto sorted =
      grafo::objeto_arbol({entry("b", 1), entry("x", 2), entry("B", 3), entry("a", 4),
                           entry("x", 5), entry("ab", 6), entry("\xC3\xA9", 7)});
  ASSERT_TRUE(sorted);
  // The tags follow the sorted names, not the input: "B" 3, "a" 4, "ab" 6, "b" 1, then both "x" as
  // 2 and 5. The accented name, tag 7, is last because its first byte, C3, counts as 195; compared
  // as a signed char it would be -61 and come before "B".
  EXPECT_EQ(sorted->referencias,
            (std::vector{filled<32>(3), filled<32>(4), filled<32>(6), filled<32>(1), filled<32>(2),
                         filled<32>(5), filled<32>(7)}));
  // Reads the names back out of the bytes, since the references alone would not show that the
  // encoded entries were sorted too.
  const auto tree = grafo::Arbol::deserializar(sorted->bytes);
  ASSERT_TRUE(tree);
  std::vector<std::string> names;
  for (const auto& e : tree->entradas)
    names.push_back(e.nombre);
  EXPECT_EQ(names, (std::vector<std::string>{"B", "a", "ab", "b", "x", "x", "\xC3\xA9"}));

  using grafo::TerminoConflicto;
  const TerminoConflicto t1{grafo::ModoEntrada::Archivo, kE};
  const TerminoConflicto t2{grafo::ModoEntrada::Archivo, kK};
  const TerminoConflicto base{grafo::ModoEntrada::Enlace, filled<32>(9)};
  // The missing base still takes its place in the bytes: version 01, two sides of 34 bytes each,
  // then a count of 01 and a single 00 for the absent base, 1 + 1 + 68 + 2 = 72.
  const auto sides = grafo::objeto_conflicto(grafo::ValorConflictuado::de_tres({}, t1, t2));
  ASSERT_TRUE(sides);
  EXPECT_EQ(sides->bytes.size(), 72u);
  // The references hold the hashes of terms that are present, in order, so the absent base adds
  // nothing.
  EXPECT_EQ(sides->referencias, (std::vector{kE, kK}));
  // The opposite case: both sides are absent and the base is the one term with a hash to refer to.
  const auto only_base = grafo::objeto_conflicto(grafo::ValorConflictuado::de_tres(base, {}, {}));
  ASSERT_TRUE(only_base);
  EXPECT_EQ(only_base->referencias, std::vector{base.hash});
  // The round trip shows that absent sides come back as absent and are not dropped from the value.
  EXPECT_EQ(grafo::ValorConflictuado::deserializar(only_base->bytes),
            grafo::ValorConflictuado::de_tres(base, {}, {}));
}

TEST(Examples, ServiceClassNames) {
  struct Row {
    std::uint32_t bits;
    std::optional<std::string_view> name;
  };
  // The rows without a name mark the edges: 0x80 and 0x2000 lie one bit below and one bit above
  // the named classes, 0 has no bit at all, and 0x300 joins two classes and so is not one itself.
  const Row rows[] = {
      {0x100, "dns"}, {0x200, "tls-certs"}, {0x400, "random"}, {0x800, "tz"}, {0x1000, "syslog"},
      {0x0, {}},      {0x80, {}},           {0x300, {}},       {0x2000, {}},
  };
  for (const auto& r : rows) {
    EXPECT_EQ(tipos::nombre_de_clase_servicio(r.bits), r.name) << r.bits;
    // The way back is tested only for rows with a name, because reading an empty optional would be
    // undefined.
    if (r.name) {
      EXPECT_EQ(tipos::clase_servicio_desde_nombre(*r.name), r.bits);
    }
  }
  // Near misses of real names, by upper case, a trailing space or an underscore for the hyphen,
  // and the empty name: none of them may be matched loosely.
  for (std::string_view name : {"TZ", "Dns", "", "tz ", "tls_certs"})
    EXPECT_EQ(tipos::clase_servicio_desde_nombre(name), std::nullopt) << name;
}

}  // namespace
