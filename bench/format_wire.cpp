// Bridge cutting and reassembly of the largest message (goal: at least 1 GB/s) and decoding a
// tree of 10,000 entries (goal: at least 200 MB/s). Both report bytes per second of message.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <string>
#include <variant>
#include <vector>

#include "format/cable.hpp"
#include "format/grafo.hpp"

// Each iteration cuts the message and puts it back together, so the timing covers both halves.
// Bytes are counted once per round trip: 89,600 per iteration, not double.
static void BM_BridgeCutAndReassemble89600(benchmark::State& state) {
  std::vector<std::uint8_t> message(89'600);
  for (std::size_t i = 0; i < message.size(); ++i)
    message[i] = static_cast<std::uint8_t>(i * 31);
  std::vector<std::uint8_t> buffer(message.size());
  for (auto _ : state) {
    const auto chunks = format::cable::trocear_puente(1, 42, message);
    // Reassembly state starts fresh for each message, while `buffer` is allocated once outside the
    // loop, which keeps its allocation out of the timing.
    format::cable::ArmadorPuente armador;
    format::cable::ResultadoAbsorcion last;
    for (const auto& c : *chunks)
      last = armador.absorber(c, buffer);
    // Only the result of the last chunk is kept, so the message must become complete exactly
    // there; otherwise the run is reported as an error instead of a speed.
    if (!std::holds_alternative<format::cable::Completo>(last)) state.SkipWithError("incomplete");
    benchmark::DoNotOptimize(buffer.data());
  }
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) *
                          static_cast<std::int64_t>(message.size()));
}
BENCHMARK(BM_BridgeCutAndReassemble89600);

static void BM_TreeDecode10000(benchmark::State& state) {
  std::vector<format::grafo::EntradaArbol> entries;
  for (int i = 0; i < 10'000; ++i) {
    format::Digest h{};
    // The index goes into two bytes, low one first, so the digests all differ: entry 9,999
    // (0x270F) gets 0x0F, 0x27.
    h[0] = static_cast<std::uint8_t>(i);
    h[1] = static_cast<std::uint8_t>(i >> 8);
    entries.push_back(
        {"pista-" + std::to_string(i) + ".korinproj", format::grafo::ModoEntrada::Archivo, h});
  }
  // Encoded once before the loop, so only decoding is timed.
  const auto bytes = format::grafo::objeto_arbol(entries)->bytes;
  for (auto _ : state) {
    auto tree = format::grafo::Arbol::deserializar(bytes);
    if (!tree || tree->entradas.size() != 10'000) state.SkipWithError("bad tree");
    benchmark::DoNotOptimize(tree);
  }
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) *
                          static_cast<std::int64_t>(bytes.size()));
}
BENCHMARK(BM_TreeDecode10000)->Unit(benchmark::kMicrosecond);
