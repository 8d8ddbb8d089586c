// Real files for corpus tests, from Debian packages that scripts/deps installs: reading them,
// listing them, and taking a bounded, evenly spread sample so a test stays quick under the
// sanitizers.
#pragma once

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <sstream>
#include <string>
#include <vector>

namespace korin_test {

// The whole file; empty when it cannot be read.
inline std::string read_file(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream out;
  out << in.rdbuf();
  return out.str();
}

// The regular files below `root` (recursively or not), sorted; none when it is missing.
inline std::vector<std::filesystem::path> files_below(const std::filesystem::path& root,
                                                      bool recursive) {
  namespace fs = std::filesystem;
  std::vector<fs::path> found;
  std::error_code ec;
  const auto visit = [&](const fs::directory_entry& e) {
    if (e.is_regular_file()) found.push_back(e.path());
  };
  if (recursive) {
    for (const auto& e : fs::recursive_directory_iterator(root, ec))
      visit(e);
  } else {
    for (const auto& e : fs::directory_iterator(root, ec))
      visit(e);
  }
  std::sort(found.begin(), found.end());
  return found;
}

using Keep = std::function<bool(const std::filesystem::path&)>;

// At most `most` of the files that pass `keep`, taken at even steps.
inline std::vector<std::filesystem::path> pick(const std::vector<std::filesystem::path>& files,
                                               const Keep& keep, std::size_t most) {
  std::vector<std::filesystem::path> kept;
  std::copy_if(files.begin(), files.end(), std::back_inserter(kept), keep);
  if (kept.size() <= most) return kept;
  std::vector<std::filesystem::path> picked;
  for (std::size_t i = 0; i < most; ++i)
    picked.push_back(kept[i * kept.size() / most]);
  return picked;
}

// The standard library folder of the installed Python 3 (the one holding pydoc's style sheet);
// empty when there is none.
inline std::filesystem::path python_stdlib() {
  namespace fs = std::filesystem;
  std::error_code ec;
  std::vector<fs::path> found;
  for (const auto& e : fs::directory_iterator("/usr/lib", ec))
    if (e.path().filename().string().starts_with("python3.") &&
        fs::exists(e.path() / "pydoc_data/_pydoc.css"))
      found.push_back(e.path());
  std::sort(found.begin(), found.end());
  return found.empty() ? fs::path() : found.front();
}

// A non-empty Python module (a package's __init__.py may be empty).
inline bool python_module(const std::filesystem::path& p) {
  return p.extension() == ".py" && std::filesystem::file_size(p) > 0;
}

// The crates that librust-blake3-dev brings, every file of them.
inline const std::vector<std::filesystem::path>& blake3_crates() {
  static const std::vector<std::filesystem::path> crates =
      files_below("/usr/share/cargo/registry", true);
  return crates;
}

}  // namespace korin_test
