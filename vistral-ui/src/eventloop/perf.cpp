/*
 * Collects timing samples of frames and turns each full window of them into one line of text. A
 * frame's sample enters through submit, waits in a buffer of its thread, and goes to report once
 * the configured interval is reached; report adds the shared counters and linea does the
 * arithmetic and the layout. Time between frames is measured apart: sellar_fin marks the end of a
 * frame, hueco reads the gap since then, and CronometroOtros adds up event handling until
 * tomar_otros collects it. These marks and sums are per thread, so they must be used on the thread
 * that draws. A separate counter paces the hints about repaint boundaries.
 */
#include "vistral_ui/perf.hpp"

#include <fmt/format.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cmath>
#include <utility>

#include "plat/sys/diag.hpp"
#include "vistral_hal/aviso.hpp"
#include "vistral_ui/alloc.hpp"
#include "vistral_ui/switches.hpp"

namespace vistral_ui::perf {

namespace {

// Written and read by the UI thread; the counters by the frame pipeline.
constinit std::atomic<std::uint64_t> tam_view{0};
constinit std::atomic<std::uint64_t> censo_total{0};
constinit std::atomic<std::uint64_t> censo_raros{0};
constinit std::atomic<bool> censo_hecho{false};
constinit std::atomic<std::uint64_t> retenidos{0};
constinit std::atomic<std::uint64_t> ocluidos{0};
// The values at the last report; the counters themselves only grow, and report prints the
// difference.
constinit std::atomic<std::uint64_t> previo_retenidos{0};
constinit std::atomic<std::uint64_t> previo_ocluidos{0};

thread_local std::vector<FrameSample> buf;
// Empty until the first frame has ended.
thread_local std::optional<plat::sys::MonotonicClock::time_point> fin_previo;
thread_local double otros = 0.0;
thread_local std::uint64_t cuadros_hint = 0;

// Converts a clock duration to microseconds, with whole seconds and the remainder converted apart.
// 1,500,000 ns gives 0 s plus 0.0015 s, which is 1500 µs.
double us(plat::sys::MonotonicClock::duration d) {
  const auto ns = std::chrono::duration_cast<std::chrono::nanoseconds>(d).count();
  return (static_cast<double>(ns / 1'000'000'000) + static_cast<double>(ns % 1'000'000'000) / 1e9) *
         1e6;
}

struct MediaP95 {
  double media = 0;
  double p95 = 0;
};

// Mean and 95th percentile of one field. The samples must not be empty: the index below is capped
// at size minus one, which would wrap around for zero.
template <class Campo>
MediaP95 medir(std::span<const FrameSample> s, Campo campo) {
  std::vector<double> v;
  v.reserve(s.size());
  for (const FrameSample& f : s)
    v.push_back(static_cast<double>(campo(f)));
  double suma = 0;
  for (double x : v)
    suma += x;
  std::sort(v.begin(), v.end());
  const double c = static_cast<double>(s.size());
  // The percentile is a real sample, not an interpolation. With 100 samples the index is 95, the
  // 96th smallest; with a single sample it is 0.
  const auto i = std::min(static_cast<std::size_t>(std::floor(c * 0.95)), s.size() - 1);
  return {suma / c, v[i]};
}

template <class Campo>
double media(std::span<const FrameSample> s, Campo campo) {
  return medir(s, campo).media;
}

template <class Bandera>
std::size_t contar(std::span<const FrameSample> s, Bandera bandera) {
  return static_cast<std::size_t>(std::count_if(s.begin(), s.end(), bandera));
}

// Subtraction that stops at zero, so a counter that went backwards does not wrap to a huge number.
std::uint64_t menos(std::uint64_t a, std::uint64_t b) {
  return a > b ? a - b : 0;
}

std::string segmento_alloc(std::span<const FrameSample> s, std::uint64_t asignaciones) {
  // The process-wide count serves only as a sign that allocations are being counted; the figures
  // printed below come from the samples.
  if (asignaciones == 0) return " | alloc n/a (--features vistral-ui/perf-alloc)";
  const MediaP95 a = medir(s, [](auto& f) { return f.alloc_total; });
  const double k = media(s, [](auto& f) { return f.bytes_total; }) / 1024.0;
  const double av = media(s, [](auto& f) { return f.alloc_view; });
  const double am = media(s, [](auto& f) { return f.alloc_mount; });
  const double al = media(s, [](auto& f) { return f.alloc_layout; });
  const double ap = media(s, [](auto& f) { return f.alloc_paint; });
  const double kv = media(s, [](auto& f) { return f.bytes_view; }) / 1024.0;
  const double km = media(s, [](auto& f) { return f.bytes_mount; }) / 1024.0;
  const double kl = media(s, [](auto& f) { return f.bytes_layout; }) / 1024.0;
  const double kp = media(s, [](auto& f) { return f.bytes_paint; }) / 1024.0;
  // What the four named phases do not explain. Clamped because rounding, or phases that add up to
  // more than the total, could make it negative.
  const double resto = std::max(a.media - av - am - al - ap, 0.0);
  const double resto_k = std::max(k - kv - km - kl - kp, 0.0);
  return fmt::format(
      " | alloc {:.0f}/{:.0f} ({:.0f} KB) [view {:.0f}·{:.0f}K mount {:.0f}·{:.0f}K layout "
      "{:.0f}·{:.0f}K paint {:.0f}·{:.0f}K resto {:.0f}·{:.0f}K]",
      a.media, a.p95, k, av, kv, am, km, al, kl, ap, kp, resto, resto_k);
}

}  // namespace

std::optional<std::uint64_t> interval() {
  return switches::perf_interval();
}
std::optional<std::uint64_t> boundary_hint() {
  return switches::boundary_hint();
}

void set_tam_view(std::uint64_t bytes) {
  tam_view.store(bytes, std::memory_order_relaxed);
}
void set_censo(std::uint64_t total, std::uint64_t raros) {
  censo_total.store(total, std::memory_order_relaxed);
  censo_raros.store(raros, std::memory_order_relaxed);
}
// The exchange hands true to exactly one caller in the life of the process, even if two threads
// ask at once.
bool tomar_censo_una_vez() {
  return !censo_hecho.exchange(true);
}
void contar_retenido() {
  retenidos.fetch_add(1, std::memory_order_relaxed);
}
void contar_ocluido() {
  ocluidos.fetch_add(1, std::memory_order_relaxed);
}

// Without an interval nothing is stored, so the buffer does not grow while measuring is off. With
// an interval of 120, the 120th sample triggers the report and the next window starts empty.
void submit(const FrameSample& sample) {
  const std::optional<std::uint64_t> n = interval();
  if (!n) return;
  buf.push_back(sample);
  if (buf.size() >= *n) {
    report(buf);
    buf.clear();  // keeps its capacity for the next window
  }
}

// A view into this thread's buffer, not a copy: the next submit may reallocate or clear it, so it
// must not be kept.
std::span<const FrameSample> pendientes() {
  return buf;
}

// Builds the text from the samples and the context alone, without touching the shared counters. An
// empty window gives an empty string, which also keeps medir within its precondition.
std::string linea(std::span<const FrameSample> s, const Contexto& ctx) {
  if (s.empty()) return {};
  const MediaP95 total = medir(s, [](auto& f) { return f.total_us; });
  const MediaP95 view = medir(s, [](auto& f) { return f.view_us; });
  const MediaP95 mount = medir(s, [](auto& f) { return f.mount_us; });
  const MediaP95 layout = medir(s, [](auto& f) { return f.layout_us; });
  const MediaP95 paint = medir(s, [](auto& f) { return f.paint_us; });
  const MediaP95 raster = medir(s, [](auto& f) { return f.raster_us; });
  const MediaP95 gpu = medir(s, [](auto& f) { return f.gpu_us; });
  const MediaP95 present = medir(s, [](auto& f) { return f.present_us; });
  const MediaP95 acquire = medir(s, [](auto& f) { return f.acquire_us; });
  const MediaP95 entre = medir(s, [](auto& f) { return f.entre_us; });
  const double eventos = media(s, [](auto& f) { return f.otros_us; });
  const double over_paint = media(s, [](auto& f) { return f.over_paint_us; });
  const double over_tex = media(s, [](auto& f) { return f.over_tex_us; });
  const double over_raster = media(s, [](auto& f) { return f.over_raster_us; });
  const double submit = media(s, [](auto& f) { return f.submit_us; });
  // The largest tree of the window, not the mean.
  std::uint64_t nodos = 0;
  for (const FrameSample& f : s)
    nodos = std::max(nodos, f.nodos);

  // The part of the gap between frames not spent on events. The two are measured separately, so
  // the difference is held at zero or above.
  const double ocio = std::max(entre.media - eventos, 0.0);
  // Wall time per frame is gap plus acquire plus total. With means of 10000, 600 and 6000 µs that
  // is 16600 µs, or 60.2 fps.
  const double pared = entre.media + acquire.media + total.media;
  const double fps = pared > 0 ? 1'000'000.0 / pared : 0.0;

  // The boundary counts in the samples are read as running totals, so the window's figure is last
  // minus first. A single sample therefore prints no boundary part.
  const std::uint64_t hits = menos(s.back().boundary_hits, s.front().boundary_hits);
  const std::uint64_t miss = menos(s.back().boundary_miss, s.front().boundary_miss);
  const std::string boundary =
      hits + miss == 0 ? "" : fmt::format(" | boundary {} hits / {} miss", hits, miss);

  const std::size_t salteados = contar(s, [](auto& f) { return f.salteado; });
  const std::string saltos = salteados == 0 && ctx.retenidos == 0 && ctx.tapados == 0
                                 ? ""
                                 : fmt::format(" | salteados {}/{} retenidos {} tapados {}",
                                               salteados, s.size(), ctx.retenidos, ctx.tapados);

  // Left out when the four means add up to zero, so windows without this work get a shorter line.
  const std::string over =
      over_paint + over_tex + over_raster + submit <= 0
          ? ""
          : fmt::format(
                " | over-paint {:.0f} over-tex {:.0f} over-raster {:.0f} over-cache {}/{} submit "
                "{:.0f}",
                over_paint, over_tex, over_raster,
                contar(s, [](auto& f) { return f.over_cache_hit; }), s.size(), submit);

  // With 30 rare nodes out of 200 this prints 30/200 and 15%; a total of zero is skipped before it
  // can divide.
  const std::string censo =
      ctx.censo_total == 0 ? ""
                           : fmt::format(" rare={}/{}({:.0f}%)", ctx.censo_raros, ctx.censo_total,
                                         static_cast<double>(ctx.censo_raros) * 100.0 /
                                             static_cast<double>(ctx.censo_total));

  // The arguments are numbered, and {0}, the sample count, and {4}, the mean total, are used more
  // than once. Inserting an argument in the middle shifts the later numbers, so the text must be
  // changed with it.
  return fmt::format(
      "[vistral-perf] n={0} nodes={1} View={2}B{3} | total {4:.0f}/{5:.0f} | view {6:.0f}/{7:.0f} "
      "mount {8:.0f}/{9:.0f} layout {10:.0f}/{11:.0f} paint {12:.0f}/{13:.0f} raster "
      "{14:.0f}/{15:.0f} gpu {16:.0f}/{17:.0f} present {18:.0f}/{19:.0f} µs (media/p95) | pared "
      "{20:.0f} = entre {21:.0f}/{22:.0f} (eventos {23:.0f} + ocio {24:.0f}) + acquire "
      "{25:.0f}/{26:.0f} + total {4:.0f} ⇒ {27:.1f} fps | layout-reuso {28}/{0} mount-reciclo "
      "{29}/{0} layout-reciclo {30}/{0}{31}{32}{33}{34}",
      s.size(), nodos, ctx.tam_view, censo, total.media, total.p95, view.media, view.p95,
      mount.media, mount.p95, layout.media, layout.p95, paint.media, paint.p95, raster.media,
      raster.p95, gpu.media, gpu.p95, present.media, present.p95, pared, entre.media, entre.p95,
      eventos, ocio, acquire.media, acquire.p95, fps,
      contar(s, [](auto& f) { return f.layout_reuso; }),
      contar(s, [](auto& f) { return f.mount_reciclo; }),
      contar(s, [](auto& f) { return f.layout_reciclo; }), saltos, boundary, over,
      segmento_alloc(s, ctx.asignaciones));
}

// The two counters are read once, and that same value is printed and stored as the new baseline.
// An increment that arrives in between falls into the next report instead of being lost.
void report(std::span<const FrameSample> samples) {
  if (samples.empty()) return;
  const std::uint64_t r = retenidos.load();
  const std::uint64_t o = ocluidos.load();
  const Contexto ctx{
      .tam_view = tam_view.load(std::memory_order_relaxed),
      .censo_total = censo_total.load(std::memory_order_relaxed),
      .censo_raros = censo_raros.load(std::memory_order_relaxed),
      .retenidos = menos(r, previo_retenidos.exchange(r)),
      .tapados = menos(o, previo_ocluidos.exchange(o)),
      .asignaciones = alloc::ASIGNACIONES.load(std::memory_order_relaxed),
  };
  vistral_hal::aviso::escribir(linea(samples, ctx));
}

// Speaks at most once every k calls: with a hint of 60, the 60th call prints and the count
// restarts. It restarts even when there is nothing to suggest, so an empty list waits out another
// full round.
void reportar_boundaries(std::span<const Sugerencia> sugerencias) {
  const std::optional<std::uint64_t> k = boundary_hint();
  if (!k) return;
  if (++cuadros_hint < *k) return;
  cuadros_hint = 0;
  if (sugerencias.empty()) return;
  std::uint64_t nodos = 0;
  for (const Sugerencia& s : sugerencias)
    nodos += s.nodos;
  plat::sys::write_line(
      plat::sys::Stream::Out,
      fmt::format("[vistral] {} subárbol(es) quieto(s), {} nodos que se repintan de gusto — "
                  "poneles .repaint_boundary(clave):",
                  sugerencias.size(), nodos));
  for (const Sugerencia& s : sugerencias)
    plat::sys::write_line(plat::sys::Stream::Out, s.descripcion);
}

void sellar_fin(const plat::sys::MonotonicClock& clock) {
  fin_previo = clock.now();
}

// Zero before the first sealed frame, so the first sample does not carry a made-up gap.
double hueco(const plat::sys::MonotonicClock& clock) {
  return fin_previo ? us(clock.now() - *fin_previo) : 0.0;
}

// Reads and clears in one step, so each stretch of event time is charged to one frame only.
double tomar_otros() {
  return std::exchange(otros, 0.0);
}

// The clock is read only while sampling is on. The destructor looks at inicio_, not at the switch,
// so a timer that did not start adds nothing.
CronometroOtros::CronometroOtros(const plat::sys::MonotonicClock& clock) : clock_(clock) {
  if (interval()) inicio_ = clock_.now();
}

// Adds to the running sum, since several events may come between two frames. Nested timers would
// count the shared time twice.
CronometroOtros::~CronometroOtros() {
  if (inicio_) otros += us(clock_.now() - *inicio_);
}

}  // namespace vistral_ui::perf
