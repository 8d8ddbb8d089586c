// The drawer widths file: <config>/quarnell/<application>/"sidebar-anchos.conf", one line per
// sidebar key (anchos_texto.hpp has its text). The forms without an Env or a clock use the
// process's environment and the system's monotonic clock.
//
//   persistencia::restaurar(left, "korin", "izq");              // a saved width replaces 244
//   persistencia::update_persistente(left, msg, "korin", "izq");   // a changed width is saved
//
// Nothing here reports an error: an unreadable or malformed file leaves the width as it was, and
// a failed write leaves the old file as it was. A file that exists but cannot be read, or is not
// UTF-8 text, or a folder in its place, is never replaced: other keys' widths live in it.
#pragma once

#include <filesystem>
#include <optional>
#include <string_view>

#include "plat/sys/clock.hpp"
#include "plat/sys/env.hpp"
#include "rag_sidebar/anchos_texto.hpp"
#include "rag_sidebar/state.hpp"

namespace rag_sidebar::persistencia {

inline constexpr std::string_view kArchivo = "sidebar-anchos.conf";

// user_dir(Config, "quarnell") / application / "sidebar-anchos.conf"; none without a base
// (XDG_CONFIG_HOME counts only when absolute; HOME only when set and not empty).
std::optional<std::filesystem::path> ruta(std::string_view app, const plat::sys::Env& env);
std::optional<std::filesystem::path> ruta(std::string_view app);

// The saved width of `key`, clamped to 150..680.
std::optional<float> ancho(std::string_view app, std::string_view key, const plat::sys::Env& env);
std::optional<float> ancho(std::string_view app, std::string_view key);

// Stores the width under `key`, creating the folders, through an exclusive temporary
// "sidebar-anchos.conf.tmp.<pid>" renamed over the file.
void guardar_ancho(std::string_view app, std::string_view key, float width,
                   const plat::sys::Env& env);
void guardar_ancho(std::string_view app, std::string_view key, float width);

// width := the saved width when there is one.
void restaurar(RagSidebarState& state, std::string_view app, std::string_view key,
               const plat::sys::Env& env);
void restaurar(RagSidebarState& state, std::string_view app, std::string_view key);

// update_en with a fresh, empty in-process clipboard and the clock's time, then saves the width
// when the message changed it.
void update_persistente(RagSidebarState& state, RagSidebarMsg m, std::string_view app,
                        std::string_view key, const plat::sys::Env& env,
                        const plat::sys::MonotonicClock& clock);
void update_persistente(RagSidebarState& state, RagSidebarMsg m, std::string_view app,
                        std::string_view key);

}  // namespace rag_sidebar::persistencia
