// The configuration's layers with palettes of 200,000 entries: two merged in memory, and loaded
// whole from config.json alone and with a context.json that overrides half of it and adds as
// many (read, parsed, merged over the defaults, read into the record). Goal: the merge under 1 s
// (it took most of the 53 s such a load once did), and the load of one palette too.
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

// The user's palette, and with `context` a context that overrides every other entry and adds as
// many.
class Layers {
 public:
  explicit Layers(bool context) {
    std::string pattern = "/tmp/korin-bench-vesk-XXXXXX";
    if (!::mkdtemp(pattern.data())) std::abort();
    root_ = pattern;
    fs::create_directories(root_ / "vesk");
    std::ofstream(root_ / "vesk/config.json") << plat::json::to_text(palette(0, 1));
    if (context) std::ofstream(root_ / "vesk/context.json") << plat::json::to_text(palette(1, 2));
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
  const Layers layers(state.range(0) == 2);
  std::size_t entries = 0;
  for (auto _ : state) {
    const vesk_config::VeskConfig config = vesk_config::VeskConfig::load(layers.platform());
    entries = config.palette.size();
    benchmark::DoNotOptimize(entries);
  }
  state.counters["entries"] = static_cast<double>(entries);
}
BENCHMARK(BM_LoadPalettes)->Arg(1)->Arg(2)->ArgName("layers")->Unit(benchmark::kMillisecond);

}  // namespace
