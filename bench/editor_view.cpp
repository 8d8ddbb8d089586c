// The editor's viewport and view rows on a large wrapped text, one thread:
//   taskset -c 2 build/release/bench/editor_view
// On 100,000 lines wrapped at 80 columns, with the wrap map built:
// - one visual-row move of the caret (goal ≤ 50 µs);
// - one wheel step of scrolling by px (goal ≤ 20 µs);
// - a 40-row window located and sliced for painting: each row's line, spans and colour runs
//   (goal ≤ 50 µs).
#include <benchmark/benchmark.h>

#include <string>
#include <vector>

#include "text_editor/state.hpp"
#include "text_editor/view.hpp"
#include "wrapping_text.hpp"

namespace {

using text_editor::ColorRun;
using text_editor::Disposicion;
using text_editor::EditorMetrics;
using text_editor::EditorState;
using text_editor::Span;
using text_editor::Ventana;
using text_editor::Viewport;

using bench_text::wrapping_text;

// 8 px columns in a 660 px box: 80 columns; 38 rows fit, so 40 are built.
const EditorMetrics kMetrics{.line_height = 18.0f, .char_width = 8.0f};
const Viewport kBox{.ancho = 660.0f, .alto = 38.0f * 18.0f, .metricas = kMetrics};

EditorState wrapped_state() {
  EditorState s;
  s.set_text(wrapping_text(100'000));
  s.set_ajuste(true);
  s.preparar_ajuste(kBox.ancho, kBox.metricas);
  s.cursor.set_caret(s.buffer, 50'003, 90);
  return s;
}

void BM_VisualRowMove(benchmark::State& state) {
  EditorState s = wrapped_state();
  std::int64_t step = 1;
  for (auto _ : state) {
    benchmark::DoNotOptimize(s.mover_renglones(step, false));
    step = -step;
  }
  state.counters["rows"] = static_cast<double>(s.disposicion(kMetrics).filas());
  state.counters["goal_us"] = 50.0;
}
BENCHMARK(BM_VisualRowMove)->Unit(benchmark::kMicrosecond);

void BM_WheelStep(benchmark::State& state) {
  EditorState s = wrapped_state();
  Viewport v = kBox;
  v.desplazamiento.fila = 60'000;
  float dy = 54.0f;  // three rows
  for (auto _ : state) {
    s.desplazar_px(v, dy);
    benchmark::DoNotOptimize(s.scroll_row);
    dy = -dy;
  }
  state.counters["goal_us"] = 20.0;
}
BENCHMARK(BM_WheelStep)->Unit(benchmark::kMicrosecond);

void BM_PaintWindowRows(benchmark::State& state) {
  const EditorState s = wrapped_state();
  // Spans of six characters and colour runs of six bytes over every line (the text is ASCII).
  std::vector<std::vector<Span>> spans(s.line_count());
  std::vector<std::vector<ColorRun>> runs(s.line_count());
  for (std::uint64_t line = 0; line < s.line_count(); ++line) {
    const std::uint64_t len = s.buffer.line_len_chars(line);
    for (std::uint64_t at = 0; at < len; at += 6) {
      spans[line].push_back({.start = at, .end = std::min(at + 6, len)});
      runs[line].push_back({.start = at, .end = std::min(at + 6, len)});
    }
  }
  Viewport v = kBox;
  v.desplazamiento.fila = 75'000;
  std::uint64_t pieces = 0;
  for (auto _ : state) {
    const Disposicion d = s.disposicion(kMetrics);
    const auto shown = v.rango_visible(d);
    const Ventana w{.disposicion = d, .primera = shown.first, .filas = shown.end - shown.first};
    pieces = 0;
    std::string text;  // of the line being sliced, read once for all its rows
    std::uint64_t text_line = UINT64_MAX;
    for (std::uint64_t i = 0; i < w.filas; ++i) {
      const auto row = w.fila_de(i);
      if (row.linea != text_line) text = s.buffer.line(text_line = row.linea);
      pieces += text_editor::view::spans_de_fila(spans[row.linea], row).size();
      pieces += text_editor::view::runs_de_fila(runs[row.linea], text, row).size();
    }
    benchmark::DoNotOptimize(pieces);
  }
  state.counters["pieces"] = static_cast<double>(pieces);
  state.counters["rows"] = static_cast<double>(v.filas_a_materializar(s.disposicion(kMetrics)));
  state.counters["goal_us"] = 50.0;
}
BENCHMARK(BM_PaintWindowRows)->Unit(benchmark::kMicrosecond);

}  // namespace
