// Colouring whole files as the editor does once per revision, on one core. Goals:
//   - jQuery's uncompressed source (10,907 lines, JS) and 5,000 lines of the C library's headers
//     (C): at most 20 ms each;
//   - shared-mime-info's freedesktop database (43,765 lines, 2.4 MB, XML): at most 60 ms;
//   - TOML, YAML, Markdown and CSS, each 10,000 lines made by repeating the crates' manifests,
//     workflows and notes and pydoc's style sheet: at most 16 ms each (one frame at 60 Hz).
// And Python and Rust through tree-sitter, on Python's _pydecimal.py (6,425 lines) and rayon's
// iter/mod.rs (3,385 lines): a fresh colouring, and one typed character followed by the colouring
// an editor asks for, parsed against the tree of the text before it: inside a word (the text stays
// valid, the tree is reused), into a syntax error (the reuse is tried, then the text parsed
// afresh) and while another line holds an error (parsed afresh). The editor's goal for one typed
// character is one frame at 60 Hz, 16 ms, for the whole road from the key to the spans. Through an
// editor state, on _pydecimal.py: one typed character then `highlighted_spans` (at most 16 ms),
// and a second call at the same revision (at most 1 ms).
// Measure pinned to a core:
//   taskset -c 2 build/release/bench/highlight
#include "text_editor_core/highlight.hpp"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <functional>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "support/text_edits.hpp"
#include "text_editor/state.hpp"
#include "text_editor_core/scan.hpp"

namespace {

namespace fs = std::filesystem;

using text_editor_core::highlight::Highlighter;
using text_editor_core::highlight::InputEdit;
using text_editor_core::highlight::Language;
using text_editor_core::highlight::SyntaxTree;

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

// The standard library's _pydecimal.py of the installed Python 3.
std::string pydecimal() {
  std::error_code ec;
  for (const auto& e : fs::directory_iterator("/usr/lib", ec))
    if (e.path().filename().string().starts_with("python3.") &&
        fs::exists(e.path() / "_pydecimal.py"))
      return read_file(e.path() / "_pydecimal.py");
  return {};
}

const std::string& python_text() {
  static const std::string text = pydecimal();
  return text;
}
const std::string& rust_text() {
  static const std::string text = read_file(kCrates / "rayon-1.6.1/src/iter/mod.rs");
  return text;
}

void BM_PythonFresh(benchmark::State& state) {
  colour(state, Language::Python, python_text(), 16);
}
BENCHMARK(BM_PythonFresh)->Unit(benchmark::kMillisecond);

void BM_RustFresh(benchmark::State& state) {
  colour(state, Language::Rust, rust_text(), 16);
}
BENCHMARK(BM_RustFresh)->Unit(benchmark::kMillisecond);

// Each iteration types `typed` at `at` and colours, or deletes it again and colours, in turn: one
// edit and one colouring against the tree of the text before it. With `error_at`, an unclosed
// bracket stands there from the start.
void typed(benchmark::State& state, Language language, std::string text, std::string_view word,
           std::string_view typed, std::string_view error_at = {}) {
  if (text.empty()) {
    state.SkipWithError("the file is missing (scripts/deps installs it)");
    return;
  }
  if (!error_at.empty()) korin_test::replace_bytes(text, text.find(error_at), 0, "(");
  const std::size_t at = text.find(word);
  if (at == std::string::npos) {
    state.SkipWithError("the word to type in is not in the file");
    return;
  }
  const Highlighter highlighter{language};
  SyntaxTree tree;
  highlighter.highlight(text, tree);
  bool inserted = false;
  for (auto _ : state) {
    const InputEdit edit = inserted ? korin_test::replace_bytes(text, at, typed.size(), "")
                                    : korin_test::replace_bytes(text, at, 0, typed);
    inserted = !inserted;
    apply_pending_edits(tree, std::span(&edit, 1));
    const auto spans = highlighter.highlight(text, tree);
    benchmark::DoNotOptimize(spans.data());
  }
  state.counters["goal_ms"] = 16;
}

void BM_PythonTypedInWord(benchmark::State& state) {
  typed(state, Language::Python, python_text(), "sqrt(self, context", "x");
}
BENCHMARK(BM_PythonTypedInWord)->Unit(benchmark::kMillisecond);

void BM_PythonTypedIntoError(benchmark::State& state) {
  typed(state, Language::Python, python_text(), "def sqrt(self, context", "(");
}
BENCHMARK(BM_PythonTypedIntoError)->Unit(benchmark::kMillisecond);

void BM_PythonTypedBesideError(benchmark::State& state) {
  typed(state, Language::Python, python_text(), "sqrt(self, context", "x", "def ln(self");
}
BENCHMARK(BM_PythonTypedBesideError)->Unit(benchmark::kMillisecond);

void BM_RustTypedInWord(benchmark::State& state) {
  typed(state, Language::Rust, rust_text(), "for_each<OP>(self, op", "x");
}
BENCHMARK(BM_RustTypedInWord)->Unit(benchmark::kMillisecond);

// An editor state holding _pydecimal.py, coloured once, with its caret at the start of `word`;
// none when the file or the word is missing.
std::optional<text_editor::EditorState> editor_at(benchmark::State& state, std::string_view word) {
  const std::string& text = python_text();
  const std::size_t at = text.find(word);
  if (text.empty() || at == std::string::npos) {
    state.SkipWithError("the file is missing (scripts/deps installs it)");
    return std::nullopt;
  }
  text_editor::EditorState s;
  s.set_text(text);
  std::uint64_t chars = 0;
  for (std::size_t i = 0; i < at; ++i)
    chars += (static_cast<unsigned char>(text[i]) & 0xC0) != 0x80 ? 1 : 0;
  const text_editor::Pos caret = text_editor_core::scan::settle(s.buffer, chars);
  s.set_caret_at(caret.line, caret.col);
  s.highlighted_spans(Language::Python);
  return s;
}

// Each iteration types a letter at the start of a word, or deletes it again, and asks for the
// colours: the key's edit, its parser edit told to the editor's tree, the parse against it, the
// walk, and the spans regrouped by buffer line and kept.
void BM_EditorTypedThenColoured(benchmark::State& state) {
  auto s = editor_at(state, "sqrt(self, context");
  if (!s) return;
  using vistral_entrada::Key;
  using vistral_entrada::KeyEvent;
  using vistral_entrada::NamedKey;
  const KeyEvent letter{.key = Key::character("x"), .text = "x"};
  const KeyEvent back{.key = Key::named(NamedKey::Backspace)};
  bool typed = false;
  for (auto _ : state) {
    s->apply_key(typed ? back : letter);
    typed = !typed;
    const auto spans = s->highlighted_spans(Language::Python);
    benchmark::DoNotOptimize(spans.data());
  }
  state.counters["lines"] = static_cast<double>(s->line_count());
  state.counters["goal_ms"] = 16;
}
BENCHMARK(BM_EditorTypedThenColoured)->Unit(benchmark::kMillisecond);

// A colouring asked again at the same revision: the cached spans copied.
void BM_EditorSameRevision(benchmark::State& state) {
  auto s = editor_at(state, "sqrt(self, context");
  if (!s) return;
  for (auto _ : state) {
    const auto spans = s->highlighted_spans(Language::Python);
    benchmark::DoNotOptimize(spans.data());
  }
  state.counters["goal_ms"] = 1;
}
BENCHMARK(BM_EditorSameRevision)->Unit(benchmark::kMillisecond);

}  // namespace
