// The text buffer on a 10 MB document of 125,000 lines of 80 characters (line feed included):
// char_to_line, line_to_char and char_to_byte at random positions (goal ≤ 2 µs each), one
// insertion in its middle (≤ 5 µs), line_lens over every line (≤ 10 ms) and Buffer::from_str of
// the whole text, as when a large file is opened (≤ 50 ms). One thread:
//   taskset -c 2 build/release/bench/text_buffer
#include <benchmark/benchmark.h>

#include <random>
#include <string>
#include <vector>

#include "text_document.hpp"
#include "text_editor_core/buffer.hpp"

namespace {

using text_editor_core::Buffer;

using bench_text::document;
using bench_text::kLineChars;
using bench_text::kLines;

std::vector<std::uint64_t> random_positions(std::uint64_t below) {
  std::mt19937_64 rng(52);
  std::vector<std::uint64_t> out(4096);
  for (auto& p : out)
    p = std::uniform_int_distribution<std::uint64_t>(0, below - 1)(rng);
  return out;
}

template <class Query>
void at_random(benchmark::State& state, std::uint64_t below, Query query) {
  const Buffer b = Buffer::from_str(document());
  const std::vector<std::uint64_t> at = random_positions(below);
  std::size_t i = 0;
  for (auto _ : state) {
    benchmark::DoNotOptimize(query(b, at[i]));
    i = (i + 1) % at.size();
  }
}

void BM_CharToLine(benchmark::State& state) {
  at_random(state, kLines * kLineChars,
            [](const Buffer& b, std::uint64_t c) { return b.char_to_line(c); });
}
BENCHMARK(BM_CharToLine)->Unit(benchmark::kMicrosecond);

void BM_LineToChar(benchmark::State& state) {
  at_random(state, kLines,
            [](const Buffer& b, std::uint64_t l) { return b.nucleo().line_to_char(l); });
}
BENCHMARK(BM_LineToChar)->Unit(benchmark::kMicrosecond);

void BM_CharToByte(benchmark::State& state) {
  at_random(state, kLines * kLineChars,
            [](const Buffer& b, std::uint64_t c) { return b.char_to_byte(c); });
}
BENCHMARK(BM_CharToByte)->Unit(benchmark::kMicrosecond);

void BM_InsertInTheMiddle(benchmark::State& state) {
  Buffer b = Buffer::from_str(document());
  std::uint64_t at = b.len_chars() / 2;
  for (auto _ : state) {
    b.insert(at, "x");
    at += 1;  // typing on, as an editor does
  }
}
BENCHMARK(BM_InsertInTheMiddle)->Unit(benchmark::kMicrosecond);

void BM_LineLens(benchmark::State& state) {
  const Buffer b = Buffer::from_str(document());
  for (auto _ : state)
    benchmark::DoNotOptimize(b.line_lens());
}
BENCHMARK(BM_LineLens)->Unit(benchmark::kMillisecond);

void BM_FromStr(benchmark::State& state) {
  const std::string& text = document();
  for (auto _ : state)
    benchmark::DoNotOptimize(Buffer::from_str(text));
}
BENCHMARK(BM_FromStr)->Unit(benchmark::kMillisecond);

}  // namespace
