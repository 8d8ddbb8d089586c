// Real files nobody here wrote, coloured in their language: every result has the form every
// colouring result must have (support/span_lines.hpp). The files come with Debian packages that
// scripts/deps installs; each corpus takes a bounded, evenly spread sample of its files so the
// test stays quick under the sanitizers.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <functional>
#include <sstream>
#include <string>
#include <vector>

#include "support/span_lines.hpp"
#include "text_editor_core/highlight.hpp"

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

// The regular files below `root` (recursively or not) whose name passes `keep`, sorted, then at
// most `most` of them taken at even steps.
std::vector<fs::path> sample(const fs::path& root, bool recursive,
                             const std::function<bool(const fs::path&)>& keep, std::size_t most) {
  std::vector<fs::path> found;
  std::error_code ec;
  const auto visit = [&](const fs::directory_entry& e) {
    if (e.is_regular_file() && keep(e.path())) found.push_back(e.path());
  };
  if (recursive) {
    for (const auto& e : fs::recursive_directory_iterator(root, ec))
      visit(e);
  } else {
    for (const auto& e : fs::directory_iterator(root, ec))
      visit(e);
  }
  std::sort(found.begin(), found.end());
  if (found.size() <= most) return found;
  std::vector<fs::path> picked;
  for (std::size_t i = 0; i < most; ++i)
    picked.push_back(found[i * found.size() / most]);
  return picked;
}

std::function<bool(const fs::path&)> extension(std::string ext) {
  return [ext](const fs::path& p) { return p.extension() == ext; };
}
std::function<bool(const fs::path&)> file_name(std::string name) {
  return [name](const fs::path& p) { return p.filename() == name; };
}

std::vector<fs::path> concat(std::initializer_list<std::vector<fs::path>> parts) {
  std::vector<fs::path> all;
  for (const auto& part : parts)
    all.insert(all.end(), part.begin(), part.end());
  return all;
}

// The crates that librust-blake3-dev brings, with their checksum lists and assembler files.
const fs::path kCrates = "/usr/share/cargo/registry";

struct Corpus {
  const char* name;
  Language language;
  std::vector<fs::path> files;
  const char* package;  // what to install when the files are missing
};

std::vector<Corpus> corpora() {
  const fs::path glibc = "/usr/include/x86_64-linux-gnu";
  return {
      {"jQuery", Language::Js, {"/usr/share/javascript/jquery/jquery.js"}, "libjs-jquery"},
      {"C headers", Language::C,
       concat({sample(glibc / "bits", false, extension(".h"), 25),
               sample(glibc / "sys", false, extension(".h"), 10),
               {"/usr/include/stdio.h", "/usr/include/stdlib.h", "/usr/include/string.h",
                "/usr/include/unistd.h", "/usr/include/math.h"}}),
       "libc6-dev"},
      {"Perl modules", Language::Perl, sample("/usr/share/perl/5.36", true, extension(".pm"), 40),
       "perl-modules-5.36"},
      {"CMake modules", Language::CMake,
       sample("/usr/share/cmake-3.25/Modules", false, extension(".cmake"), 40), "cmake-data"},
      {"xdg-utils scripts", Language::Shell,
       sample(
           "/usr/bin", false,
           [](const fs::path& p) {
             return p.filename().string().starts_with("xdg-") &&
                    read_file(p).starts_with("#!/bin/sh");
           },
           20),
       "xdg-utils"},
      {"blake3 assembler", Language::Asm,
       sample(
           kCrates, true,
           [](const fs::path& p) { return p.extension() == ".S" || p.extension() == ".asm"; }, 20),
       "librust-blake3-dev"},
      {"crate checksums", Language::Json,
       sample(kCrates, true, file_name(".cargo-checksum.json"), 30), "librust-blake3-dev"},
  };
}

TEST(Corpus, EveryLineCoveredBySpansInOrder) {
  for (const Corpus& corpus : corpora()) {
    EXPECT_FALSE(corpus.files.empty())
        << corpus.name << ": no files; scripts/deps installs " << corpus.package;
    const Highlighter highlighter{corpus.language};
    for (const fs::path& path : corpus.files) {
      const std::string text = read_file(path);
      ASSERT_FALSE(text.empty()) << path << ": missing or empty; from " << corpus.package;
      EXPECT_EQ(korin_test::span_lines_fault(text, highlighter.highlight(text)), "")
          << corpus.name << ": " << path;
    }
  }
}

}  // namespace
