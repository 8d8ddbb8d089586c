/*
 * Keeps a recording clock in a small JSON file, so that a take can show a requested time and the
 * gradient can carry on from one take to the next. The functions arranque, cierre, clavar and
 * quitar_estacas take a record and return a changed copy; the functions that edit the stored
 * record read the file, compute the new record and hand it to guardar. The display queries go
 * through reloj_de_grabacion instead, whose copy in the shared state may be up to 500 ms old and
 * is not refreshed by guardar.
 */
#include "vesk_config/reloj.hpp"

#include <time.h>

#include <algorithm>
#include <chrono>

#include "plat/json.hpp"
#include "plat/sys/atomic_file.hpp"
#include "plat/sys/read_file.hpp"
#include "plat/unicode/text.hpp"
#include "shared_state.hpp"
#include "vesk_config/config.hpp"

namespace vesk_config {

namespace fs = std::filesystem;

namespace {

constexpr std::string_view kClockFile = "reloj-de-grabacion.json";

bool listed(std::span<const std::uint32_t> numbers, std::uint32_t n) {
  return std::find(numbers.begin(), numbers.end(), n) != numbers.end();
}

// tm_isdst is left out on purpose, since leer_hora_falsa varies it between attempts.
bool same_fields(const tm& a, const tm& b) {
  return a.tm_year == b.tm_year && a.tm_mon == b.tm_mon && a.tm_mday == b.tm_mday &&
         a.tm_hour == b.tm_hour && a.tm_min == b.tm_min && a.tm_sec == b.tm_sec;
}

// The whole text in `format`, or none; fields strptime does not set stay 0 (midnight).
std::optional<tm> parse_exactly(const std::string& text, const char* format) {
  tm fields{};
  const char* end = ::strptime(text.c_str(), format, &fields);
  // strptime is content with a prefix: the date-only format would accept "2024-05-01 10:30" and
  // stop before the hour. Requiring the end of the text rejects that.
  if (!end || *end != '\0') return std::nullopt;
  return fields;
}

}  // namespace

// ---- The record ----

const Estaca* RelojDeGrabacion::estaca(std::uint32_t n) const {
  // The result points into estacas, so adding or removing stakes invalidates it; it is null when
  // no stake has that number.
  const auto it =
      std::find_if(estacas.begin(), estacas.end(), [&](const Estaca& e) { return e.n == n; });
  return it == estacas.end() ? nullptr : &*it;
}

std::optional<std::uint32_t> RelojDeGrabacion::partida() const {
  // An explicit choice counts only while its stake exists; otherwise the stake the current take
  // came from is used, without checking that it still exists.
  if (desde && estaca(*desde)) return desde;
  return toma_desde;
}

std::uint32_t RelojDeGrabacion::proxima() const {
  std::uint32_t next = 0;
  // One past the highest number, not the count, so a gap left by a removed stake is not filled:
  // stakes 0 and 4 give 5, and no stakes give 0.
  for (const Estaca& e : estacas)
    next = std::max(next, static_cast<std::uint32_t>(e.n + 1u));
  return next;
}

RelojDeGrabacion cierre(const RelojDeGrabacion& reloj, double now) {
  RelojDeGrabacion c = reloj;
  // Shown time advances one for one with real time, the gradient by velocidad. Ten seconds from
  // hora_inicio 1000 and gradiente_inicio 40 at velocidad 2.5 end at 1010 and 65. A record that is
  // not recording keeps its end values, so closing it twice changes nothing.
  if (reloj.grabando) {
    const double d = now - reloj.real_inicio;
    c.hora_fin = reloj.hora_inicio + d;
    c.gradiente_fin = reloj.velocidad * d + reloj.gradiente_inicio;
  }
  c.grabando = false;
  return c;
}

RelojDeGrabacion clavar(const RelojDeGrabacion& reloj, double now, std::string archivo) {
  // Closing comes first because the stake stores the end time and gradient that cierre works out.
  RelojDeGrabacion c = cierre(reloj, now);
  const std::uint32_t n = c.proxima();
  c.estacas.push_back(
      Estaca{n, c.hora_fin, c.gradiente_fin, c.toma_desde, now, std::move(archivo)});
  // Only now may toma_desde move on: the stake just added took the old value as its parent.
  c.toma_desde = n;
  c.desde = std::nullopt;
  return c;
}

RelojDeGrabacion arranque(const RelojDeGrabacion& reloj, const VeskConfig& config, double now) {
  const std::string pedida(plat::unicode::trim_white_space(config.recording_fake_time));
  const std::optional<double> pedido = leer_hora_falsa(pedida);
  RelojDeGrabacion r = reloj;  // keeps the stakes, hora_fin and gradiente_fin
  r.grabando = true;
  r.real_inicio = now;
  // The setting is in hundredths and capped at 1000, so 250 gives 2.5 and the highest speed is 10.
  r.velocidad = static_cast<double>(std::min(config.recording_gradient_speed, 1000u)) / 100.0;
  r.arco = config.recording_gradient_span;
  r.hora_pedida = pedida;

  // Resuming from a chosen stake always takes its gradient, but its time only when a readable time
  // is requested; otherwise the real time is shown. The pointer goes into the input record, so
  // changing r leaves it valid.
  if (const Estaca* from = reloj.desde ? reloj.estaca(*reloj.desde) : nullptr) {
    r.hora_inicio = pedido ? from->hora : now;
    r.gradiente_inicio = from->gradiente;
    r.toma_desde = from->n;
    r.desde = std::nullopt;
    return r;
  }

  // Asking again for the same text continues where the last take ended: a request for 10:00 after
  // a 90-second take starts at 10:01:30. The texts are compared, so the same time written
  // differently starts over.
  const bool repeat = pedida == reloj.hora_pedida && reloj.hora_fin > 0;
  r.hora_inicio = !pedido ? now : repeat ? reloj.hora_fin : *pedido;
  // An end gradient of 0 means there is nothing to continue, so the take starts at the phase
  // gradiente_en gives the desktop at this moment.
  r.gradiente_inicio =
      reloj.gradiente_fin == 0 ? now * velocidad_del_escritorio(config) : reloj.gradiente_fin;
  r.desde = std::nullopt;
  r.toma_desde = reloj.toma_desde;
  // A new lineage starts at an origin stake; a continued one (or one without a request, once
  // there are stakes) does not.
  if (reloj.estacas.empty() || (!pedida.empty() && !repeat)) {
    const std::uint32_t n = r.proxima();
    // An origin stake has no parent and no file, so removing it adds no name to the list
    // quitar_estacas returns.
    r.estacas.push_back(Estaca{n, r.hora_inicio, r.gradiente_inicio, std::nullopt, now, ""});
    r.toma_desde = n;
  }
  return r;
}

std::pair<RelojDeGrabacion, std::vector<std::string>> quitar_estacas(
    const RelojDeGrabacion& reloj, std::span<const std::uint32_t> numbers) {
  std::vector<std::string> files;
  RelojDeGrabacion r = reloj;
  r.estacas.clear();
  for (const Estaca& e : reloj.estacas) {
    if (!listed(numbers, e.n)) {
      r.estacas.push_back(e);
    } else if (!e.archivo.empty()) {
      files.push_back(e.archivo);
    }
  }
  // Removing the last stake resets the whole record, end time and gradient included, not just the
  // list.
  if (r.estacas.empty()) return {RelojDeGrabacion{}, std::move(files)};

  const std::optional<std::uint32_t> p = reloj.partida();
  // While the starting stake survives, the choice and the lineage stay as they were.
  if (!p || !listed(numbers, *p)) return {std::move(r), std::move(files)};
  // Back up the lineage to the nearest surviving ancestor; the bound stops a cycle of stakes.
  std::optional<std::uint32_t> b = p;
  r.desde = r.toma_desde = std::nullopt;
  for (std::size_t i = 0; b && i < reloj.estacas.size() + 1; ++i) {
    if (!listed(numbers, *b)) {
      r.desde = r.toma_desde = b;
      break;
    }
    // The walk looks in the input record because r has already lost the removed stakes and their
    // parent links. With 2 descending from 1 and 1 from 0, removing 1 and 2 moves the start from 2
    // to 0.
    const Estaca* e = reloj.estaca(*b);
    b = e ? e->desde : std::nullopt;
  }
  return {std::move(r), std::move(files)};
}

double velocidad_del_escritorio(const VeskConfig& config) {
  return static_cast<double>(std::min(config.accent_gradient_speed, 1000u)) / 100.0;
}

double gradiente_en(const RelojDeGrabacion& reloj, const VeskConfig& config, double t) {
  // During a take the speed comes from the record, so changing the settings does not make the
  // gradient jump.
  if (reloj.grabando) return (t - reloj.real_inicio) * reloj.velocidad + reloj.gradiente_inicio;
  return t * velocidad_del_escritorio(config);
}

std::optional<double> leer_hora_falsa(std::string_view text) {
  const std::string trimmed(plat::unicode::trim_white_space(text));
  if (trimmed.empty()) return std::nullopt;
  std::optional<tm> fields;
  for (const char* format : {"%Y-%m-%d %H:%M:%S", "%Y-%m-%d %H:%M", "%Y-%m-%d"}) {
    if ((fields = parse_exactly(trimmed, format))) break;
  }
  if (!fields) return std::nullopt;
  // Try the instant as standard time and as daylight-saving time; keep those that read back as
  // the same local fields. None survives in a gap (or for a date like 30 February, which mktime
  // would move), two for an ambiguous time, of which the earlier wins.
  std::optional<time_t> best;
  for (const int dst : {0, 1}) {
    // Each attempt needs a fresh copy, as mktime rewrites the fields it is given.
    tm attempt = *fields;
    attempt.tm_isdst = dst;
    const time_t t = ::mktime(&attempt);
    tm back{};
    if (!::localtime_r(&t, &back) || !same_fields(back, *fields)) continue;
    if (!best || t < *best) best = t;
  }
  if (!best) return std::nullopt;
  return static_cast<double>(*best);
}

// ---- The file ----

std::string escribir_reloj(const RelojDeGrabacion& reloj) {
  return plat::json::to_text(reloj);
}

RelojDeGrabacion leer_reloj(std::string_view text) {
  auto reloj = plat::json::from_text<RelojDeGrabacion>(text);
  return reloj ? std::move(*reloj) : RelojDeGrabacion{};
}

double reloj_real(const Platform& platform) {
  const auto since = platform.wall_clock().time_since_epoch();
  // A wall clock set before its epoch reads as 0, never as a negative time.
  if (since.count() < 0) return 0;
  const auto seconds = std::chrono::duration_cast<std::chrono::seconds>(since);
  const auto nanos = std::chrono::duration_cast<std::chrono::nanoseconds>(since - seconds);
  return static_cast<double>(seconds.count()) + static_cast<double>(nanos.count()) / 1e9;
}

std::optional<fs::path> ruta_del_reloj(const std::optional<fs::path>& home,
                                       const Platform& platform) {
  // A given home takes precedence over the platform's state directory.
  if (home) return *home / ".local" / "state" / "vesk" / kClockFile;
  const auto dir = platform.state_dir ? platform.state_dir() : std::nullopt;
  if (!dir) return std::nullopt;
  return *dir / kClockFile;
}

RelojDeGrabacion reloj_de_grabacion_en(const std::optional<fs::path>& home,
                                       const Platform& platform) {
  const auto path = ruta_del_reloj(home, platform);
  if (!path) return {};
  const auto text = plat::sys::read_file(*path);
  return text ? leer_reloj(*text) : RelojDeGrabacion{};
}

RelojDeGrabacion reloj_de_grabacion(const Platform& platform) {
  // Taken before the lock: a thread that waited for another's read then has a time close to the
  // cached one, or earlier, and reuses that result even if the read was slow.
  const auto entry = platform.monotonic_clock();
  SharedState& shared = *platform.shared;
  std::lock_guard lock(shared.clock_mutex);
  if (shared.clock && entry - shared.clock->at < std::chrono::milliseconds(500))
    return shared.clock->reloj;
  shared.clock = SharedState::Cached{entry, reloj_de_grabacion_en(std::nullopt, platform)};
  return shared.clock->reloj;
}

double reloj_ahora(const Platform& platform) {
  const RelojDeGrabacion reloj = reloj_de_grabacion(platform);
  const double now = reloj_real(platform);
  // With real_inicio 5000 and hora_inicio 1000, a real time of 5010 shows as 1010.
  return reloj.grabando ? now - reloj.real_inicio + reloj.hora_inicio : now;
}

double tiempo_del_gradiente(const VeskConfig& config, const Platform& platform) {
  return gradiente_en(reloj_de_grabacion(platform), config, reloj_real(platform));
}

std::uint32_t arco_del_gradiente(const VeskConfig& config, const Platform& platform) {
  const RelojDeGrabacion reloj = reloj_de_grabacion(platform);
  // A recorded span of 0 means none was set for the take, so the desktop's span applies.
  return reloj.grabando && reloj.arco != 0 ? reloj.arco : config.accent_gradient_span;
}

// Best effort: without a path nothing is written, and failures to create the folder or write the
// file are not reported.
void guardar(const RelojDeGrabacion& reloj, const std::optional<fs::path>& home,
             const Platform& platform) {
  const auto path = ruta_del_reloj(home, platform);
  if (!path) return;
  std::error_code ignored;
  fs::create_directories(path->parent_path(), ignored);
  fs::path temp = *path;
  temp += ".tmp";  // "reloj-de-grabacion.json.tmp"
  (void)plat::sys::write_atomic(*path, temp, escribir_reloj(reloj));
}

void empezar_grabacion_en(const std::optional<fs::path>& home, const VeskConfig& config,
                          const Platform& platform) {
  // Reads the file itself rather than the cached copy, so the take builds on the record as last
  // stored.
  guardar(arranque(reloj_de_grabacion_en(home, platform), config, reloj_real(platform)), home,
          platform);
}

void terminar_grabacion_en(const std::optional<fs::path>& home, const Platform& platform) {
  guardar(cierre(reloj_de_grabacion_en(home, platform), reloj_real(platform)), home, platform);
}

void clavar_estaca_en(const std::optional<fs::path>& home, std::string archivo,
                      const Platform& platform) {
  guardar(clavar(reloj_de_grabacion_en(home, platform), reloj_real(platform), std::move(archivo)),
          home, platform);
}

void elegir_estaca(std::optional<std::uint32_t> choice, const Platform& platform) {
  RelojDeGrabacion reloj = reloj_de_grabacion_en(std::nullopt, platform);
  // A number with no stake clears the choice instead of keeping the previous one.
  reloj.desde = choice && reloj.estaca(*choice) ? choice : std::nullopt;
  guardar(reloj, std::nullopt, platform);
}

void borrar_estacas(const Platform& platform) {
  // Stores an empty record in place of the old one; the files its stakes name are not touched.
  guardar(RelojDeGrabacion{}, std::nullopt, platform);
}

std::vector<std::string> borrar_tomas(std::span<const std::uint32_t> numbers,
                                      const Platform& platform) {
  // Only the record changes here; the names of the removed stakes' files go back to the caller.
  auto [reloj, files] = quitar_estacas(reloj_de_grabacion_en(std::nullopt, platform), numbers);
  guardar(reloj, std::nullopt, platform);
  return files;
}

}  // namespace vesk_config
