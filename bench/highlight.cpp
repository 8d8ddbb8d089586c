// Colouring whole files as the editor does once per revision, on one core. Goals:
//   - jQuery's uncompressed source (10,907 lines, JS) and 5,000 lines of the C library's headers
//     (C): at most 20 ms each;
//   - shared-mime-info's freedesktop database (43,765 lines, 2.4 MB, XML): at most 60 ms;
//   - TOML, YAML, Markdown and CSS, each 10,000 lines made by repeating the crates' manifests,
//     workflows and notes and pydoc's style sheet: at most 16 ms each (one frame at 60 Hz).
// Measure pinned to a core:
//   taskset -c 2 build/release/bench/highlight
#include "text_editor_core/highlight.hpp"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <functional>
#include <sstream>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;

using text_editor_core::highlight::Highlighter;
using text_editor_core::highlight::Language;

std::string read_file(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream out;
  out << in.rdbuf();
  return out.str();
}

// The files below `root` whose path passes `keep`, in name order.
std::vector<fs::path> files_below(const fs::path& root,
                                  const std::function<bool(const fs::path&)>& keep) {
  std::vector<fs::path> files;
  std::error_code ec;
  for (const auto& e : fs::recursive_directory_iterator(root, ec))
    if (e.is_regular_file() && keep(e.path())) files.push_back(e.path());
  std::sort(files.begin(), files.end());
  return files;
}

// The files one after another, again and again, until the text has `lines` lines.
std::string repeated(const std::vector<fs::path>& files, std::size_t lines) {
  std::string text;
  std::size_t count = 0;
  while (!files.empty() && count < lines) {
    for (const fs::path& path : files) {
      std::istringstream in(read_file(path));
      for (std::string line; count < lines && std::getline(in, line); ++count)
        text += line + '\n';
    }
  }
  return text;
}

const fs::path kCrates = "/usr/share/cargo/registry";

void colour(benchmark::State& state, Language language, const std::string& text, double goal_ms) {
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
  state.counters["goal_ms"] = goal_ms;
}

void BM_JQuery(benchmark::State& state) {
  static const std::string text = read_file("/usr/share/javascript/jquery/jquery.js");
  colour(state, Language::Js, text, 20);
}
BENCHMARK(BM_JQuery)->Unit(benchmark::kMillisecond);

void BM_CHeaders(benchmark::State& state) {
  static const std::string text = [] {
    std::vector<fs::path> files;
    for (const char* name : {"stdio.h", "stdlib.h", "string.h", "unistd.h", "math.h", "wchar.h",
                             "pthread.h", "signal.h", "time.h", "fcntl.h", "locale.h"})
      files.push_back(fs::path("/usr/include") / name);
    return repeated(files, 5000);
  }();
  colour(state, Language::C, text, 20);
}
BENCHMARK(BM_CHeaders)->Unit(benchmark::kMillisecond);

void BM_MimeDatabase(benchmark::State& state) {
  static const std::string text = read_file("/usr/share/mime/packages/freedesktop.org.xml");
  colour(state, Language::Xml, text, 60);
}
BENCHMARK(BM_MimeDatabase)->Unit(benchmark::kMillisecond);

void BM_Toml(benchmark::State& state) {
  static const std::string text = repeated(
      files_below(kCrates, [](const fs::path& p) { return p.filename() == "Cargo.toml"; }), 10000);
  colour(state, Language::Toml, text, 16);
}
BENCHMARK(BM_Toml)->Unit(benchmark::kMillisecond);

void BM_Yaml(benchmark::State& state) {
  static const std::string text = repeated(
      files_below(kCrates, [](const fs::path& p) { return p.extension() == ".yml"; }), 10000);
  colour(state, Language::Yaml, text, 16);
}
BENCHMARK(BM_Yaml)->Unit(benchmark::kMillisecond);

bool is_note(const fs::path& p) {
  const std::string name = p.filename().string();
  return p.extension() == ".md" && (name.starts_with("README") || name.starts_with("CONTRIBUTING"));
}

void BM_Markdown(benchmark::State& state) {
  static const std::string text = repeated(files_below(kCrates, is_note), 10000);
  colour(state, Language::Markdown, text, 16);
}
BENCHMARK(BM_Markdown)->Unit(benchmark::kMillisecond);

void BM_Css(benchmark::State& state) {
  static const std::string text = [] {
    // pydoc's style sheet, from the standard library of the installed Python 3.
    std::vector<fs::path> files;
    std::error_code ec;
    for (const auto& e : fs::directory_iterator("/usr/lib", ec))
      if (e.path().filename().string().starts_with("python3.") &&
          fs::exists(e.path() / "pydoc_data/_pydoc.css"))
        files.push_back(e.path() / "pydoc_data/_pydoc.css");
    return repeated(files, 10000);
  }();
  colour(state, Language::Css, text, 16);
}
BENCHMARK(BM_Css)->Unit(benchmark::kMillisecond);

}  // namespace
