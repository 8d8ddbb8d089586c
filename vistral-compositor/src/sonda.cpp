/*
 * Tallies layer use per tree shape and, about once a second, writes a summary line to standard
 * error and to a report file in the runtime directory, if there is one. Callers ask active first
 * and then hand their counts to report; the free functions at the end forward to one process-wide
 * probe. The marker check and the tallies have separate mutexes, while the layer limit and the
 * historic peak are atomics.
 */
#include "vistral_compositor/render/sonda.hpp"

#include <fmt/format.h>

#include <algorithm>

#include "plat/sys/append_file.hpp"
#include "plat/sys/dirs.hpp"

namespace vistral_compositor::render::medicion {

namespace {

constexpr const char* kMarker = "vistral-capas";
constexpr const char* kReport = "vistral-capas.txt";

}  // namespace

LayerProbe::LayerProbe(LayerProbeConfig config) : config_(std::move(config)) {
  // get: a value that is not UTF-8 counts as unset.
  const auto value = config_.env.get("VISTRAL_DEBUG_CAPAS");
  env_on_ = value && *value != "0";
  if (!config_.write)
    config_.write = [](plat::sys::Stream s, std::string_view line) {
      return plat::sys::write_line(s, line);
    };
}

void LayerProbe::set_max_capas(std::uint32_t n) {
  // Zero is ignored and the previous limit stays.
  if (n != 0) max_capas_.store(n, std::memory_order_relaxed);
}

bool LayerProbe::active() {
  if (env_on_) return true;
  if (!config_.runtime_dir) return false;
  const std::lock_guard lock(cent_mutex_);
  const auto now = config_.clock();
  // The answer is reused for a second, so frequent calls do not touch the file system, and a new
  // marker may take that long to be noticed.
  if (cent_at_ && now - *cent_at_ < std::chrono::seconds(1)) return cent_result_;
  std::error_code ec;
  cent_result_ = std::filesystem::exists(*config_.runtime_dir / kMarker, ec) && !ec;
  cent_at_ = now;
  return cent_result_;
}

void LayerProbe::report(const RangeReport& r) {
  const std::lock_guard lock(formas_mutex_);
  // Trees are told apart by node count alone, so two trees of equal size share one row.
  auto it = std::find_if(formas_.begin(), formas_.end(),
                         [&](const Forma& f) { return f.nodes == r.nodes; });
  if (it == formas_.end()) {
    formas_.push_back({r.nodes, 1, r.images_drawn, r.image_nodes, r.deepest});
  } else {
    it->calls += 1;
    it->images_drawn += r.images_drawn;
    it->image_nodes += r.image_nodes;
    it->deepest = std::max(it->deepest, r.deepest);
  }
  std::uint32_t peak = pico_.load(std::memory_order_relaxed);
  // A failed exchange reloads peak, so the loop ends once the stored value is at least r.deepest.
  while (r.deepest > peak && !pico_.compare_exchange_weak(peak, r.deepest)) {
  }

  const auto now = config_.clock();
  if (!t0_) t0_ = now;
  const std::int64_t now_ms =
      std::chrono::duration_cast<std::chrono::milliseconds>(now - *t0_).count();
  // After a flush at 1000 ms, a report at 1999 waits and one at 2000 flushes. Nothing flushes
  // without a report, and a clock that steps back counts as no time passed.
  if (std::max<std::int64_t>(now_ms - ultimo_ms_, 0) > 999) {
    ultimo_ms_ = now_ms;
    flush_locked();
  }
}

// The caller must hold formas_mutex_, since this sorts and empties formas_.
void LayerProbe::flush_locked() {
  std::stable_sort(formas_.begin(), formas_.end(),
                   [](const Forma& a, const Forma& b) { return a.calls > b.calls; });
  std::string joined;
  for (const Forma& f : formas_) {
    if (!joined.empty()) joined += " | ";
    joined += fmt::format("{}n×{} img {}/{} prof {}", f.nodes, f.calls, f.images_drawn,
                          f.image_nodes, f.deepest);
  }
  const std::string line =
      fmt::format("vistral-capas · en 1s por árbol: {} · pico histórico {}", joined, pico());
  config_.write(plat::sys::Stream::Err, line);
  // A failed report is not worth more than the line already written to standard error.
  if (config_.runtime_dir) plat::sys::append_private(*config_.runtime_dir / kReport, line + "\n");
  formas_.clear();
}

LayerProbe& process_probe() {
  static LayerProbe sonda([] {
    plat::sys::Env env = plat::sys::Env::process();
    // The directory is looked up before env is moved into the config.
    auto dir = plat::sys::runtime_dir(env);
    return LayerProbeConfig{.env = std::move(env), .runtime_dir = std::move(dir)};
  }());
  return sonda;
}

std::uint32_t max_capas() {
  return process_probe().max_capas();
}
void set_max_capas(std::uint32_t n) {
  process_probe().set_max_capas(n);
}
bool sonda_capas_activa() {
  return process_probe().active();
}
void reportar_capas(const RangeReport& report) {
  process_probe().report(report);
}

}  // namespace vistral_compositor::render::medicion
