// Ids and signed messages: the bytes a signature or an id covers, checked against b3sum.
#include <gtest/gtest.h>

#include <set>

#include "format/agente.hpp"
#include "format/cable.hpp"
#include "format/concesion_tejido.hpp"
#include "format/grafo.hpp"
#include "format/recado.hpp"
#include "format/tipos.hpp"
#include "format/unidad.hpp"
#include "muestras.hpp"

namespace {

using namespace format;
using cable::to_hex;
using format_test::b3sum;
using format_test::bytes_of;
using format_test::cat;
using format_test::filled;
using format_test::kE;
using format_test::kK;
using format_test::kS;

// Both samples are valid as well as encodable, since the tests below also decode the errand. Their
// fields hold different values, so that two swapped fields would change the bytes.
const concesion_tejido::ConcesionTejido kGrant{{1, kK, "srv.*", 10, 20, kE}, kS};
const recado::Recado kErrand{
    {1, kK, recado::destino::Nombre{"cola"}, "a.b", {1, 2, 3}, 60, kE, std::nullopt}, kS};
const tipos::SelloEpoca kSeal{1, 2, kE, 3, kE, kK, kS};

// The signature is the last 64 bytes of an encoded grant or errand, so cutting them off leaves the
// encoded body that the id must cover. The seal differs: its hash is taken over mensaje(), not
// over the serialized record.
TEST(Ids, AgreeWithB3sumOnTheEncodedBody) {
  const Bytes grant = kGrant.serializar().value();
  const Bytes grant_body(grant.begin(), grant.end() - 64);
  EXPECT_EQ(to_hex(kGrant.id().value()), b3sum(grant_body));

  const Bytes errand = kErrand.serializar().value();
  const Bytes errand_body(errand.begin(), errand.end() - 64);
  EXPECT_EQ(to_hex(kErrand.id().value()), b3sum(errand_body));

  const auto message = kSeal.mensaje();
  EXPECT_EQ(to_hex(kSeal.hash()), b3sum(message));
}

TEST(Ids, SignaturesStayOutBodyBytesGetIn) {
  auto resigned_grant = kGrant;
  resigned_grant.firma = filled<64>(0);
  EXPECT_EQ(resigned_grant.id(), kGrant.id());
  auto other_field = kGrant;
  // Flips the lowest bit of the field's last byte, so an id that left out the end of the field
  // would be caught.
  other_field.cuerpo.contexto[31] ^= 1;
  EXPECT_NE(other_field.id(), kGrant.id());

  auto resigned_errand = kErrand;
  resigned_errand.firma[0] ^= 0xFF;
  EXPECT_EQ(resigned_errand.id(), kErrand.id());
  auto other_payload = kErrand;
  other_payload.cuerpo.carga[1] = 9;
  EXPECT_NE(other_payload.id(), kErrand.id());

  auto resigned_seal = kSeal;
  resigned_seal.firma = {};
  EXPECT_EQ(resigned_seal.mensaje(), kSeal.mensaje());
  EXPECT_EQ(resigned_seal.hash(), kSeal.hash());
}

TEST(Ids, ComeFromTheRecordNotTheBytesReceived) {
  // 60 written as 3C, or non-minimally as BC 00: one errand, one id, two byte strings.
  Bytes minimal = kErrand.serializar().value();
  // Offset of the vigencia byte: 1 for the version, 32 for the key, 6 for the destination (tag,
  // length, "cola"), 4 for the operation (length, "a.b") and 4 for the payload (length, three
  // bytes), 47 in all. The assertion after it stops the test if the layout moves.
  const auto at = static_cast<std::ptrdiff_t>(1 + 32 + 6 + 4 + 4);
  ASSERT_EQ(minimal[static_cast<std::size_t>(at)], 0x3C);
  Bytes padded = minimal;
  // BC is 3C with the continuation bit set, and the 00 inserted after it adds zero in the next
  // seven bits, so the value is still 60.
  padded[static_cast<std::size_t>(at)] = 0xBC;
  padded.insert(padded.begin() + at + 1, 0x00);
  const auto a = recado::Recado::deserializar(minimal);
  const auto b = recado::Recado::deserializar(padded);
  ASSERT_TRUE(a && b);
  EXPECT_EQ(*a, *b);
  EXPECT_EQ(a->id(), b->id());
  // Encoding the padded errand again gives the minimal form, so the received bytes are not kept in
  // the record.
  EXPECT_EQ(b->serializar(), minimal);
}

TEST(Messages, SealLayout) {
  const auto m = kSeal.mensaje();
  // The parts add up as 17 + 2 + 8 + 8 + 32 + 8 + 32 + 32 = 139. The size is asserted first
  // because the slices below index by fixed offsets.
  ASSERT_EQ(m.size(), 139u);
  EXPECT_EQ(Bytes(m.begin(), m.begin() + 17), bytes_of(dominio::kSelloEpoca));
  EXPECT_EQ(Bytes(m.begin() + 17, m.begin() + 35),
            (Bytes{1, 0, 1, 0, 0, 0, 0, 0, 0, 0, 2, 0, 0, 0, 0, 0, 0, 0}));
  EXPECT_EQ(Bytes(m.begin() + 35, m.begin() + 67), Bytes(kE.begin(), kE.end()));
  EXPECT_EQ(m[67], 3);
  EXPECT_EQ(Bytes(m.begin() + 107, m.end()), Bytes(kK.begin(), kK.end()));

  auto next = kSeal;
  next.epoca += 1;
  const auto n = next.mensaje();
  // Going from 1 to 2 carries nothing, so exactly one byte may differ: 19, the low byte of epoca,
  // after the 17-byte constant and a two-byte 1.
  for (std::size_t i = 0; i < m.size(); ++i)
    EXPECT_EQ(m[i] != n[i], i == 19) << "byte " << i;
}

TEST(Messages, KeyMessages) {
  EXPECT_EQ(grafo::mensaje_a_firmar({}, 1, kE), cat({Bytes{1, 0, 0, 0, 0, 0, 0, 0}, kE}));
  // Integers in signed messages are little-endian and of fixed width, unlike the varints of the
  // stored form: 0x0102 becomes 2, 1 and six zeros.
  EXPECT_EQ(grafo::mensaje_a_firmar(bytes_of("hola"), 0x0102, kE),
            cat({bytes_of("hola"), Bytes{2, 1, 0, 0, 0, 0, 0, 0}, kE}));

  const auto cap = grafo::mensaje_capacidad(kK, 0x01020304);
  EXPECT_EQ(Bytes(cap.begin(), cap.end()), cat({kK, Bytes{4, 3, 2, 1}}));

  const auto rot = grafo::mensaje_rotacion_clave(kK, kE, 5);
  EXPECT_EQ(Bytes(rot.begin(), rot.end()),
            cat({bytes_of(dominio::kRotacionClave), kK, kE, Bytes{5, 0, 0, 0, 0, 0, 0, 0}}));

  const Bytes rev = grafo::mensaje_revocacion_clave(kK, 0xFF, 1, std::nullopt);
  EXPECT_EQ(rev,
            cat({bytes_of(dominio::kRevocacionClave), kK, Bytes{0xFF, 1, 0, 0, 0, 0, 0, 0, 0, 0}}));
  EXPECT_EQ(rev.size(), 59u);
  // The optional value costs one presence byte, plus eight when it is there: 17 + 32 + 1 + 8 + 1 =
  // 59 without it and 67 with it. Byte 58 is the presence byte.
  const Bytes rev2 = grafo::mensaje_revocacion_clave(kK, 0, 1, 2);
  EXPECT_EQ(rev2.size(), 67u);
  EXPECT_EQ(Bytes(rev2.begin() + 58, rev2.end()), (Bytes{1, 2, 0, 0, 0, 0, 0, 0, 0}));
}

TEST(Messages, GrantMessages) {
  // Texts are preceded by a four-byte length, so an empty one still takes four zeros. The total is
  // 21 + 5 + 4 + 4 + 8 + 1 = 43.
  const agente::ConcesionAgente a{"a", 0xFFFFFFFF, "", 7, std::nullopt, kK, kS};
  EXPECT_EQ(
      a.mensaje(),
      cat({bytes_of(dominio::kConcesionAgente),
           Bytes{1, 0, 0, 0, 'a', 0xFF, 0xFF, 0xFF, 0xFF, 0, 0, 0, 0, 7, 0, 0, 0, 0, 0, 0, 0, 0}}));
  EXPECT_EQ(a.mensaje().size(), 43u);
  // The signer and the signature never enter it.
  auto other_signer = a;
  other_signer.firmante = kE;
  other_signer.firma = {};
  EXPECT_EQ(other_signer.mensaje(), a.mensaje());

  const agente::ConcesionAgente full{"ana", 3, "det", 1, 0x0100, kK, kS};
  EXPECT_EQ(full.mensaje(),
            cat({bytes_of(dominio::kConcesionAgente),
                 Bytes{3, 0, 0, 0, 'a', 'n', 'a', 3, 0, 0, 0, 3, 0, 0, 0, 'd', 'e', 't',
                       1, 0, 0, 0, 0,   0,   0,   0, 1, 0, 1, 0, 0, 0, 0, 0,   0}}));

  const unidad::ConcesionUnidad u{"u", 9, 2, std::nullopt, kK, kS};
  EXPECT_EQ(u.mensaje(), cat({bytes_of(dominio::kConcesionUnidad),
                              Bytes{1, 0, 0, 0, 'u', 9, 0, 0, 0, 2, 0, 0, 0, 0, 0, 0, 0, 0}}));
  EXPECT_EQ(u.mensaje().size(), 38u);
  auto until = u;
  until.hasta = 3;
  EXPECT_EQ(until.mensaje().size(), 46u);
  EXPECT_EQ(until.mensaje().back(), 0);
  // Byte 37 is the presence byte, after 20 + 5 + 4 + 8 bytes; the end of the window follows it.
  EXPECT_EQ(until.mensaje()[37], 1);
}

TEST(Messages, DomainConstantsAreDistinctAscii) {
  // The lengths are written out by hand because the offsets in the tests above depend on them.
  const std::pair<std::string_view, std::size_t> constants[] = {
      {dominio::kSelloEpoca, 17},      {dominio::kRotacionClave, 19},
      {dominio::kRevocacionClave, 17}, {dominio::kConcesionAgente, 21},
      {dominio::kConcesionUnidad, 20},
  };
  std::set<std::string_view> seen;
  for (const auto& [text, length] : constants) {
    EXPECT_EQ(text.size(), length) << text;
    EXPECT_TRUE(std::all_of(text.begin(), text.end(), [](char c) { return c > 0x20 && c < 0x7F; }))
        << text;
    // insert reports false for a repeated text. Two kinds of message sharing a constant could let
    // a signature made for one pass for the other.
    EXPECT_TRUE(seen.insert(text).second) << text;
  }
}

}  // namespace
