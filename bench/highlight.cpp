// Colouring whole files as the editor does once per revision: jQuery's uncompressed source
// (10,907 lines, JS) and 5,000 lines of the C library's headers (C). Goal: at most 20 ms each on
// one core. Measure pinned to a core:
//   taskset -c 2 build/release/bench/highlight
#include "text_editor_core/highlight.hpp"

#include <benchmark/benchmark.h>

#include <fstream>
#include <sstream>
#include <string>

namespace {

using text_editor_core::highlight::Highlighter;
using text_editor_core::highlight::Language;

std::string read_file(const char* path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream out;
  out << in.rdbuf();
  return out.str();
}

// The first `lines` lines of the headers, one after another.
std::string c_headers(std::size_t lines) {
  std::string text;
  std::size_t count = 0;
  for (const char* name : {"stdio.h", "stdlib.h", "string.h", "unistd.h", "math.h", "wchar.h",
                           "pthread.h", "signal.h", "time.h", "fcntl.h", "locale.h", "stdint.h"}) {
    std::istringstream in(read_file((std::string("/usr/include/") + name).c_str()));
    for (std::string line; count < lines && std::getline(in, line); ++count)
      text += line + '\n';
  }
  return text;
}

void colour(benchmark::State& state, Language language, const std::string& text) {
  if (text.empty()) {
    state.SkipWithError("the files are missing (scripts/deps installs them)");
    return;
  }
  const Highlighter highlighter{language};
  std::size_t lines = 0;
  for (auto _ : state) {
    const auto spans = highlighter.highlight(text);
    lines = spans.size();
    benchmark::DoNotOptimize(spans.data());
  }
  state.counters["lines"] = static_cast<double>(lines);
  state.counters["goal_ms"] = 20;
}

void BM_JQuery(benchmark::State& state) {
  static const std::string text = read_file("/usr/share/javascript/jquery/jquery.js");
  colour(state, Language::Js, text);
}
BENCHMARK(BM_JQuery)->Unit(benchmark::kMillisecond);

void BM_CHeaders(benchmark::State& state) {
  static const std::string text = c_headers(5000);
  colour(state, Language::C, text);
}
BENCHMARK(BM_CHeaders)->Unit(benchmark::kMillisecond);

}  // namespace
