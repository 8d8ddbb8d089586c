/*
 * Keeps one request visible to readers from its start to its end. Announcing cleans the three
 * texts, writes a line under "uso" and returns a guard that holds the path. Closing the guard puts
 * the outcome under "ultimo" and then removes the "uso" file, while merely destroying it removes
 * that file and records no outcome. A failed write is not reported: the guard is returned all the
 * same, just without a path.
 */
#include "ia_latido/latido.hpp"

#include <fmt/format.h>
#include <unistd.h>

#include <system_error>
#include <utility>

#include "ia_latido/lineas.hpp"
#include "interno.hpp"

namespace ia_latido {

namespace {

std::string_view primera_linea(std::string_view texto) {
  texto = texto.substr(0, texto.find('\n'));
  if (texto.ends_with('\r')) texto.remove_suffix(1);
  return texto;
}

// <raiz>/<carpeta>/<nombre> written whole, when the root and the folder are this user's own.
std::optional<std::filesystem::path> escribir_en(const std::filesystem::path& raiz,
                                                 std::string_view carpeta, std::string_view nombre,
                                                 std::string_view linea) {
  const std::filesystem::path dir = raiz / carpeta;
  // The root is checked and made before the folder inside it. Making the folder first would create
  // a missing root as a mere parent, with the default mode instead of 0700.
  if (!interno::carpeta_propia(raiz, true) || !interno::carpeta_propia(dir, true))
    return std::nullopt;
  std::filesystem::path archivo = dir / nombre;
  if (!interno::escribir_entero(raiz, archivo, linea)) return std::nullopt;
  return archivo;
}

}  // namespace

Latido::Latido(std::filesystem::path raiz, std::string app, std::string backend, std::string model,
               std::uint64_t inicio_us, std::optional<std::filesystem::path> archivo_uso,
               plat::sys::WallClock reloj)
    : raiz_(std::move(raiz)),
      app_(std::move(app)),
      backend_(std::move(backend)),
      model_(std::move(model)),
      inicio_us_(inicio_us),
      archivo_uso_(std::move(archivo_uso)),
      reloj_(std::move(reloj)) {}

// The path and the open flag are taken out of `other`, not just copied, so its destructor and a
// late close on it do nothing.
Latido::Latido(Latido&& other) noexcept
    : raiz_(std::move(other.raiz_)),
      app_(std::move(other.app_)),
      backend_(std::move(other.backend_)),
      model_(std::move(other.model_)),
      inicio_us_(other.inicio_us_),
      archivo_uso_(std::exchange(other.archivo_uso_, std::nullopt)),
      reloj_(std::move(other.reloj_)),
      abierto_(std::exchange(other.abierto_, false)) {}

Latido::~Latido() {
  if (abierto_) retirar_uso();
}

void Latido::ok() && {
  cerrar(true, "");
}

void Latido::fallo(std::string_view error) && {
  cerrar(false, error);
}

void Latido::cerrar(bool ok, std::string_view error) {
  // The first close clears the flag, so a second one writes nothing and the destructor has nothing
  // left to withdraw.
  if (!abierto_) return;
  abierto_ = false;
  const std::uint64_t fin_us = interno::micros(reloj_);
  const Ultimo ultimo{
      .app = app_,
      .backend = backend_,
      .model = model_,
      .error = limpio(primera_linea(error)),
      .fin_us = fin_us,
      .dur_ms = fin_us >= inicio_us_ ? (fin_us - inicio_us_) / 1000 : 0,
      .ok = ok,
  };
  // The result goes in before the running file goes away, so a request that has left "uso" already
  // has its result in place if the write worked. The file is named after the application alone, so
  // each result replaces that application's previous one.
  escribir_en(raiz_, "ultimo", app_, linea_ultimo(ultimo));
  retirar_uso();
}

void Latido::retirar_uso() {
  if (!archivo_uso_) return;
  std::error_code ignored;
  std::filesystem::remove(*std::exchange(archivo_uso_, std::nullopt), ignored);
}

Latido anunciar_en(const std::filesystem::path& raiz, std::string_view app,
                   std::string_view backend, std::string_view model, const Plataforma& plataforma) {
  Uso uso{limpio(app), limpio(backend), limpio(model), interno::micros(plataforma.reloj)};
  const std::uint64_t seq = SEQ.fetch_add(1, std::memory_order_relaxed);
  // The pid stands second from the right, where the reader looks for it, so an application name
  // may itself contain "-", as in "a-b-4711-0".
  const std::string nombre = fmt::format("{}-{}-{}", uso.app, ::getpid(), seq);
  auto archivo = escribir_en(raiz, "uso", nombre, linea_uso(uso));
  return Latido(raiz, std::move(uso.app), std::move(uso.backend), std::move(uso.model),
                uso.inicio_us, std::move(archivo), plataforma.reloj);
}

Latido anunciar(std::string_view app, std::string_view backend, std::string_view model,
                const Plataforma& plataforma) {
  return anunciar_en(raiz(plataforma), app, backend, model, plataforma);
}

Latido anunciar_auto(std::string_view backend, std::string_view model,
                     const Plataforma& plataforma) {
  return anunciar(app_por_defecto(plataforma), backend, model, plataforma);
}

}  // namespace ia_latido
