// Frame headers, bridge chunks and their reassembly, records, and bridge bodies.
#include <gtest/gtest.h>
#include <sys/mman.h>

#include "format/cable.hpp"
#include "muestras.hpp"

namespace {

using namespace format::cable;
using format::Bytes;
using format_test::without_last;

// Fills each byte from its position, so a lost, repeated or swapped stretch shows up in a
// comparison. The product alone would repeat every 256 bytes; the added quotient breaks that, as
// byte 0 is 0 but byte 256 is 1792 + 1, cut to 1.
Bytes message_of(std::size_t n) {
  Bytes m(n);
  for (std::size_t i = 0; i < n; ++i)
    m[i] = static_cast<std::uint8_t>(i * 7 + i / 251);
  return m;
}

TEST(Headers, FixedBigEndianLayouts) {
  std::array<std::uint8_t, 16> buf{};
  // The shorter header is two mark bytes, a 16-bit kind and a 64-bit id: 2 + 2 + 8 = 12. The
  // buffer has 16 bytes so that the longer header can reuse it.
  EXPECT_EQ(escribir_cabecera_cable(buf, 0x07, 0x0102030405060708), 12u);
  EXPECT_EQ(Bytes(buf.begin(), buf.begin() + 12), (Bytes{'A', 'S', 0, 7, 1, 2, 3, 4, 5, 6, 7, 8}));
  // Index and count add two 16-bit fields, 12 + 4 = 16. Four different byte values in them would
  // expose swapped fields or swapped bytes.
  EXPECT_EQ(escribir_cabecera_puente(buf, 0xFF, 0x1122334455667788, 0x0102, 0xA0B0), 16u);
  EXPECT_EQ(Bytes(buf.begin(), buf.end()), (Bytes{'P', 'R', 0, 0xFF, 0x11, 0x22, 0x33, 0x44, 0x55,
                                                  0x66, 0x77, 0x88, 0x01, 0x02, 0xA0, 0xB0}));

  // Too short: nothing reported and nothing touched.
  std::array<std::uint8_t, 15> short_buf{};
  // 11 and 15 are one byte under the 12 and 16 needed. Both calls get the same zeroed array, so
  // the single comparison below covers both refusals.
  EXPECT_EQ(escribir_cabecera_cable(std::span(short_buf).first(11), 1, 1), std::nullopt);
  EXPECT_EQ(escribir_cabecera_puente(short_buf, 1, 1, 0, 1), std::nullopt);
  EXPECT_EQ(short_buf, (std::array<std::uint8_t, 15>{}));
}

TEST(Chunks, CountsAndSizes) {
  struct Row {
    std::size_t length;
    std::optional<std::size_t> chunks;
  };
  // A chunk carries up to 1400 bytes and a message up to 64 chunks, so 64 * 1400 = 89,600 is the
  // longest that can be cut. An empty message still yields one chunk, as the receiver needs
  // something to complete on.
  const Row rows[] = {{0, 1}, {1, 1}, {1400, 1}, {1401, 2}, {89'600, 64}, {89'601, {}}};
  for (const auto& r : rows) {
    SCOPED_TRACE(r.length);
    const Bytes m = message_of(r.length);
    const auto chunks = trocear_puente(2, 99, m);
    // Must stop the test on a mismatch, because the lines below dereference both optionals.
    ASSERT_EQ(chunks.has_value(), r.chunks.has_value());
    if (!chunks) continue;
    ASSERT_EQ(chunks->size(), *r.chunks);
    Bytes joined;
    for (std::size_t i = 0; i < chunks->size(); ++i) {
      const Bytes& c = (*chunks)[i];
      const bool last = i + 1 == chunks->size();
      // Every chunk but the last is full. For 1401 bytes, chunk 0 has 16 + 1400 and chunk 1 has 16
      // + (1401 - 1400) = 17.
      EXPECT_EQ(c.size(), 16 + (last ? r.length - i * 1400 : 1400));
      Bytes header(16);
      escribir_cabecera_puente(header, 2, 99, static_cast<std::uint16_t>(i),
                               static_cast<std::uint16_t>(*r.chunks));
      EXPECT_TRUE(std::equal(header.begin(), header.end(), c.begin()));
      joined.insert(joined.end(), c.begin() + 16, c.end());
    }
    EXPECT_EQ(joined, m);
  }
}

// One chunk as a peer might send it: any kind, index, count and payload.
Bytes chunk(std::uint16_t kind, std::uint64_t id, std::uint16_t index, std::uint16_t count,
            std::size_t payload, std::uint8_t fill = 0xAB) {
  // The payload is set by the fill; the first 16 bytes are then overwritten by the header.
  Bytes c(16 + payload, fill);
  escribir_cabecera_puente(c, static_cast<std::uint8_t>(kind), id, index, count);
  // The header writer takes the kind as one byte and leaves the high byte 0, so the high byte is
  // patched in afterwards. Kind 0x0102 gives c[2] = 1 and c[3] = 2; without this line it would
  // pass for kind 2.
  c[2] = static_cast<std::uint8_t>(kind >> 8);
  return c;
}

Bytes without_pr(Bytes c) {
  // Turns the mark "PR" into "PQ" and leaves the rest of the header valid, so the mark is the sole
  // reason to ignore the chunk.
  c[1] = 'Q';
  return c;
}

using Outcome = ResultadoAbsorcion;

// One call to absorber, with the result it must return and the assembler's state right after it.
struct Step {
  Bytes chunk;
  Outcome outcome;
  bool active_after;
  // Abandoning, completing or overflowing does not reset this count. It keeps its last value until
  // an accepted index 0 starts a new message, which is why inactive steps can expect 10, 20 or 30.
  std::uint64_t assembled_after;
};

// Steps share one assembler and one buffer, so each starts from the state left by the step before
// it; reordering them changes the expected values.
struct Sequence {
  std::string what;
  std::size_t buffer;
  std::vector<Step> steps;
};

// Two kinds of rejection give the same outcome and differ in the active flag. A chunk that is too
// short, or has a wrong mark or kind, leaves the message running; a wrong count, index or id ends
// it. Overflow has its own outcome: with 24 bytes, 20 are stored, 20 + 5 does not fit, and the
// count stays at 20.
std::vector<Sequence> sequences() {
  const Parcial partial;
  const Ignorado ignored;
  return {
      {"an empty message completes at once",
       8,
       {{chunk(1, 5, 0, 1, 0), Completo{1, 5, 0}, false, 0}}},
      {"three chunks",
       30,
       {{chunk(3, 7, 0, 3, 10), partial, true, 10},
        {chunk(3, 7, 1, 3, 10), partial, true, 20},
        {chunk(3, 7, 2, 3, 10), Completo{3, 7, 30}, false, 30}}},
      {"a 16-byte chunk is valid, a 15-byte one leaves the state alone",
       8,
       {{chunk(1, 1, 0, 2, 0), partial, true, 0},
        {without_last(chunk(1, 1, 1, 2, 0)), ignored, true, 0},
        {chunk(1, 1, 1, 2, 4), Completo{1, 1, 4}, false, 4}}},
      {"kind 0 or 4, or no PR, is ignored and the message goes on",
       20,
       {{chunk(2, 9, 0, 2, 10), partial, true, 10},
        {chunk(0, 9, 1, 2, 10), ignored, true, 10},
        {chunk(4, 9, 1, 2, 10), ignored, true, 10},
        {chunk(0x0102, 9, 1, 2, 10), ignored, true, 10},
        {without_pr(chunk(2, 9, 1, 2, 10)), ignored, true, 10},
        {chunk(2, 9, 1, 2, 10), Completo{2, 9, 20}, false, 20}}},
      {"count 0 loses the message",
       20,
       {{chunk(2, 9, 0, 2, 10), partial, true, 10},
        {chunk(2, 9, 1, 0, 10), ignored, false, 10},
        {chunk(2, 9, 1, 2, 10), ignored, false, 10}}},
      {"count 65 loses the message and starts none",
       20,
       {{chunk(2, 9, 0, 2, 10), partial, true, 10},
        {chunk(2, 9, 1, 65, 10), ignored, false, 10},
        {chunk(2, 9, 0, 65, 10), ignored, false, 10},
        {chunk(2, 9, 0, 0, 10), ignored, false, 10},
        {chunk(2, 9, 0, 64, 10), partial, true, 10}}},
      {"indices 0, 1, 1, 2: the repeat abandons the message",
       40,
       {{chunk(1, 4, 0, 3, 10), partial, true, 10},
        {chunk(1, 4, 1, 3, 10), partial, true, 20},
        {chunk(1, 4, 1, 3, 10), ignored, false, 20},
        {chunk(1, 4, 2, 3, 10), ignored, false, 20}}},
      {"another id, kind or count abandons the message",
       40,
       {{chunk(1, 4, 0, 3, 10), partial, true, 10},
        {chunk(1, 5, 1, 3, 10), ignored, false, 10},
        {chunk(1, 4, 0, 3, 10), partial, true, 10},
        {chunk(2, 4, 1, 3, 10), ignored, false, 10},
        {chunk(1, 4, 0, 3, 10), partial, true, 10},
        {chunk(1, 4, 1, 4, 10), ignored, false, 10}}},
      {"a chunk without a message is ignored", 40, {{chunk(1, 4, 1, 3, 10), ignored, false, 0}}},
      {"index 0 restarts in the middle of a message",
       40,
       {{chunk(1, 4, 0, 3, 10, 0x11), partial, true, 10},
        {chunk(1, 4, 1, 3, 10, 0x22), partial, true, 20},
        {chunk(2, 8, 0, 2, 5, 0x33), partial, true, 5},
        {chunk(2, 8, 1, 2, 5, 0x44), Completo{2, 8, 10}, false, 10}}},
      {"a buffer exactly as long completes",
       25,
       {{chunk(1, 1, 0, 2, 20), partial, true, 20},
        {chunk(1, 1, 1, 2, 5), Completo{1, 1, 25}, false, 25}}},
      {"one byte short overflows on the last chunk",
       24,
       {{chunk(1, 1, 0, 2, 20), partial, true, 20},
        {chunk(1, 1, 1, 2, 5), Desbordado{}, false, 20}}},
  };
}

TEST(Reassembly, ChunkSequences) {
  for (const auto& s : sequences()) {
    SCOPED_TRACE(s.what);
    ArmadorPuente armador;
    Bytes buffer(s.buffer);
    for (std::size_t i = 0; i < s.steps.size(); ++i) {
      const Step& step = s.steps[i];
      // The call comes first because the two checks below read the state it leaves. Expectations
      // that do not stop the test let the later steps report as well.
      EXPECT_EQ(armador.absorber(step.chunk, buffer), step.outcome) << "step " << i;
      EXPECT_EQ(armador.activo, step.active_after) << "step " << i;
      EXPECT_EQ(armador.armado, step.assembled_after) << "step " << i;
    }
  }
}

TEST(Reassembly, RestartWritesFromTheStartOfTheBuffer) {
  ArmadorPuente armador;
  Bytes buffer(40);
  armador.absorber(chunk(1, 4, 0, 3, 10, 0x11), buffer);
  armador.absorber(chunk(1, 4, 1, 3, 10, 0x22), buffer);
  armador.absorber(chunk(2, 8, 0, 2, 5, 0x33), buffer);
  // The inner parentheses are needed: the preprocessor does not treat braces as grouping, so the
  // commas would split the macro's arguments.
  EXPECT_EQ(armador.absorber(chunk(2, 8, 1, 2, 5, 0x44), buffer), (Outcome{Completo{2, 8, 10}}));
  // The table checks counts but not contents. Here 20 bytes of 0x11 and 0x22 were stored before
  // the restart, and the new message must replace them from offset 0. Just the 10 reported bytes
  // are compared, since later ones are not part of the message.
  EXPECT_EQ(Bytes(buffer.begin(), buffer.begin() + 10),
            (Bytes{0x33, 0x33, 0x33, 0x33, 0x33, 0x44, 0x44, 0x44, 0x44, 0x44}));
}

TEST(Reassembly, CutMessagesComeBackWhole) {
  // The sizes sit on the chunk boundaries: one empty chunk, one full chunk, one byte over, two
  // full chunks, and the maximum of 64.
  for (std::size_t n : {0u, 1u, 1400u, 1401u, 2800u, 89'600u}) {
    SCOPED_TRACE(n);
    const Bytes m = message_of(n);
    ArmadorPuente armador;
    // Exactly as long as the message, so any write beyond it would have to overflow.
    Bytes buffer(n);
    Outcome last;
    const auto chunks = trocear_puente(3, 0xFFFFFFFFFFFFFFFF, m).value();
    for (const Bytes& c : chunks)
      last = armador.absorber(c, buffer);
    EXPECT_EQ(last, (Outcome{Completo{3, 0xFFFFFFFFFFFFFFFF, n}}));
    EXPECT_EQ(buffer, m);
  }
}

TEST(Reassembly, ASmallerBufferInTheMiddleOfAMessageOverflows) {
  ArmadorPuente armador;
  Bytes big(40), small(5);
  armador.absorber(chunk(1, 1, 0, 3, 10), big);
  // The buffer is passed anew on each call, so its size is checked against what is already
  // assembled. The second chunk has no payload, yet the 10 bytes held do not fit in 5.
  EXPECT_EQ(armador.absorber(chunk(1, 1, 1, 3, 0), small), (Outcome{Desbordado{}}));
  EXPECT_EQ(small, Bytes(5, 0));
}

TEST(Records, PaddedToMultiplesOf512) {
  struct Row {
    std::size_t data;
    std::size_t record;
  };
  // A record is a 4-byte length, the data, and zeros up to the next multiple of 512. 508 + 4 fills
  // 512 exactly, while 509 + 4 = 513 needs 1024.
  for (const Row r :
       {Row{0, 512}, Row{508, 512}, Row{509, 1024}, Row{1020, 1024}, Row{1021, 1536}}) {
    const Bytes data = message_of(r.data);
    const Bytes rec = componer_registro(data).value();
    ASSERT_EQ(rec.size(), r.record) << r.data;
    // The length is little-endian, unlike the big-endian chunk headers: 1021 is 0x03FD, stored as
    // FD 03 00 00.
    EXPECT_EQ(rec[0] | rec[1] << 8 | rec[2] << 16 | rec[3] << 24, static_cast<int>(r.data));
    EXPECT_TRUE(std::equal(data.begin(), data.end(), rec.begin() + 4));
    EXPECT_TRUE(std::all_of(rec.begin() + 4 + static_cast<std::ptrdiff_t>(r.data), rec.end(),
                            [](std::uint8_t b) { return b == 0; }));
  }
}

TEST(Records, DataTooLongForTheLengthFieldIsRefused) {
  // 2^32 bytes of zero pages, never touched.
  const std::size_t n = std::size_t{1} << 32;
  void* p = mmap(nullptr, n, PROT_READ, MAP_PRIVATE | MAP_ANONYMOUS | MAP_NORESERVE, -1, 0);
  ASSERT_NE(p, MAP_FAILED);
  EXPECT_EQ(componer_registro({static_cast<const std::uint8_t*>(p), n}), std::nullopt);
  munmap(p, n);
}

// Fields of a read request or response, as owned values to compare.
struct Request {
  std::uint8_t kind;
  std::string first, second;
  Bytes payload;
  bool operator==(const Request&) const = default;
};

// Copies the views into owned strings and bytes, so that results can be compared with a plain ==
// and do not depend on the body's lifetime.
std::optional<Request> read_request(const Bytes& body) {
  const auto s = leer_solicitud_puente(body);
  if (!s) return std::nullopt;
  return Request{s->tipo, std::string(s->primero), std::string(s->segundo),
                 Bytes(s->carga.begin(), s->carga.end())};
}

TEST(Bodies, RequestsReadAndWritten) {
  struct Row {
    std::string what;
    Bytes body;
    std::optional<Request> read;
  };
  // The layout is a kind byte, then two texts each after a 16-bit length, then the payload as
  // whatever remains. The smallest body is therefore 1 + 2 + 2 = 5 bytes.
  const std::vector<Row> rows = {
      {"kind and two empty lengths", {1, 0, 0, 0, 0}, Request{1, "", "", {}}},
      {"texts and a payload",
       {5, 0, 2, 'o', 'k', 0, 3, 'a', 0xC3, 0xB1, 9, 8},
       Request{5, "ok", "a\xC3\xB1", {9, 8}}},
      {"kind 0", {0, 0, 0, 0, 0}, std::nullopt},
      {"kind 6", {6, 0, 0, 0, 0}, std::nullopt},
      {"four bytes", {1, 0, 0, 0}, std::nullopt},
      {"first text running past the end", {1, 0, 9, 'a', 0, 0}, std::nullopt},
      {"second length cut", {1, 0, 1, 'a', 0}, std::nullopt},
      {"second text running past the end", {1, 0, 0, 0, 2, 'a'}, std::nullopt},
      {"first text not UTF-8", {1, 0, 1, 0xFF, 0, 0}, std::nullopt},
      {"second text not UTF-8", {1, 0, 0, 0, 2, 0xC3, 0x28}, std::nullopt},
  };
  for (const auto& r : rows) {
    SCOPED_TRACE(r.what);
    EXPECT_EQ(read_request(r.body), r.read);
    if (!r.read) continue;
    // Written back from what was read: the same bytes.
    const auto s = leer_solicitud_puente(r.body).value();
    Bytes out(r.body.size());
    EXPECT_EQ(escribir_solicitud_puente(out, s), r.body.size());
    EXPECT_EQ(out, r.body);
    // One byte too small. The 0xEE filler would reveal a partial write before the refusal.
    Bytes short_out(r.body.size() - 1, 0xEE);
    EXPECT_EQ(escribir_solicitud_puente(short_out, s), std::nullopt);
    EXPECT_EQ(short_out, Bytes(r.body.size() - 1, 0xEE));
  }
}

TEST(Bodies, ResponsesReadAndWritten) {
  // A 16-bit code and a 16-bit text length: 0x00C8 is 200 and the text is empty, so 4 bytes are
  // the minimum.
  const Bytes ok200 = {0x00, 0xC8, 0x00, 0x00};
  const auto r = leer_respuesta_puente(ok200);
  ASSERT_TRUE(r);
  EXPECT_EQ(r->codigo, 200);
  EXPECT_TRUE(r->texto.empty());
  EXPECT_TRUE(r->carga.empty());

  const Bytes full = {0x01, 0xF4, 0x00, 0x03, 'm', 'a', 'l', 1, 2};
  const auto f = leer_respuesta_puente(full);
  ASSERT_TRUE(f);
  EXPECT_EQ(f->codigo, 500);
  EXPECT_EQ(f->texto, "mal");
  EXPECT_EQ(Bytes(f->carga.begin(), f->carga.end()), (Bytes{1, 2}));
  // Views into the body, not copies.
  EXPECT_EQ(static_cast<const void*>(f->texto.data()), static_cast<const void*>(&full[4]));
  Bytes out(full.size());
  EXPECT_EQ(escribir_respuesta_puente(out, *f), full.size());
  EXPECT_EQ(out, full);

  // In order: under 4 bytes, a length of 2 with one byte left, and a lone UTF-8 continuation byte.
  for (const Bytes& bad : {Bytes{0, 200, 0}, Bytes{0, 200, 0, 2, 'a'}, Bytes{0, 200, 0, 1, 0x80}})
    EXPECT_EQ(leer_respuesta_puente(bad), std::nullopt);
}

TEST(Bodies, TextsOverTheLimitOrNotUtf8AreNeverWritten) {
  const std::string longest(65'535, 'x');
  const std::string too_long(65'536, 'x');
  // Large enough for either text plus its lengths, so the refusals below come from the 16-bit
  // limit or the encoding and not from lack of room.
  Bytes big(200'000, 0xEE);
  const auto written = [&](const SolicitudPuente& s) { return escribir_solicitud_puente(big, s); };
  EXPECT_EQ(written({1, longest, ""}), 5 + 65'535u);
  EXPECT_EQ(written({1, "", too_long}), std::nullopt);
  EXPECT_EQ(written({1, too_long, ""}), std::nullopt);
  EXPECT_EQ(written({1, "\xFF", ""}), std::nullopt);
  // The kind is written as given.
  EXPECT_EQ(written({9, "", ""}), 5u);
  EXPECT_EQ(big[0], 9);

  Bytes untouched(100, 0xEE);
  EXPECT_EQ(escribir_respuesta_puente(untouched, {200, too_long}), std::nullopt);
  // 0xC3 opens a two-byte sequence that never ends. The 5 bytes needed would fit in 100, so the
  // encoding is what refuses it.
  EXPECT_EQ(escribir_respuesta_puente(untouched, {200, "\xC3"}), std::nullopt);
  EXPECT_EQ(untouched, Bytes(100, 0xEE));
  EXPECT_EQ(escribir_respuesta_puente(big, {200, longest}), 4 + 65'535u);
}

}  // namespace
