// The sidebar's per-frame and per-drag costs. Goals: a width change saved by update_persistente
// within 1 ms (a divider drag writes the widths file at pointer rate); a rail of 12 entries with
// badges built within 20 µs.
#include <benchmark/benchmark.h>
#include <stdlib.h>

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "dock_rail/dock_rail.hpp"
#include "plat/sys/clock.hpp"
#include "plat/sys/env.hpp"
#include "rag_sidebar/persistencia.hpp"

namespace {

void BM_UpdatePersistenteWidthChange(benchmark::State& state) {
  std::string dir = "/tmp/korin-bench-sidebar-XXXXXX";
  if (!mkdtemp(dir.data())) {
    state.SkipWithError("mkdtemp failed");
    return;
  }
  const plat::sys::Env env = plat::sys::Env::of({{"XDG_CONFIG_HOME", dir}});
  const auto clock = plat::sys::system_monotonic_clock();
  rag_sidebar::persistencia::guardar_ancho("korin", "izq", 300.f, env);
  rag_sidebar::RagSidebarState s;
  float step = 1.f;
  for (auto _ : state) {
    rag_sidebar::persistencia::update_persistente(s, rag_sidebar::msg::ResizeBy{step}, "korin",
                                                  "der", env, clock);
    step = -step;
  }
  std::error_code ignored;
  std::filesystem::remove_all(dir, ignored);
}
BENCHMARK(BM_UpdatePersistenteWidthChange)->Unit(benchmark::kMicrosecond);

struct Msg {
  std::uint64_t id = 0;
};

void BM_RailOfTwelveWithBadges(benchmark::State& state) {
  using dock_rail::BadgeTone;
  using dock_rail::DockBadge;
  namespace vc = vistral_compositor;
  std::vector<dock_rail::DockRailItem> items;
  for (std::uint64_t i = 0; i < 12; ++i)
    items.push_back({.label = "entrada " + std::to_string(i), .id = i, .active = i == 3});
  dock_rail::DockRailPalette palette;
  dock_rail::DockRailCallbacks<Msg> cb;
  cb.icon = decltype(cb.icon)([](std::uint64_t, float size, dock_rail::Color c) {
    return std::optional<vc::View<Msg>>(vc::View<Msg>().size({vc::px(size), vc::px(size)}).fill(c));
  });
  cb.select = decltype(cb.select)([](std::uint64_t id) { return Msg{id}; });
  cb.badge = decltype(cb.badge)([](std::uint64_t id) -> std::optional<DockBadge> {
    if (id % 2 == 0)
      return DockBadge{DockBadge::Count{static_cast<std::uint32_t>(id * 20), BadgeTone::Info}};
    return DockBadge{DockBadge::Dot{BadgeTone::Danger}};
  });
  cb.context = decltype(cb.context)([](std::uint64_t) { return std::optional<Msg>(); });
  for (auto _ : state) {
    vc::View<Msg> rail = dock_rail::dock_rail_view_core_at<Msg>(items, 44.f, 0, palette, cb);
    benchmark::DoNotOptimize(rail);
  }
}
BENCHMARK(BM_RailOfTwelveWithBadges)->Unit(benchmark::kMicrosecond);

}  // namespace
