// What localization asks of the machine, behind an interface that tests replace.
#pragma once

#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

#include "plat/sys/env.hpp"

namespace loqen_localize {

struct Platform {
  // The per-user configuration directory of an application ("vesk" -> ~/.config/vesk); none
  // when the platform has none.
  std::function<std::optional<std::filesystem::path>(std::string_view app)> config_dir;
  // The user's locale as a BCP 47 tag ("es-PE"); none when the system names none.
  std::function<std::optional<std::string>()> user_locale;
};

using EnvLookup = plat::sys::Env;

// Answers from environment variables: the configuration directory is plat::sys::user_dir's
// ($XDG_CONFIG_HOME/<app> when that is an absolute path, else $HOME/.config/<app>); the locale
// is the first of LC_ALL, LC_MESSAGES and LANG that is set and not empty, its codeset and
// modifier dropped and "_" made "-" ("es_PE.UTF-8" -> "es-PE"); "C" and "POSIX" name no locale.
Platform platform_from_env(EnvLookup env);

// platform_from_env on the process environment.
Platform system_platform();

}  // namespace loqen_localize
