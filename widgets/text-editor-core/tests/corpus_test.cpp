// Real files nobody here wrote, coloured in their language: every result has the form every
// colouring result must have (support/span_lines.hpp). The files come with Debian packages that
// scripts/deps installs; each corpus takes a bounded, evenly spread sample of its files so the
// test stays quick under the sanitizers.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <sstream>
#include <string>
#include <vector>

#include "random_edits.hpp"
#include "support/corpus_files.hpp"
#include "support/span_lines.hpp"
#include "text_editor_core/highlight.hpp"

namespace {

namespace fs = std::filesystem;
using text_editor_core::highlight::Highlighter;
using text_editor_core::highlight::InputEdit;
using text_editor_core::highlight::Language;
using text_editor_core::highlight::LineSpans;
using text_editor_core::highlight::SyntaxTree;

using korin_test::files_below;
using korin_test::Keep;
using korin_test::pick;
using korin_test::read_file;

// The whole extension is compared, dot included, because `path::extension()` returns it with the
// dot: ".h" takes stdio.h but not a .hpp file. The string is captured by copy, so the predicate
// stays valid after this function returns.
Keep extension(std::string ext) {
  return [ext](const fs::path& p) { return p.extension() == ext; };
}
Keep file_name(std::string name) {
  return [name](const fs::path& p) { return p.filename() == name; };
}
// Both ends of the name have to match: with "python3" and ".desktop" a file python3.11.desktop is
// kept, while python3.11.conf is not.
Keep name_starts(std::string prefix, std::string ext) {
  return [prefix, ext](const fs::path& p) {
    return p.filename().string().starts_with(prefix) && p.extension() == ext;
  };
}

// Joins the lists in the order given and neither sorts nor drops duplicates. The order matters to
// the diff test, which compares each file with the one before it.
std::vector<fs::path> concat(std::initializer_list<std::vector<fs::path>> parts) {
  std::vector<fs::path> all;
  for (const auto& part : parts)
    all.insert(all.end(), part.begin(), part.end());
  return all;
}

// One language and the files to colour in it. An empty list is allowed here; the first test turns
// it into a failure that names the package.
struct Corpus {
  const char* name;
  Language language;
  std::vector<fs::path> files;
  const char* package;  // what to install when the files are missing
};

// Searches the file system again on each call, and each of the three tests calls it once. Searched
// directories go through `pick`, whose last argument bounds the sample; files listed by a fixed
// path stay in the list even when absent, so the first test notices them only when it reads them.
std::vector<Corpus> corpora() {
  const fs::path glibc = "/usr/include/x86_64-linux-gnu";
  // The crates that librust-blake3-dev brings: sources, manifests, checksum lists, notes and
  // workflows.
  const std::vector<fs::path>& crates = korin_test::blake3_crates();
  // The name is tested first, so only files starting with "xdg-" are opened, not every program in
  // /usr/bin. The first line is tested as well, because a file of that name could be written in
  // another language.
  const Keep shell_script = [](const fs::path& p) {
    return p.filename().string().starts_with("xdg-") && read_file(p).starts_with("#!/bin/sh");
  };
  // The comparison is case-sensitive: .S is taken and .s is not.
  const Keep assembler = [](const fs::path& p) {
    return p.extension() == ".S" || p.extension() == ".asm";
  };
  // A prefix is enough, so README.md and README-build.md both count, while CHANGELOG.md is left
  // out.
  const Keep notes = [](const fs::path& p) {
    const std::string name = p.filename().string();
    return p.extension() == ".md" &&
           (name.starts_with("README") || name.starts_with("CONTRIBUTING"));
  };
  // pydoc's style sheet, in the standard library of every installed Python 3.
  std::vector<fs::path> pydoc_css;
  // With an error code the iterator's constructor does not throw when the directory cannot be
  // opened; it yields the end iterator, and the loop below simply runs zero times.
  std::error_code ec;
  // The dot in "python3." skips a plain python3 directory, which carries no minor version. The
  // style sheet's existence is checked too, since a versioned directory may lack it.
  for (const auto& e : fs::directory_iterator("/usr/lib", ec))
    if (e.path().filename().string().starts_with("python3.") &&
        fs::exists(e.path() / "pydoc_data/_pydoc.css"))
      pydoc_css.push_back(e.path() / "pydoc_data/_pydoc.css");
  const Keep python_module = korin_test::python_module;
  // Python's own modules: a spread of the standard library, and the whole email package, whose
  // files hold form feeds.
  const fs::path python_lib =
      pydoc_css.empty() ? fs::path() : pydoc_css.front().parent_path().parent_path();
  // Two `parent_path` steps lead from python3.11/pydoc_data/_pydoc.css to python3.11. Only the
  // first installation found supplies modules, though each one's style sheet joins the CSS corpus.
  // Without any, the list is left empty here, so no search starts from an empty path.
  const std::vector<fs::path> python_modules =
      python_lib.empty()
          ? std::vector<fs::path>{}
          : concat({pick(files_below(python_lib, false), python_module, 25),
                    pick(files_below(python_lib / "email", true), python_module, 40)});
  return {
      {"jQuery", Language::Js, {"/usr/share/javascript/jquery/jquery.js"}, "libjs-jquery"},
      {"C headers", Language::C,
       concat({pick(files_below(glibc / "bits", false), extension(".h"), 25),
               pick(files_below(glibc / "sys", false), extension(".h"), 10),
               {"/usr/include/stdio.h", "/usr/include/stdlib.h", "/usr/include/string.h",
                "/usr/include/unistd.h", "/usr/include/math.h"}}),
       "libc6-dev"},
      {"Perl modules", Language::Perl,
       pick(files_below("/usr/share/perl/5.36", true), extension(".pm"), 40), "perl-modules-5.36"},
      {"CMake modules", Language::CMake,
       pick(files_below("/usr/share/cmake-3.25/Modules", false), extension(".cmake"), 40),
       "cmake-data"},
      {"xdg-utils scripts", Language::Shell, pick(files_below("/usr/bin", false), shell_script, 20),
       "xdg-utils"},
      {"blake3 assembler", Language::Asm, pick(crates, assembler, 20), "librust-blake3-dev"},
      {"crate checksums", Language::Json, pick(crates, file_name(".cargo-checksum.json"), 30),
       "librust-blake3-dev"},
      {"crate manifests", Language::Toml, pick(crates, file_name("Cargo.toml"), 30),
       "librust-blake3-dev"},
      {"icon themes and a desktop entry", Language::Ini,
       concat({{"/usr/share/icons/Adwaita/index.theme", "/usr/share/icons/hicolor/index.theme"},
               pick(files_below("/usr/share/applications", false),
                    name_starts("python3", ".desktop"), 1)}),
       "adwaita-icon-theme, hicolor-icon-theme, python3"},
      {"crate workflows", Language::Yaml, pick(crates, extension(".yml"), 20),
       "librust-blake3-dev"},
      {"crate read-me and contributing notes", Language::Markdown, pick(crates, notes, 30),
       "librust-blake3-dev"},
      {"MIME database and fontconfig",
       Language::Xml,
       {"/usr/share/mime/packages/freedesktop.org.xml", "/etc/fonts/fonts.conf"},
       "shared-mime-info, fontconfig-config"},
      {"pydoc's style sheet", Language::Css, pydoc_css, "python3"},
      {"Python's standard library", Language::Python, python_modules, "python3"},
      {"blake3 crates' Rust sources", Language::Rust, pick(crates, extension(".rs"), 40),
       "librust-blake3-dev"},
  };
}

// `diff -u` between two files, or nothing when diff cannot run.
std::string unified_diff(const fs::path& a, const fs::path& b) {
  // Makes a path one word for the shell. Inside single quotes only the quote itself is special, so
  // each one closes the string, adds an escaped quote and opens it again: it's becomes 'it'\''s'.
  const auto quoted = [](const fs::path& p) {
    std::string out = "'";
    for (char c : p.string())
      out += c == '\'' ? std::string("'\\''") : std::string(1, c);
    return out + "'";
  };
  const std::string command = "diff -u " + quoted(a) + " " + quoted(b);
  std::string out;
  if (FILE* pipe = popen(command.c_str(), "r")) {
    char buffer[4096];
    // `fread` returns 0 at the end of the output or on an error, which ends the loop. Appending by
    // count keeps any zero bytes, and the last, shorter block adds only what was read.
    for (std::size_t got; (got = fread(buffer, 1, sizeof buffer, pipe)) > 0;)
      out.append(buffer, got);
    // Waits for the child and frees the stream. The exit status is not looked at, since diff exits
    // with 1 whenever the files differ, the usual case here.
    pclose(pipe);
  }
  return out;
}

TEST(Corpus, EveryLineCoveredBySpansInOrder) {
  for (const Corpus& corpus : corpora()) {
    // An expectation, not an assertion: a missing package is reported by name and the remaining
    // corpora are still coloured.
    EXPECT_FALSE(corpus.files.empty())
        << corpus.name << ": no files; scripts/deps installs " << corpus.package;
    const Highlighter highlighter{corpus.language};
    for (const fs::path& path : corpus.files) {
      const std::string text = read_file(path);
      // This one does end the test, at the first file that gives no text.
      ASSERT_FALSE(text.empty()) << path << ": missing or empty; from " << corpus.package;
      const LineSpans lines = highlighter.highlight(text);
      // The helper returns a description of the first fault, or an empty string, so a failure
      // prints what is wrong. The spans are checked twice: as the highlighter returns them, and
      // regrouped by the buffer's own lines.
      EXPECT_EQ(korin_test::span_lines_fault(text, lines), "") << corpus.name << ": " << path;
      EXPECT_EQ(korin_test::buffer_span_lines_fault(text, spans_by_buffer_line(text, lines)), "")
          << corpus.name << ", by buffer line: " << path;
    }
  }
}

// Diffs made by `diff -u` between neighbouring files of the corpora above.
TEST(Corpus, UnifiedDiffsBetweenCorpusFiles) {
  const Highlighter highlighter{Language::Diff};
  std::size_t diffs = 0;
  for (const Corpus& corpus : corpora()) {
    // Pairs files 0 and 1, 1 and 2, 2 and 3, so a corpus gives at most three diffs. One with a
    // single file gives none, because `i` starts at 1.
    for (std::size_t i = 1; i < corpus.files.size() && i <= 3; ++i) {
      const fs::path& a = corpus.files[i - 1];
      const fs::path& b = corpus.files[i];
      const std::string text = unified_diff(a, b);
      // The text is also empty when diff could not run. The count of the others, checked after the
      // loops, tells the two apart.
      if (text.empty()) continue;  // the same content
      ++diffs;
      EXPECT_EQ(korin_test::span_lines_fault(text, highlighter.highlight(text)), "")
          << a << " against " << b;
    }
  }
  EXPECT_GT(diffs, 10u) << "diff (diffutils) did not run";
}

// Random edits replayed on real files, each colouring parsed against the file's previous tree:
// the same colours as a fresh parse, still in the buffer's form. A few files of moderate size
// keep this quick under the sanitizers.
TEST(Corpus, RandomEditsOnRealFilesColourAsFreshParses) {
  for (const Corpus& corpus : corpora()) {
    if (corpus.language != Language::Rust && corpus.language != Language::Python) continue;
    // Both branches are converted to the same span type, because a conditional expression needs
    // one common type and the two piece lists may differ in theirs.
    const auto pieces = corpus.language == Language::Rust
                            ? std::span<const std::string_view>(random_edits::kRustPieces)
                            : std::span<const std::string_view>(random_edits::kPythonPieces);
    // The limit is 24,576 bytes, exclusive. Each file is coloured 17 times: once at the start,
    // then twice in each of the eight steps.
    const auto modest = [](const fs::path& p) { return fs::file_size(p) < 24 * 1024; };
    const std::vector<fs::path> sample = pick(corpus.files, modest, 4);
    EXPECT_EQ(sample.size(), 4u) << corpus.name;
    const Highlighter highlighter{corpus.language};
    for (std::size_t f = 0; f < sample.size(); ++f) {
      std::string text = read_file(sample[f]);
      // The seed is the file's place in the sample plus one, so a run can be repeated and each
      // file gets its own sequence of edits.
      random_edits::Editor hand(static_cast<std::uint32_t>(f + 1), pieces);
      SyntaxTree tree;
      // Run only to fill the tree that the steps below build on; the spans it returns are dropped.
      highlighter.highlight(text, tree);
      for (unsigned step = 0; step < 8; ++step) {
        std::vector<InputEdit> edits{hand.next(text)};
        // Odd steps make a second edit before colouring, so a tree that is two edits behind is
        // covered as well as one that is a single edit behind.
        if (step % 2 == 1) edits.push_back(hand.next(text));
        // The tree has to learn of the edits before it is used again, and in the order they were
        // made, because the second edit's positions refer to the text that the first one left.
        apply_pending_edits(tree, edits);
        const LineSpans incremental = highlighter.highlight(text, tree);
        // The overload without a tree parses from nothing and serves as the reference. An
        // assertion is used because later steps reuse this tree, and one wrong result would spoil
        // them all.
        ASSERT_EQ(incremental, highlighter.highlight(text))
            << sample[f] << ", step " << step << ": incremental differs from fresh";
        ASSERT_EQ(
            korin_test::buffer_span_lines_fault(text, spans_by_buffer_line(text, incremental)), "")
            << sample[f] << ", step " << step;
      }
    }
  }
}

}  // namespace
