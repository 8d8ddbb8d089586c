// Per-user directories of an application, by the XDG base directory rules, and the temporary
// folder.
#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string_view>

#include "plat/sys/env.hpp"

namespace plat::sys {

enum class UserDir : std::uint8_t {
  Config,  // $XDG_CONFIG_HOME, else ~/.config
  State,   // $XDG_STATE_HOME, else ~/.local/state
  Data,    // $XDG_DATA_HOME, else ~/.local/share
};

// `$XDG_..._HOME/<app>` when that variable holds an absolute path, else the default under $HOME
// joined with `app`; none when HOME is unset or empty too. Nothing is created.
std::optional<std::filesystem::path> user_dir(UserDir which, std::string_view app, const Env& env);

// The user's runtime directory ($XDG_RUNTIME_DIR): private to the user, unlike the temporary
// folder. None when the variable is unset, empty or relative.
std::optional<std::filesystem::path> runtime_dir(const Env& env);

// The machine's temporary folder: $TMPDIR when it holds an absolute path, else "/tmp". A relative
// value is ignored, as it would move the folder with the working directory.
std::filesystem::path temp_dir(const Env& env);

}  // namespace plat::sys
