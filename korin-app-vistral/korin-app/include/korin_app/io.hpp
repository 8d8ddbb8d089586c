// Score files on disk: reading one (with its clips' audio), writing one atomically (the clips'
// audio first, into the clip folder beside it), and the default file of a score never saved.
//
//   auto score = io::load_score("songs/pieza.json");    // or a LoadError to show
//   if (auto saved = io::write_score(score, path); !saved) toast(saved.error().message());
//   auto path = io::default_save_path(unix_seconds, io::data_dir(env));  // …/korin_{n}.korin.json
#pragma once

#include <cstdint>
#include <expected>
#include <filesystem>
#include <string>
#include <system_error>
#include <variant>

#include "korin_core/score.hpp"
#include "plat/json/error.hpp"
#include "plat/sys/env.hpp"

namespace korin_app::io {

struct LoadError {
  // The file could not be read, or its bytes are not UTF-8 (Fault::NotUtf8).
  struct Io {
    std::error_code code;
    bool operator==(const Io&) const = default;
  };
  // The text is no score: the reader's reason with its line and column.
  struct Json {
    plat::json::Error error;
    bool operator==(const Json&) const = default;
  };
  std::variant<Io, Json> kind;
  bool operator==(const LoadError&) const = default;
};

// The localized korin-read-failed or korin-bad-json with `err` the cause's text.
std::string to_string(const LoadError& error);

// The score a JSON file holds, with its clips' samples from the clip folder beside it.
std::expected<korin_core::Score, LoadError> load_score(const std::filesystem::path& path);

// The file a JSON write goes through before its rename: the file name's extension (after its last
// dot) replaced by "korin.json.tmp" ("song.json" -> "song.korin.json.tmp", "song" ->
// "song.korin.json.tmp").
std::filesystem::path temp_sibling(const std::filesystem::path& path);

// The score as pretty JSON, written to temp_sibling(path) and renamed over `path`; a missing
// folder is made first (0700, with its parents). On failure `path` is as it was and no temporary
// stays.
std::expected<void, std::error_code> write_json(const korin_core::Score& score,
                                                const std::filesystem::path& path);

// write_json of a copy whose clips' audio has first been stored in clipstore::audio_dir(path);
// a failing clip write writes no JSON. The score passed in is not changed.
std::expected<void, std::error_code> write_score(const korin_core::Score& score,
                                                 const std::filesystem::path& path);

// korin's per-user data folder: plat::sys::user_dir(Data, "korin"), else the temporary folder
// when neither HOME nor an absolute XDG_DATA_HOME is set. Nothing is created.
std::filesystem::path data_dir(const plat::sys::Env& env);

// "korin_{n}.korin.json" in `data_dir`, korin's per-user data folder.
std::filesystem::path default_save_path(std::uint64_t n, const std::filesystem::path& data_dir);

}  // namespace korin_app::io
