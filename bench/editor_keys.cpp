// One typed character through the editor state's key table in a text of 10,000 lines of 80
// characters: at one caret (goal ≤ 5 µs) and at 100 carets spread over the text (goal ≤ 1 ms).
// Each key takes the whole road: auto-pair checks, the edit at every cursor from the last one
// up, the cursors that follow, the undo steps and the parser edits. One thread:
//   taskset -c 2 build/release/bench/editor_keys
#include <benchmark/benchmark.h>

#include "text_document.hpp"
#include "text_editor/state.hpp"

namespace {

using text_editor::EditorState;
using vistral_entrada::Key;
using vistral_entrada::KeyEvent;

constexpr std::uint64_t kLines = 10'000;

// The carets: cursor i on line i × (kLines / count) + round, column 40.
void place(EditorState& s, std::uint64_t count, std::uint64_t round) {
  const std::uint64_t spacing = kLines / count;
  s.extra_cursors.clear();
  s.cursor.set_caret(s.buffer, round % spacing, 40);
  for (std::uint64_t i = 1; i < count; ++i) {
    s.extra_cursors.push_back({});
    s.extra_cursors.back().set_caret(s.buffer, i * spacing + round % spacing, 40);
  }
}

void BM_TypeOneCharacter(benchmark::State& state) {
  const auto cursors = static_cast<std::uint64_t>(state.range(0));
  EditorState s;
  s.set_text(bench_text::lines_of(kLines));
  place(s, cursors, 0);
  const KeyEvent x{.key = Key::character("x"), .text = "x"};
  std::uint64_t typed = 0;
  for (auto _ : state) {
    benchmark::DoNotOptimize(s.apply_key(x));
    s.pending_edits.clear();  // as the highlighter takes them
    // A word of 32 characters, then every caret goes on to the next line.
    if (++typed % 32 == 0) place(s, cursors, typed / 32);
  }
  state.counters["goal_us"] = cursors == 1 ? 5.0 : 1000.0;
}
BENCHMARK(BM_TypeOneCharacter)->ArgName("cursors")->Arg(1)->Arg(100)->Unit(benchmark::kMicrosecond);

}  // namespace
