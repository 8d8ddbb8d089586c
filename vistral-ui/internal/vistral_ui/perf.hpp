// Frame statistics, a developer aid switched on by VISTRAL_PERF: the frame pipeline hands over one
// sample per full frame, and every n samples one "[vistral-perf]" line reports the mean and 95th
// percentile of each phase, where the wall time between frames went, reuse and cache figures,
// skipped frames, over-layer costs and allocations. VISTRAL_BOUNDARY_HINT prints, every k-th
// frame, the subtrees that should become repaint boundaries. Nothing here changes what is shown.
//
//   if (perf::interval()) perf::submit(sample);
//   { perf::CronometroOtros t(clock); handle(event); }   // time spent outside frames
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "plat/sys/clock.hpp"

namespace vistral_ui::perf {

// One full frame. Durations in microseconds (0 when an instant was missing); allocation figures
// are differences of the counting allocator's counters.
struct FrameSample {
  double view_us = 0;
  double mount_us = 0;
  double layout_us = 0;
  double paint_us = 0;
  double raster_us = 0;
  double gpu_us = 0;
  double over_paint_us = 0;
  double over_tex_us = 0;
  double over_raster_us = 0;
  double submit_us = 0;
  double present_us = 0;
  double acquire_us = 0;
  double entre_us = 0;  // since the previous presented frame ended
  double otros_us = 0;  // handling events since the previous sample
  double total_us = 0;
  std::uint64_t nodos = 0;
  std::uint64_t boundary_hits = 0;  // cumulative since the repaint cache was made
  std::uint64_t boundary_miss = 0;
  std::uint64_t alloc_total = 0;
  std::uint64_t alloc_view = 0;
  std::uint64_t alloc_mount = 0;
  std::uint64_t alloc_layout = 0;
  std::uint64_t alloc_paint = 0;
  std::uint64_t bytes_total = 0;
  std::uint64_t bytes_view = 0;
  std::uint64_t bytes_mount = 0;
  std::uint64_t bytes_layout = 0;
  std::uint64_t bytes_paint = 0;
  bool over_cache_hit = false;
  bool salteado = false;
  bool layout_reuso = false;
  bool mount_reciclo = false;
  bool layout_reciclo = false;
};

// Statistics window n (none: off) and suggestion period k (none: no suggestions).
std::optional<std::uint64_t> interval();
std::optional<std::uint64_t> boundary_hint();

// ---- process-wide figures the frame pipeline keeps ----
void set_tam_view(std::uint64_t bytes);
void set_censo(std::uint64_t total, std::uint64_t raros);
// True for the first caller of the process only: the census is taken once.
bool tomar_censo_una_vez();
void contar_retenido();  // a frame kept the previous one
void contar_ocluido();   // the surface reported the window occluded

// ---- samples and the statistics line ----

// Stores the sample; every n samples reports them and starts a new window. Off: dropped.
void submit(const FrameSample& sample);
// The samples of the current window, not yet reported (this thread).
std::span<const FrameSample> pendientes();

// What the line needs besides the samples.
struct Contexto {
  std::uint64_t tam_view = 0;
  std::uint64_t censo_total = 0;  // 0: no census yet
  std::uint64_t censo_raros = 0;
  std::uint64_t retenidos = 0;     // since the previous report
  std::uint64_t tapados = 0;       // since the previous report
  std::uint64_t asignaciones = 0;  // the allocator's total; 0: not installed
};
// The statistics line for the samples; empty for none.
std::string linea(std::span<const FrameSample> samples, const Contexto& contexto);
// Prints the line for the samples with the process's figures, and moves the marks of retained
// and occluded frames to now.
void report(std::span<const FrameSample> samples);

// ---- repaint-boundary suggestions ----
struct Sugerencia {
  std::uint64_t nodos = 0;  // nodes of the quiet subtree
  std::string descripcion;  // one line
};
// Prints the suggestions on standard output every k-th call of this thread; an empty list on
// such a call prints nothing and still restarts the count.
void reportar_boundaries(std::span<const Sugerencia> sugerencias);

// ---- timing on the runtime's clock ----
void sellar_fin(const plat::sys::MonotonicClock& clock);  // a frame was presented
double hueco(const plat::sys::MonotonicClock& clock);     // µs since then, 0 before any
double tomar_otros();                                     // µs of event handling, reset to 0
// Adds the time of one event's handling to the next sample, while statistics are on.
class CronometroOtros {
 public:
  explicit CronometroOtros(const plat::sys::MonotonicClock& clock);
  ~CronometroOtros();
  CronometroOtros(const CronometroOtros&) = delete;
  CronometroOtros& operator=(const CronometroOtros&) = delete;

 private:
  const plat::sys::MonotonicClock& clock_;
  std::optional<plat::sys::MonotonicClock::time_point> inicio_;
};

}  // namespace vistral_ui::perf
