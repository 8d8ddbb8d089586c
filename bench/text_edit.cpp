// Edits on a 10 MB text of 125,000 lines of 80 characters: one character typed in its middle
// through ops::replace_selection and UndoStack::push_coalesce (goal ≤ 10 µs), and toggling the
// comment of 10,000 selected lines and indenting them (goal ≤ 10 ms each). One thread:
//   taskset -c 2 build/release/bench/text_edit
#include <benchmark/benchmark.h>

#include "text_document.hpp"
#include "text_editor_core/undo.hpp"

namespace {

using namespace text_editor_core;

constexpr std::uint64_t kMiddle = bench_text::kLines / 2;

void BM_TypeInTheMiddle(benchmark::State& state) {
  Buffer b = Buffer::from_str(bench_text::document());
  Cursor c;
  c.set_caret(b, kMiddle, 40);
  UndoStack history;
  std::uint64_t typed = 0;
  for (auto _ : state) {
    history.push_coalesce(ops::replace_selection(b, c, "x"), true);
    // A word of 32 characters, then the caret goes on to the next line: a new undo step.
    if (++typed % 32 == 0) c.set_caret(b, c.head.line + 1, 40);
  }
}
BENCHMARK(BM_TypeInTheMiddle)->Unit(benchmark::kMicrosecond);

Cursor ten_thousand_lines() {
  return {.anchor = Pos{.line = kMiddle, .col = 0}, .head = {kMiddle + 9'999, 10}};
}

void BM_ToggleCommentOf10kLines(benchmark::State& state) {
  Buffer b = Buffer::from_str(bench_text::document());
  for (auto _ : state) {
    // Commenting and uncommenting by turns, so the text stays the same size.
    Cursor c = ten_thousand_lines();
    benchmark::DoNotOptimize(ops::toggle_line_comment(b, c, "//"));
  }
}
BENCHMARK(BM_ToggleCommentOf10kLines)->Unit(benchmark::kMillisecond);

void BM_Indent10kLines(benchmark::State& state) {
  Buffer b = Buffer::from_str(bench_text::document());
  for (auto _ : state) {
    Cursor c = ten_thousand_lines();
    benchmark::DoNotOptimize(ops::indent_or_insert_tab(b, c, true, 2));
    state.PauseTiming();
    ops::dedent(b, c, true, 2);
    state.ResumeTiming();
  }
}
BENCHMARK(BM_Indent10kLines)->Unit(benchmark::kMillisecond);

}  // namespace
