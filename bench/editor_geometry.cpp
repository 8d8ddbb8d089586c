// The editor's geometry on large texts, one thread:
//   taskset -c 2 build/release/bench/editor_geometry
// - the wrap map of a 100,000-line text at 80 columns (goal ≤ 30 ms);
// - the row layout with 1,000 closed folds, whose extents are read from the text (goal ≤ 1 ms);
// - the next match in a 10 MB text, with and without case (goal ≤ 50 ms), for ASCII text and for
//   text with accented capitals, which takes the full Unicode lower-casing;
// - the partner of a bracket 1 MB away (goal ≤ 5 ms).
#include <benchmark/benchmark.h>

#include <string>

#include "text_editor/state.hpp"
#include "text_editor_core/bracket.hpp"
#include "text_editor_core/find.hpp"
#include "wrapping_text.hpp"

namespace {

using text_editor::EditorMetrics;
using text_editor::EditorState;
using text_editor::MapaAjuste;
using text_editor_core::Buffer;

using bench_text::wrapping_text;

void BM_WrapMap(benchmark::State& state) {
  const Buffer b = Buffer::from_str(wrapping_text(100'000));
  for (auto _ : state)
    benchmark::DoNotOptimize(MapaAjuste::construir(80, b.len_lines(), b.line_lens(), b));
  state.counters["goal_ms"] = 30.0;
}
BENCHMARK(BM_WrapMap)->Unit(benchmark::kMillisecond);

void BM_LayoutWithClosedFolds(benchmark::State& state) {
  EditorState s;
  std::string text;
  for (int i = 0; i < 1000; ++i)
    text += "fn block() {\n    let a = 1;\n    let b = 2;\n    if a {\n        b\n    }\n}\n";
  s.set_text(text);
  s.plegar_todo();
  const EditorMetrics m;
  for (auto _ : state)
    benchmark::DoNotOptimize(s.disposicion(m));
  state.counters["closed"] = static_cast<double>(s.plegados.size());
  state.counters["goal_ms"] = 1.0;
}
BENCHMARK(BM_LayoutWithClosedFolds)->Unit(benchmark::kMillisecond);

// 10 MB of lines; the needle is at the very end, so the search runs over everything.
void BM_FindNext(benchmark::State& state) {
  const bool case_sensitive = state.range(0) != 0;
  const bool accented = state.range(1) != 0;
  const std::string line = accented ? "Canción de ÑANDÚ en Él, otra línea más\n"
                                    : "The quick brown fox jumps over the dog\n";
  std::string text;
  while (text.size() < 10'000'000)
    text += line;
  text += "needle";
  const Buffer b = Buffer::from_str(text);
  const text_editor_core::SearchQuery q{.needle = "Needle", .case_sensitive = case_sensitive};
  for (auto _ : state)
    benchmark::DoNotOptimize(text_editor_core::find::find_next(b, q, {}));
  state.counters["goal_ms"] = 50.0;
}
BENCHMARK(BM_FindNext)
    ->ArgNames({"case_sensitive", "accented"})
    ->Args({1, 0})
    ->Args({0, 0})
    ->Args({0, 1})
    ->Unit(benchmark::kMillisecond);

void BM_BracketPair(benchmark::State& state) {
  std::string text = "(";
  while (text.size() < 1'000'000)
    text += "call(a[1], {b}) + ñ\n";
  text += ")";
  const Buffer b = Buffer::from_str(text);
  for (auto _ : state)
    benchmark::DoNotOptimize(text_editor_core::bracket::find_bracket_pair(b, {}));
  state.counters["goal_ms"] = 5.0;
}
BENCHMARK(BM_BracketPair)->Unit(benchmark::kMillisecond);

}  // namespace
