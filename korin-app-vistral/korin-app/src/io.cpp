/*
 * Loads and saves scores as a JSON file plus a folder of clip audio beside it. Loading reads the
 * bytes, checks that they are UTF-8, parses them and then fills the clips; saving stores the audio
 * first, so that the JSON names clips whose files are there, and replaces the JSON last. Failures
 * come back as values, except that a clip whose audio cannot be read just stays empty.
 */
#include "korin_app/io.hpp"

#include <fmt/format.h>

#include <algorithm>

#include "korin_app/clipstore.hpp"
#include "korin_app/faults.hpp"
#include "korin_core/score_json.hpp"
#include "loqen_localize/korin_ids.hpp"
#include "loqen_localize/localize.hpp"
#include "plat/sys/atomic_file.hpp"
#include "plat/sys/dirs.hpp"
#include "plat/sys/make_dirs.hpp"
#include "plat/sys/read_file.hpp"
#include "plat/unicode.hpp"

namespace korin_app::io {

namespace fs = std::filesystem;
namespace ids = loqen_localize::korin_ids;

std::string to_string(const LoadError& error) {
  if (const auto* io = std::get_if<LoadError::Io>(&error.kind))
    return loqen_localize::t_args(ids::read_failed, {{"err", io->code.message()}});
  const auto& json = std::get<LoadError::Json>(error.kind);
  return loqen_localize::t_args(ids::bad_json, {{"err", plat::json::to_string(json.error)}});
}

std::expected<korin_core::Score, LoadError> load_score(const fs::path& path) {
  const auto text = plat::sys::read_file(path);
  if (!text) return std::unexpected(LoadError{LoadError::Io{text.error()}});
  // Refused before the parser runs, and reported as a read failure, not as bad JSON.
  if (!plat::unicode::is_valid_utf8(*text))
    return std::unexpected(LoadError{LoadError::Io{make_error_code(Fault::NotUtf8)}});
  auto score = korin_core::read_score_json(*text);
  if (!score) return std::unexpected(LoadError{LoadError::Json{score.error()}});
  clipstore::load_clips(*score, clipstore::audio_dir(path));
  return std::move(*score);
}

fs::path temp_sibling(const fs::path& path) {
  std::string name = path.filename().string();
  // The last dot counts: "a.korin.json" becomes "a.korin.korin.json.tmp". Staying in the same
  // folder keeps the later rename within one file system.
  const auto dot = name.rfind('.');
  name = dot == std::string::npos ? name + ".korin.json.tmp"
                                  : name.substr(0, dot + 1) + "korin.json.tmp";
  return path.parent_path() / name;
}

std::expected<void, std::error_code> write_json(const korin_core::Score& score,
                                                const fs::path& path) {
  const std::string text = korin_core::write_score_json(score);
  // A bare file name has an empty parent: there is no folder to make.
  if (const fs::path parent = path.parent_path(); !parent.empty()) {
    if (auto made = plat::sys::make_dirs(parent, plat::sys::owner_only_dir); !made) return made;
  }
  return plat::sys::write_atomic(path, temp_sibling(path), text);
}

std::expected<void, std::error_code> write_score(const korin_core::Score& score,
                                                 const fs::path& path) {
  const bool has_audio = std::ranges::any_of(score.tracks, [](const korin_core::Track& t) {
    return t.audio && !t.audio->samples.empty();
  });
  if (!has_audio) return write_json(score, path);
  // save_clips writes hashes into the score it is given, so it works on a copy and the caller's
  // stays unchanged.
  korin_core::Score copy = score;  // shares the samples
  // Clip files stored before a failure stay; the JSON is not touched.
  if (auto saved = clipstore::save_clips(copy, clipstore::audio_dir(path)); !saved) return saved;
  return write_json(copy, path);
}

fs::path data_dir(const plat::sys::Env& env) {
  if (auto dir = plat::sys::user_dir(plat::sys::UserDir::Data, "korin", env)) return *dir;
  return plat::sys::temp_dir(env);
}

fs::path default_save_path(std::uint64_t n, const fs::path& data_dir) {
  return data_dir / fmt::format("korin_{}.korin.json", n);
}

}  // namespace korin_app::io
