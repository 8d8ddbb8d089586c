// Override files from the user's folder.
#include <fmt/format.h>

#include <algorithm>
#include <system_error>

#include "loqen_localize/localize.hpp"
#include "plat/sys/read_file.hpp"
#include "plat/unicode.hpp"
#include "state.hpp"

namespace loqen_localize {

namespace fs = std::filesystem;

namespace {

// Both failures come back as text, ready for the caller's warning.
std::expected<std::string, std::string> read_text(const fs::path& path) {
  auto text = plat::sys::read_file(path);
  if (!text) return std::unexpected(text.error().message());
  if (!plat::unicode::is_valid_utf8(*text))
    return std::unexpected("el contenido no es UTF-8 válido");
  return std::move(*text);
}

}  // namespace

std::optional<fs::path> user_locales_dir(const Platform& platform) {
  if (!platform.config_dir) return std::nullopt;
  auto dir = platform.config_dir("vesk");
  if (!dir) return std::nullopt;
  return *dir / "locales";
}

std::optional<fs::path> user_locales_dir() {
  return user_locales_dir(system_platform());
}

// The file stem is the tag. es-CL.ftl sorts before es-PE.ftl and both end up under es-PE, so the
// second wins where they share an id. A folder that cannot be opened gives 0 without a warning.
int Localizer::load_overrides_from_dir(const fs::path& folder) {
  std::error_code ec;
  fs::directory_iterator it(folder, ec);
  if (ec) return 0;
  std::vector<fs::path> files;
  // increment(ec) reports a failure instead of throwing; the files found so far are still loaded.
  for (; it != fs::directory_iterator(); it.increment(ec)) {
    if (ec) break;
    const fs::path& path = it->path();
    // The extension is compared with its case. Names must be UTF-8 because they go into tags and
    // warnings.
    if (path.extension() == ".ftl" && plat::unicode::is_valid_utf8(path.filename().string()))
      files.push_back(path);
  }
  // A fixed order, so that of two files for one catalog the same one always wins.
  std::sort(files.begin(), files.end(),
            [](const fs::path& a, const fs::path& b) { return a.filename() < b.filename(); });

  std::vector<detail::Warning> warnings;
  int count = 0;
  for (const fs::path& path : files) {
    auto text = read_text(path);
    if (!text) {
      warnings.push_back({fmt::format("no se pudo leer override '{}'", path.string()), "e",
                          std::move(text.error())});
      continue;
    }
    if (auto added = register_override(path.stem().string(), *text); !added) {
      warnings.push_back(
          {fmt::format("override '{}' inválido", path.string()), "e", to_string(added.error())});
      continue;
    }
    // Counts accepted tags, not parsed texts: a file with a Fluent syntax error is included, since
    // its text is first parsed when a bundle is built.
    ++count;
  }
  detail::emit(warnings);
  return count;
}

int Localizer::load_system_overrides(const Platform& platform) {
  const auto folder = user_locales_dir(platform);
  return folder ? load_overrides_from_dir(*folder) : 0;
}

}  // namespace loqen_localize
