#include "rag_sidebar/persistencia.hpp"

#include <unistd.h>

#include <string>
#include <system_error>
#include <utility>

#include "plat/sys/atomic_file.hpp"
#include "plat/sys/dirs.hpp"
#include "plat/sys/read_file.hpp"
#include "plat/unicode.hpp"
#include "text_editor_core/clipboard.hpp"

namespace rag_sidebar::persistencia {

namespace {

// The file's text; an empty text for a missing file; none for a file that is there but gives no
// UTF-8 text (or is a folder), which the writer must then leave alone.
std::optional<std::string> read_text(const std::filesystem::path& path) {
  auto bytes = plat::sys::read_file(path);
  if (!bytes) {
    if (bytes.error() == std::errc::no_such_file_or_directory) return std::string();
    return std::nullopt;
  }
  if (!plat::unicode::is_valid_utf8(*bytes)) return std::nullopt;
  return std::move(*bytes);
}

}  // namespace

std::optional<std::filesystem::path> ruta(std::string_view app, const plat::sys::Env& env) {
  auto base = plat::sys::user_dir(plat::sys::UserDir::Config, "quarnell", env);
  if (!base) return std::nullopt;
  return *base / std::filesystem::path(std::string(app)) / kArchivo;
}

std::optional<std::filesystem::path> ruta(std::string_view app) {
  return ruta(app, plat::sys::Env::process());
}

std::optional<float> ancho(std::string_view app, std::string_view key, const plat::sys::Env& env) {
  const auto path = ruta(app, env);
  if (!path) return std::nullopt;
  auto bytes = plat::sys::read_file(*path);
  if (!bytes || !plat::unicode::is_valid_utf8(*bytes)) return std::nullopt;
  return leer_ancho(*bytes, key);
}

std::optional<float> ancho(std::string_view app, std::string_view key) {
  return ancho(app, key, plat::sys::Env::process());
}

void guardar_ancho(std::string_view app, std::string_view key, float width,
                   const plat::sys::Env& env) {
  const auto path = ruta(app, env);
  if (!path) return;
  // A missing folder reads as a missing file.
  const auto old = read_text(*path);
  if (!old) return;
  // A temporary per process: with one fixed name a second writer could replace it while this
  // one is writing, and this one would then rename the other's half-written file into place.
  auto temp = *path;
  temp += ".tmp." + std::to_string(::getpid());
  const std::string text = reescribir_ancho(*old, key, width);
  // Without fsyncs, swapped in: a divider drag rewrites the file at pointer rate, and widths
  // lost to a machine crash cost nothing (a missing or empty file leaves them as they were).
  auto write = [&] {
    return plat::sys::write_atomic(*path, temp, text, {.durable = false, .swap_in = true});
  };
  // The folder is made when the write finds it missing, not looked for at every step.
  if (auto done = write(); !done && done.error() == std::errc::no_such_file_or_directory) {
    std::error_code ignored;
    std::filesystem::create_directories(path->parent_path(), ignored);
    (void)write();
  }
}

void guardar_ancho(std::string_view app, std::string_view key, float width) {
  guardar_ancho(app, key, width, plat::sys::Env::process());
}

void restaurar(RagSidebarState& state, std::string_view app, std::string_view key,
               const plat::sys::Env& env) {
  if (auto w = ancho(app, key, env)) state.width = *w;
}

void restaurar(RagSidebarState& state, std::string_view app, std::string_view key) {
  restaurar(state, app, key, plat::sys::Env::process());
}

void update_persistente(RagSidebarState& state, RagSidebarMsg m, std::string_view app,
                        std::string_view key, const plat::sys::Env& env,
                        const plat::sys::MonotonicClock& clock) {
  const float before = state.width;
  text_editor_core::MemClipboard clipboard;
  state.update_en(std::move(m), clipboard, clock.now());
  if (state.width != before) guardar_ancho(app, key, state.width, env);
}

void update_persistente(RagSidebarState& state, RagSidebarMsg m, std::string_view app,
                        std::string_view key) {
  update_persistente(state, std::move(m), app, key, plat::sys::Env::process(),
                     plat::sys::system_monotonic_clock());
}

}  // namespace rag_sidebar::persistencia
