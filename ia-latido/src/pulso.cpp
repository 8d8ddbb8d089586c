/*
 * Builds a snapshot of the heartbeat from the two folders under the root. Each file passes from
 * raw bytes to UTF-8 text to a parsed record, and the records are then sorted newest first, an
 * order that the search for a fresh failure relies on. Reading "uso" also clears away dead
 * entries, so a read can change the disk. A root or folder that fails the ownership check simply
 * yields no entries.
 */
#include "ia_latido/pulso.hpp"

#include <algorithm>
#include <system_error>

#include "interno.hpp"
#include "plat/sys/read_file.hpp"
#include "plat/unicode.hpp"

namespace ia_latido {

namespace {

constexpr std::uint64_t kUsoCaduca_us = 600'000'000;    // 10 minutes
constexpr std::uint64_t kFalloFresco_us = 300'000'000;  // 5 minutes

std::uint64_t desde(std::uint64_t antes, std::uint64_t ahora) {
  // A time after `ahora` counts as age 0; a plain unsigned subtraction would wrap round to a huge
  // age and make the entry look expired.
  return ahora > antes ? ahora - antes : 0;
}

// The file's text when it can be read as UTF-8, never through a link.
std::optional<std::string> texto_de(const std::filesystem::path& archivo) {
  auto bytes = plat::sys::read_file(archivo, {.follow_links = false});
  if (!bytes || !plat::unicode::is_valid_utf8(*bytes)) return std::nullopt;
  return std::move(*bytes);
}

// The pid in "<app>-<pid>-<seq>": the second piece from the right when cut at "-".
std::optional<std::uint64_t> pid_de(std::string_view nombre) {
  // "a-b-4711-3" is first cut to "a-b-4711", and the piece after its last "-" gives 4711. A name
  // without any "-" has no pid.
  const auto ultimo = nombre.rfind('-');
  if (ultimo == std::string_view::npos) return std::nullopt;
  nombre = nombre.substr(0, ultimo);
  const auto previo = nombre.rfind('-');
  return interno::numero(previo == std::string_view::npos ? nombre : nombre.substr(previo + 1),
                         UINT32_MAX);
}

bool proceso_ido(const std::filesystem::path& proc, std::string_view nombre) {
  const auto pid = pid_de(nombre);
  std::error_code ec;
  if (!pid || !std::filesystem::is_directory(proc, ec)) return false;
  // The process counts as gone only when the lookup itself worked; an error here keeps the file.
  return !std::filesystem::exists(proc / std::to_string(*pid), ec) && !ec;
}

// Each entry of a folder of this user's own; entries that cannot be listed are skipped.
template <class Visita>
void recorrer(const std::filesystem::path& carpeta, Visita&& visita) {
  if (!interno::carpeta_propia(carpeta, false)) return;
  std::error_code ec;
  for (std::filesystem::directory_iterator it(carpeta, ec), fin; !ec && it != fin; it.increment(ec))
    visita(it->path());
}

}  // namespace

std::vector<std::string> Pulso::apps_activas() const {
  std::vector<std::string> apps;
  for (const Uso& u : usos)
    apps.push_back(u.app);
  std::sort(apps.begin(), apps.end());
  // unique drops only equal neighbours, so the sort has to come first.
  apps.erase(std::unique(apps.begin(), apps.end()), apps.end());
  return apps;
}

std::optional<Ultimo> Pulso::fallo_fresco(std::uint64_t ahora_us) const {
  for (const Ultimo& u : ultimos) {
    // The list runs from newest to oldest, so the first match is the newest failure. One exactly 5
    // minutes old is no longer fresh.
    if (!u.ok && desde(u.fin_us, ahora_us) < kFalloFresco_us) return u;
  }
  return std::nullopt;
}

Pulso leer_en(const std::filesystem::path& raiz, const Plataforma& plataforma) {
  Pulso pulso;
  if (!interno::carpeta_propia(raiz, false)) return pulso;
  // The clock is read once, so all files are judged against the same moment.
  const std::uint64_t ahora = interno::micros(plataforma.reloj);

  recorrer(raiz / "uso", [&](const std::filesystem::path& archivo) {
    const auto texto = texto_de(archivo);
    if (!texto) return;
    const auto uso = leer_uso(*texto);
    // The test for a missing record comes first because the next one dereferences it. A request
    // exactly 10 minutes old is still kept.
    if (!uso || desde(uso->inicio_us, ahora) > kUsoCaduca_us ||
        proceso_ido(plataforma.proc, archivo.filename().native())) {
      std::error_code ignored;
      std::filesystem::remove(archivo, ignored);
      return;
    }
    pulso.usos.push_back(std::move(*uso));
  });
  std::stable_sort(pulso.usos.begin(), pulso.usos.end(),
                   [](const Uso& a, const Uso& b) { return a.inicio_us > b.inicio_us; });

  recorrer(raiz / "ultimo", [&](const std::filesystem::path& archivo) {
    const auto texto = texto_de(archivo);
    if (!texto) return;
    if (auto ultimo = leer_ultimo(*texto)) pulso.ultimos.push_back(std::move(*ultimo));
  });
  std::stable_sort(pulso.ultimos.begin(), pulso.ultimos.end(),
                   [](const Ultimo& a, const Ultimo& b) { return a.fin_us > b.fin_us; });
  return pulso;
}

Pulso leer(const Plataforma& plataforma) {
  return leer_en(raiz(plataforma), plataforma);
}

}  // namespace ia_latido
