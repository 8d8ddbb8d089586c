// The layer probe: a developer's view of what nested paint layers cost. Painting asks for the
// cap on nested blend and opacity layers, asks whether the probe is on and, when it is, reports
// each painted range; once a second the gathered report is written as one line to standard
// error and appended to "vistral-capas.txt" in the user's runtime directory.
//
// The probe switches on with VISTRAL_DEBUG_CAPAS set to anything but "0", or while the marker
// file "vistral-capas" exists in the runtime directory (looked at most once a second).
//
//   LayerProbe probe({.clock = fake_clock, .env = Env::of({}), .runtime_dir = dir});
//   if (probe.active()) probe.report({.deepest = 3, .images_drawn = 1, .image_nodes = 2,
//                                      .nodes = 120});
#pragma once

#include <atomic>
#include <cstdint>
#include <filesystem>
#include <mutex>
#include <optional>
#include <vector>

#include "plat/sys/clock.hpp"
#include "plat/sys/diag.hpp"
#include "plat/sys/env.hpp"

namespace vistral_compositor::render::medicion {

// What one painted range did.
struct RangeReport {
  std::uint32_t deepest = 0;  // deepest layer nesting reached
  std::uint32_t images_drawn = 0;
  std::uint32_t image_nodes = 0;
  std::uint32_t nodes = 0;  // end − start
};

// Ranges of one node count since the last flush.
struct Forma {
  std::uint32_t nodes = 0;
  std::uint32_t calls = 0;
  std::uint32_t images_drawn = 0;
  std::uint32_t image_nodes = 0;
  std::uint32_t deepest = 0;
};

struct LayerProbeConfig {
  plat::sys::MonotonicClock clock = plat::sys::system_monotonic_clock();
  plat::sys::Env env = plat::sys::Env::of({});
  // Where the marker and the report live; none: only the variable switches the probe on, and
  // the report goes to standard error alone.
  std::optional<std::filesystem::path> runtime_dir;
  // Receives the report line; by default plat::sys::write_line.
  plat::sys::LineSink write;
};

class LayerProbe {
 public:
  explicit LayerProbe(LayerProbeConfig config);

  static constexpr std::uint32_t kDefaultMaxCapas = 4;
  // Cap on nested blend and opacity layers.
  std::uint32_t max_capas() const { return max_capas_.load(std::memory_order_relaxed); }
  // 0 is ignored.
  void set_max_capas(std::uint32_t n);

  // The variable's answer (read once, at construction), else the marker's, looked at again only
  // when a second or more has passed since the last look.
  bool active();
  // Adds the range to its node count's record; a second or more after the last flush, writes
  // the report line and empties the records.
  void report(const RangeReport& range);
  // The deepest nesting ever reported.
  std::uint32_t pico() const { return pico_.load(std::memory_order_relaxed); }

 private:
  void flush_locked();

  LayerProbeConfig config_;
  bool env_on_ = false;
  std::atomic<std::uint32_t> max_capas_{kDefaultMaxCapas};
  std::atomic<std::uint32_t> pico_{0};

  std::mutex cent_mutex_;
  std::optional<std::chrono::steady_clock::time_point> cent_at_;
  bool cent_result_ = false;

  std::mutex formas_mutex_;
  std::vector<Forma> formas_;
  std::optional<std::chrono::steady_clock::time_point> t0_;
  std::int64_t ultimo_ms_ = 0;
};

// The process-wide probe: the machine's clock and environment, the runtime directory.
LayerProbe& process_probe();
std::uint32_t max_capas();
void set_max_capas(std::uint32_t n);
bool sonda_capas_activa();
void reportar_capas(const RangeReport& report);

}  // namespace vistral_compositor::render::medicion
