// The configuration's layers with a palette of 200,000 entries: merged in memory, and loaded whole
// from config.json and context.json (read, parsed, merged over the defaults, read into the
// record). Goal: the merge, and the whole load, under 1 s.
#include <benchmark/benchmark.h>
#include <fmt/format.h>
#include <stdlib.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "plat/json.hpp"
#include "vesk_config/config.hpp"

namespace {

namespace fs = std::filesystem;
using plat::json::Value;

constexpr int kEntries = 200'000;

// {"palette": {"c000000": "#000000", ...}}: every entry from `first`, `step` apart.
Value palette(int first, int step) {
  plat::json::Object entries;
  for (int i = first; i < kEntries * step; i += step)
    entries.members().push_back({fmt::format("c{:06}", i), fmt::format("#{:06X}", i)});
  plat::json::Object top;
  top.members().push_back({"palette", Value{std::move(entries)}});
  Value value{std::move(top)};
  plat::json::sort_keys(value);
  return value;
}

// The user's palette and a context that overrides every other entry and adds as many.
class Layers {
 public:
  Layers() {
    std::string pattern = "/tmp/korin-bench-vesk-XXXXXX";
    if (!::mkdtemp(pattern.data())) std::abort();
    root_ = pattern;
    fs::create_directories(root_ / "vesk");
    std::ofstream(root_ / "vesk/config.json") << plat::json::to_text(palette(0, 1));
    std::ofstream(root_ / "vesk/context.json") << plat::json::to_text(palette(1, 2));
    platform_.config_dir = [dir = root_ / "vesk"] { return std::optional(dir); };
  }
  ~Layers() { fs::remove_all(root_); }
  const vesk_config::Platform& platform() const { return platform_; }

 private:
  fs::path root_;
  vesk_config::Platform platform_;
};

void BM_MergePalettes(benchmark::State& state) {
  const Value user = palette(0, 1);
  const Value context = palette(1, 2);
  for (auto _ : state) {
    state.PauseTiming();
    Value merged = user;
    Value overlay = context;
    state.ResumeTiming();
    vesk_config::merge_json(merged, std::move(overlay));
    benchmark::DoNotOptimize(merged);
  }
}
BENCHMARK(BM_MergePalettes)->Unit(benchmark::kMillisecond);

void BM_LoadPalettes(benchmark::State& state) {
  const Layers layers;
  std::size_t entries = 0;
  for (auto _ : state) {
    const vesk_config::VeskConfig config = vesk_config::VeskConfig::load(layers.platform());
    entries = config.palette.size();
    benchmark::DoNotOptimize(entries);
  }
  state.counters["entries"] = static_cast<double>(entries);
}
BENCHMARK(BM_LoadPalettes)->Unit(benchmark::kMillisecond);

}  // namespace
