// Real Rust and Python files coloured through an editor state: a sample of Python's standard
// library with its whole email package (whose files hold form feeds) and the Rust sources of the
// crates librust-blake3-dev brings. Every result has the buffer's form (one entry per line of the
// buffer, spans covering each exactly: support/span_lines.hpp), and random editing of a few of
// them colours as fresh parses do.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "support/corpus_files.hpp"
#include "support/span_lines.hpp"
#include "text_editor/state.hpp"
#include "typist.hpp"

namespace text_editor {
namespace {

namespace fs = std::filesystem;
using korin_test::pick;
using text_editor_core::highlight::Highlighter;
using text_editor_core::highlight::Language;
using text_editor_core::highlight::LineSpans;

struct Corpus {
  const char* name;
  Language language;
  std::vector<fs::path> files;
};

std::vector<Corpus> corpora() {
  const fs::path python = korin_test::python_stdlib();
  std::vector<fs::path> python_files;
  if (!python.empty()) {
    python_files = pick(korin_test::files_below(python, false), korin_test::python_module, 20);
    for (const fs::path& p :
         pick(korin_test::files_below(python / "email", true), korin_test::python_module, 40))
      python_files.push_back(p);
  }
  const auto rust = [](const fs::path& p) { return p.extension() == ".rs"; };
  return {{"Python's standard library (python3)", Language::Python, python_files},
          {"blake3 crates' Rust sources (librust-blake3-dev)", Language::Rust,
           pick(korin_test::blake3_crates(), rust, 30)}};
}

TEST(EditorCorpus, EveryFileColouredByBufferLine) {
  for (const Corpus& corpus : corpora()) {
    ASSERT_GE(corpus.files.size(), 20u) << corpus.name << ": scripts/deps installs the files";
    bool form_feeds = false;
    for (const fs::path& path : corpus.files) {
      const std::string text = korin_test::read_file(path);
      form_feeds = form_feeds || text.find('\f') != std::string::npos;
      EditorState s;
      s.set_text(text);
      const LineSpans lines = s.highlighted_spans(corpus.language);
      EXPECT_EQ(lines.size(), s.line_count()) << path;
      EXPECT_EQ(korin_test::buffer_span_lines_fault(text, lines), "") << path;
    }
    if (corpus.language == Language::Python) {
      EXPECT_TRUE(form_feeds) << "no form feed met";
    }
  }
}

TEST(EditorCorpus, RandomEditingOfRealFilesColoursAsFreshParses) {
  for (const Corpus& corpus : corpora()) {
    const auto modest = [](const fs::path& p) { return fs::file_size(p) < 24 * 1024; };
    const std::vector<fs::path> sample = pick(corpus.files, modest, 4);
    ASSERT_EQ(sample.size(), 4u) << corpus.name;
    for (std::size_t f = 0; f < sample.size(); ++f) {
      EditorState s;
      s.set_text(korin_test::read_file(sample[f]));
      s.highlighted_spans(corpus.language);
      typist::Typist hand(f + 1, corpus.language == Language::Rust
                                     ? std::span<const std::string_view>(typist::kRustPieces)
                                     : std::span<const std::string_view>(typist::kPythonPieces));
      for (unsigned step = 0; step < 10; ++step) {
        hand.step(s);
        if (step % 2 == 1) hand.step(s);
        const std::string text = s.text();
        ASSERT_EQ(s.highlighted_spans(corpus.language),
                  spans_by_buffer_line(text, Highlighter{corpus.language}.highlight(text)))
            << sample[f] << ", step " << step << ": the editor's colours differ from a fresh parse";
      }
    }
  }
}

}  // namespace
}  // namespace text_editor
